/*
 * Runs the plan queries against both database engines on a register filled by `fillPlanRegister`.
 * The stored procedures behind the plans are called directly and their columns checked. For every
 * mode and order, `computePlan` must equal `computePlanThroughProcedures`. Further tests check the
 * exact cell texts of the long-term, overview and monthly plans. The rebuild of the `revize_plan`
 * table is checked too, including two workstations rebuilding at once.
 */
#include "RegisterFixture.h"
#include "database/procedures/PlanProcedures.h"
#include "database/procedures/Registry.h"
#include "planning/PlanComputation.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace registerfixture;
using planning::PlanMode;
using planning::PlanOrder;
using planning::PlanRequest;
using schema::Engine;

namespace {

// Parameterised by database engine; each test opens its own fresh test database.
class PlanDb : public testing::TestWithParam<Engine> {};

// Looks up a result column by name, ignoring case; if several match, the last one wins. A column
// that is missing yields "?" in every row, so a wrong name fails the comparison instead of
// indexing out of range. A Null value yields "NULL", which keeps it distinct from an empty text.
QStringList column(const procedures::Result& r, const QString& name)
{
    int c = -1;
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            c = i;
    QStringList out;
    for (const QVariantList& row : r.rows)
        out << (c < 0 ? QStringLiteral("?") : row.at(c).isNull() ? QStringLiteral("NULL") : row.at(c).toString());
    return out;
}

TEST_P(PlanDb, SpacesOfACentreOrOfAnInspectorsCentres)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);

    // With a centre and no inspector, the procedure returns every space of the centre: B-2 has two
    // spaces, so it appears twice.
    const auto byCentre = procedures::call(db, QStringLiteral("sqlTNS_plan"), {r.centre, 0});
    EXPECT_EQ(column(*byCentre, "tns_evidencni_cislo"), (QStringList{"A-1", "B-2", "B-2"}));
    EXPECT_EQ(column(*byCentre, "pid"), QStringList(3, QString::number(r.operatorId)));
    // The inspector's name comes back as an empty text, not Null, because `column` would otherwise
    // print "NULL".
    EXPECT_EQ(column(*byCentre, "revizak_jmeno"), QStringList(3, QString()));

    // With only an inspector, the procedure returns the spaces of that inspector's centres.
    const auto byInspector = procedures::call(db, QStringLiteral("sqlTNS_plan"), {0, r.inspector});
    EXPECT_EQ(column(*byInspector, "tns_evidencni_cislo"), (QStringList{"D-4"}));
    EXPECT_EQ(column(*byInspector, "revizak_jmeno"), (QStringList{"Novák Jan"}));
    EXPECT_EQ(column(*byInspector, "tns_nazev"), (QStringList{""}));   // Null in the register
    EXPECT_EQ(column(*byInspector, "prostory_nazev"), (QStringList{""}));

    // With neither a centre nor an inspector, there are no rows.
    EXPECT_TRUE(procedures::call(db, QStringLiteral("sqlTNS_plan"), {0, 0})->rows.isEmpty());
}

TEST_P(PlanDb, InspectionsOfAYearAndLatestOfAKind)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    const auto spaces = procedures::call(db, QStringLiteral("sqlTNS_plan"), {r.centre, 0});
    const QStringList ids = column(*spaces, "id");
    // Takes the second space of the centre list, which is B-2's shell.
    const qint32 a1 = ids.at(1).toInt();   // B-2 plášť

    // Returns the inspections of that space in 2004: two operating inspections, both printed, only
    // one of them invoiced.
    const auto year = procedures::call(db, QStringLiteral("sqlBylaRevize"), {a1, 2004});
    EXPECT_EQ(column(*year, "druh"), (QStringList{"Provozní revize", "Provozní revize"}));
    EXPECT_EQ(column(*year, "Vytistena"), (QStringList{"1", "1"}));
    EXPECT_EQ(column(*year, "fakturovano"), (QStringList{"1", "0"}));

    // The kind is passed with an "X" in front. There are two operating inspections, and the first
    // row is the latest, 1.8.2004, with its period of 1.
    const auto latest = procedures::call(db, QStringLiteral("sqlPosledniRevize"), {a1, QStringLiteral("XProvozní revize")});
    ASSERT_EQ(latest->rows.size(), 2);
    EXPECT_EQ(latest->rows.at(0).at(0).toDate(), QDate(2004, 8, 1));
    EXPECT_EQ(latest->rows.at(0).at(1).toInt(), 1);
    // A kind with no recorded inspection returns no rows, even though the register holds a
    // pressure-test date for this space.
    EXPECT_TRUE(procedures::call(db, QStringLiteral("sqlPosledniRevize"), {a1, QStringLiteral("XTlaková zkouška")})
                    ->rows.isEmpty());
}

