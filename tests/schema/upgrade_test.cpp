/*
 * Checks schema::upgrade and the program's connection open on both engines. Databases of older
 * versions are built by craftedschema::remakeAsVersion or schema::createSchemaOfVersion, filled
 * with a few rows, and then upgraded. Their rows, table shapes, indexes, objects and stored
 * version are read back and compared with a freshly made current database. Further cases cover a
 * current database left alone, a newer one refused, workstations upgrading at once, a failing step
 * rolled back, the archive's Null texts, the load order of tables, the SQLite journal mode after
 * an open, and markers that are no whole version.
 */
#include "database/connection/Connection.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "platform/RuntimeError.h"
#include "support/CraftedSchema.h"
#include "support/TestDatabase.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <latch>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using schema::Engine;

namespace {

// With no values the statement runs as given; otherwise it is prepared and the values are bound in
// order to its '?' marks. A failed ASSERT here returns only from this helper, so a caller that
// must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
void exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    ASSERT_TRUE(ok) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

// Reports success without failing the test, for statements that are expected to be refused.
bool tryExec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    return query.exec(sql);
}

// Turns a current database into one of version 1 holding the given company rows (id, name, report
// counter): a company table with a generated key and no check.
struct CompanyRow {
    int id;
    const char* nazev;
    // The report counter, stored as text in cr_firma_post; cr_firma_pre is always set to 'R-'.
    const char* counter;
};

// Inserts each row under its own id, so a row need not sit under key 1, as a version-1 table
// allows.
void makeVersion1(const QSqlDatabase& db, const std::vector<CompanyRow>& rows)
{
    // A failed remake stops here before any row is inserted into a table of the wrong shape.
    ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(db, 1));
    for (const CompanyRow& row : rows)
        exec(db, QStringLiteral("INSERT INTO firma (id, nazev, cr_firma_pre, cr_firma_post) VALUES (?, ?, 'R-', ?)"),
             {row.id, QString::fromUtf8(row.nazev), QString::fromLatin1(row.counter)});
}

// On SQLite, the file header's user_version is set to the same number as schema_info, so the two
// never disagree.
void setVersion(const QSqlDatabase& db, Engine engine, int version)
{
    exec(db, QStringLiteral("UPDATE schema_info SET version = ?"), {version});
    if (engine == Engine::SQLite)
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// The version the named upgrade step brings a database to; 0 when there is no such step.
int stepVersion(const char* script)
{
    // Finds the first step whose script name matches exactly.
    const auto& steps = schema::upgradeSteps();
    const auto step = std::find_if(steps.begin(), steps.end(),
                                   [script](const schema::UpgradeStep& s) { return qstrcmp(s.script, script) == 0; });
    // A missing step gives 0, which the callers' ASSERT_GT turns into a failure before they remake
    // version -1.
    return step == steps.end() ? 0 : step->version;
}

// Each row reads as "id|name|counter", ordered by id. A Null name reads as empty, so a table
// holding only an empty row 1 gives "1||00000".
QStringList companyRows(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT id, nazev, cr_firma_post FROM firma ORDER BY id")));
    QStringList rows;
    while (query.next())
        rows << QStringLiteral("%1|%2|%3").arg(query.value(0).toString(), query.value(1).toString(),
                                               query.value(2).toString());
    return rows;
}

// What describes the company table on each engine: columns with their types, defaults,
// nullability and identity; the constraints by kind.
QStringList companyTableShape(const QSqlDatabase& db, Engine engine)
{
    QSqlQuery query(db);
    QStringList shape;
    if (engine == Engine::SQLite) {
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA table_info(firma)")));
        while (query.next())
            shape << QStringList{query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                                 query.value(4).toString(), query.value(5).toString()}
                         .join(u'|');
        // SQLite lists no check constraints, so the table's CREATE text is searched for the
        // one-row check instead.
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'firma'")) && query.next());
        shape << (query.value(0).toString().contains(QLatin1String("CHECK (id = 1)")) ? QStringLiteral("check")
                                                                                     : QStringLiteral("no check"));
        return shape;
    }
    // coalesce makes a missing default read as '' rather than Null, so it joins like the other
    // fields.
    EXPECT_TRUE(query.exec(QStringLiteral(
        "SELECT column_name, data_type, is_nullable, coalesce(column_default, ''), is_identity "
        "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = 'firma' "
        "ORDER BY ordinal_position")));
    while (query.next())
        shape << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                             query.value(3).toString(), query.value(4).toString()}
                     .join(u'|');
    // Constraints are ordered by kind and name, so two tables with the same constraints give the
    // same list whatever order made them.
    EXPECT_TRUE(query.exec(QStringLiteral(
        "SELECT contype, pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = 'firma'::regclass "
        "ORDER BY contype, conname")));
    while (query.next())
        shape << query.value(0).toString() + u'|' + query.value(1).toString();
    return shape;
}

