/*
 * Checks the due-list rebuild on both database engines. Register rows are written with the
 * RegisterFixture helpers, planning::rebuildDueList fills revizeneprovedene and the one-row
 * choices table revizeneprovedene_vypocet, and workTable reads the list back as '|'-joined texts.
 * Expectations come either from hand-worked edge cases for a single space, or from
 * planning::dueRows applied space by space to what the selection and last-inspection procedures
 * return. That holds the rebuild's one-query path to the per-space rule. Further tests cover
 * selection order, query plans, awkward texts, rollback on failure, stored choices, list marks and
 * numbering, schema upgrades and two concurrent rebuilds.
 */
#include "RegisterFixture.h"
#include "database/procedures/DueProcedures.h"
#include "database/procedures/Registry.h"
#include "database/schema/Upgrade.h"
#include "planning/DueListBlocks.h"
#include "planning/DueListRebuild.h"
#include "support/CraftedSchema.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <QHash>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace registerfixture;
using planning::LeapDayRule;
using schema::Engine;

namespace {

// Short names for the two leap-day rules used throughout the cases.
constexpr auto Desktop = LeapDayRule::AlwaysTwentyEighth;
constexpr auto Window = LeapDayRule::TwentyEighthUnlessLeapYear;

// One pressure space with one kind set (the other kinds as given), a horizon and a rule.
struct EdgeCase {
    const char* name;
    int kind;   // 0 provozní, 1 vnitřní, 2 těsnost, 3 tlak
    QVariant last;
    QVariant period;
    QDate horizon;
    LeapDayRule rule;
    QStringList months;   // Mesic of the rows of that kind, in order
    QStringList firstDays;   // pristi_revize of those rows (ISO)
};

// Indexed by EdgeCase::kind and compared with the druh column, so periodicKinds() must list the
// kinds in the 0–3 order that datesWith's slot table uses.
const QStringList kKinds = planning::periodicKinds();

// All eight slots start as typed NULLs, and the table maps a kind index to its date and period
// fields, so kind 2 writes tesnost and periodaTesnost. The neighbouring kind wraps round, so kind
// 3 sets kind 0. For horizon 2004-02-10 the neighbour gets last date 2003-02-09 and period 1.
SpaceDates datesWith(int kind, const QVariant& last, const QVariant& period, const QDate& horizon)
{
    SpaceDates d{nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()};
    QVariant* kindSlots[4][2] = {{&d.provozni, &d.periodaProvoz}, {&d.vnitrni, &d.periodaVnitrni},
                             {&d.tesnost, &d.periodaTesnost}, {&d.tlak, &d.periodaTlak}};
    *kindSlots[kind][0] = last;
    *kindSlots[kind][1] = period;
    // Another kind of the same space, always due once in the horizon's year.
    const int other = (kind + 1) % 4;
    *kindSlots[other][0] = QVariant(horizon.addYears(-1).addDays(-1));
    *kindSlots[other][1] = QVariant(1);
    return d;
}

// Each instance pairs an engine with one EdgeCase, and the test body unpacks the tuple by
// structured binding.
class DueEdgeCases : public testing::TestWithParam<std::tuple<Engine, EdgeCase>> {};

TEST_P(DueEdgeCases, RowsOfTheKind)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(tdb, engine, true);
    QSqlDatabase db = tdb.db();
    const qint32 op = addOperator(db, QStringLiteral("Teplárna Brno"));
    const qint32 centre = addCentre(db, op, QStringLiteral("Kotelna Sever"));
    const qint32 vessel = addVessel(db, centre, QStringLiteral("E-12"), QStringLiteral("Vzdušník"), QStringLiteral("V-77"));
    // The names are fixed, so every row of the case's kind can be checked against the same six
    // texts.
    addSpace(db, vessel, QStringLiteral("plášť"), datesWith(c.kind, c.last, c.period, c.horizon));

    planning::RebuildRequest request;
    request.horizon = c.horizon;
    request.leapDay = c.rule;
    // Only the horizon and leap-day rule are set; operator and centre keep the request's defaults,
    // which RebuildStoresItsChoicesWithTheList shows are stored as 0.
    planning::rebuildDueList(db, request);

    QStringList months, days;
    int otherRows = 0;
    for (const QString& row : workTable(db)) {
        const QStringList cells = row.split(QLatin1Char('|'));
        // cells[0] is druh, cells[1] Mesic and cells[8] pristi_revize. Cells 2–7 (evidence number,
        // operator, centre, vessel name, serial, space name) are compared as one comma-joined
        // text.
        if (cells[0] == kKinds[c.kind]) {
            months << cells[1];
            days << cells[8];
            EXPECT_EQ(cells.mid(2, 6).join(QLatin1Char(',')).toStdString(),
                      "E-12,Teplárna Brno,Kotelna Sever,Vzdušník,V-77,plášť");
        } else {
            ++otherRows;
        }
    }
    EXPECT_EQ(months.join(QLatin1Char(',')).toStdString(), c.months.join(QLatin1Char(',')).toStdString());
    EXPECT_EQ(days.join(QLatin1Char(',')).toStdString(), c.firstDays.join(QLatin1Char(',')).toStdString());
    // A kind that gives nothing leaves the other kinds of the space computed.
    EXPECT_EQ(otherRows, 1);
}

