/*
 * Tests `planGrid`, which builds an eleven-year by four-kind grid of cell texts from performed
 * inspections and each kind's last date and period. A due month shows as " m", and a performed
 * inspection as "d/m" followed by T if printed and F if invoiced. "X" marks a kind with period 0
 * or none, and "-" a kind with no usable date. The tests also cover `dueInMonth`, which picks
 * cells of the first year for the monthly plan, `overviewCells`, and the plan's month and number
 * texts.
 */
#include "planning/PlanRules.h"

#include <gtest/gtest.h>

using namespace planning;

namespace {

// F is the first plan year; the eleven grid years are 2004 to 2014, indices 0 to 10.
constexpr int F = 2004;
// The end year passed to `planGrid`. The examples show a last year from E on yields no due cells,
// and `OneYearWindow` shows the same with E = F.
constexpr int E = F + 11;
// Kind column indices within a plan year.
constexpr int P = 0;   // "Provozní revize"
constexpr int V = 1;
constexpr int ZT = 2;
constexpr int TZ = 3;

// The year indices whose cell of a kind is a due month.
QList<int> dueIndices(const PlanGrid& grid, int kind)
{
    QList<int> indices;
    for (int i = 0; i < kPlanYears; ++i)
        if (grid[size_t(i)][size_t(kind)].startsWith(QLatin1Char(' ')))
            indices << i;
    return indices;
}

// Gives a cycle to one kind and leaves the other three without one.
std::array<std::optional<KindCycle>, kPlanKinds> only(int kind, KindCycle cycle)
{
    std::array<std::optional<KindCycle>, kPlanKinds> cycles;
    cycles[size_t(kind)] = cycle;
    return cycles;
}

struct CycleCase {
    int lastYear;
    int period;
    QList<int> due;
};

class DueCycle : public testing::TestWithParam<CycleCase> {};

TEST_P(DueCycle, DueCellsFollowTheLastYearAndPeriod)
{
    const CycleCase& c = GetParam();
    // Every case uses March, so each due cell is " 3".
    const PlanGrid grid = planGrid(F, E, {}, only(P, KindCycle{QDate(c.lastYear, 3, 15), c.period}));
    EXPECT_EQ(dueIndices(grid, P), c.due);
    for (int i : c.due)
        EXPECT_EQ(grid[size_t(i)][P], QStringLiteral(" 3"));
    for (int kind : {V, ZT, TZ})
        EXPECT_TRUE(dueIndices(grid, kind).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Examples, DueCycle,
                         testing::Values(CycleCase{2002, 3, {1, 4, 7, 10}}, CycleCase{2001, 3, {0, 3, 6, 9}},
                                         CycleCase{1995, 4, {3, 7}}, CycleCase{2004, 5, {5, 10}},
                                         CycleCase{2006, 2, {4, 6, 8, 10}}, CycleCase{2015, 1, {}},
                                         CycleCase{2020, 3, {}}, CycleCase{2003, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));

TEST(planGrid, PerformedCellsAreNeverOverwritten)
{
    QList<QList<PerformedInspection>> performed(kPlanYears);
    performed[0] << PerformedInspection{QDate(2004, 3, 5), QStringLiteral("Provozní revize"), true, true};
    performed[3] << PerformedInspection{QDate(2007, 3, 5), QStringLiteral("Provozní revize"), true, false};
    performed[6] << PerformedInspection{QDate(2010, 3, 5), QStringLiteral("Provozní revize"), false, false};
    performed[1] << PerformedInspection{QDate(2005, 11, 12), QStringLiteral("Tlaková zkouška"), false, true};
    std::array<std::optional<KindCycle>, kPlanKinds> cycles;
    // Every 3 years from 2001, P is due at indices 0, 3, 6 and 9. The first three are performed,
    // so only index 9 stays " 3".
    cycles[P] = KindCycle{QDate(2001, 3, 15), 3};
    // Period 0 gives "X" in every year except one where an inspection was performed.
    cycles[TZ] = KindCycle{QDate(2001, 1, 1), 0};

    const PlanGrid grid = planGrid(F, E, performed, cycles);

    EXPECT_EQ(grid[0][P], QStringLiteral("5/3TF"));
    EXPECT_EQ(grid[3][P], QStringLiteral("5/3T"));
    EXPECT_EQ(grid[6][P], QStringLiteral("5/3"));
    EXPECT_EQ(grid[9][P], QStringLiteral(" 3"));
    EXPECT_EQ(grid[1][TZ], QStringLiteral("12/11F"));
    EXPECT_EQ(grid[0][TZ], QStringLiteral("X"));
    EXPECT_EQ(grid[10][TZ], QStringLiteral("X"));
    // A kind with no cycle and nothing performed gives "-".
    EXPECT_EQ(grid[0][V], QStringLiteral("-"));
}

TEST(planGrid, LastRowOfAKindInAYearWinsAndOtherKindsAreSkipped)
{
    // One plan year holding three performed rows in date order.
    QList<QList<PerformedInspection>> performed{{
        PerformedInspection{QDate(2004, 2, 1), QStringLiteral("Vnitřní revize"), false, false},
        PerformedInspection{QDate(2004, 6, 9), QStringLiteral("1. Provozní revize"), true, true},
        PerformedInspection{QDate(2004, 8, 20), QStringLiteral("Vnitřní revize"), true, false},
    }};
    const PlanGrid grid = planGrid(F, E, performed, {});
    // The later of the two internal inspections gives the cell: 20 August, printed.
    EXPECT_EQ(grid[0][V], QStringLiteral("20/8T"));
    // "1. Provozní revize" is not the operating kind, so P stays without a cell text.
    EXPECT_EQ(grid[0][P], QStringLiteral("-"));
}

struct MissingCase {
    const char* name;
    std::optional<KindCycle> cycle;
    QString cell;
};

class MissingCycle : public testing::TestWithParam<MissingCase> {};

// A missing date leaves the plan going on: only that kind's cells say so.
TEST_P(MissingCycle, KindCellsAndThePlanGoesOn)
{
    std::array<std::optional<KindCycle>, kPlanKinds> cycles;
    cycles[ZT] = GetParam().cycle;
    // P always has a yearly cycle, which shows the other kind's missing data does not stop the
    // grid.
    cycles[P] = KindCycle{QDate(2003, 5, 1), 1};
    const PlanGrid grid = planGrid(F, E, {}, cycles);
    for (int i = 0; i < kPlanYears; ++i) {
        EXPECT_EQ(grid[size_t(i)][ZT], GetParam().cell) << i;
        EXPECT_EQ(grid[size_t(i)][P], QStringLiteral(" 5")) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingCycle,
    testing::Values(MissingCase{"NoRow", std::nullopt, "-"},
                    MissingCase{"PeriodWithoutDate", KindCycle{QDate(), 2}, "-"},
                    MissingCase{"PeriodZero", KindCycle{QDate(2002, 1, 1), 0}, "X"},
                    MissingCase{"PeriodNull", KindCycle{QDate(2002, 1, 1), std::nullopt}, "X"},
                    MissingCase{"PeriodNullWithoutDate", KindCycle{QDate(), std::nullopt}, "X"}),
    [](const auto& info) { return std::string(info.param.name); });

// The by-inspector plans run the rule with E = F over one looked-up year.
TEST(planGrid, OneYearWindow)
{
    std::array<std::optional<KindCycle>, kPlanKinds> cycles;
    cycles[P] = KindCycle{QDate(2002, 3, 1), 2};   // before F: due at 0, 2, 4 …
    cycles[V] = KindCycle{QDate(2004, 3, 1), 2};   // in F: never due
    // One empty year of performed inspections; P from 2002 every 2 years is due at every even
    // index.
    const PlanGrid grid = planGrid(F, F, {{}}, cycles);
    EXPECT_EQ(dueIndices(grid, P), (QList<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_TRUE(dueIndices(grid, V).isEmpty());
}

TEST(dueInMonth, OnlyDueCellsOfTheFirstYearMatch)
{
    PlanGrid grid;
    for (auto& year : grid)
        year.fill(QStringLiteral("-"));
    grid[0][P] = QStringLiteral("5/3TF");
    grid[0][V] = QStringLiteral("X");
    grid[1][ZT] = QStringLiteral(" 3");
    // The performed "5/3TF" and the due month in year 1 do not count, so March does not match.
    EXPECT_FALSE(dueInMonth(grid, 3));
    grid[0][TZ] = QStringLiteral(" 3");
    EXPECT_TRUE(dueInMonth(grid, 3));
    // Month 13 matches no cell.
    EXPECT_FALSE(dueInMonth(grid, 13));
    grid[0][TZ] = QStringLiteral(" 12");
    EXPECT_TRUE(dueInMonth(grid, 12));
    // " 12" matches only month 12 and not month 1, so the month is compared whole, not as a
    // prefix.
    EXPECT_FALSE(dueInMonth(grid, 1));
}

struct OverviewCase {
    const char* name;
    std::optional<KindCycle> cycle;
    QString last, next;
};

class Overview : public testing::TestWithParam<OverviewCase> {};

TEST_P(Overview, LastAndNextCells)
{
    // `last` is the last date as m/yyyy and `next` adds the period in years: 10/2003 every 2 gives
    // 10/2005. With period 0 both are the same, and a missing row, date or period gives "-" for
    // both.
    const OverviewCells cells = overviewCells(GetParam().cycle);
    EXPECT_EQ(cells.last, GetParam().last);
    EXPECT_EQ(cells.next, GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overview,
    testing::Values(OverviewCase{"TwoYears", KindCycle{QDate(2003, 10, 7), 2}, "10/2003", "10/2005"},
                    OverviewCase{"December", KindCycle{QDate(2002, 12, 31), 6}, "12/2002", "12/2008"},
                    OverviewCase{"PeriodZero", KindCycle{QDate(2002, 3, 1), 0}, "3/2002", "3/2002"},
                    OverviewCase{"NoRow", std::nullopt, "-", "-"},
                    OverviewCase{"NullDate", KindCycle{QDate(), 2}, "-", "-"},
                    OverviewCase{"NullPeriod", KindCycle{QDate(2002, 3, 1), std::nullopt}, "-", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(planTexts, MonthNamesHeadingAndNumbers)
{
    EXPECT_EQ(nazevMesice(1), QStringLiteral("leden"));
    EXPECT_EQ(nazevMesice(3), QStringLiteral("březen"));
    EXPECT_EQ(nazevMesice(7), QStringLiteral("červenec"));
    EXPECT_EQ(nazevMesice(12), QStringLiteral("prosinec"));
    // Numbers outside 1 to 12 have no month name.
    EXPECT_EQ(nazevMesice(0), QString());
    EXPECT_EQ(nazevMesice(13), QString());
    // The upper-case month name, two spaces, then the year; for month 13 only the spaces and the
    // year remain.
    EXPECT_EQ(monthHeading(3, 2004), QStringLiteral("BŘEZEN  2004"));
    EXPECT_EQ(monthHeading(13, 2004), QStringLiteral("  2004"));
    // A non-negative number gets a leading space, while a negative one starts with its minus sign.
    EXPECT_EQ(planNumber(2.5), QStringLiteral(" 2.5"));
    EXPECT_EQ(planNumber(16), QStringLiteral(" 16"));
    EXPECT_EQ(planNumber(0), QStringLiteral(" 0"));
    EXPECT_EQ(planNumber(-1.25), QStringLiteral("-1.25"));
}

}  // namespace
