// The keys the database gives out, read from the program's own schema, and the embedded
// connection's guard of them on every way a connection is opened.
#include "database/connection/Connection.h"
#include "database/engine/SqliteFile.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <tuple>

using schema::Engine;

namespace {

// Turns keys into sorted "table.column" names, so comparisons do not depend on the order the
// schema lists them in.
QStringList keyNames(const schema::IdKeys& keys)
{
    QStringList names;
    for (const schema::IdKey& key : keys)
        names << key.table + u'.' + key.column;
    names.sort();
    return names;
}

// The parameter is the engine and a schema version.
class IdKeysOfVersion : public ::testing::TestWithParam<std::tuple<Engine, int>> {};

TEST_P(IdKeysOfVersion, AreTheKeysItsSchemaHasTheDatabaseGiveOut)
{
    const auto [engine, version] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, false);
    QSqlDatabase db = t.db();
    // The version's schema is built in one transaction, which is committed before any key is read.
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, version);
    ASSERT_TRUE(db.commit());

    // Both lists must match what the database itself gives out: the one taken from the version
    // number and the one read from the stored version.
    EXPECT_EQ(keyNames(schema::idKeysOfVersion(version)), keysGivenOutBy(db, engine));
    EXPECT_EQ(keyNames(schema::idKeysOfStoredVersion(db)), keysGivenOutBy(db, engine));
}

// Range excludes its end, so every version from 1 to the current one runs on both engines.
INSTANTIATE_TEST_SUITE_P(Versions, IdKeysOfVersion,
                         ::testing::Combine(bothEngines(), ::testing::Range(1, schema::schemaVersion() + 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, int>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
                         });

TEST(IdKeys, NameEveryKeyColumnAndNoKeyTheProgramGives)
{
    // The current version's key names. The checks below require four known keys and forbid any key
    // of popisky, texty, revize_druh, firma and schema_info. They also fix the count at 37, so any
    // added or dropped key must be met here.
    const QStringList current = keyNames(schema::idKeysOfVersion(schema::schemaVersion()));
    EXPECT_EQ(current.size(), 37);
    for (const char* key : {"zakony.id_zakon", "normy_csn.id_norma_csn", "revize.id", "revize_fotodokumentace.id"})
        EXPECT_TRUE(current.contains(QLatin1String(key))) << key;
    for (const char* table : {"popisky", "texty", "revize_druh", "firma", "schema_info"})
        EXPECT_TRUE(current.filter(QRegularExpression(QStringLiteral("^%1\\.").arg(QLatin1String(table)))).isEmpty()) << table;
    // Version 1 still lists firma.id, which the current version does not.
    EXPECT_TRUE(keyNames(schema::idKeysOfVersion(1)).contains(QStringLiteral("firma.id")));
    // A default-constructed, invalid connection has no stored version and yields no keys.
    EXPECT_TRUE(keyNames(schema::idKeysOfStoredVersion(QSqlDatabase())).isEmpty());
}

// ---- the embedded connection's guard

constexpr qint64 kLastId = 2147483647;

struct GuardCase {
    const char* name;
    QStringList craft;     // on a file with our schema
    const char* refusal;   // part of the open's refusal after "Databázi <file> nelze připravit: "; nullptr: opened
};
// Prints only the name.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// every_key opens the file as the schema made it.
const GuardCase kGuardCases[] = {
    {"every_key", {}, nullptr},
    // A key without AUTOINCREMENT is guarded too: unguarded, SQLite gives the next photo the id
    // after the highest, 2^31, which the program holds as -2^31.
    {"key_without_autoincrement",
     {QStringLiteral("DROP TABLE revize_fotodokumentace"),
      QStringLiteral("CREATE TABLE revize_fotodokumentace (id INTEGER PRIMARY KEY, id_revize INTEGER, popis TEXT)")},
     nullptr},
    // A table that takes no guard refuses the open with SQLite's reason, instead of leaving the
    // inserts into the other tables unguarded.
    {"table_that_takes_no_guard",
     {QStringLiteral("DROP TABLE revize_fotodokumentace"),
      QStringLiteral("CREATE VIRTUAL TABLE revize_fotodokumentace USING fts4(id, id_revize, popis)")},
     "cannot create triggers on virtual tables"},
};

// The parameter is the case and whether the open requires the schema.
class GuardOnOpen : public ::testing::TestWithParam<std::tuple<GuardCase, bool>> {
protected:
    // Removes the named connection after each case: after a successful open, after a refusal, or
    // after an assertion ended the test early.
    void TearDown() override { dbengine::closeConnection(kName); }
    const QString kName = QStringLiteral("id_keys_test_open");
};

TEST_P(GuardOnOpen, EveryKeyIsGuardedOrTheOpenIsRefused)
{
    const auto& [c, requireSchema] = GetParam();
    // Opens a file with the schema, then runs the case's crafted statements on it; each must
    // succeed, or the case would test something else.
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    for (const QString& statement : c.craft)
        ASSERT_TRUE(QSqlQuery(t.db()).exec(statement)) << statement.toStdString();
    // Closes the test's own connections, so only the connection opened below holds the file.
    t.closeConnections();
    const dbengine::ConnectionSettings settings = t.connectionSettings();

    QSqlDatabase db;
    try {
        // openConnection throws RuntimeError when it cannot prepare the file.
        db = dbengine::openConnection(kName, settings, requireSchema);
        ASSERT_FALSE(c.refusal) << "opened";
    } catch (const RuntimeError& e) {
        // Only a case with a refusal text may be refused; otherwise the description is shown.
        ASSERT_TRUE(c.refusal) << e.description().toStdString();
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Databázi %1 nelze připravit: ").arg(t.sqliteFile())))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
        // A refused open must not leave the connection registered.
        EXPECT_FALSE(QSqlDatabase::contains(kName));
        return;
    }
    // The guards are temporary triggers, so they are listed from this connection's
    // sqlite_temp_schema.
    QStringList guarded;
    QSqlQuery triggers(db);
    ASSERT_TRUE(triggers.exec(QStringLiteral("SELECT tbl_name FROM sqlite_temp_schema WHERE type = 'trigger'")));
    while (triggers.next())
        guarded << triggers.value(0).toString();
    guarded.sort();
    // The expected tables come from a fresh, uncrafted file, so the crafted schema cannot change
    // what is expected.
    REVIZE_OPEN_TEST_DATABASE(fresh, Engine::SQLite, true);
    QStringList keyed;
    // Keeps only the table part before the dot.
    for (const QString& key : keysGivenOutBy(fresh.db(), Engine::SQLite))
        keyed << key.section(u'.', 0, 0);
    // Each keyed table, the one without AUTOINCREMENT included, must carry as many triggers as it
    // has keys.
    EXPECT_EQ(guarded, keyed);
    // A parent inspection row with id 1 for the photo rows.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')")));
    // The photo takes the last id an int holds, 2147483647.
    ASSERT_TRUE(QSqlQuery(db).exec(
        QStringLiteral("INSERT INTO revize_fotodokumentace (id, id_revize, popis) VALUES (%1, 1, 'poslední')").arg(kLastId)));
    QSqlQuery next(db);
    // Without an id the next row would get 2147483648; the guard must refuse the insert.
    EXPECT_FALSE(next.exec(QStringLiteral("INSERT INTO revize_fotodokumentace (id_revize, popis) VALUES (1, 'další')")));
    // The refusal's database text is the guard's own message.
    EXPECT_EQ(next.lastError().databaseText(), QStringLiteral("Tabulka revize_fotodokumentace už nemá volné číslo záznamu."));
    // Nothing past the last id was stored.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT count(*) FROM revize_fotodokumentace WHERE id > %1").arg(kLastId)).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, GuardOnOpen, ::testing::Combine(::testing::ValuesIn(kGuardCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<GuardCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_with_schema" : "_without_schema");
                         });