// Mesic is the month, a slash and a two-digit year without leading zeros ('5/00' for May 2000),
// and the expected pristi_revize is the first of that month. In next_equal_to_horizon, 2003-02-10
// plus one year falls exactly on the horizon and gives no row, while one day earlier gives '2/04'.
// From 2004-02-29 with period 4 and horizon 2008-02-29, the always-28th rule expects 2/08, and the
// rule that keeps the 29th in leap years such as 2008 expects nothing. The desktop_15_12_2004
// horizon is 2005-01-14.
const EdgeCase kEdgeCases[] = {
    {"period1_3_02_3_03_3_04", 0, QDate(2001, 3, 15), 1, QDate(2004, 2, 10), Window, {"3/02", "3/03", "3/04"},
     {"2002-03-01", "2003-03-01", "2004-03-01"}},
    {"period2_3_03", 0, QDate(2001, 3, 15), 2, QDate(2004, 2, 10), Window, {"3/03"}, {"2003-03-01"}},
    {"next_equal_to_horizon", 1, QDate(2003, 2, 10), 1, QDate(2004, 2, 10), Window, {}, {}},
    {"next_one_day_before_horizon", 1, QDate(2003, 2, 9), 1, QDate(2004, 2, 10), Window, {"2/04"}, {"2004-02-01"}},
    {"last_1_1_1900", 2, QDate(1900, 1, 1), 5, QDate(2004, 2, 10), Window, {}, {}},
    {"period0", 2, QDate(2001, 3, 15), 0, QDate(2004, 2, 10), Window, {}, {}},
    {"null_period", 3, QDate(2001, 3, 15), nullInt(), QDate(2004, 2, 10), Window, {}, {}},
    {"null_date", 3, nullDate(), 1, QDate(2004, 2, 10), Window, {}, {}},
    // A negative period gives no row and ends.
    {"negative_period", 3, QDate(2005, 1, 15), -1, QDate(2004, 2, 10), Window, {}, {}},
    {"leap_day_period1_desktop", 0, QDate(2004, 2, 29), 1, QDate(2005, 3, 1), Desktop, {"2/05"}, {"2005-02-01"}},
    {"leap_day_period4_desktop", 0, QDate(2004, 2, 29), 4, QDate(2008, 2, 29), Desktop, {"2/08"}, {"2008-02-01"}},
    {"leap_day_period4_window", 0, QDate(2004, 2, 29), 4, QDate(2008, 2, 29), Window, {}, {}},
    {"desktop_15_12_2004_6_04_6_05", 1, QDate(2003, 6, 20), 1, QDate(2004, 12, 15).addDays(30), Desktop,
     {"6/04", "6/05"}, {"2004-06-01", "2005-06-01"}},
    {"month_1", 0, QDate(2004, 1, 5), 1, QDate(2005, 2, 1), Window, {"1/05"}, {"2005-01-01"}},
    {"month_11", 0, QDate(2003, 11, 5), 1, QDate(2005, 2, 1), Window, {"11/04", "11/05"},
     {"2004-11-01", "2005-11-01"}},
    {"year_2000", 0, QDate(1999, 5, 1), 1, QDate(2000, 6, 1), Window, {"5/00"}, {"2000-05-01"}},
};

// Joins the engine's name and the case name with '_', giving each engine/case combination its own
// readable test name.
std::string edgeName(const testing::TestParamInfo<std::tuple<Engine, EdgeCase>>& info)
{
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Every edge case runs on each engine that bothEngines() yields.
INSTANTIATE_TEST_SUITE_P(Cases, DueEdgeCases, testing::Combine(bothEngines(), testing::ValuesIn(kEdgeCases)),
                         edgeName);

// Tests that need a small register on each engine.
class DueListDb : public testing::TestWithParam<Engine> {};

// Ids that fillSmallRegister returns: two operators, three centres, the retired vessel's space and
// one active space.
struct SmallRegister {
    qint32 op1 = 0, op2 = 0, c1 = 0, c2 = 0, c3 = 0;
    qint32 spaceRetired = 0, spaceA = 0;
};

// Operators, centres and B-2/A-9 are inserted against name order, so only a sort by names gives
// the order the tests expect. Every space has a yearly provozní from 2002-05-10 and no other kind,
// so at horizon 2004-02-10 the five active spaces give ten rows, two each.
SmallRegister fillSmallRegister(QSqlDatabase db)
{
    SmallRegister r;
    const SpaceDates due{QDate(2002, 5, 10), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()};
    r.op2 = addOperator(db, QStringLiteral("Zbrojovka"));
    r.op1 = addOperator(db, QStringLiteral("Armaturka"));
    r.c2 = addCentre(db, r.op1, QStringLiteral("Sklad"));
    r.c1 = addCentre(db, r.op1, QStringLiteral("Dílna"));
    r.c3 = addCentre(db, r.op2, QStringLiteral("Hala"));
    const qint32 v1 = addVessel(db, r.c1, QStringLiteral("B-2"), QStringLiteral("Boiler"), QStringLiteral("S1"));
    const qint32 v2 = addVessel(db, r.c1, QStringLiteral("A-9"), QStringLiteral("Expander"), QStringLiteral("S2"));
    const qint32 v3 = addVessel(db, r.c2, QStringLiteral("A-1"), QStringLiteral("Vzdušník"), QStringLiteral("S3"));
    const qint32 v4 = addVessel(db, r.c3, QStringLiteral("A-0"), QStringLiteral("Chladič"), QStringLiteral("S4"));
    const qint32 retired = addVessel(db, r.c1, QStringLiteral("A-5"), QStringLiteral("Sodobar"), QStringLiteral("S5"), 1);
    addSpace(db, v1, QStringLiteral("svazek"), due);
    addSpace(db, v1, QStringLiteral("plášť"), due);
    r.spaceA = addSpace(db, v2, QStringLiteral("plášť"), due);
    addSpace(db, v3, QStringLiteral("plášť"), due);
    addSpace(db, v4, QStringLiteral("plášť"), due);
    r.spaceRetired = addSpace(db, retired, QStringLiteral("plášť"), due);
    return r;
}

// Passes the operator and centre ids to the selection procedure, where 0 leaves that filter off as
// the calls below show. Each row is rendered as operator/centre/evidence/space, with columns
// looked up by name rather than position.
QStringList spaceSelection(QSqlDatabase db, qint32 op, qint32 centre)
{
    const auto result = procedures::call(db, QStringLiteral("sqlVyberTNSRevizeNeprovedene"), {op, centre});
    QStringList rows;
    const int ev = int(result->columns.indexOf(QStringLiteral("tns_evidencni_cislo")));
    const int pr = int(result->columns.indexOf(QStringLiteral("prostory_nazev")));
    const int pn = int(result->columns.indexOf(QStringLiteral("pnazev")));
    const int sn = int(result->columns.indexOf(QStringLiteral("snazev")));
    for (const QVariantList& row : result->rows)
        rows << QStringList{row[pn].toString(), row[sn].toString(), row[ev].toString(), row[pr].toString()}.join('/');
    return rows;
}

TEST_P(DueListDb, SelectionLeavesOutRetiredAndOrdersByOperatorCentreEvidenceSpace)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    const SmallRegister r = fillSmallRegister(tdb.db());
    // Within B-2, svazek precedes plášť although plášť sorts first by name, which matches the
    // order the two were inserted. The retired A-5 is absent.
    EXPECT_EQ(spaceSelection(tdb.db(), 0, 0).join(' ').toStdString(),
              "Armaturka/Dílna/A-9/plášť Armaturka/Dílna/B-2/svazek Armaturka/Dílna/B-2/plášť "
              "Armaturka/Sklad/A-1/plášť Zbrojovka/Hala/A-0/plášť");
    EXPECT_EQ(spaceSelection(tdb.db(), r.op2, 0).join(' ').toStdString(), "Zbrojovka/Hala/A-0/plášť");
    EXPECT_EQ(spaceSelection(tdb.db(), r.op1, r.c2).join(' ').toStdString(), "Armaturka/Sklad/A-1/plášť");
    // A centre alone narrows the selection just as operator and centre together do.
    EXPECT_EQ(spaceSelection(tdb.db(), 0, r.c2).join(' ').toStdString(), "Armaturka/Sklad/A-1/plášť");
}