// ---- upgrading version-1 company tables

struct CompanyCase {
    const char* name;
    std::vector<CompanyRow> rows;
    // As companyRows prints it; the upgrade keeps only the row with the lowest id and moves it to
    // key 1.
    const char* kept;   // the row the upgraded table holds
};

using CompanyParam = std::tuple<Engine, CompanyCase>;

class CompanyKeyUpgrade : public ::testing::TestWithParam<CompanyParam> {};

// The shape is taken from the fresh current table before it is remade as version 1. The upgraded
// table must match it in columns, types, defaults, nullability and constraints.
TEST_P(CompanyKeyUpgrade, KeepsTheLowestRowAsKeyOne)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    QSqlDatabase db = t.db();
    const QStringList freshShape = companyTableShape(db, engine);
    makeVersion1(db, c.rows);
    ASSERT_EQ(schema::storedSchemaVersion(db), 1);

    // upgrade returns true only when it ran steps; the second call, on a current database, returns
    // false.
    EXPECT_TRUE(schema::upgrade(db));
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
    EXPECT_EQ(companyRows(db), QStringList{QString::fromUtf8(c.kept)});
    EXPECT_EQ(companyTableShape(db, engine), freshShape);

    // A second upgrade finds nothing to do.
    EXPECT_FALSE(schema::upgrade(db));
    EXPECT_EQ(companyRows(db), QStringList{QString::fromUtf8(c.kept)});
}

// In TwoRows, ids 7 and 3 leave id 3 "První" as key 1 with its counter 00100. In NoRow, the
// upgrade leaves a row 1 with no name and counter 00000, as a new database has.
const CompanyCase kCompanyCases[] = {
    {"RowUnderKeyOne", {{1, "Kotle Brno", "00042"}}, "1|Kotle Brno|00042"},
    {"RowUnderAnotherKey", {{5, "Tlakové nádoby", "00007"}}, "1|Tlakové nádoby|00007"},
    {"NoRow", {}, "1||00000"},
    {"TwoRows", {{7, "Druhá", "00300"}, {3, "První", "00100"}}, "1|První|00100"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompanyKeyUpgrade,
                         ::testing::Combine(bothEngines(), ::testing::ValuesIn(kCompanyCases)),
                         [](const ::testing::TestParamInfo<CompanyParam>& info) {
                             // The test name is the engine's name, an underscore, and the case's
                             // name.
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- a current database, a newer one, a second company row, concurrent upgrades

class UpgradeOnEngine : public ::testing::TestWithParam<Engine> {};

// A current database gets no step: upgrade returns false, and the name set just before survives.
TEST_P(UpgradeOnEngine, ACurrentDatabaseIsLeftAlone)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlDatabase db = t.db();
    exec(db, QStringLiteral("UPDATE firma SET nazev = 'Beze změny'"));
    EXPECT_FALSE(schema::upgrade(db));
    EXPECT_EQ(companyRows(db), QStringList{QStringLiteral("1|Beze změny|00000")});
}

// A second row is refused both under an explicit id 2 and under a key the table would generate.
TEST_P(UpgradeOnEngine, ASecondCompanyRowIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    EXPECT_FALSE(tryExec(t.db(), QStringLiteral("INSERT INTO firma (id, nazev) VALUES (2, 'Druhá')")));
    EXPECT_FALSE(tryExec(t.db(), QStringLiteral("INSERT INTO firma (nazev) VALUES ('Druhá')")));
    EXPECT_EQ(companyRows(t.db()).size(), 1);
}

// The stored version is set one past the program's own.
TEST_P(UpgradeOnEngine, ANewerDatabaseIsRefusedAndUnchanged)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    QSqlDatabase db = t.db();
    setVersion(db, engine, schema::schemaVersion() + 1);
    try {
        schema::upgrade(db);
        FAIL() << "a newer database was upgraded";
    } catch (const RuntimeError& e) {
        // The refusal carries kNewerSchema, and the stored version stays as it was.
        EXPECT_EQ(e.number(), schema::kNewerSchema);
        EXPECT_TRUE(e.description().contains(QStringLiteral("novější verze programu")));
    }
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion() + 1);

    // The program's connection refuses it too, with the same reason.
    const dbengine::ConnectionSettings settings = t.connectionSettings();
    try {
        dbengine::openConnection(QStringLiteral("upgrade_test_newer"), settings);
        FAIL() << "the connection opened a newer database";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), schema::kNewerSchema);
    }
    // A refused open leaves no connection registered under its name.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("upgrade_test_newer")));
}

