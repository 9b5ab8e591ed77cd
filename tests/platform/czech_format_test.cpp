/*
 * Checks the Czech-style conversions between text and values. Dates are read as day.month.year and
 * written without leading zeros. Numbers are read with comma or point and written with a decimal
 * comma, no exponent and no infinities. A number can be read from the start of a text, and
 * thousands are grouped with the Czech separator. Several parameterized suites tie formatNumber to
 * parseNumber and leadingNumberAnyPoint, requiring that what is shown reads back to the same
 * value. The last suite checks rounding::halfToEven.
 */
#include "platform/CzechFormat.h"
#include "platform/Rounding.h"

#include <QLocale>
#include <cfloat>
#include <limits>
#include <gtest/gtest.h>

namespace {

// One parse case; its name becomes the suffix of the generated test name through the naming lambda
// below.
struct DateCase {
    const char* name;
    const char* text;
    QDate expected;  // invalid: not a date
};

class DateReading : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateReading, ReadsDayMonthYear)
{
    const auto parsed = czech::parseDate(QString::fromUtf8(GetParam().text));
    // An invalid expected date marks text the parser must reject, so only the absence of a value
    // is checked.
    if (!GetParam().expected.isValid()) {
        EXPECT_FALSE(parsed.has_value());
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, GetParam().expected);
}