// A chosen operator or centre is found through the indexes; only the whole register is read whole.
struct PlanCase {
    const char* name;
    bool op;
    bool centre;
};

class DueSelectionPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(DueSelectionPlan, ChosenOperatorOrCentreWalksTheIndexes)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, Engine::SQLite, true);
    QSqlDatabase db = tdb.db();
    const SmallRegister r = fillSmallRegister(db);
    // op and centre choose r.op1 and r.c1 or 0, so the four PlanCase rows cover every combination
    // of the two filters.
    const procedures::Statement statement =
        procedures::dueInputsStatement(GetParam().op ? r.op1 : 0, GetParam().centre ? r.c1 : 0);
    QSqlQuery q(db);
    // SQLite's EXPLAIN QUERY PLAN returns one row per step, with the step's text in column 3. A
    // text starting with 'SCAN ' means a whole-table read, while index use shows as 'SEARCH '.
    ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql));
    for (const QVariant& value : statement.values)
        q.addBindValue(value);
    ASSERT_TRUE(q.exec());
    QStringList scans;
    while (q.next()) {
        const QString detail = q.value(3).toString();
        if (detail.startsWith(QLatin1String("SCAN ")))
            scans << detail;
    }
    if (GetParam().op || GetParam().centre)
        EXPECT_TRUE(scans.isEmpty()) << scans.join(QLatin1String("; ")).toStdString();
    else
        EXPECT_FALSE(scans.isEmpty()) << "the whole register is read";
}

const PlanCase kPlanCases[] = {
    {"all", false, false}, {"operator", true, false}, {"centre", false, true}, {"operator_and_centre", true, true}};

INSTANTIATE_TEST_SUITE_P(Forms, DueSelectionPlan, testing::ValuesIn(kPlanCases),
                         [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// row says whether the procedure should return a row; date and period are checked only when it
// does.
struct LastCase {
    const char* kind;
    bool row;
    const char* date;
    int period;
};

TEST_P(DueListDb, LastInspectionOfAKind)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const qint32 op = addOperator(db, QStringLiteral("P"));
    const qint32 vessel = addVessel(db, addCentre(db, op, QStringLiteral("S")), "E", "N", "V");
    // Provozní and tlak are complete, vnitřní lacks its period and těsnost its date.
    const qint32 space = addSpace(db, vessel, QStringLiteral("plášť"),
                                  SpaceDates{QDate(2003, 4, 5), 1, QDate(2002, 6, 7), nullInt(), nullDate(), 5,
                                             QDate(2001, 8, 9), 9});
    // '1. Provozní revize' is expected to read the same provozní date and period as 'Provozní
    // revize'.
    const LastCase cases[] = {
        {"Provozní revize", true, "2003-04-05", 1},
        {"1. Provozní revize", true, "2003-04-05", 1},
        {"Vnitřní revize", false, "", 0},     // null period
        {"Zkouška těsnosti", false, "", 0},   // null date
        {"Tlaková zkouška", true, "2001-08-09", 9},
        {"Opakovaná revize", false, "", 0},   // not a periodic kind
    };
    for (const LastCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto result =
            procedures::call(db, QStringLiteral("sql_zjisti_revizi_v_prostorech"), {space, QString::fromUtf8(c.kind)});
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->rows.size(), c.row ? 1 : 0);
        if (c.row) {
            const QVariant d = result->rows[0][result->columns.indexOf(QStringLiteral("datum_revize"))];
            EXPECT_EQ(d.toDate().toString(Qt::ISODate).toStdString(), c.date);
            EXPECT_EQ(result->rows[0][result->columns.indexOf(QStringLiteral("perioda"))].toInt(), c.period);
        }
    }
    // An id 1000 past the only space written names no space and must give no rows.
    const auto unknown = procedures::call(db, QStringLiteral("sql_zjisti_revizi_v_prostorech"),
                                          {space + 1000, QStringLiteral("Provozní revize")});
    EXPECT_TRUE(unknown->rows.isEmpty());
}

