/*
 * Checks the schema's delete rules and its handling of texts on both engines. insertRow builds a
 * row and creates on demand every required parent named in requiredParents. makeRow, rowExists and
 * deleteRow each wrap one statement keyed by keyOf. DeleteRules runs each parent and child pair of
 * kRules on a shared database. DeleteChains checks deletes that reach two levels or are refused
 * part way, and TextRoundTrip sends awkward texts through bound values and compares them byte for
 * byte.
 */
#include "database/schema/Schema.h"
#include "SharedDatabase.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

using schema::Engine;

namespace {

// Required references of each table: column and the table it points to.
const std::map<QString, std::vector<std::pair<QString, QString>>>& requiredParents()
{
    // Only references that must be filled are listed. A table absent here, such as provozovatel,
    // revize or cenik, is inserted with no references unless the caller gives some.
    static const std::map<QString, std::vector<std::pair<QString, QString>>> parents = {
        {"strediska", {{"id_provozovatele", "provozovatel"}}},
        {"strediska_kontakty", {{"id_strediska", "strediska"}}},
        {"obsluhy", {{"id_strediska", "strediska"}}},
        {"tns_specifikace", {{"id_strediska", "strediska"}}},
        {"tns_prostory", {{"id_tns", "tns_specifikace"}}},
        {"manometr", {{"id_tns", "tns_prostory"}}},
        {"teplomer", {{"id_tns", "tns_prostory"}}},
        {"pojventil", {{"id_tns", "tns_prostory"}}},
        {"hladinomer", {{"id_tns", "tns_prostory"}}},
        {"uzavarm", {{"id_tns", "tns_prostory"}}},
        {"odkalarm", {{"id_tns", "tns_prostory"}}},
        {"tns_prislusenstvi", {{"id_tns", "tns_prostory"}}},
        {"revize_prostory", {{"id_revize", "revize"}, {"id_tns", "tns_prostory"}}},
        {"revize_stav", {{"id_revize", "revize"}}},
        {"revize_vyjadreni", {{"id_revize", "revize"}}},
        {"revize_doporuceni", {{"id_revize", "revize"}}},
        {"revize_fotodokumentace", {{"id_revize", "revize"}}},
        {"normy_harmonizace", {{"id_norma_csn", "normy_csn"}}},
        {"normy_zmeny", {{"id_norma_csn", "normy_csn"}}},
    };
    // A function-local static, built once on the first call.
    return parents;
}

QString keyOf(const QString& table)
{
    // The key column is id_norma_csn for normy_csn and id for every other table.
    return table == QLatin1String("normy_csn") ? QStringLiteral("id_norma_csn") : QStringLiteral("id");
}

// Inserts a row with the given references, creating the other required parents; its key or nullopt.
std::optional<int> insertRow(const QSqlDatabase& db, const QString& table, std::map<QString, int> refs = {})
{
    const auto it = requiredParents().find(table);
    if (it != requiredParents().end())
        for (const auto& [column, parent] : it->second)
            if (!refs.count(column)) {
                // Each required column the caller did not give gets a new parent, made the same
                // way, so parents of parents follow. A manometr makes tns_prostory,
                // tns_specifikace, strediska and provozovatel, five inserts in all.
                const auto parentId = insertRow(db, parent);
                // A failed parent ends the whole insert with nullopt; parents already inserted
                // stay.
                if (!parentId)
                    return std::nullopt;
                refs[column] = *parentId;
            }
    // Both loops walk the same std::map in the columns' sorted order, so each mark binds the id of
    // its own column.
    QStringList columns, marks;
    for (const auto& [column, id] : refs) {
        columns.append(column);
        marks.append(QStringLiteral("?"));
    }
    // With no references the row takes every default; RETURNING gives back the new key in either
    // form.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, keyOf(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
              .arg(table, columns.join(u','), marks.join(u','), keyOf(table));
    QSqlQuery query(db);
    query.prepare(sql);
    for (const auto& [column, id] : refs)
        query.addBindValue(id);
    // Fails when the engine refuses the row, as for a reference to no row, or when no key comes
    // back.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

// Like insertRow, but a failure is recorded as a non-fatal test failure and gives 0, so the test
// goes on and checks the id itself.
int makeRow(const QSqlDatabase& db, const QString& table, std::map<QString, int> refs = {})
{
    const auto id = insertRow(db, table, std::move(refs));
    if (!id)
        ADD_FAILURE() << "cannot insert a row into " << table.toStdString();
    return id.value_or(0);
}

// Tells whether a row with that key exists; a failing query counts as a test failure and as no
// row.
bool rowExists(const QSqlDatabase& db, const QString& table, int id)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyOf(table)));
    query.addBindValue(id);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    return query.next();
}

