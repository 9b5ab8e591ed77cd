/*
 * Pins the pricing rules as plain functions, with no database involved. It covers band prices
 * computed from a band, an optional base amount and a volume, and which kind is looked up. It also
 * covers how volumes and totals are rounded, and how the band item and the base item are chosen
 * from a list of price items. The cases are table-driven, and each row carries a name, so a
 * failure shows which case broke.
 */
#include "inspections/Pricing.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

using inspections::pricing::PriceBand;

// A percentage band from 10,000 L: 1,000 Kč at 10 % per started 10,000 L above it.
const PriceBand kPercent{QStringLiteral("P2"), QStringLiteral("Provozní revize"), 1000, 10000, 10, false};
// A fixed band whose price is 1500 whatever the base or volume; its lower bound and percentage are
// zero.
const PriceBand kFixed{QStringLiteral("P1"), QStringLiteral("Provozní revize"), 1500, 0, 0, true};

struct PriceCase {
    const char* name;
    PriceBand band;
    // No value means the kind has no base amount. A percentage band then yields no price, while a
    // fixed band still does.
    std::optional<double> base;
    double volume;
    std::optional<double> price;
};

class BandPriceTest : public ::testing::TestWithParam<PriceCase> {};

TEST_P(BandPriceTest, PricesByBandBaseAndVolume)
{
    const PriceCase& c = GetParam();
    const std::optional<double> price = inspections::pricing::bandPrice(c.band, c.base, c.volume);
    // Presence is compared first so that an absent price is never dereferenced below.
    ASSERT_EQ(price.has_value(), c.price.has_value());
    if (price) {
        EXPECT_DOUBLE_EQ(*price, *c.price);
    }
}