TEST_P(DueListDb, RebuildReplacesTheListAndFollowsTheSelectionOrder)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    fillSmallRegister(tdb.db());
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    // Five yearly spaces from 2002-05-10 give 5/03 and 5/04 each, ten rows. The second call
    // returns ten again and leaves ten, so the list is replaced, not extended.
    EXPECT_EQ(planning::rebuildDueList(tdb.db(), request), 10);
    EXPECT_EQ(planning::rebuildDueList(tdb.db(), request), 10);
    const QStringList rows = workTable(tdb.db());
    ASSERT_EQ(rows.size(), 10);
    // The first two rows belong to A-9, first in the selection order, and the last to Zbrojovka's
    // A-0, which comes last.
    EXPECT_EQ(rows[0].toStdString(), "Provozní revize|5/03|A-9|Armaturka|Dílna|Expander|S2|plášť|2003-05-01");
    EXPECT_EQ(rows[1].toStdString(), "Provozní revize|5/04|A-9|Armaturka|Dílna|Expander|S2|plášť|2004-05-01");
    EXPECT_EQ(rows[9].toStdString(), "Provozní revize|5/04|A-0|Zbrojovka|Hala|Chladič|S4|plášť|2004-05-01");
}

// Compares names case-insensitively, so 'ID' matches a column an engine reports as 'id'. A missing
// column records a failure and returns an invalid QVariant, so the test goes on to report further
// mismatches.
QVariant field(const procedures::Result& result, int row, const QString& name)
{
    for (int i = 0; i < result.columns.size(); ++i) {
        if (result.columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return result.rows.at(row).at(i);
    }
    ADD_FAILURE() << "no column " << name.toStdString();
    return {};
}

// The rebuild reads the register in one query; it must give what the two procedures give.
TEST_P(DueListDb, OneQueryReadingAgreesWithTheProcedures)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    fillSmallRegister(db);
    // The extra operator has a null centre name and a vessel with null name. Its two spaces add
    // leap-day dates, zero and null periods, and a date whose period is missing.
    const qint32 op = addOperator(db, QStringLiteral("Cukrovar"));
    const qint32 vessel = addVessel(db, addCentre(db, op, QString()), QStringLiteral("C-1"), QString(), "V");
    addSpace(db, vessel, QStringLiteral("plášť"),
             SpaceDates{QDate(2004, 2, 29), 4, QDate(2000, 7, 3), 0, nullDate(), 5, QDate(1999, 10, 1), nullInt()});
    addSpace(db, vessel, QStringLiteral("svazek"),
             SpaceDates{QDate(2004, 2, 29), 1, QDate(2001, 11, 20), 2, QDate(2003, 1, 31), 1, QDate(1996, 5, 5), 9});

    const auto selection = procedures::call(db, QStringLiteral("sqlVyberTNSRevizeNeprovedene"), {0, 0});
    ASSERT_TRUE(selection.has_value());
    QList<planning::PressureSpace> spaces;
    // Each selection row becomes a PressureSpace in the field order id, evidence number, operator,
    // centre, vessel name, serial, space name.
    for (int r = 0; r < selection->rows.size(); ++r) {
        const auto text = [&](const char* name) { return field(*selection, r, QString::fromLatin1(name)).toString(); };
        spaces << planning::PressureSpace{field(*selection, r, QStringLiteral("ID")).toInt(), text("tns_evidencni_cislo"),
                                          text("pnazev"), text("snazev"), text("tns_nazev"), text("tns_vyr_cislo"),
                                          text("prostory_nazev")};
    }
    // Asks the last-inspection procedure per space and kind; a failed call or an empty result
    // means the kind gives nothing for that space.
    const auto lookup = [&](qint32 id, const QString& kind) -> std::optional<planning::LastInspection> {
        const auto last = procedures::call(db, QStringLiteral("sql_zjisti_revizi_v_prostorech"), {id, kind});
        if (!last || last->rows.isEmpty())
            return std::nullopt;
        return planning::LastInspection{field(*last, 0, QStringLiteral("datum_revize")).toDate(),
                                        field(*last, 0, QStringLiteral("perioda")).toInt()};
    };
    for (const LeapDayRule rule : {Desktop, Window}) {
        planning::RebuildRequest request;
        request.horizon = QDate(2008, 2, 29);
        request.leapDay = rule;
        // dueRows builds the expectation from the per-space lookups. computeDueList must return
        // the same rows in the same order under both rules, and more than 20 of them, so the
        // comparison covers real rows.
        const QList<planning::DueRow> expected = planning::dueRows(spaces, lookup, request.horizon, rule);
        EXPECT_GT(expected.size(), 20);
        EXPECT_TRUE(planning::computeDueList(db, request) == expected) << "rule " << int(rule);
    }
}

// A seeded register of a few thousand spaces, with names that need quoting and every kind of
// last date and period.
struct SeededRegister {
    qint32 op = 0;
    qint32 centre = 0;
};