// True when the delete ran; false when the engine refused it, as a restricting reference does.
bool deleteRow(const QSqlDatabase& db, const QString& table, int id)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyOf(table)));
    query.addBindValue(id);
    return query.exec();
}

// Restrict: a parent that still has children cannot be deleted. Cascade: deleting the parent
// deletes its children too.
enum class Rule { Restrict, Cascade };

struct RuleCase {
    const char* name;
    const char* parent;
    const char* child;
    const char* column;  // the child's reference to the parent
    Rule rule;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

// revize points at tns_prostory through id_tns, a reference requiredParents does not list, yet a
// space that an inspection names is still kept.
const RuleCase kRules[] = {
    {"operator_with_centre_is_kept", "provozovatel", "strediska", "id_provozovatele", Rule::Restrict},
    {"operator_takes_its_price_items", "provozovatel", "cenik", "id_provozovatel", Rule::Cascade},
    {"centre_with_vessel_is_kept", "strediska", "tns_specifikace", "id_strediska", Rule::Restrict},
    {"centre_takes_its_contacts", "strediska", "strediska_kontakty", "id_strediska", Rule::Cascade},
    {"centre_takes_its_staff", "strediska", "obsluhy", "id_strediska", Rule::Cascade},
    {"vessel_takes_its_spaces", "tns_specifikace", "tns_prostory", "id_tns", Rule::Cascade},
    {"space_takes_its_manometers", "tns_prostory", "manometr", "id_tns", Rule::Cascade},
    {"space_takes_its_thermometers", "tns_prostory", "teplomer", "id_tns", Rule::Cascade},
    {"space_takes_its_safety_valves", "tns_prostory", "pojventil", "id_tns", Rule::Cascade},
    {"space_takes_its_level_gauges", "tns_prostory", "hladinomer", "id_tns", Rule::Cascade},
    {"space_takes_its_shutoff_fittings", "tns_prostory", "uzavarm", "id_tns", Rule::Cascade},
    {"space_takes_its_blowdown_fittings", "tns_prostory", "odkalarm", "id_tns", Rule::Cascade},
    {"space_takes_its_accessories", "tns_prostory", "tns_prislusenstvi", "id_tns", Rule::Cascade},
    {"space_named_by_inspection_is_kept", "tns_prostory", "revize", "id_tns", Rule::Restrict},
    {"space_covered_by_inspection_is_kept", "tns_prostory", "revize_prostory", "id_tns", Rule::Restrict},
    {"inspection_takes_its_space_links", "revize", "revize_prostory", "id_revize", Rule::Cascade},
    {"inspection_takes_its_findings", "revize", "revize_stav", "id_revize", Rule::Cascade},
    {"inspection_takes_its_statements", "revize", "revize_vyjadreni", "id_revize", Rule::Cascade},
    {"inspection_takes_its_notes", "revize", "revize_doporuceni", "id_revize", Rule::Cascade},
    {"inspection_takes_its_photo_rows", "revize", "revize_fotodokumentace", "id_revize", Rule::Cascade},
    {"standard_takes_its_harmonisation", "normy_csn", "normy_harmonizace", "id_norma_csn", Rule::Cascade},
    {"standard_takes_its_amendments", "normy_csn", "normy_zmeny", "id_norma_csn", Rule::Cascade},
};

// The parameter is the engine and a rule case; rows go into a database shared between cases, and
// each case checks only the ids it made.
class DeleteRules : public SharedDatabaseTest<std::tuple<Engine, RuleCase>> {};

TEST_P(DeleteRules, KeepChildrenConsistent)
{
    const auto [engine, c] = GetParam();
    REVIZE_SHARED_DATABASE(t, engine);
    const QSqlDatabase db = t->db();
    const QString parent = QLatin1String(c.parent), child = QLatin1String(c.child), column = QLatin1String(c.column);

    // Without enforced references these deletes would leave orphans behind silently.
    EXPECT_FALSE(insertRow(db, child, {{column, 2000000000}})) << "a row pointing at no " << c.parent << " was accepted";

    // Two parents, each with one child; the second pair shows that a delete touches only its own
    // parent's rows.
    const int parentId = makeRow(db, parent);
    const int childId = makeRow(db, child, {{column, parentId}});
    const int otherParentId = makeRow(db, parent);
    const int otherChildId = makeRow(db, child, {{column, otherParentId}});
    // A failed insert gives 0, so the test stops here instead of deleting with a wrong id.
    ASSERT_NE(childId, 0);
    ASSERT_NE(otherChildId, 0);

    const bool deleted = deleteRow(db, parent, parentId);
    // Under Restrict the parent and its child must both remain; under Cascade both must be gone.
    if (c.rule == Rule::Restrict) {
        EXPECT_FALSE(deleted) << "delete of a " << c.parent << " that still has a " << c.child << " was allowed";
        EXPECT_TRUE(rowExists(db, parent, parentId));
        EXPECT_TRUE(rowExists(db, child, childId));
    } else {
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(rowExists(db, parent, parentId));
        EXPECT_FALSE(rowExists(db, child, childId)) << c.child << " outlived its " << c.parent;
    }
    // The other parent's child stays in either case.
    EXPECT_TRUE(rowExists(db, child, otherChildId)) << "another parent's " << c.child << " was touched";
}

// Each rule runs on both engines; the test's name joins the engine and the case name.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeleteRules, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kRules)),
    [](const ::testing::TestParamInfo<std::tuple<Engine, RuleCase>>& info) {
        return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// Each chain gets its own fresh database with the schema, not the shared one.
class DeleteChains : public ::testing::TestWithParam<Engine> {};

TEST_P(DeleteChains, VesselGoesWithSpacesAndTheirEquipment)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    const QSqlDatabase db = t.db();
    const int vessel = makeRow(db, QStringLiteral("tns_specifikace"));
    const int space = makeRow(db, QStringLiteral("tns_prostory"), {{"id_tns", vessel}});
    const int gauge = makeRow(db, QStringLiteral("manometr"), {{"id_tns", space}});
    // The delete reaches two levels: the space goes by cascade, and the manometer by the space's
    // own cascade.
    ASSERT_TRUE(deleteRow(db, QStringLiteral("tns_specifikace"), vessel));
    EXPECT_FALSE(rowExists(db, QStringLiteral("tns_prostory"), space));
    EXPECT_FALSE(rowExists(db, QStringLiteral("manometr"), gauge));
}

TEST_P(DeleteChains, VesselWithInspectionHistoryIsKept)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    const QSqlDatabase db = t.db();
    const int vessel = makeRow(db, QStringLiteral("tns_specifikace"));
    const int space = makeRow(db, QStringLiteral("tns_prostory"), {{"id_tns", vessel}});
    const int gauge = makeRow(db, QStringLiteral("manometr"), {{"id_tns", space}});
    // An inspection that names the space restricts the space's delete, and so the vessel's delete.
    const int inspection = makeRow(db, QStringLiteral("revize"), {{"id_tns", space}});
    EXPECT_FALSE(deleteRow(db, QStringLiteral("tns_specifikace"), vessel));
    // The refused delete is undone as a whole: nothing below the vessel is gone either.
    EXPECT_TRUE(rowExists(db, QStringLiteral("tns_prostory"), space));
    EXPECT_TRUE(rowExists(db, QStringLiteral("manometr"), gauge));
    EXPECT_TRUE(rowExists(db, QStringLiteral("revize"), inspection));
}