TEST_P(UpgradeOnEngine, TheProgramsConnectionUpgradesAnOlderDatabase)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    makeVersion1(t.db(), {{4, "Stará firma", "00012"}});
    const dbengine::ConnectionSettings settings = t.connectionSettings();
    t.closeConnections();   // on the server another session, under which nothing is upgraded
    {
        // The inner braces drop this handle before the connection is closed by name.
        QSqlDatabase db = dbengine::openConnection(QStringLiteral("upgrade_test_open"), settings);
        EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
        EXPECT_EQ(companyRows(db), QStringList{QStringLiteral("1|Stará firma|00012")});
    }
    dbengine::closeConnection(QStringLiteral("upgrade_test_open"));
}

// Listed in name order, as lookupIndexes returns them from its sorted catalog query.
const QStringList kLookupIndexes{QStringLiteral("obsluhy_pristi_lek_prohl"), QStringLiteral("obsluhy_pristi_skoleni"),
                                  QStringLiteral("testy_otazky_okruh")};

// Picks out of the catalog's index names only the three in kLookupIndexes. A failed query leaves
// the list empty.
QStringList lookupIndexes(const QSqlDatabase& db, Engine engine)
{
    QSqlQuery query(db);
    query.exec(engine == Engine::SQLite
                   ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")
                   : QStringLiteral("SELECT indexname FROM pg_indexes ORDER BY indexname"));
    QStringList names;
    while (query.next()) {
        if (kLookupIndexes.contains(query.value(0).toString()))
            names << query.value(0).toString();
    }
    return names;
}

TEST_P(UpgradeOnEngine, AnOlderDatabaseGetsTheStaffAndQuestionIndexes)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    QSqlDatabase db = t.db();
    EXPECT_EQ(lookupIndexes(db, engine), kLookupIndexes) << "a new database has them";
    // The database is remade as the version just before the step that adds the indexes, so only
    // that step can bring them.
    const int version = stepVersion("staff_and_question_indexes");
    ASSERT_GT(version, 0);
    ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(db, version - 1));
    EXPECT_EQ(lookupIndexes(db, engine), QStringList()) << "the version before lacks them";
    EXPECT_TRUE(schema::upgrade(db));
    EXPECT_EQ(lookupIndexes(db, engine), kLookupIndexes);
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
}