// Four operators with three centres of 125 vessels each, two spaces per vessel, give 1,500 vessels
// and 3,000 spaces. n counts vessels across all loops and drives every name, date and period
// choice. Every 41st vessel (n = 0, 41, …, 1476, 37 in all) is retired, every middle centre has a
// null name, and the pair at o = 2, c = 2 is kept for the filtered runs. Operator names carry o %
// 3, so operator 1's null name becomes '1'.
SeededRegister seedRegister(QSqlDatabase db)
{
    const QStringList names{QStringLiteral("Vzdušník"), QString(), QStringLiteral("a \"b\" c"), QStringLiteral("C:\\kotel\\"),
                            QStringLiteral("{x, y}"), QStringLiteral("NULL"), QStringLiteral("it's"), QStringLiteral(" ")};
    const QList<QVariant> periods{1, 2, 3, 5, 9, 0, -2, nullInt()};
    SeededRegister seeded;
    db.transaction();
    int n = 0;
    for (int o = 0; o < 4; ++o) {
        const qint32 op = addOperator(db, names.at(o % names.size()) + QString::number(o % 3));
        for (int c = 0; c < 3; ++c) {
            const qint32 centre = addCentre(db, op, c == 1 ? QString() : names.at((o + c) % names.size()));
            if (o == 2 && c == 2)
                seeded = {op, centre};
            for (int v = 0; v < 125; ++v, ++n) {
                const qint32 vessel = addVessel(db, centre, names.at(n % names.size()) + QString::number(n % 97),
                                                names.at((n / 3) % names.size()), names.at((n / 7) % names.size()),
                                                n % 41 == 0 ? 1 : 0);
                for (int space = 0; space < 2; ++space) {
                    // k picks one of fifty slots: 0 gives a typed NULL, 1 the leap day, 2
                    // 1900-01-01, and the rest a day up to 3,999 days after 1995-01-01. For n = 0
                    // and space 0, salt 0 gives k = 0 and a NULL date, while salt 1 gives k = 31
                    // and 1995-01-01 plus 101 days, 1995-04-12.
                    const auto date = [&](int salt) -> QVariant {
                        const int k = (n * 7 + space * 13 + salt * 31) % 50;
                        if (k == 0)
                            return nullDate();
                        if (k == 1)
                            return QDate(2004, 2, 29);
                        if (k == 2)
                            return QDate(1900, 1, 1);
                        return QDate(1995, 1, 1).addDays((n * 37 + space * 11 + salt * 101) % 4000);
                    };
                    // Cycles through the eight periods, so 0, -2 and NULL all occur; for n = 0 and
                    // space 0, the four kinds get 1, 5, -2 and 2.
                    const auto period = [&](int salt) { return periods.at((n + space + salt * 3) % periods.size()); };
                    addSpace(db, vessel, names.at((n + space) % names.size()),
                             SpaceDates{date(0), period(0), date(1), period(1), date(2), period(2), date(3), period(3)});
                }
            }
        }
    }
    db.commit();
    return seeded;
}

// The rows of the rule applied to the selection's spaces one by one, as the list shows them.
QStringList expectedList(QSqlDatabase db, const planning::RebuildRequest& request)
{
    // The inputs come from dueInputs with the request's operator and centre, so the expectation
    // uses the same filter as the rebuild.
    procedures::Context context(db);
    const procedures::Result inputs = procedures::dueInputs(context, request.provozovatel, request.stredisko);
    QList<planning::PressureSpace> spaces;
    // rowOf maps a space id to its row in inputs, so the lookup can read that space's own date and
    // period columns.
    QHash<qint32, int> rowOf;
    for (int r = 0; r < inputs.rows.size(); ++r) {
        const auto text = [&](const char* name) { return field(inputs, r, QString::fromLatin1(name)).toString(); };
        spaces << planning::PressureSpace{field(inputs, r, QStringLiteral("ID")).toInt(), text("tns_evidencni_cislo"),
                                          text("pnazev"), text("snazev"), text("tns_nazev"), text("tns_vyr_cislo"),
                                          text("prostory_nazev")};
        rowOf.insert(spaces.last().id, r);
    }
    // kindColumns names a kind's date and period columns in the inputs row, and a NULL in either
    // means no last inspection. A date returned as text is cut to its first ten characters and
    // parsed as ISO.
    const auto lookup = [&](qint32 id, const QString& kind) -> std::optional<planning::LastInspection> {
        const auto columns = procedures::kindColumns(kind);
        const QVariant date = field(inputs, rowOf.value(id), columns->date);
        const QVariant period = field(inputs, rowOf.value(id), columns->period);
        if (date.isNull() || period.isNull())
            return std::nullopt;
        const QDate day = date.typeId() == QMetaType::QString ? QDate::fromString(date.toString().left(10), Qt::ISODate)
                                                              : date.toDate();
        return planning::LastInspection{day, period.toInt()};
    };
    QStringList rows;
    // Each DueRow is rendered in workTable's column order and separator, so the two lists compare
    // line by line.
    for (const planning::DueRow& row : planning::dueRows(spaces, lookup, request.horizon, request.leapDay)) {
        rows << QStringList{row.druh, row.mesic, row.evidencniCislo, row.provozovatel, row.stredisko, row.tnsNazev,
                            row.vyrobniCislo, row.prostorNazev, row.pristiRevize.toString(Qt::ISODate)}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

TEST_P(DueListDb, RebuildWritesTheRowsOfTheRuleOnASeededRegister)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const SeededRegister seeded = seedRegister(db);
    struct Choice {
        qint32 op, centre;
        LeapDayRule rule;
    };
    // The choices cover the whole register under each rule, and the remembered operator and
    // centre, each alone; the horizon 2012-02-29 is itself a leap day.
    for (const Choice& choice : {Choice{0, 0, Desktop}, Choice{0, 0, Window}, Choice{seeded.op, 0, Desktop},
                                 Choice{0, seeded.centre, Window}}) {
        planning::RebuildRequest request;
        request.horizon = QDate(2012, 2, 29);
        request.provozovatel = choice.op;
        request.stredisko = choice.centre;
        request.leapDay = choice.rule;
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(choice.op).arg(choice.centre).arg(int(choice.rule)).toStdString());
        const QStringList expected = expectedList(db, request);
        // The floors keep the comparison from passing on near-empty lists: over 300 rows for one
        // operator or centre, and over 10,000 for the whole register.
        EXPECT_GT(expected.size(), choice.op || choice.centre ? 300 : 10000);
        EXPECT_EQ(planning::rebuildDueList(db, request), expected.size());
        const QStringList written = workTable(db);
        ASSERT_EQ(written.size(), expected.size());
        // ASSERT stops at the first differing row and reports its index.
        for (int i = 0; i < written.size(); ++i)
            ASSERT_EQ(written.at(i).toStdString(), expected.at(i).toStdString()) << "row " << i;
    }
}