TEST_P(DeleteChains, TemplatePriceItemsSurviveAnOperatorsDelete)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    const QSqlDatabase db = t.db();
    // A price item with no operator, since cenik has no required parent.
    const int templateItem = makeRow(db, QStringLiteral("cenik"));
    const int operatorId = makeRow(db, QStringLiteral("provozovatel"));
    // This item goes with its operator by cascade; only the template item is checked.
    makeRow(db, QStringLiteral("cenik"), {{"id_provozovatel", operatorId}});
    ASSERT_TRUE(deleteRow(db, QStringLiteral("provozovatel"), operatorId));
    EXPECT_TRUE(rowExists(db, QStringLiteral("cenik"), templateItem));
}

// engineTestName names each case after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, DeleteChains, bothEngines(), engineTestName);

// ---- texts pass through bound values byte for byte

struct TextCase {
    const char* name;
    QString text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// 1200 pieces of "řádek N; ", each 8 characters plus the digits of N: 90 + 900 + 9900 + 2400 =
// 13290 characters in all.
QString longText()
{
    QString s;
    for (int i = 0; i < 1200; ++i)
        s += QString::fromUtf8("řádek %1; ").arg(i);
    return s;
}

// Quotes, statement fragments and backslashes would change SQL if spliced into it; bound values
// must carry them unchanged. The four-byte UTF-8 sequence lies outside 16 bits, so QString holds
// it as a surrogate pair, and the empty text must stay a text.
const TextCase kTexts[] = {
    {"czech", QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy – ŘÍZENÍ, Ůů")},
    {"apostrophe", QStringLiteral("O'Brien's \"tank\"")},
    {"drop_statement", QStringLiteral("x'); DROP TABLE provozovatel; --")},
    {"semicolon_drop", QStringLiteral("; DROP TABLE revize")},
    {"backslashes", QStringLiteral("C:\\Revize\\velunlog.txt \\rtf1\\ansi")},
    {"line_breaks", QStringLiteral("první\r\ndruhý\ntřetí\r")},
    {"wildcards", QStringLiteral("100 % _a_ [x] {y}")},
    {"four_byte_utf8", QString::fromUtf8("tlak \xF0\x9F\x94\xA5 vysoký")},
    {"empty", QStringLiteral("")},
    {"beyond_declared_widths", longText()},
};

class TextRoundTrip : public SharedDatabaseTest<std::tuple<Engine, TextCase>> {};

TEST_P(TextRoundTrip, ComesBackByteForByte)
{
    const auto [engine, c] = GetParam();
    REVIZE_SHARED_DATABASE(t, engine);
    const QSqlDatabase db = t->db();
    QSqlQuery insert(db);
    // The same text goes into both nazev and poznamka.
    insert.prepare(QStringLiteral("INSERT INTO provozovatel (nazev, poznamka) VALUES (?, ?) RETURNING id"));
    insert.addBindValue(c.text);
    insert.addBindValue(c.text);
    ASSERT_TRUE(insert.exec() && insert.next()) << insert.lastError().text().toStdString();
    const int id = insert.value(0).toInt();

    QSqlQuery select(db);
    // Matching on nazev = ? as well as id checks that the engine itself compares the stored text
    // equal to the bound one, not only after reading it back.
    select.prepare(QStringLiteral("SELECT nazev, poznamka FROM provozovatel WHERE id = ? AND nazev = ?"));
    select.addBindValue(id);
    select.addBindValue(c.text);
    ASSERT_TRUE(select.exec()) << select.lastError().text().toStdString();
    ASSERT_TRUE(select.next()) << "the stored text does not compare equal to the original";
    EXPECT_FALSE(select.isNull(0)) << "an empty text must not become NULL";
    // Both columns must give back the same UTF-8 bytes as the original.
    EXPECT_EQ(select.value(0).toString().toUtf8(), c.text.toUtf8());
    EXPECT_EQ(select.value(1).toString().toUtf8(), c.text.toUtf8());

    QSqlQuery tables(db);
    // drop_statement and semicolon_drop name provozovatel and revize. The select above reached
    // provozovatel, and this count shows revize is still there.
    ASSERT_TRUE(tables.exec(QStringLiteral("SELECT count(*) FROM revize"))) << "a table went missing";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoundTrip, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kTexts)),
    [](const ::testing::TestParamInfo<std::tuple<Engine, TextCase>>& info) {
        return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
