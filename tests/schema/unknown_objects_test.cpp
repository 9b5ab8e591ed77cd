#include "database/connection/Connection.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "platform/RuntimeError.h"
#include "support/TestDatabase.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

using schema::Engine;

namespace {

const QString kRefusedUpgrade = QStringLiteral(". Databázi nelze převést na novou verzi programu, nebyla změněna.");

void exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

std::string joined(const QStringList& items) { return items.join(QStringLiteral(", ")).toStdString(); }

void createVersion(const QSqlDatabase& db, int version)
{
    QSqlDatabase writable = db;
    ASSERT_TRUE(writable.transaction());
    schema::createSchemaOfVersion(writable, version);
    ASSERT_TRUE(writable.commit());
}

// The description with which the program's open refused the database; empty when it opened.
QString openRefusal(const TestDatabase& t)
{
    const QString name = QStringLiteral("unknown_objects_test");
    const auto close = qScopeGuard([&] { dbengine::closeConnection(name); });
    try {
        dbengine::openConnection(name, t.connectionSettings());
    } catch (const RuntimeError& e) {
        return e.description();
    }
    return {};
}

class UnknownObjectsOnEngine : public ::testing::TestWithParam<Engine> {};

// What the program made is never taken for another tool's objects or another version's: a
// database of each version, as made and once upgraded.
TEST_P(UnknownObjectsOnEngine, NoneInTheSchemaOfAnyVersionNorAfterItsUpgrade)
{
    for (int version = 1; version <= schema::schemaVersion(); ++version) {
        SCOPED_TRACE(version);
        REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
        QSqlDatabase db = t.db();
        ASSERT_NO_FATAL_FAILURE(createVersion(db, version));
        schema::UnknownObjects unknown = schema::unknownObjectsOf(db, version);
        EXPECT_EQ(joined(unknown.foreign + unknown.ofOtherVersions), "");
        schema::upgrade(db);
        unknown = schema::unknownObjectsOf(db, schema::schemaVersion());
        EXPECT_EQ(joined(unknown.foreign + unknown.ofOtherVersions), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UnknownObjectsOnEngine, bothEngines(), engineTestName);

// Another tool's object in a database of version 7, as each engine makes it, and how the refusal
// names it there.
struct ForeignCase {
    const char* name;
    QStringList onFile;
    QStringList onServer;
    const char* namedOnFile;
    const char* namedOnServer;
};
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

const ForeignCase kForeignCases[] = {
    {"trigger_on_the_marker",
     {QStringLiteral("CREATE TRIGGER prejmenuj AFTER UPDATE ON schema_info BEGIN UPDATE provozovatel SET nazev = 'Přejmenováno'; END")},
     {QStringLiteral("CREATE FUNCTION prejmenuj() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$BEGIN UPDATE provozovatel SET nazev = 'Přejmenováno'; RETURN NULL; END$$"),
      QStringLiteral("CREATE TRIGGER prejmenuj AFTER UPDATE ON schema_info FOR EACH STATEMENT EXECUTE FUNCTION prejmenuj()")},
     "spoušť prejmenuj (tabulka schema_info)", "funkce prejmenuj, spoušť prejmenuj (tabulka schema_info)"},
    {"index", {QStringLiteral("CREATE INDEX texty_navic ON texty (text)")}, {QStringLiteral("CREATE INDEX texty_navic ON texty (text)")},
     "index texty_navic (tabulka texty)", "index texty_navic (tabulka texty)"},
    {"view", {QStringLiteral("CREATE VIEW pohled_navic AS SELECT id FROM texty")},
     {QStringLiteral("CREATE VIEW pohled_navic AS SELECT id FROM texty")}, "pohled pohled_navic", "pohled pohled_navic"},
    {"rule", {QStringLiteral("CREATE TRIGGER smaz_archiv AFTER UPDATE ON firma BEGIN DELETE FROM revize_archiv; END")},
     {QStringLiteral("CREATE RULE pravidlo_navic AS ON UPDATE TO firma DO ALSO DELETE FROM revize_archiv")},
     "spoušť smaz_archiv (tabulka firma)", "pravidlo pravidlo_navic (tabulka firma)"},
};

class ForeignObject : public ::testing::TestWithParam<std::tuple<Engine, ForeignCase>> {};

// The open of a database of version 7 carrying another tool's object refuses it before any step:
// the marker's update fired a trigger on it that renamed every operator.
TEST_P(ForeignObject, IsRefusedBeforeTheUpgradeAndNothingChanges)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, false);
    ASSERT_NO_FATAL_FAILURE(createVersion(t.db(), 7));
    exec(t.db(), QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (1, 'Kotelna')"));
    for (const QString& statement : engine == Engine::SQLite ? c.onFile : c.onServer)
        exec(t.db(), statement);
    t.closeConnections();   // on the server another session, under which nothing is upgraded

    const QString named = QString::fromUtf8(engine == Engine::SQLite ? c.namedOnFile : c.namedOnServer);
    EXPECT_EQ(openRefusal(t).toStdString(),
              (QStringLiteral("Databáze obsahuje objekty, které program Revize nevytvořil: ") + named + kRefusedUpgrade).toStdString());
    const QSqlDatabase after = t.openAnotherConnection();
    EXPECT_EQ(schema::storedSchemaVersion(after), 7);
    EXPECT_EQ(scalarOf(after, QStringLiteral("SELECT nazev FROM provozovatel")).toString(), QStringLiteral("Kotelna"));
}

INSTANTIATE_TEST_SUITE_P(Objects, ForeignObject, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kForeignCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, ForeignCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// An object on a table of another program is no concern of the program, which never writes it.
TEST_P(UnknownObjectsOnEngine, ATriggerOnAnotherProgramsTableIsLeftAlone)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    ASSERT_NO_FATAL_FAILURE(createVersion(t.db(), 7));
    exec(t.db(), QStringLiteral("CREATE TABLE cizi (a INTEGER)"));
    exec(t.db(), QStringLiteral("CREATE INDEX cizi_a ON cizi (a)"));
    t.closeConnections();
    EXPECT_EQ(openRefusal(t).toStdString(), "");
}

// A database of the current version whose marker says an earlier one, and what of the current
// schema the refusal names.
struct LyingCase {
    const char* name;
    int marked;
    const char* named;
};
void PrintTo(const LyingCase& c, std::ostream* os) { *os << c.name; }

class LyingMarker : public ::testing::TestWithParam<std::tuple<Engine, LyingCase>> {};

// The open refuses a schema that already holds what the steps after its marker make: running them
// again numbered the due list 0 and made the archive's empty texts ''.
TEST_P(LyingMarker, IsRefusedAndNoStepRunsAgain)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    exec(t.db(), QStringLiteral("INSERT INTO revizeneprovedene_vypocet (id, datum, cislo_seznamu) VALUES (1, '2004-02-10', 5)"));
    exec(t.db(), QStringLiteral("INSERT INTO revize_archiv (prmidtns, druhrevize, lblnazevtns) VALUES (7, 'Vnitřní revize', NULL)"));
    exec(t.db(), QStringLiteral("UPDATE schema_info SET version = %1").arg(c.marked));
    if (engine == Engine::SQLite)
        exec(t.db(), QStringLiteral("PRAGMA user_version = %1").arg(c.marked));
    t.closeConnections();

    const QString refusal = openRefusal(t);
    const QString start = QStringLiteral("Databáze neodpovídá verzi %1, kterou udává její značka, obsahuje navíc: ").arg(c.marked);
    EXPECT_TRUE(refusal.startsWith(start) && refusal.endsWith(kRefusedUpgrade)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.named))) << refusal.toStdString();
    const QSqlDatabase after = t.openAnotherConnection();
    EXPECT_EQ(schema::storedSchemaVersion(after), c.marked);
    EXPECT_EQ(scalarOf(after, QStringLiteral("SELECT cislo_seznamu FROM revizeneprovedene_vypocet")).toInt(), 5);
    EXPECT_TRUE(scalarOf(after, QStringLiteral("SELECT lblnazevtns FROM revize_archiv")).isNull());
}

INSTANTIATE_TEST_SUITE_P(Markers, LyingMarker,
                         ::testing::Combine(bothEngines(), ::testing::Values(LyingCase{"four", 4, "sloupec revizeneprovedene_vypocet.cislo_seznamu"},
                                                                             LyingCase{"seven", 7, "_guard (tabulka cenik)"})),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, LyingCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