// The Null names of a space are written as empty texts on both engines, PostgreSQL included.
TEST_P(DueListDb, NullNamesAreWrittenAsEmptyTexts)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    // Operator, centre, vessel and space names are all null QStrings, bound as NULL.
    const qint32 op = addOperator(db, QString());
    const qint32 vessel = addVessel(db, addCentre(db, op, QString()), QString(), QString(), QString());
    addSpace(db, vessel, QString(),
             SpaceDates{QDate(2002, 5, 10), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    // One yearly provozní space from 2002-05-10 gives two rows, 5/03 and 5/04, at horizon
    // 2004-02-10.
    ASSERT_EQ(planning::rebuildDueList(db, request), 2);
    QSqlQuery q(db);
    // '=' never matches NULL, so a count of 2 shows that all six texts of both rows were stored as
    // empty strings.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT COUNT(*) FROM revizeneprovedene WHERE tns_evidencni_cislo = '' AND provozovatel_nazev = '' "
        "AND strediska_nazev = '' AND tns_nazev = '' AND tns_vyr_cislo = '' AND nazev_tns = ''")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

// Texts with the characters a bulk transfer has to escape come back as they were.
TEST_P(DueListDb, NamesWithControlCharactersAndBackslashesAreWrittenAsTheyAre)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    // The names hold a tab, a newline, a carriage return, the two characters backslash-N that
    // PostgreSQL's COPY text format reads as NULL, a lone backslash, a literal backslash-t and a
    // lone tab.
    const QStringList names{QStringLiteral("a\tb"), QStringLiteral("řádek\ndruhý"), QStringLiteral("cr\r"),
                            QStringLiteral("\\N"), QStringLiteral("\\"), QStringLiteral("x\\ty"), QStringLiteral("\t")};
    const qint32 op = addOperator(db, names.at(0));
    const qint32 centre = addCentre(db, op, names.at(1));
    // Each vessel and space takes names at shifted offsets, so every name appears in several
    // columns. Seven spaces with one yearly kind give 14 rows.
    for (int n = 0; n < names.size(); ++n) {
        const qint32 vessel = addVessel(db, centre, names.at(n), names.at((n + 2) % names.size()),
                                        names.at((n + 3) % names.size()));
        addSpace(db, vessel, names.at((n + 4) % names.size()),
                 SpaceDates{QDate(2002, 5, 10), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
    }
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    const QStringList expected = expectedList(db, request);
    ASSERT_EQ(expected.size(), 2 * names.size());
    EXPECT_EQ(planning::rebuildDueList(db, request), expected.size());
    // The written rows must equal the texts that expectedList builds from the same inputs.
    EXPECT_EQ(workTable(db), expected);
}

// A run that fails part way keeps the previous list, never the rows written so far.
TEST_P(DueListDb, FailedRebuildKeepsThePreviousList)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const SmallRegister r = fillSmallRegister(db);
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    planning::rebuildDueList(db, request);
    const QStringList before = workTable(db);

    QSqlQuery q(db);
    // The trigger refuses any list row for A-0, Zbrojovka's only vessel. SQLite raises from the
    // trigger body, while PostgreSQL needs a plpgsql function and a row trigger that calls it, and
    // dropping it below also names the table there.
    if (GetParam() == Engine::SQLite) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON revizeneprovedene "
                                          "WHEN NEW.tns_evidencni_cislo = 'A-0' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                          "IF NEW.tns_evidencni_cislo = 'A-0' THEN RAISE EXCEPTION 'refused'; END IF; "
                                          "RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON revizeneprovedene "
                                          "FOR EACH ROW EXECUTE FUNCTION refuse()")));
    }
    // Both horizon and operator differ from the stored run, so choices written by the failed
    // rebuild would show in the stored computation.
    request.horizon = QDate(2006, 2, 10);
    request.provozovatel = r.op2;
    EXPECT_ANY_THROW(planning::rebuildDueList(db, request));
    EXPECT_EQ(workTable(db), before);
    const auto stored = planning::lastDueListComputation(db);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->horizon, QDate(2004, 2, 10)) << "the choices stay with the rows they describe";
    EXPECT_EQ(stored->provozovatel, 0);
    // The connection is usable afterwards and not left inside a transaction.
    EXPECT_TRUE(q.exec(QStringLiteral("DROP TRIGGER refuse") +
                       (GetParam() == Engine::PostgreSQL ? QStringLiteral(" ON revizeneprovedene") : QString())));
    // With the trigger gone, the same request succeeds: A-0's yearly provozní from 2002-05-10
    // gives four rows, 5/03 to 5/06.
    EXPECT_EQ(planning::rebuildDueList(db, request), 4);
}

// Renders the stored choices as horizon|operator|centre, e.g. '2004-02-10|0|0', or 'none' when no
// computation is stored.
QString computationOf(QSqlDatabase db)
{
    const auto c = planning::lastDueListComputation(db);
    return c ? QStringLiteral("%1|%2|%3").arg(c->horizon.toString(Qt::ISODate)).arg(c->provozovatel).arg(c->stredisko)
             : QStringLiteral("none");
}

TEST_P(DueListDb, RebuildStoresItsChoicesWithTheList)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const SmallRegister r = fillSmallRegister(db);
    EXPECT_EQ(computationOf(db), QStringLiteral("none"));
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 29);
    request.provozovatel = r.op1;
    request.stredisko = r.c2;
    planning::rebuildDueList(db, request);
    EXPECT_EQ(computationOf(db), QStringLiteral("2004-02-29|%1|%2").arg(r.op1).arg(r.c2));
    request = planning::RebuildRequest{};
    request.horizon = QDate(2005, 1, 1);
    planning::rebuildDueList(db, request);
    EXPECT_EQ(computationOf(db), QStringLiteral("2005-01-01|0|0"));
    // However many rebuilds ran, the choices table holds a single row.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM revizeneprovedene_vypocet")).toInt(), 1);
}