// Traced for kPercent with base 5000: at 10000 and 19999 one step of 10 % of 1000 is added, giving
// 5100. From 20000 a second step is added, giving 5200. A typed 25000.4 is still in the second
// step.
INSTANTIATE_TEST_SUITE_P(
    Bands, BandPriceTest,
    ::testing::Values(PriceCase{"AtLowerBound", kPercent, 5000, 10000, 5100},
                      PriceCase{"JustBelowSecondStep", kPercent, 5000, 19999, 5100},
                      PriceCase{"SecondStep", kPercent, 5000, 20000, 5200},
                      PriceCase{"TypedFraction", kPercent, 5000, 25000.4, 5200},
                      PriceCase{"FixedBandIgnoresVolume", kFixed, std::nullopt, 7321, 1500},
                      PriceCase{"FixedBandIgnoresBase", kFixed, 5000, 1, 1500},
                      PriceCase{"PercentWithoutBase", kPercent, std::nullopt, 20000, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pricing, FirstOperationalIsPricedAsOperational)
{
    using inspections::pricing::kindAsked;
    // Only the operational kind with the "1. " prefix is mapped; other kinds pass through
    // unchanged.
    EXPECT_EQ(kindAsked(QStringLiteral("1. Provozní revize")), QStringLiteral("Provozní revize"));
    EXPECT_EQ(kindAsked(QStringLiteral("Provozní revize")), QStringLiteral("Provozní revize"));
    EXPECT_EQ(kindAsked(QStringLiteral("Vnitřní revize")), QStringLiteral("Vnitřní revize"));
}

TEST(Pricing, LookupVolumeRoundsHalvesToEven)
{
    using inspections::pricing::lookupVolume;
    // Halves go to the even neighbour: 25000.5 goes down to 25000 and 25001.5 goes up to 25002.
    EXPECT_EQ(lookupVolume(25000.4), 25000);
    EXPECT_EQ(lookupVolume(25000.5), 25000);
    EXPECT_EQ(lookupVolume(25001.5), 25002);
    EXPECT_EQ(lookupVolume(19999.6), 20000);
}

struct LookupCase {
    const char* name;
    double volume;
    std::optional<qint32> lookup;
};

class LookupVolumeRange : public ::testing::TestWithParam<LookupCase> {};

// Only volumes within 32 bits are looked up: converted unchecked, one outside is looked up as some
// other volume.
TEST_P(LookupVolumeRange, OnlyVolumesWithin32BitsAreLookedUp)
{
    EXPECT_EQ(inspections::pricing::lookupVolume(GetParam().volume), GetParam().lookup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupVolumeRange,
    ::testing::Values(LookupCase{"largest", 2147483647.0, 2147483647},
                      LookupCase{"rounds_over_the_top", 2147483647.5, std::nullopt},
                      LookupCase{"smallest", -2147483648.0, -2147483647 - 1},
                      LookupCase{"ten_to_10", 1e10, std::nullopt},
                      LookupCase{"ten_to_15", 1e15, std::nullopt},
                      LookupCase{"minus_ten_to_10", -1e10, std::nullopt},
                      LookupCase{"not_a_number", std::nan(""), std::nullopt},
                      LookupCase{"infinity", std::numeric_limits<double>::infinity(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pricing, TotalRoundsToOneDecimalHalvesToEven)
{
    using inspections::pricing::roundedTotal;
    // Rounds to one decimal with halves to even: 1000.25 gives 1000.2 and 1000.75 gives 1000.8.
    // 1000.26 is not a half, so it rounds up to 1000.3.
    EXPECT_DOUBLE_EQ(roundedTotal(1000.25), 1000.2);
    EXPECT_DOUBLE_EQ(roundedTotal(1000.75), 1000.8);
    EXPECT_DOUBLE_EQ(roundedTotal(1000.26), 1000.3);
    EXPECT_DOUBLE_EQ(roundedTotal(5200), 5200);
}

}  // namespace

namespace {

using procedures::PriceItem;

// A price item serving the kind: its band, and whether its price is a fixed amount.
PriceItem item(qint32 id, std::optional<double> objemMin, std::optional<double> objemMax, QVariant koruny = 1)
{
    // Every item has the same kind, amount and percentage, so between cases only the id, the
    // bounds and koruny vary.
    return PriceItem{id, QStringLiteral("K%1").arg(id), QStringLiteral("Provozní revize"), 1000, 10, koruny,
                     objemMin, objemMax};
}

// The item a volume's band and the kind's base amount come from; 0 for none. The items come by id.
struct ChoiceCase {
    const char* name;
    QList<PriceItem> items;
    qint32 volume;
    qint32 band;
    qint32 base;
};

// Maps "no item" (null) to 0, the id the cases use for none.
qint32 idOf(const PriceItem* chosen) { return chosen ? chosen->id : 0; }

class PriceItemChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PriceItemChoice, BandByLowerBoundThenIdAndBaseByUpperBoundThenId)
{
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(idOf(procedures::bandAt(c.items, c.volume)), c.band);
    EXPECT_EQ(idOf(procedures::baseOf(c.items)), c.base);
}

// Band choice: among the items whose two bounds both hold the volume, the smallest lower bound
// wins, then the lower id. So item 2 (0..1000) beats item 1 (100..500) at 200. An item missing
// either bound never serves a volume. Base choice: the largest upper bound wins, then the lower
// id, and items without an upper bound come last. Items whose koruny is 0 or null are skipped, so
// item 1 is the base in the last case even though item 2 has the larger upper bound.
INSTANTIATE_TEST_SUITE_P(
    Items, PriceItemChoice,
    ::testing::Values(
        ChoiceCase{"lower_bound_before_id", {item(1, 100, 500), item(2, 0, 1000)}, 200, 2, 2},
        ChoiceCase{"equal_lower_bounds_first_by_id", {item(1, 0, 1000), item(2, 0, 2000)}, 500, 1, 2},
        ChoiceCase{"volume_outside_every_band", {item(1, 0, 1000)}, 1001, 0, 1},
        ChoiceCase{"band_without_bounds_serves_no_volume", {item(1, std::nullopt, 1000), item(2, 0, std::nullopt)}, 10, 0, 1},
        ChoiceCase{"equal_upper_bounds_first_by_id", {item(1, 0, 1000), item(2, 500, 1000)}, 600, 1, 1},
        ChoiceCase{"base_without_upper_bound_last", {item(1, 0, std::nullopt), item(2, 0, 10)}, 5, 2, 2},
        ChoiceCase{"only_base_without_upper_bound", {item(1, 0, std::nullopt)}, 5, 0, 1},
        ChoiceCase{"percentage_items_are_no_base", {item(1, 0, 100), item(2, 0, 9000, 0), item(3, 0, 500, QVariant())}, 50, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
