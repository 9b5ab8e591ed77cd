/*
 * Tests the due-date rules of the planning code. One table checks which months `dueYears` and
 * `monthText` list for a last inspection up to a horizon date. A second table checks `nextDueDate`
 * under the two leap-day rules. A final test checks how `dueRows` combines pressure spaces and a
 * last-inspection lookup into ordered rows. Each table case carries its own name, which becomes
 * the gtest case name.
 */
#include "planning/DueRule.h"

#include <gtest/gtest.h>

using planning::LastInspection;
using planning::LeapDayRule;

namespace {

// One due-years case: the last inspection date and period, the horizon, the leap-day rule and the
// expected month labels.
struct RuleCase {
    const char* name;
    QDate last;
    int period;
    QDate horizon;
    LeapDayRule rule;
    QStringList months;   // Mesic of each row, in order
};

// Labels each due year with the last inspection's month, so the month stays fixed while the year
// moves. The table shows the first next date must fall strictly before the horizon, after which
// each year up to the horizon's year is listed. Example: 15.3.2001 every 1 year with horizon
// 10.2.2004 gives 3/02, 3/03 and 3/04, although 15.3.2004 is after the horizon.
QStringList monthsOf(const LastInspection& last, const QDate& horizon, LeapDayRule rule)
{
    QStringList months;
    for (int year : planning::dueYears(last, horizon, rule))
        months << planning::monthText(last.date.month(), year);
    return months;
}

// The rule that moves a 29 February to the 28th in every year.
constexpr auto Desktop = LeapDayRule::AlwaysTwentyEighth;
// The rule that keeps 29 February when the target year is a leap year.
constexpr auto Window = LeapDayRule::TwentyEighthUnlessLeapYear;

class DueRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(DueRuleTest, MonthsUpToTheHorizon)
{
    const RuleCase& c = GetParam();
    // Both lists are joined with commas, so a failure shows the whole sequence in one message.
    EXPECT_EQ(monthsOf(LastInspection{c.last, c.period}, c.horizon, c.rule).join(",").toStdString(),
              c.months.join(",").toStdString());
}

const RuleCase kCases[] = {
    {"period1_three_rows", QDate(2001, 3, 15), 1, QDate(2004, 2, 10), Window, {"3/02", "3/03", "3/04"}},
    {"period2_one_row", QDate(2001, 3, 15), 2, QDate(2004, 2, 10), Window, {"3/03"}},
    {"next_equal_to_horizon", QDate(2003, 2, 10), 1, QDate(2004, 2, 10), Window, {}},
    {"next_one_day_before_horizon", QDate(2003, 2, 9), 1, QDate(2004, 2, 10), Window, {"2/04"}},
    {"before_1920", QDate(1900, 1, 1), 5, QDate(2004, 2, 10), Window, {}},
    // A next date of exactly 1.1.1920 is not after it.
    {"exactly_1920", QDate(1915, 1, 1), 5, QDate(2004, 2, 10), Window, {}},
    {"period0", QDate(2001, 3, 15), 0, QDate(2004, 2, 10), Window, {}},
    // A negative period gives no row and ends.
    {"negative_period", QDate(2005, 1, 15), -1, QDate(2004, 2, 10), Window, {}},
    {"negative_period_desktop", QDate(2001, 3, 15), -2, QDate(2004, 2, 10), Desktop, {}},
    {"desktop_15_12_2004", QDate(2003, 6, 20), 1, QDate(2005, 1, 14), Desktop, {"6/04", "6/05"}},
    {"month_1", QDate(2004, 1, 5), 1, QDate(2005, 2, 1), Window, {"1/05"}},
    {"month_11_horizon_year_included", QDate(2003, 11, 5), 1, QDate(2005, 2, 1), Window, {"11/04", "11/05"}},
    {"year_2000", QDate(1999, 5, 1), 1, QDate(2000, 6, 1), Window, {"5/00"}},
    {"leap_day_period4_window_29th", QDate(2004, 2, 29), 4, QDate(2008, 3, 1), Window, {"2/08"}},
    // The window keeps 29.2.2008, which is not strictly before a horizon of that day.
    {"leap_day_period4_window_horizon_29_2", QDate(2004, 2, 29), 4, QDate(2008, 2, 29), Window, {}},
    {"leap_day_period4_desktop_28th", QDate(2004, 2, 29), 4, QDate(2008, 2, 29), Desktop, {"2/08"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DueRuleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

struct NextCase {
    const char* name;
    QDate last;
    int period;
    LeapDayRule rule;
    QDate next;   // invalid: none
};

class NextDueDateTest : public testing::TestWithParam<NextCase> {};

TEST_P(NextDueDateTest, NextDate)
{
    const NextCase& c = GetParam();
    // `nextDueDate` returns an optional, and the "none" cases expect an invalid `QDate`, so
    // `value_or(QDate())` maps an empty result onto that.
    const auto next = planning::nextDueDate(c.last, c.period, c.rule);
    EXPECT_EQ(next.value_or(QDate()), c.next);
}

// A period of 1 from 29.2.2004 lands in 2005, which is not a leap year, so both rules give the
// 28th. Only period 4, landing in 2008, tells the rules apart.
const NextCase kNextCases[] = {
    {"leap_period1_desktop", QDate(2004, 2, 29), 1, Desktop, QDate(2005, 2, 28)},
    {"leap_period1_window", QDate(2004, 2, 29), 1, Window, QDate(2005, 2, 28)},
    {"leap_period4_desktop", QDate(2004, 2, 29), 4, Desktop, QDate(2008, 2, 28)},
    {"leap_period4_window", QDate(2004, 2, 29), 4, Window, QDate(2008, 2, 29)},
    {"ordinary", QDate(2001, 3, 15), 2, Window, QDate(2003, 3, 15)},
    {"period0", QDate(2001, 3, 15), 0, Desktop, QDate()},
    {"no_date", QDate(), 1, Desktop, QDate()},
};

INSTANTIATE_TEST_SUITE_P(Cases, NextDueDateTest, testing::ValuesIn(kNextCases),
                         [](const testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

TEST(DueRows, OrderBySpaceThenKindThenYear)
{
    // The spaces are listed with id 7 before id 3, so the expected rows show the list's order is
    // kept rather than sorted by id.
    const QList<planning::PressureSpace> spaces{{7, "E7", "P", "S", "V", "C", "plášť"},
                                                {3, "E3", "P", "S", "V", "C", "svazek"}};
    // Every space has an internal inspection, while only space 7 has an operating one. A kind with
    // no recorded inspection yields no row.
    const auto lookup = [](qint32 id, const QString& kind) -> std::optional<LastInspection> {
        if (kind == QStringLiteral("Vnitřní revize"))
            return LastInspection{QDate(2002, 4, 1), 1};
        if (kind == QStringLiteral("Provozní revize") && id == 7)
            return LastInspection{QDate(2003, 1, 1), 1};
        return std::nullopt;
    };
    // From 1.4.2002 every year with horizon 10.2.2004, internal inspections are due 1.4.2003 and
    // 1.4.2004. The rows are ordered by space, then kind (operating before internal), then year.
    const auto rows = planning::dueRows(spaces, lookup, QDate(2004, 2, 10), Window);
    QStringList seen;
    for (const auto& r : rows)
        seen << r.evidencniCislo + " " + r.druh + " " + r.mesic + " " + r.pristiRevize.toString(Qt::ISODate);
    EXPECT_EQ(seen.join(" | ").toStdString(), QStringList({"E7 Provozní revize 1/04 2004-01-01", "E7 Vnitřní revize 4/03 2003-04-01",
                                 "E7 Vnitřní revize 4/04 2004-04-01", "E3 Vnitřní revize 4/03 2003-04-01",
                                 "E3 Vnitřní revize 4/04 2004-04-01"}).join(" | ").toStdString());
    // `prostorNazev` comes from the space's last field, here the name of space 7.
    EXPECT_EQ(rows.first().prostorNazev, QStringLiteral("plášť"));
}

}  // namespace