struct HeaderCase {
    const char* name;
    bool centre;
    bool provozovatel;
    QStringList expected;   // pnazev, snazev
};

class HeaderRow : public testing::TestWithParam<std::tuple<Engine, HeaderCase>> {};

// Whether or not a centre or operator id is given (0 stands for none), the header procedure
// returns exactly one row.
TEST_P(HeaderRow, AlwaysExactlyOneRow)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, std::get<0>(GetParam()), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    // A second operator, whose name must override the centre's own operator in the header.
    const qint32 other = addOperator(db, QStringLiteral("Mlékárna"));
    const HeaderCase& c = std::get<1>(GetParam());
    // The cases show the operator's name comes from the given operator when there is one, and
    // otherwise from the centre's operator. The centre name comes only from the centre.
    const auto row = procedures::call(db, QStringLiteral("sqlProvozovatelStrediska"),
                                      {c.centre ? r.centre : 0, c.provozovatel ? other : 0});
    ASSERT_EQ(row->rows.size(), 1);
    EXPECT_EQ(QStringList({column(*row, "pnazev").first(), column(*row, "snazev").first()}), c.expected);
    EXPECT_EQ(column(*row, "padresa").first(), QString());   // never Null
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRow,
    testing::Combine(bothEngines(),
                     testing::Values(HeaderCase{"Neither", false, false, {"", ""}},
                                     HeaderCase{"OperatorOnly", false, true, {"Mlékárna", ""}},
                                     HeaderCase{"CentreOnly", true, false, {"Teplárna", "Kotelna"}},
                                     HeaderCase{"Both", true, true, {"Mlékárna", "Kotelna"}})),
    [](const auto& info) { return engineName(std::get<0>(info.param)) + std::get<1>(info.param).name; });

// Every plan in these tests starts in 2004, and the monthly plans look at March.
PlanRequest requestFor(PlanMode mode, const Register& r)
{
    PlanRequest request;
    request.mode = mode;
    request.stredisko = r.centre;
    request.revizak = r.inspector;
    request.firstYear = 2004;
    request.month = 3;
    return request;
}

// The year index selects one plan year of the row, and that year's four kind cells are joined with
// "|".
QString cellsOf(const planning::PlanRow& row, int year)
{
    QStringList cells;
    for (const QString& c : row.cells[size_t(year)])
        cells << c;
    return cells.join(QLatin1Char('|'));
}

TEST_P(PlanDb, OneQueryReadingAgreesWithTheProcedures)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    // Five modes times three orders.
    for (PlanMode mode : {PlanMode::CentreAnnual, PlanMode::CentreLongTerm, PlanMode::CentreOverview,
                          PlanMode::InspectorAnnual, PlanMode::InspectorMonthly}) {
        for (PlanOrder order : {PlanOrder::EvidencniCislo, PlanOrder::VyrobniCislo, PlanOrder::Nazev}) {
            PlanRequest request = requestFor(mode, r);
            request.order = order;
            const auto expected = planning::computePlanThroughProcedures(db, request);
            // Guards against the comparison passing only because both results are empty.
            EXPECT_FALSE(expected.isEmpty()) << int(mode);
            EXPECT_TRUE(planning::computePlan(db, request) == expected) << int(mode) << " " << int(order);
        }
    }
}