// The desktop's reader gives one list one mark however it reads it (by id, sorted, over ids
// with gaps, or the mark alone), and every list written anew another: the same rows again, an
// empty list, and a list after an empty one.
TEST_P(DueListDb, EveryListWrittenReadsUnderAMarkOfItsOwn)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    fillSmallRegister(db);
    const qint32 noSpaces = addOperator(db, QStringLiteral("Prázdný"));
    // The reader opens the connection by name, so it sees the rows the rebuilds write through db.
    planning::DueListBlocks blocks(db.connectionName());
    // An empty order and a column name are both tried. For either, reading all rows from 0 and
    // reading the current list must give the mark that count returned.
    const auto markOfList = [&](const char* order) {
        blocks.setOrder(QString::fromLatin1(order));
        const data::CountedRows counted = blocks.count();
        if (counted.count > 0) {
            EXPECT_EQ(blocks.rowsAt(0, counted.count).list, counted.list) << order;
        }
        EXPECT_EQ(blocks.currentList().list, counted.list) << order;
        EXPECT_EQ(blocks.currentList().count, counted.count) << order;
        return counted.list;
    };
    // Each rebuild's mark is read unsorted and sorted by operator name, and must be the same both
    // ways.
    const auto written = [&](qint32 provozovatel) {
        planning::RebuildRequest request;
        request.horizon = QDate(2006, 1, 1);
        request.provozovatel = provozovatel;
        planning::rebuildDueList(db, request);
        const QVariant mark = markOfList("");
        EXPECT_EQ(markOfList("provozovatel_nazev"), mark);
        return mark;
    };
    const QVariant first = written(0);
    const QVariant again = written(0);
    // noSpaces has no centres, so this rebuild writes an empty list.
    const QVariant empty = written(noSpaces);
    const QVariant afterEmpty = written(0);
    EXPECT_NE(again, first) << "the same rows written again";
    EXPECT_NE(empty, again) << "an empty list";
    EXPECT_NE(afterEmpty, empty) << "a list after an empty one";
    EXPECT_NE(afterEmpty, first);
    QSqlQuery q(db);
    // Deleting the second row leaves a gap in the ids, and the mark must still agree between the
    // default order and a sort by druh.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM revizeneprovedene WHERE id = (SELECT MIN(id) + 1 FROM revizeneprovedene)")));
    EXPECT_EQ(markOfList(""), markOfList("druh")) << "over ids with gaps";
}

// The ids of the list in the table's order.
QList<qint64> listIds(QSqlDatabase db)
{
    QList<qint64> ids;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY id")));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Reads cislo_seznamu from revizeneprovedene_vypocet, which holds one row.
qint64 listNumber(QSqlDatabase db)
{
    return scalarOf(db, QStringLiteral("SELECT cislo_seznamu FROM revizeneprovedene_vypocet")).toLongLong();
}

// The ids 1 to n; n = 0 gives an empty list.
QList<qint64> oneTo(qsizetype n)
{
    QList<qint64> ids;
    for (qint64 id = 1; id <= n; ++id)
        ids << id;
    return ids;
}

// Every rebuild numbers its rows 1, 2, … and gives the list the next number, so that the list
// never runs out of either: the counter that gave out its ids, set at the last id an int holds,
// refuses no rebuild ("už nemá volné číslo záznamu"), and after the last list number an int
// holds the numbers start again at 1.
TEST_P(DueListDb, EveryRebuildNumbersItsRowsFromOneAndTheListOneUp)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const SmallRegister r = fillSmallRegister(db);
    QSqlQuery q(db);
    // The table's id counter is set to 2147483645, two below the largest int. On SQLite an
    // AUTOINCREMENT counter lives in sqlite_sequence, and on PostgreSQL in the serial sequence
    // that setval moves. Ten ids drawn from it would pass the int range, so rows numbered from 1
    // show the rebuild does not use it.
    if (GetParam() == Engine::SQLite) {
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'revizeneprovedene'")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('revizeneprovedene', 2147483645)")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('revizeneprovedene', 'id'), 2147483645)")));
    }
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    // Rebuilds for the whole register, for Zbrojovka alone and for the whole register again write
    // 10, 2 and 10 rows. Each time the list number is the previous highest plus 1, starting from
    // 0.
    for (const qint32 op : {0, r.op2, 0}) {
        SCOPED_TRACE(op);
        request.provozovatel = op;
        const qint64 before =
            scalarOf(db, QStringLiteral("SELECT COALESCE(MAX(cislo_seznamu), 0) FROM revizeneprovedene_vypocet")).toLongLong();
        const int written = planning::rebuildDueList(db, request);
        ASSERT_GT(written, 0);
        EXPECT_EQ(listIds(db), oneTo(written));
        EXPECT_EQ(listNumber(db), before + 1);
    }
    // At 2147483647, the largest int, the next list number starts again at 1.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE revizeneprovedene_vypocet SET cislo_seznamu = 2147483647")));
    EXPECT_EQ(planning::rebuildDueList(db, request), 10);
    EXPECT_EQ(listNumber(db), 1);
    EXPECT_EQ(listIds(db), oneTo(10));
}