// Workstations that start at once upgrade the embedded file once. On the server each finds the
// others connected and none upgrades, until one starts alone.
TEST_P(UpgradeOnEngine, WorkstationsStartingAtOnceUpgradeOnce)
{
    // Four threads each open their own connection to one version-1 database and then call upgrade
    // together.
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    makeVersion1(t.db(), {{2, "Souběh", "00005"}});
    const dbengine::ConnectionSettings settings = t.connectionSettings();
    t.closeConnections();

    constexpr int kWorkstations = 4;
    // ready holds every thread until all four are connected. attempted keeps every connection open
    // until all have tried, so on the server each upgrade sees three other sessions.
    std::latch ready(kWorkstations);
    std::latch attempted(kWorkstations);
    std::atomic<int> upgraded{0};
    std::atomic<int> inUse{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i) {
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("upgrade_test_ws%1").arg(i);
            {
                std::optional<QSqlDatabase> db;
                try {
                    // The third argument false leaves the upgrade to the explicit call below; an
                    // open that upgraded itself would leave upgraded at 0 on SQLite instead of 1.
                    db = dbengine::openConnection(name, settings, false);
                } catch (const RuntimeError&) {
                    // A thread whose open failed still arrives at both latches, so the others do
                    // not wait forever.
                    ++failed;
                }
                ready.arrive_and_wait();
                try {
                    if (db && schema::upgrade(*db))
                        ++upgraded;
                } catch (const RuntimeError& e) {
                    // kSchemaBusy counts as the expected refusal only on PostgreSQL; on SQLite,
                    // and for any other error, it counts as a failure.
                    ++(e.number() == schema::kSchemaBusy && engine == Engine::PostgreSQL ? inUse : failed);
                }
                attempted.arrive_and_wait();
            }
            dbengine::closeConnection(name);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // On SQLite, one upgrade returns true and three find the file current; on the server, all four
    // refuse, giving 0 upgraded and 4 in use.
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(upgraded.load(), engine == Engine::SQLite ? 1 : 0);
    EXPECT_EQ(inUse.load(), engine == Engine::SQLite ? 0 : kWorkstations);

    {
        // A single connection opened alone upgrades the database on either engine.
        const QSqlDatabase alone = dbengine::openConnection(QStringLiteral("upgrade_test_alone"), settings);
        EXPECT_EQ(schema::storedSchemaVersion(alone), schema::schemaVersion());
        EXPECT_EQ(companyRows(alone), QStringList{QStringLiteral("1|Souběh|00005")});
    }
    dbengine::closeConnection(QStringLiteral("upgrade_test_alone"));
}

TEST_P(UpgradeOnEngine, AFailingStepRollsEverythingBack)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    QSqlDatabase db = t.db();
    makeVersion1(db, {{3, "Zůstane", "00009"}});
    // The step's new table name is taken, so the step fails halfway.
    exec(db, QStringLiteral("CREATE TABLE firma_v2 (x INTEGER)"));
    if (engine == Engine::PostgreSQL)
        exec(db, QStringLiteral("ALTER TABLE firma ADD CONSTRAINT firma_id_check CHECK (id > 0)"));
    // The failed upgrade throws RuntimeError.
    EXPECT_THROW(schema::upgrade(db), RuntimeError);
    // Version 1 and the row still under id 3 show that no step's change survived the failure.
    EXPECT_EQ(schema::storedSchemaVersion(db), 1);
    EXPECT_EQ(companyRows(db), QStringList{QStringLiteral("3|Zůstane|00009")});
}

// The upgrade turns the Null texts of an archive row into empty texts and keeps its other values.
TEST_P(UpgradeOnEngine, ArchiveNullTextsBecomeEmptyTexts)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    QSqlDatabase db = t.db();
    // The database is remade as the version before the archive step, so the row's Null text goes
    // in before that step runs.
    const int version = stepVersion("archive_empty_texts");
    ASSERT_GT(version, 0);
    ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(db, version - 1));
    exec(db, QStringLiteral("INSERT INTO revize_archiv (prmidtns, druhrevize, lblnazevtns) VALUES (7, 'Vnitřní revize', NULL)"));
    EXPECT_TRUE(schema::upgrade(db));

    QStringList nullTexts;
    // Every column of the current archive table except the key, prmidtns and the archiving time is
    // checked for rows left Null.
    for (const QString& column : schema::tablesOfVersion(schema::schemaVersion()).value(QStringLiteral("revize_archiv"))) {
        if (column == QLatin1String("id") || column == QLatin1String("prmidtns") || column == QLatin1String("datum_cas_archivace"))
            continue;
        QSqlQuery query(db);
        // A column counts as still Null when any row matches the condition.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM revize_archiv WHERE %1 IS NULL OR %1 <> %1").arg(column)));
        ASSERT_TRUE(query.next());
        if (query.value(0).toInt() != 0)
            nullTexts << column;
    }
    EXPECT_TRUE(nullTexts.isEmpty()) << nullTexts.join(u' ').toStdString();
    QSqlQuery kept(db);
    ASSERT_TRUE(kept.exec(QStringLiteral("SELECT prmidtns, druhrevize, lblnazevtns, datum_cas_archivace FROM revize_archiv")));
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toInt(), 7);
    EXPECT_EQ(kept.value(1).toString(), QStringLiteral("Vnitřní revize"));
    // The Null title inserted before the upgrade now reads as an empty text, while the number,
    // kind and archiving time are kept.
    EXPECT_EQ(kept.value(2).toString(), QString());
    EXPECT_FALSE(kept.value(3).isNull());
}