TEST_P(PlanDb, LongTermRowsOfACentre)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    PlanRequest request = requestFor(PlanMode::CentreLongTerm, r);
    request.order = PlanOrder::Nazev;
    const auto rows = planning::computePlan(db, request);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).source.at(10), QStringLiteral("buben"));
    EXPECT_EQ(rows.at(1).source.at(10), QStringLiteral("had"));
    const planning::PlanRow& plast = rows.at(2);
    // p: performed 2004 twice (the later wins), then yearly from the latest inspection (8/2004);
    // v: from its inspection of 2005; zt and tz from the register (10/2003 every 2, 6/1995 every 4).
    EXPECT_EQ(cellsOf(plast, 0), QStringLiteral("1/8T|-|-|-"));
    // In 2005 (index 1): the operating inspection is due in August; the internal one was done on
    // 2.4.2005, unprinted and uninvoiced; the tightness test is due in October (10/2003 plus 2).
    EXPECT_EQ(cellsOf(plast, 1), QStringLiteral(" 8|2/4| 10|-"));
    // In 2007 (index 3): the tightness test is due again (2003 + 2 + 2), and the pressure test
    // falls due (1995 + 4 + 4 + 4).
    EXPECT_EQ(cellsOf(plast, 3), QStringLiteral(" 8|-| 10| 6"));
    EXPECT_EQ(cellsOf(plast, 4), QStringLiteral(" 8| 4|-|-"));
    // Source texts 4 to 9 hold a year, two numbers with their leading space, a temperature, a date
    // written d.M.yyyy, and an empty text.
    EXPECT_EQ(plast.source.mid(4, 6),
              (QStringList{"1990", " 2.5", " 16", "180", "5.3.1990", ""}));
    // had: period 0 or none → X, with a date or without; a register period without a date → "-".
    EXPECT_EQ(cellsOf(rows.at(1), 0), QStringLiteral("5/3TF|-|X|X"));
    EXPECT_EQ(cellsOf(rows.at(1), 5), QStringLiteral("X|-|X|X"));
}

TEST_P(PlanDb, OverviewAndMonthlyRows)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    // With the default order, index 1 is B-2's shell.
    const auto overview = planning::computePlan(db, requestFor(PlanMode::CentreOverview, r));
    ASSERT_EQ(overview.size(), 3);
    // B-2 plášť: each kind in its own column, the pressure test under TZ.
    EXPECT_EQ(cellsOf(overview.at(1), 0), QStringLiteral("3/2003|4/2001|10/2003|6/1995"));
    // Index 1 holds the next dates; for example, the pressure test 6/1995 every 4 years gives
    // 6/1999.
    EXPECT_EQ(cellsOf(overview.at(1), 1), QStringLiteral("3/2004|4/2004|10/2005|6/1999"));
    // Overview rows use only their first two years; the third year's cells are empty.
    EXPECT_EQ(cellsOf(overview.at(1), 2), QStringLiteral("|||"));

    // The inspector's one space: its operating inspection is due in March 2004 (3/2002, every 2
    // years); the internal one was done on 15 March; the tightness and pressure tests have no period.
    const auto march = planning::computePlan(db, requestFor(PlanMode::InspectorMonthly, r));
    ASSERT_EQ(march.size(), 1);
    // Due March shows as " 3", the internal inspection performed on 15 March shows as "15/3", and
    // the two kinds without a period show "X".
    EXPECT_EQ(cellsOf(march.at(0), 0), QStringLiteral(" 3|15/3|X|X"));
    PlanRequest april = requestFor(PlanMode::InspectorMonthly, r);
    april.month = 4;
    // Nothing is due or performed in April, so the monthly plan has no rows.
    EXPECT_TRUE(planning::computePlan(db, april).isEmpty());
    // Month 13 matches no cell, which also gives an empty plan.
    april.month = 13;
    EXPECT_TRUE(planning::computePlan(db, april).isEmpty());
}

