#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/WorkTableLock.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "database/schema/WriteGuard.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <tuple>

using schema::Engine;

namespace {

// Each table with its guards, "table:trigger", sorted.
QStringList guardsOf(const QSqlDatabase& db, Engine engine)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(engine == Engine::SQLite
                           ? QStringLiteral("SELECT lower(tbl_name), lower(name) FROM sqlite_master WHERE type = 'trigger'")
                           : QStringLiteral("SELECT c.relname, t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                            "WHERE NOT t.tgisinternal")))
        << q.lastError().text().toStdString();
    QStringList guards;
    while (q.next())
        guards << q.value(0).toString() + u':' + q.value(1).toString();
    guards.sort();
    return guards;
}

QStringList expectedGuards(Engine engine)
{
    QStringList guards;
    for (const QString& table : schema::tablesOfVersion(schema::schemaVersion()).keys()) {
        if (engine == Engine::PostgreSQL)
            guards << table + u':' + table + QStringLiteral("_write_guard");
        else
            for (const char* action : {"delete", "insert", "update"})
                guards << QStringLiteral("%1:%1_%2_guard").arg(table, QLatin1String(action));
    }
    guards.sort();
    return guards;
}

// Every guard an existing file carries raises this text, and a write it refuses is known by it
// (on the server by the state): changed, the refusals of those files were told as other failures.
const char kGuardRefusal[] = "Novější verze programu mezitím převedla databázi na svou verzi, tento program do ní už nemůže "
                             "zapisovat. Změna nebyla uložena. Nainstalujte novější verzi programu.";
const char kGuardState[] = "RV001";

// How the database came to the current version: made new (0), or upgraded from that version.
struct GuardCase {
    const char* name;
    int upgradedFrom;
};

class WriteGuards : public ::testing::TestWithParam<std::tuple<Engine, GuardCase>> {};

// A table without its guard would take the writes of a program that does not know its schema.
TEST_P(WriteGuards, EveryTableRefusesTheWritesOfAnOlderProgram)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, c.upgradedFrom == 0);
    QSqlDatabase db = t.db();
    if (c.upgradedFrom > 0) {
        ASSERT_TRUE(db.transaction());
        schema::createSchemaOfVersion(db, c.upgradedFrom);
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(schema::upgrade(db));
    }
    EXPECT_EQ(guardsOf(db, engine), expectedGuards(engine));

    QSqlDatabase older = t.openConnectionOfAnOlderProgram();
    QStringList taken;
    for (const QString& table : schema::tablesOfVersion(schema::schemaVersion()).keys()) {
        QSqlQuery remove(older);
        if (remove.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table)) || !refusedAsAnOlderProgramsWrite(remove.lastError(), engine))
            taken << table + QStringLiteral(": ") + remove.lastError().text();
    }
    EXPECT_TRUE(taken.isEmpty()) << taken.join(u' ').toStdString();

    // As a newer program's upgrade leaves the database: this program's own write is refused.
    QSqlQuery newer(db);
    ASSERT_TRUE(newer.exec(QStringLiteral("UPDATE schema_info SET version = version + 1"))) << newer.lastError().text().toStdString();
    QSqlQuery write(db);
    ASSERT_FALSE(write.exec(QStringLiteral("UPDATE schema_info SET application = application")));
    if (engine == Engine::SQLite)
        EXPECT_EQ(write.lastError().databaseText().trimmed().toStdString(), kGuardRefusal);
    else
        EXPECT_EQ(write.lastError().nativeErrorCode().toStdString(), kGuardState);
    const dbengine::SqlFailure told(write, db, QStringLiteral("test"));
    EXPECT_EQ(told.number(), dbengine::errors::newerSchema);
    EXPECT_EQ(told.description().toStdString(), kGuardRefusal);
}

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

const GuardCase kGuardCases[] = {{"New", 0}, {"UpgradedFromVersion1", 1}, {"UpgradedFromVersion7", 7}};