// A database of version 6 keeps its list, ids and choices, and its list number is 0. Its ids
// are no longer given out by the database: a row the catalogue's updRevizeNeprovedene writes
// without one takes the one after the highest, and the next rebuild numbers its rows from 1.
TEST_P(DueListDb, UpgradeKeepsTheListAndGivesOutNoMoreIds)
{
    const Engine engine = GetParam();
    // Opened with false and given the version-6 schema in its own transaction; in that schema the
    // database still hands out revizeneprovedene.id.
    REVIZE_OPEN_TEST_DATABASE(tdb, engine, false);
    QSqlDatabase db = tdb.db();
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, 6);
    ASSERT_TRUE(db.commit());
    ASSERT_TRUE(keysGivenOutBy(db, engine).contains(QStringLiteral("revizeneprovedene.id")));
    fillSmallRegister(db);
    QSqlQuery q(db);
    // Ids 70000, 70002 and 70004 leave gaps, and the choices row names operator 7 with no centre.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO revizeneprovedene (id, druh, mesic, pristi_revize) "
                                          "VALUES (%1, 'Provozní revize', '5/03', '2003-05-01')").arg(70000 + 2 * i)));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO revizeneprovedene_vypocet (id, datum, id_provozovatele) "
                                      "VALUES (1, '2004-02-10', 7)")));
    const QStringList list = workTable(db);

    ASSERT_TRUE(schema::upgrade(db));
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
    EXPECT_EQ(workTable(db), list);
    EXPECT_EQ(listIds(db), (QList<qint64>{70000, 70002, 70004}));
    // The centre that was never stored reads back as 0.
    EXPECT_EQ(computationOf(db), QStringLiteral("2004-02-10|7|0"));
    EXPECT_EQ(listNumber(db), 0);
    EXPECT_FALSE(keysGivenOutBy(db, engine).contains(QStringLiteral("revizeneprovedene.id")));

    // Written without an id and with the table and Mesic in mixed case; eight 'x' texts and a date
    // fill the nine columns.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO RevizeNeprovedene (druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, "
                                         "strediska_nazev, tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    for (int i = 0; i < 9; ++i)
        q.addBindValue(i == 8 ? QVariant(QDate(2004, 1, 1)) : QVariant(QStringLiteral("x")));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // 70004 is the highest id, so the new row takes 70005.
    EXPECT_EQ(listIds(db).last(), 70005);

    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    // The first rebuild after the upgrade numbers its ten rows 1 to 10 and raises the list number
    // from 0 to 1. A second upgrade has nothing left to do and returns false.
    ASSERT_EQ(planning::rebuildDueList(db, request), 10);
    EXPECT_EQ(listIds(db), oneTo(10));
    EXPECT_EQ(listNumber(db), 1);
    EXPECT_FALSE(schema::upgrade(db));
}

// A database of the version before the stored choices gets their table; its list, which no
// stored choices describe, is emptied; a second upgrade changes nothing.
TEST_P(DueListDb, UpgradeAddsTheChoicesTableOnce)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    // The database takes the version-3 form, and the two rows inserted next are the list that
    // upgrade must empty.
    ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(db, 3));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO revizeneprovedene (druh, mesic, tns_evidencni_cislo) "
                                      "VALUES ('provozní', '3/02', 'B-2'), ('provozní', '3/03', 'B-2')")))
        << q.lastError().text().toStdString();

    ASSERT_TRUE(schema::upgrade(db));
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
    EXPECT_TRUE(workTable(db).isEmpty());
    EXPECT_EQ(computationOf(db), QStringLiteral("none"));
    fillSmallRegister(db);
    planning::RebuildRequest request;
    request.horizon = QDate(2004, 2, 10);
    planning::rebuildDueList(db, request);
    const QStringList list = workTable(db);
    EXPECT_EQ(list.size(), 10);

    EXPECT_FALSE(schema::upgrade(db));
    EXPECT_EQ(workTable(db), list);
    EXPECT_EQ(computationOf(db), QStringLiteral("2004-02-10|0|0"));
    // A second choices row, here with id 2, is refused because the table keeps one row.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO revizeneprovedene_vypocet (id, datum) VALUES (2, '2004-01-01')")))
        << "one row only";
}

// Two workstations rebuilding at once leave one complete list, not their deletes and inserts
// interleaved.
TEST_P(DueListDb, TwoConnectionsRebuildingAtOnceLeaveOneCompleteList)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const qint32 op = addOperator(db, QStringLiteral("P"));
    const qint32 centre = addCentre(db, op, QStringLiteral("S"));
    QSqlQuery tx(db);
    db.transaction();
    // 1,500 vessels with one space each (yearly provozní, two-yearly vnitřní) are written in one
    // transaction. Zero-padding the evidence numbers, E00000 to E01499, makes their text order
    // match the insertion order.
    for (int i = 0; i < 1500; ++i) {
        const qint32 vessel = addVessel(db, centre, QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')), "N", "V");
        addSpace(db, vessel, QStringLiteral("plášť"),
                 SpaceDates{QDate(2001, 3, 15), 1, QDate(2001, 4, 15), 2, nullDate(), nullInt(), nullDate(), nullInt()});
    }
    db.commit();

    // The horizons 2004 and 2009 give lists of different sizes, and each is first written alone to
    // record the complete list of that request.
    planning::RebuildRequest a, b;
    a.horizon = QDate(2004, 2, 10);
    b.horizon = QDate(2009, 2, 10);
    const QStringList listA = [&] { planning::rebuildDueList(db, a); return workTable(db); }();
    const QStringList listB = [&] { planning::rebuildDueList(db, b); return workTable(db); }();
    ASSERT_NE(listA.size(), listB.size());

    // Each rebuild runs on its own connection. The final list must equal one recorded list
    // exactly, and any mix of the two fails.
    const QStringList failures = runOnWorkstationsAtOnce(db, {[&](QSqlDatabase& own) { planning::rebuildDueList(own, a); },
                                                              [&](QSqlDatabase& own) { planning::rebuildDueList(own, b); }});
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    const QStringList finalList = workTable(db);
    EXPECT_TRUE(finalList == listA || finalList == listB) << "rows: " << finalList.size();
}

// DueListDb tests run once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, DueListDb, bothEngines(), engineTestName);

}  // namespace