// Tables, views, triggers and indexes of an open SQLite database, each as its type and lower-case
// name ("table firma", "trigger smaz"); SQLite's own (sqlite_sequence, sqlite_autoindex_...) left out.
QSet<QString> sqliteObjects(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    // Names are lowered, so a difference in letter case alone is not a difference; names beginning
    // "sqlite_" are SQLite's own.
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT type || ' ' || lower(name) FROM sqlite_master WHERE substr(name, 1, 7) <> 'sqlite_'")))
        << query.lastError().text().toStdString();
    QSet<QString> objects;
    while (query.next())
        objects.insert(query.value(0).toString());
    return objects;
}

// The objects the current schema script creates on an empty SQLite database.
QSet<QString> currentSqliteObjects()
{
    // A file with no schema, so only the current script's statements make its objects.
    std::optional<TestDatabase> t = TestDatabase::open(Engine::SQLite, false);
    if (!t) {
        // On a failed open, the failure is recorded and an empty set is returned, which the
        // comparisons then report as differences.
        ADD_FAILURE() << TestDatabase::lastError().toStdString();
        return {};
    }
    QSqlDatabase db = t->db();
    for (const QString& statement : schema::schemaStatementsOfVersion(Engine::SQLite, schema::schemaVersion()))
        schema::runStatement(db, statement);
    return sqliteObjects(db);
}

// The objects of one set that the other lacks, sorted and joined.
std::string objectsBeyond(const QSet<QString>& objects, const QSet<QString>& other)
{
    // The set difference is sorted so that the message lists the objects in a stable order.
    QStringList beyond = (objects - other).values();
    beyond.sort();
    return beyond.join(QStringLiteral(", ")).toStdString();
}

// Each earlier version's own script, brought up by the steps, gives the current schema.
TEST_P(UpgradeOnEngine, EveryEarlierSchemaUpgradesToTheCurrentOne)
{
    const Engine engine = GetParam();
    const schema::TableColumns current = schema::tablesOfVersion(schema::schemaVersion());
    // The reference objects are built once, and only for SQLite.
    const QSet<QString> currentObjects = engine == Engine::SQLite ? currentSqliteObjects() : QSet<QString>();
    for (int version = 1; version <= schema::schemaVersion(); ++version) {
        SCOPED_TRACE(version);
        // Each version starts from its own empty database, which its own script fills.
        REVIZE_OPEN_TEST_DATABASE(t, engine, false);
        QSqlDatabase db = t.db();
        ASSERT_TRUE(db.transaction());
        schema::createSchemaOfVersion(db, version);
        ASSERT_TRUE(db.commit());
        EXPECT_EQ(schema::storedSchemaVersion(db), version);
        EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM texty")).toInt(), 0) << "no seed rows";
        // upgrade returns true for every version below the current one and false for the current
        // one.
        EXPECT_EQ(schema::upgrade(db), version < schema::schemaVersion());
        EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
        // Both directions are checked, so neither the upgraded database nor the current schema has
        // a table or column the other lacks.
        EXPECT_EQ(schema::missingTablesAndColumns(current, schema::tablesOf(db)), QStringList());
        EXPECT_EQ(schema::missingTablesAndColumns(schema::tablesOf(db), current), QStringList());
        if (engine == Engine::SQLite) {
            EXPECT_EQ(objectsBeyond(sqliteObjects(db), currentObjects), "") << "beyond the current schema";
            EXPECT_EQ(objectsBeyond(currentObjects, sqliteObjects(db)), "") << "missing";
        }
        // Each upgraded version refuses a second company row.
        EXPECT_FALSE(tryExec(db, QStringLiteral("INSERT INTO firma (id, nazev) VALUES (2, 'Druhá')")));
    }
}