INSTANTIATE_TEST_SUITE_P(Schemas, WriteGuards, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kGuardCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, GuardCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class GuardsSetAside : public ::testing::TestWithParam<Engine> {};

// A rewrite that sets its table's guards aside checks them once and leaves them as they were:
// without the check it wrote into a newer program's schema, without making them again the table
// took an older program's writes.
TEST_P(GuardsSetAside, ForARewriteAreCheckedOnceAndMadeAgain)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    QSqlDatabase db = t.db();
    const QString table = QStringLiteral("revizeneprovedene");
    const auto rewrite = [&](const QString& month) {
        dbengine::rewriteExclusively(db, table, QStringLiteral("test"), [&] {
            schema::rewriteWithGuardsSetAside(db, table, QStringLiteral("test"), [&] {
                dbengine::runUnprepared(db, QStringLiteral("DELETE FROM revizeneprovedene"), QStringLiteral("test"));
                dbengine::runPrepared(db, QStringLiteral("INSERT INTO revizeneprovedene (id, mesic) VALUES (1, ?)"), {month},
                                      QStringLiteral("test"));
            });
        });
    };
    const QStringList guards = guardsOf(db, engine);
    ASSERT_NO_THROW(rewrite(QStringLiteral("5/03")));
    EXPECT_EQ(guardsOf(db, engine), guards);
    QSqlQuery older(t.openConnectionOfAnOlderProgram());
    EXPECT_FALSE(older.exec(QStringLiteral("DELETE FROM revizeneprovedene")));
    EXPECT_TRUE(refusedAsAnOlderProgramsWrite(older.lastError(), engine)) << older.lastError().text().toStdString();

    QSqlQuery newer(db);
    ASSERT_TRUE(newer.exec(QStringLiteral("UPDATE schema_info SET version = version + 1")));
    try {
        rewrite(QStringLiteral("6/03"));
        ADD_FAILURE() << "the rewrite went through";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), dbengine::errors::newerSchema) << e.description().toStdString();
    }
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT mesic FROM revizeneprovedene")).toString(), QStringLiteral("5/03"));
    EXPECT_EQ(guardsOf(db, engine), guards);
}

INSTANTIATE_TEST_SUITE_P(Engines, GuardsSetAside, bothEngines(), engineTestName);

class EveryWriteGuard : public ::testing::TestWithParam<Engine> {};

// The schema's guards come from the tables its script creates: a table added without its own
// line in a list of guards took every program's writes.
TEST_P(EveryWriteGuard, IsMadeForEachTableTheScriptCreates)
{
    const Engine engine = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, false);
    QSqlDatabase db = t.db();
    const QString script = QStringLiteral("CREATE TABLE nova (x INTEGER);\n"
                                          "-- CREATE TABLE komentar (x INTEGER);\n"
                                          "CREATE TABLE IF NOT EXISTS \"druhá\" (y TEXT);\n"
                                          "@WRITE_GUARD_FUNCTION@;\n"
                                          "@WRITE_GUARD_OF_EVERY_TABLE@;\n");
    ASSERT_TRUE(db.transaction());
    schema::prepareScriptTransaction(db);
    for (const QString& statement : schema::splitStatements(schema::replaceEngineTokens(script, engine)))
        schema::runStatement(db, statement);
    ASSERT_TRUE(db.commit());
    const QStringList expected = engine == Engine::SQLite
        ? QStringList{QStringLiteral("druhá:druhá_delete_guard"), QStringLiteral("druhá:druhá_insert_guard"),
                      QStringLiteral("druhá:druhá_update_guard"), QStringLiteral("nova:nova_delete_guard"),
                      QStringLiteral("nova:nova_insert_guard"), QStringLiteral("nova:nova_update_guard")}
        : QStringList{QStringLiteral("druhá:druhá_write_guard"), QStringLiteral("nova:nova_write_guard")};
    EXPECT_EQ(guardsOf(db, engine), expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, EveryWriteGuard, bothEngines(), engineTestName);

}  // namespace