// The connection a restore makes for its scratch file is set up as every embedded one: a failure
// is told, never left unsaid.
TEST(PrepareSqliteConnection, TellsWhyItCouldNotGuardTheKeys)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    ASSERT_TRUE(QSqlQuery(t.db()).exec(QStringLiteral("DROP TABLE revize_fotodokumentace")));
    ASSERT_TRUE(QSqlQuery(t.db()).exec(QStringLiteral("CREATE VIRTUAL TABLE revize_fotodokumentace USING fts4(id, popis)")));
    QSqlDatabase db = t.db();
    // The failure comes back as a QSqlError instead of being thrown; its database text is SQLite's
    // own reason.
    const QSqlError error = dbengine::prepareSqliteConnection(db);
    EXPECT_TRUE(error.isValid());
    EXPECT_EQ(error.databaseText(), QStringLiteral("cannot create triggers on virtual tables"));
}

// Another connection that holds the file alone, as a restore holds it, keeps the marker from being
// read: the set-up says so, instead of leaving the connection without a guard after the other lets
// go.
TEST(PrepareSqliteConnection, TellsThatItCouldNotReadTheMarkerOfAHeldFile)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    const QString holderName = QStringLiteral("id_keys_test_holder");
    const QString name = QStringLiteral("id_keys_test_held");
    const auto closeBoth = qScopeGuard([&] {
        dbengine::closeConnection(name);
        dbengine::closeConnection(holderName);
    });
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
    holder.setDatabaseName(t.sqliteFile());
    // Once open, the holder sets locking_mode EXCLUSIVE and runs BEGIN EXCLUSIVE, then COMMIT.
    // SQLite keeps the exclusive lock after the commit in that mode, so the holder goes on holding
    // the file alone.
    ASSERT_TRUE(holder.open());
    for (const char* statement : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"})
        ASSERT_TRUE(QSqlQuery(holder).exec(QString::fromLatin1(statement))) << statement;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(t.sqliteFile());
    // A 100 ms busy timeout makes the wait for the held file end quickly.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
    // The open itself succeeds while the file is held.
    ASSERT_TRUE(db.open());

    const QSqlError held = dbengine::prepareSqliteConnection(db);
    EXPECT_TRUE(held.isValid());
    // The error's native code is one that isSqliteBusyCode accepts, showing the failure came from
    // the held file.
    EXPECT_TRUE(dbengine::isSqliteBusyCode(held.nativeErrorCode().toInt())) << held.text().toStdString();

    // Closing the holder frees the file, and the same call on the same connection now succeeds.
    holder.close();
    EXPECT_FALSE(dbengine::prepareSqliteConnection(db).isValid());
    // The retry leaves one temporary trigger for each key of the current schema.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT count(*) FROM sqlite_temp_schema WHERE type = 'trigger'")).toInt(),
              schema::idKeysOfVersion(schema::schemaVersion()).size());
}

}  // namespace