// The versions whose steps added tables lack them in their own schema.
TEST(SchemaOfVersion, EarlierVersionsLackTheTablesTheirStepsAdded)
{
    EXPECT_FALSE(schema::tablesOfVersion(1).contains(QStringLiteral("revizeneprovedene_vypocet")));
    EXPECT_FALSE(schema::tablesOfVersion(3).contains(QStringLiteral("revizeneprovedene_vypocet")));
    EXPECT_TRUE(schema::tablesOfVersion(4).contains(QStringLiteral("revizeneprovedene_vypocet")));
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    EXPECT_EQ(schema::tablesOfVersion(schema::schemaVersion()), schema::tablesOf(t.db())) << "a new database's tables";
    // Versions below 1 or above the current one are not versions and throw.
    EXPECT_THROW(schema::tablesOfVersion(0), RuntimeError);
    EXPECT_THROW(schema::tablesOfVersion(schema::schemaVersion() + 1), RuntimeError);
}

TEST(SchemaOfVersion, TheLoadOrderPutsEveryTableAfterTheTablesItReferences)
{
    for (int version = 1; version <= schema::schemaVersion(); ++version) {
        SCOPED_TRACE(version);
        // Sorting both lists shows that the order names each table of the version, and a table
        // listed twice would make the lists differ.
        const QStringList order = schema::tableLoadOrder(version);
        QStringList tables = schema::tablesOfVersion(version).keys();
        QStringList sorted = order;
        sorted.sort();
        tables.sort();
        EXPECT_EQ(sorted, tables);
        // A few references of the schema, each checked in both directions of the order.
        const QList<QPair<QString, QString>> parentChild{
            {QStringLiteral("provozovatel"), QStringLiteral("strediska")},
            {QStringLiteral("strediska"), QStringLiteral("obsluhy")},
            {QStringLiteral("tns_prostory"), QStringLiteral("revize")}, {QStringLiteral("revize"), QStringLiteral("revize_stav")}};
        for (const auto& [parent, child] : parentChild) {
            ASSERT_TRUE(order.contains(parent) && order.contains(child)) << child.toStdString();
            EXPECT_LT(order.indexOf(parent), order.indexOf(child)) << parent.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeOnEngine, bothEngines(), engineTestName);

// ---- the embedded file's journal after an upgrade or a start

QString journalMode(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next() ? query.value(0).toString() : QString();
}

struct JournalCase {
    const char* name;
    bool version1;        // an older file that the connection upgrades
    bool readByAnother;   // another connection reads while the program's connection opens
    // The journal mode expected right after the program's connection opens.
    const char* modeThen;
};

void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

class JournalAfterOpen : public ::testing::TestWithParam<JournalCase> {};

// The program's connection puts a file in rollback-journal mode, upgraded from version 1 or not,
// into write-ahead logging, so that a save does not wait for every reader.
TEST_P(JournalAfterOpen, TheProgramsConnectionSwitchesToWriteAheadLogging)
{
    const JournalCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    if (c.version1)
        makeVersion1(t.db(), {{1, "Firma", "00001"}});
    // The test database starts in WAL and is switched back to rollback mode, so the open has
    // something to switch.
    ASSERT_EQ(journalMode(t.db()), QStringLiteral("wal"));
    QSqlQuery toRollback(t.db());
    ASSERT_TRUE(toRollback.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) && toRollback.next());
    ASSERT_EQ(toRollback.value(0).toString(), QStringLiteral("delete"));
    toRollback.finish();

    QSqlDatabase reader = t.openAnotherConnection();
    QSqlQuery reading(reader);
    if (c.readByAnother) {
        // An open read transaction keeps a lock on the file, so the open cannot switch the journal
        // and leaves it in rollback mode ("delete").
        exec(reader, QStringLiteral("BEGIN"));
        ASSERT_TRUE(reading.exec(QStringLiteral("SELECT count(*) FROM texty")) && reading.next());
    }
    const dbengine::ConnectionSettings settings = t.connectionSettings();
    {
        QSqlDatabase db = dbengine::openConnection(QStringLiteral("upgrade_test_journal"), settings);
        EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
        EXPECT_EQ(journalMode(db), QString::fromLatin1(c.modeThen));
    }
    dbengine::closeConnection(QStringLiteral("upgrade_test_journal"));
    // Only the case with a reader has a second open to check.
    if (!c.readByAnother)
        return;
    // The next start, with the file free, switches it.
    reading.finish();
    // Ending the read frees the file for the next open.
    exec(reader, QStringLiteral("COMMIT"));
    {
        QSqlDatabase db = dbengine::openConnection(QStringLiteral("upgrade_test_journal"), settings);
        EXPECT_EQ(journalMode(db), QStringLiteral("wal"));
    }
    dbengine::closeConnection(QStringLiteral("upgrade_test_journal"));
}

// An upgraded version-1 file and a current file in rollback mode both end in WAL; with a reader
// active, the file stays in "delete" until the next open.
INSTANTIATE_TEST_SUITE_P(Files, JournalAfterOpen,
                         ::testing::Values(JournalCase{"version1_upgraded", true, false, "wal"},
                                           JournalCase{"current_in_rollback_mode", false, false, "wal"},
                                           JournalCase{"current_while_another_reads", false, true, "delete"}),
                         [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

// ---- the marker's version, read by the one rule for an integer column

class MarkedDatabase : public ::testing::TestWithParam<std::tuple<Engine, craftedschema::MarkerCase>> {};

// A version the rule takes for no whole number from 1 within an int is no marker: the program's
// open refuses the database and upgrades nothing (1.5 or 2^32 + 2 are no older version). A text
// '2' is version 2, which the open brings up.
TEST_P(MarkedDatabase, OpensOnlyUnderAWholeVersion)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, false);
    QSqlDatabase db = t.db();
    // A version-2 schema is made, and then its marker is overwritten with the case's value, column
    // type and second row.
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, 2);
    ASSERT_TRUE(db.commit());
    ASSERT_NO_FATAL_FAILURE(craftedschema::markVersion(db, QString::fromUtf8(c.value), QString::fromUtf8(c.serverType),
                                                       QString::fromUtf8(c.secondRow)));
    // storedSchemaVersion gives 0 for a marker that is no whole version, and hasOurSchema then
    // reports no schema.
    EXPECT_EQ(schema::storedSchemaVersion(db), c.version);
    EXPECT_EQ(schema::hasOurSchema(db), c.version > 0);
    // The marker is saved as text to show that a refused open left it untouched.
    const QString stored = scalarOf(db, QStringLiteral("SELECT CAST(version AS text) FROM schema_info")).toString();
    t.closeConnections();   // on the server another session, under which nothing is upgraded

    const QString name = QStringLiteral("upgrade_test_marked");
    // The named connection is closed whether the open succeeds or throws.
    const auto closeOpened = qScopeGuard([&] { dbengine::closeConnection(name); });
    const dbengine::ConnectionSettings settings = t.connectionSettings();
    try {
        const QSqlDatabase opened = dbengine::openConnection(name, settings);
        // An open succeeds only for a whole version, which it brings up to the current one.
        EXPECT_GT(c.version, 0) << "opened";
        EXPECT_EQ(schema::storedSchemaVersion(opened), schema::schemaVersion());
    } catch (const RuntimeError& e) {
        EXPECT_EQ(c.version, 0) << e.description().toStdString();
        // A marker that is no version is refused as if the program's tables were missing.
        EXPECT_EQ(e.description(), QStringLiteral("Databáze neobsahuje tabulky programu."));
        EXPECT_EQ(scalarOf(t.openAnotherConnection(), QStringLiteral("SELECT CAST(version AS text) FROM schema_info")).toString(),
                  stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, MarkedDatabase, ::testing::Combine(bothEngines(), ::testing::ValuesIn(craftedschema::kMarkerCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, craftedschema::MarkerCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