// The register's period alone decides between "X" and "-" when no inspection of the kind is
// recorded, and the recorded inspection's period is the register's: a date without a period gives
// "X" with an inspection or without, and so does period 0 without a date.
struct MarkCase {
    const char* name;
    QVariant date;
    QVariant period;
    // When set, an operating inspection on 5.5.2001 is recorded for the space.
    bool inspected;   // an operating inspection recorded in 2001
    const char* cell;  // the operating column of the first plan year (2004, nothing performed)
};

class PlanMarks : public testing::TestWithParam<std::tuple<Engine, MarkCase>> {};

TEST_P(PlanMarks, PeriodZeroOrNoneIsXAndAPeriodWithoutADateIsADash)
{
    const MarkCase& c = std::get<1>(GetParam());
    REVIZE_OPEN_TEST_DATABASE(tdb, std::get<0>(GetParam()), true);
    QSqlDatabase db = tdb.db();
    Register r;
    r.operatorId = addOperator(db, QStringLiteral("Teplárna"));
    r.centre = addCentre(db, r.operatorId, QStringLiteral("Kotelna"));
    const qint32 vessel = addVessel(db, r.centre, QStringLiteral("EV-001"), QStringLiteral("Zásobník"), QStringLiteral("9"));
    // The four date and period pairs, in order, are for the operating inspection, the internal
    // inspection, the tightness test and the pressure test.
    const qint32 space = addSpace(db, vessel, QStringLiteral("plášť"),
                                  SpaceDates{c.date, c.period, nullDate(), 2, nullDate(), nullInt(), QDate(2001, 6, 1), 0});
    if (c.inspected)
        addInspection(db, QDate(2001, 5, 5), QStringLiteral("Provozní revize"), {space});
    for (PlanMode mode : {PlanMode::CentreAnnual, PlanMode::CentreLongTerm}) {
        const PlanRequest request = requestFor(mode, r);
        const auto rows = planning::computePlan(db, request);
        ASSERT_EQ(rows.size(), 1);
        // Both ways of computing the plan must agree for each mark case.
        EXPECT_TRUE(rows == planning::computePlanThroughProcedures(db, request)) << int(mode);
        // p as the case says; v: a period without a date; zt: neither; tz: period 0 with a date.
        EXPECT_EQ(cellsOf(rows.at(0), 0), QString::fromUtf8(c.cell) + QStringLiteral("|-|X|X")) << int(mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanMarks,
    testing::Combine(bothEngines(),
                     testing::Values(MarkCase{"DateWithoutPeriod", QDate(2002, 5, 5), nullInt(), false, "X"},
                                     MarkCase{"DateWithoutPeriodInspected", QDate(2002, 5, 5), nullInt(), true, "X"},
                                     MarkCase{"PeriodZeroWithoutDate", nullDate(), 0, false, "X"},
                                     MarkCase{"PeriodZeroWithoutDateInspected", nullDate(), 0, true, "X"},
                                     MarkCase{"Neither", nullDate(), nullInt(), false, "X"},
                                     MarkCase{"PeriodWithoutDate", nullDate(), 3, false, "-"},
                                     MarkCase{"PeriodWithoutDateInspected", nullDate(), 3, true, " 5"},
                                     MarkCase{"DateAndPeriod", QDate(2002, 7, 1), 2, false, " 7"})),
    [](const auto& info) { return engineName(std::get<0>(info.param)) + std::get<1>(info.param).name; });

// An unknown working pressure or volume prints empty, not " 0".
TEST_P(PlanDb, AnUnknownPressureOrVolumePrintsEmpty)
{
    // Turns had's pressure and volume into Null and buben's pressure into zero, so the three rows
    // cover the unknown, zero and known cases.
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = NULL, tns_objem = NULL "
                                      "WHERE tns_nazev = 'had'")));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = 0 WHERE tns_nazev = 'buben'")));
    for (PlanMode mode : {PlanMode::CentreAnnual, PlanMode::CentreOverview}) {
        PlanRequest request = requestFor(mode, r);
        request.order = PlanOrder::Nazev;
        const auto rows = planning::computePlan(db, request);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_TRUE(rows == planning::computePlanThroughProcedures(db, request));
        // Source texts 5 and 6 are the pressure and the volume.
        EXPECT_EQ(rows.at(0).source.mid(5, 2), (QStringList{" 0", " 16"})) << "a known zero stays";
        EXPECT_EQ(rows.at(1).source.mid(5, 2), (QStringList{"", ""}));
        EXPECT_EQ(rows.at(2).source.mid(5, 2), (QStringList{" 2.5", " 16"}));
    }
}

