#pragma once
#include "database/connection/Connection.h"
#include "database/schema/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// A fresh database for one test: an SQLite file in its own temporary folder, or a uniquely
// named PostgreSQL database on the server that the environment names (REVIZE_PG_HOST,
// REVIZE_PG_PORT, REVIZE_PG_USER). Everything it made is removed when it goes.
// SQLite connections have foreign keys turned on; every connection declares the program's schema
// version.
class TestDatabase {
public:
    // An open database, with or without schema and seed rows; nullopt when the engine is
    // unavailable or the set-up failed (lastError() says why).
    static std::optional<TestDatabase> open(schema::Engine engine, bool withSchema);

    // True when an unavailable engine must fail a test instead of skipping it:
    // PostgreSQL while REVIZE_PG_REQUIRED=1. SQLite is always required.
    static bool required(schema::Engine engine);
    static QString lastError();

    TestDatabase(TestDatabase&& other) noexcept;
    TestDatabase& operator=(TestDatabase&& other) noexcept;
    ~TestDatabase();

    schema::Engine engine() const;
    QSqlDatabase db() const;
    QString connectionName() const;
    QString sqliteFile() const;    // empty on PostgreSQL
    QString databaseName() const;  // the file path on SQLite, the database name on PostgreSQL

    // PostgreSQL server of the environment ("host" or "host:port") and user; empty on SQLite.
    QString serverName() const;
    QString userName() const;

    // What the program's connection (dbengine::openConnection) opens this database with.
    dbengine::ConnectionSettings connectionSettings() const;

    // A further open connection to the same database (another "workstation"); closed and
    // removed with this object. Like every connection of this object it declares the program's
    // schema version (schema::declareSchemaVersion).
    QSqlDatabase openAnotherConnection();
    // The same without that declaration, as a program from before the tables' write guards has it.
    QSqlDatabase openConnectionOfAnOlderProgram();
    // Another workstation whose statements are refused as soon as they meet a lock that another
    // connection holds, instead of waiting for it: what it tries while a transaction of this
    // test holds the lock is told at once.
    QSqlDatabase openConnectionThatNeverWaits();

    // Closes every connection of this object (the database itself stays until destruction).
    void closeConnections();

private:
    TestDatabase();
    struct State;
    std::unique_ptr<State> s_;
};

// True when error is a table's write guard refusing the write of a connection of an older program
// (openConnectionOfAnOlderProgram): the server's guard refuses it; SQLite cannot even prepare the
// statement without the function the guard calls.
bool refusedAsAnOlderProgramsWrite(const QSqlError& error, schema::Engine engine);

// Inserts one row with bound values and returns its id.
qint32 insertTestRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values);

// The first value of a query with bound values; null when it returns no row.
QVariant scalarOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Runs a statement with bound values on db, committed at once (another workstation's write);
// a refusal fails the test.
void executeOn(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The keys the database of engine gives out, each "table.column", sorted: SQLite's AUTOINCREMENT
// tables with their primary key, the server's identity columns.
QStringList keysGivenOutBy(const QSqlDatabase& db, schema::Engine engine);

// Ends the test when `holder` (an std::optional<TestDatabase>) holds none: FAIL when the engine is
// required, else SKIP.
#define REVIZE_END_TEST_WITHOUT_DATABASE(holder, engine)                                \
    if (!(holder)) {                                                                    \
        if (TestDatabase::required(engine))                                             \
            FAIL() << TestDatabase::lastError().toStdString();                          \
        GTEST_SKIP() << TestDatabase::lastError().toStdString();                        \
    }

// Opens `var` (a TestDatabase&) or ends the test: FAIL when the engine is required, else SKIP.
#define REVIZE_OPEN_TEST_DATABASE(var, engine, withSchema)                              \
    auto var##_holder = TestDatabase::open((engine), (withSchema));                     \
    REVIZE_END_TEST_WITHOUT_DATABASE(var##_holder, engine)                              \
    TestDatabase& var = *var##_holder

// Parameters for running a suite on both engines, named "SQLite" and "PostgreSQL":
//   INSTANTIATE_TEST_SUITE_P(Engines, MySuite, bothEngines(), engineTestName);
inline auto bothEngines()
{
    return ::testing::Values(schema::Engine::SQLite, schema::Engine::PostgreSQL);
}
std::string engineName(schema::Engine engine);
std::string engineTestName(const ::testing::TestParamInfo<schema::Engine>& info);

namespace dbengine {
// Lets gtest print an engine parameter by name.
inline void PrintTo(Engine engine, std::ostream* os)
{
    *os << ::engineName(engine);
}
}  // namespace dbengine