// The cases pin the century pivot (29 becomes 2029 and 30 becomes 1930) and the lower bound: 1900
// is accepted and 1899 rejected. They also pin calendar checks such as 29 February only in leap
// years, and that a three-digit year is rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateReading,
    ::testing::Values(DateCase{"plain", "5.3.2004", QDate(2004, 3, 5)},
                      DateCase{"leading_zeros", "05.03.2004", QDate(2004, 3, 5)},
                      DateCase{"blanks_after_points", " 5. 3. 2004 ", QDate(2004, 3, 5)},
                      // A two-digit year below 30 is this century.
                      DateCase{"two_digit_29", "1.1.29", QDate(2029, 1, 1)},
                      DateCase{"two_digit_30", "1.1.30", QDate(1930, 1, 1)},
                      DateCase{"leap_day", "29.2.2004", QDate(2004, 2, 29)},
                      DateCase{"no_leap_day", "29.2.2005", QDate()},
                      DateCase{"day_32", "32.1.2004", QDate()},
                      DateCase{"word", "zítra", QDate()},
                      DateCase{"empty", "", QDate()},
                      // A mistyped year ("202") is no date, not the year 202.
                      DateCase{"three_digit_year", "1.3.202", QDate()},
                      DateCase{"year_1899", "31.12.1899", QDate()},
                      DateCase{"year_1900", "1.1.1900", QDate(1900, 1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// An invalid date formats as an empty string. In the date-time form, minutes and seconds are
// padded to two digits but the hour, day and month are not, so 7:05:09 stays "7:05:09" and 2
// January shows as "2.1.".
TEST(DateFormatting, DayMonthYearWithoutLeadingZeros)
{
    EXPECT_EQ(czech::formatDate(QDate(2004, 3, 5)), QStringLiteral("5.3.2004"));
    EXPECT_EQ(czech::formatDate(QDate()), QString());
    EXPECT_EQ(czech::formatDateTime(QDateTime(QDate(2026, 1, 2), QTime(7, 5, 9))), QStringLiteral("2.1.2026 7:05:09"));
}

// An expected std::nullopt means the text must be rejected; EXPECT_EQ compares the optionals, so
// any value returned where none is wanted fails.
struct NumberCase {
    const char* name;
    const char* text;
    std::optional<double> expected;
};

class NumberReading : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReading, AcceptsCommaAndPoint)
{
    EXPECT_EQ(czech::parseNumber(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// The no-break space in "1 250,5" is a thousands separator and is skipped. "1e999" overflows the
// double range, so it is rejected like "inf" and "nan".
INSTANTIATE_TEST_SUITE_P(Cases, NumberReading,
                         ::testing::Values(NumberCase{"comma", "1,5", 1.5}, NumberCase{"point", "1.5", 1.5},
                                           NumberCase{"integer", " 250 ", 250.0},
                                           NumberCase{"grouped_nbsp", "1\u00a0250,5", 1250.5},
                                           NumberCase{"word", "abc", std::nullopt},
                                           NumberCase{"empty", "", std::nullopt},
                                           // Not-a-number and infinities are no number a box takes.
                                           NumberCase{"nan", "nan", std::nullopt},
                                           NumberCase{"inf", "inf", std::nullopt},
                                           NumberCase{"minus_inf", "-inf", std::nullopt},
                                           NumberCase{"infinity", "Infinity", std::nullopt},
                                           NumberCase{"overflow", "1e999", std::nullopt},
                                           NumberCase{"written_out_large", "1000000000000000", 1e15},
                                           NumberCase{"written_out_small", "0,00001", 1e-5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberFormatting, GeneralFormWithDecimalComma)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double but shows as "0,3", because formatNumber keeps
    // no more than fifteen significant digits.
    EXPECT_EQ(czech::formatNumber(1250.5), QStringLiteral("1250,5"));
    EXPECT_EQ(czech::formatNumber(16), QStringLiteral("16"));
    EXPECT_EQ(czech::formatNumber(0.1 + 0.2), QStringLiteral("0,3"));
}

// A value and the exact text formatNumber must produce for it.
struct FormatCase {
    const char* name;
    double value;
    const char* shown;
};

class NumberWrittenOut : public ::testing::TestWithParam<FormatCase> {};

// Large and small values are written out without an exponent: "1e+15" or "1e-05" reads back as 1.
TEST_P(NumberWrittenOut, WithoutExponentAndReadsBack)
{
    // Each value must survive three steps unchanged: formatting, reading with parseNumber, and
    // reading with leadingNumberAnyPoint.
    const QString shown = czech::formatNumber(GetParam().value);
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(czech::parseNumber(shown), GetParam().value);
    EXPECT_EQ(czech::leadingNumberAnyPoint(shown), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberWrittenOut,
    ::testing::Values(FormatCase{"ten_to_15", 1e15, "1000000000000000"},
                      FormatCase{"large_with_fraction", 123456789012.345, "123456789012,345"},
                      FormatCase{"ten_to_20", 1e20, "100000000000000000000"},
                      FormatCase{"negative_large", -2.5e16, "-25000000000000000"},
                      FormatCase{"ten_to_minus_5", 1e-5, "0,00001"},
                      FormatCase{"small_digits", 1.25e-7, "0,000000125"},
                      FormatCase{"ten_to_minus_4", 1e-4, "0,0001"},
                      FormatCase{"zero", 0.0, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value whose formatted text must read back as readBack rather than as the value itself.
struct BoxValueCase {
    const char* name;
    double value;
    double readBack;   // the value rounded to fifteen significant digits
};

class NumberInABox : public ::testing::TestWithParam<BoxValueCase> {};

// The largest double shows as a finite number that a box reads back, never as "inf".
TEST_P(NumberInABox, ShowsAFiniteNumberThatReadsBackToItsFifteenDigits)
{
    // For DBL_MAX (1.7976931348623157e308) the expected read-back is 1.79769313486231e308, which
    // lies below it. The value 1.79769313486232e308 would lie above the largest double and could
    // not read back as finite. For the eighteen-digit case, 123456789012345678 keeps fifteen
    // digits and reads back as 123456789012346000.
    const QString shown = czech::formatNumber(GetParam().value);
    EXPECT_FALSE(shown.contains(QLatin1String("inf"), Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("nan"), Qt::CaseInsensitive)) << shown.toStdString();
    const std::optional<double> read = czech::parseNumber(shown);
    ASSERT_TRUE(read) << shown.toStdString();
    EXPECT_EQ(*read, GetParam().readBack);
    // The shown text must be stable: formatting the value that was read back gives the same text
    // again.
    EXPECT_EQ(czech::formatNumber(*read), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberInABox,
    ::testing::Values(BoxValueCase{"largest", DBL_MAX, 1.79769313486231e308},
                      BoxValueCase{"largest_negative", -DBL_MAX, -1.79769313486231e308},
                      BoxValueCase{"huge", 1.2e308, 1.2e308},
                      BoxValueCase{"smallest_normal", DBL_MIN, 2.2250738585072e-308},
                      BoxValueCase{"denormal", DBL_MIN / 3, 7.41691286169067e-309},
                      BoxValueCase{"smallest_denormal", std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::denorm_min()},
                      BoxValueCase{"binary_sum", 0.1 + 0.2, 0.3},
                      BoxValueCase{"eighteen_digits", 123456789012345678.0, 123456789012346000.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Non-finite values show an empty string, which parseNumber in turn rejects as no number.
TEST(NumberFormatting, NoNumberShowsAnEmptyBox)
{
    EXPECT_EQ(czech::formatNumber(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(czech::formatNumber(-std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(czech::formatNumber(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(LeadingNumber, StopsAtFirstOtherCharacter)
{
    // leadingNumber skips blanks between digits, so " 1 2.5 MPa" gives 12.5. It takes only a point
    // as decimal separator, so "1,5" stops at the comma and gives 1. It gives 0 when no digit
    // leads.
    EXPECT_DOUBLE_EQ(czech::leadingNumber(QStringLiteral(" 1 2.5 MPa")), 12.5);
    EXPECT_DOUBLE_EQ(czech::leadingNumber(QStringLiteral("1,5")), 1.0);
    EXPECT_DOUBLE_EQ(czech::leadingNumber(QStringLiteral("bar")), 0.0);
}

struct AnyPointCase {
    const char* name;
    const char* text;
    double expected;
};

class LeadingNumberAnyPoint : public ::testing::TestWithParam<AnyPointCase> {};

TEST_P(LeadingNumberAnyPoint, TakesCommaOrPointAndStopsAtOtherCharacters)
{
    EXPECT_DOUBLE_EQ(czech::leadingNumberAnyPoint(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// Reading stops at the second separator, so "1,5,3" gives 1.5. A lone sign or text with no leading
// digit gives 0, and inner blanks are skipped, so " 12 500 " gives 12500.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumberAnyPoint,
                         ::testing::Values(AnyPointCase{"Comma", "1,5", 1.5},
                                           AnyPointCase{"Point", "1.5", 1.5},
                                           AnyPointCase{"Unit", "100 L", 100},
                                           AnyPointCase{"Letters", "abc", 0},
                                           AnyPointCase{"Empty", "", 0},
                                           AnyPointCase{"BlanksInside", " 12 500 ", 12500},
                                           AnyPointCase{"SecondPointStops", "1,5,3", 1.5},
                                           AnyPointCase{"Negative", "-2,25 m", -2.25},
                                           AnyPointCase{"SignOnly", "-", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroupedThousands, CzechSeparatorAndEmptyZero)
{
    // The separator is taken from the Czech QLocale rather than written out. 16318204 splits into
    // the groups 16, 318 and 204, 999 needs no separator, and zero gives empty text rather than
    // "0".
    const QString sep = QLocale(QLocale::Czech).groupSeparator();
    EXPECT_EQ(czech::groupedThousands(16318204), QStringLiteral("16") + sep + QStringLiteral("318") + sep + QStringLiteral("204"));
    EXPECT_EQ(czech::groupedThousands(999), QStringLiteral("999"));
    EXPECT_EQ(czech::groupedThousands(0), QString());
}

TEST(RegionalSettings, DefaultLocaleIsCzech)
{
    // QLocale() reads the process-wide default locale, so this checks that applyRegionalSettings
    // set that default to Czech, whose decimal point is a comma.
    czech::applyRegionalSettings();
    EXPECT_EQ(QLocale().language(), QLocale::Czech);
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
}

struct RoundingCase {
    double value;
    int decimals;
    double expected;
};

class HalfToEven : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(HalfToEven, RoundsHalvesToTheEvenNeighbour)
{
    EXPECT_DOUBLE_EQ(rounding::halfToEven(GetParam().value, GetParam().decimals), GetParam().expected);
}

// Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and 0.5 gives 0. With two
// decimals, 2.675 (stored as 2.67499999…) gives 2.68 and 2.665 (stored as 2.66500000…) gives 2.66,
// so both are treated as exact halves. EXPECT_DOUBLE_EQ allows a few units in the last place.
INSTANTIATE_TEST_SUITE_P(Values, HalfToEven,
                         ::testing::Values(RoundingCase{12.5, 0, 12}, RoundingCase{13.5, 0, 14},
                                           RoundingCase{-2.5, 0, -2}, RoundingCase{-3.5, 0, -4},
                                           RoundingCase{12.4999, 0, 12}, RoundingCase{12.51, 0, 13},
                                           RoundingCase{0.5, 0, 0}, RoundingCase{2.675, 2, 2.68},
                                           RoundingCase{2.665, 2, 2.66}, RoundingCase{32767.5, 0, 32768}));

}  // namespace