// Reads the whole plan table ordered by id. Column 0, the id, is skipped so that two rebuilds
// compare by content alone. Null cells are written as "NULL" so they can be detected.
QStringList planTable(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT * FROM revize_plan ORDER BY id"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 1; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

TEST_P(PlanDb, RebuildWritesEmptyTextsNeverNull)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    // `rebuildPlan` returns the number of rows it wrote: one per space of the centre.
    EXPECT_EQ(planning::rebuildPlan(db, requestFor(PlanMode::CentreOverview, r)), 3);
    const QStringList rows = planTable(db);
    ASSERT_EQ(rows.size(), 3);
    for (const QString& row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("NULL"))) << row.toStdString();
    // The column name starts with a digit, so it must be quoted in SQL.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT \"1tz\" FROM revize_plan WHERE porcis = 'A-1'")).toString(), QString());
    // A second rebuild replaces the table's rows instead of adding to them: only the inspector's
    // one space is left.
    EXPECT_EQ(planning::rebuildPlan(db, requestFor(PlanMode::InspectorAnnual, r)), 1);
    EXPECT_EQ(planTable(db).size(), 1);
}

// Two workstations planning at once leave one complete plan, not their rows interleaved in one
// table.
TEST_P(PlanDb, TwoConnectionsPlanningAtOnceLeaveOneCompletePlan)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const Register r = fillPlanRegister(db);
    // The 400 extra vessels and spaces are inserted in one transaction and committed together.
    db.transaction();
    // The 400 added spaces make each rebuild write hundreds of rows, so the two concurrent
    // rebuilds have plenty of rows to interleave if they could.
    for (int i = 0; i < 400; ++i) {
        const qint32 vessel = addVessel(db, r.centre, QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0')), "N", "V");
        addSpace(db, vessel, QStringLiteral("plášť"),
                 SpaceDates{QDate(2001, 3, 15), 1, QDate(2001, 4, 15), 2, nullDate(), nullInt(), nullDate(), nullInt()});
    }
    db.commit();
    const PlanRequest a = requestFor(PlanMode::CentreLongTerm, r);
    const PlanRequest b = requestFor(PlanMode::InspectorAnnual, r);
    // Reference plans are computed one after the other, on the same data, before the concurrent
    // run.
    const QStringList planA = [&] { planning::rebuildPlan(db, a); return planTable(db); }();
    const QStringList planB = [&] { planning::rebuildPlan(db, b); return planTable(db); }();

    // Each function receives its own connection. Any failures that come back are reported in the
    // assertion message.
    const QStringList failures = runOnWorkstationsAtOnce(db, {[&](QSqlDatabase& own) { planning::rebuildPlan(own, a); },
                                                              [&](QSqlDatabase& own) { planning::rebuildPlan(own, b); }});
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    const QStringList finalPlan = planTable(db);
    // The final table must equal one of the two complete plans; a mixture of both fails.
    EXPECT_TRUE(finalPlan == planA || finalPlan == planB) << "rows: " << finalPlan.size();
}

INSTANTIATE_TEST_SUITE_P(Engines, PlanDb, bothEngines(), engineTestName);

}  // namespace
