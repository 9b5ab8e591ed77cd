#pragma once
#include "database/engine/Engine.h"
#include "database/engine/SqlFailure.h"
#include "database/schema/Marker.h"
#include "database/schema/ValueRules.h"

#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The schema of the database revize and its seed rows, on SQLite and PostgreSQL.
namespace schema {

using Engine = dbengine::Engine;
using dbengine::engineOf;

// Error number (RuntimeError::number()) of a failed schema creation or an unsupported driver.
constexpr int kSchemaError = dbengine::errors::statementFailed;
// Error number of a statement or commit that another program's lock on an embedded file
// refused (the number of a busy file at opening), and of a server database that other sessions
// use while it needs an upgrade (the description names them).
constexpr int kSchemaBusy = dbengine::errors::databaseInUse;

// One row of the marker table (kMarkerTable) as a database keeps it.
struct MarkerRow {
    StoredValue id;
    StoredValue application;
    StoredValue version;
};

// The version the marker table's rows name (read up to two of them): one row alone, its id 1 and
// our application by the rules of their columns, and a version by the integer rule from 1 within
// an int; nullopt for anything else, which is no marker of ours. Of two rows neither counts: the
// first read would decide, and another path could read the other.
std::optional<int> markedVersion(const QList<MarkerRow>& rows);

// Creates every table and the seed rows in one transaction on an open, empty database.
// SQLite: also sets PRAGMA application_id and user_version, and turns foreign keys on.
// Throws RuntimeError (kSchemaError) and leaves the database as it was on failure.
void createSchema(QSqlDatabase& db);

// The same in the transaction the caller has open on an empty server database, so that what
// follows in it is kept or rolled back together with the schema.
void createSchemaInTransaction(QSqlDatabase& db);

// On the server, inside the transaction that runs the schema's scripts: seed texts keep their
// RTF backslashes whatever the server's default, and a guard made again where there was none
// (DROP … IF EXISTS) is no notice on the console. Nothing on SQLite.
void prepareScriptTransaction(QSqlDatabase& db);

// Runs one statement of a script; a refusal raises RuntimeError (kSchemaError, or kSchemaBusy)
// with its start.
void runStatement(QSqlDatabase& db, const QString& statement);

// Runs work in the transaction db has open and commits it; a failure of either rolls the
// transaction back and is raised again, a refused commit as RuntimeError (kSchemaError, or
// kSchemaBusy).
void runAndCommit(QSqlDatabase& db, const std::function<void()>& work);

// Puts an embedded file into write-ahead logging: readers and one writer never block each
// other. The switch needs the file to itself for a moment, so it is made when a file is
// created, attached, restored or upgraded. True when the file is in that mode.
bool useWriteAheadLog(QSqlDatabase& db);

// The same tried once without waiting for a lock, on a file not yet in that mode: a file that
// others use at that moment stays as it is until a later open. Nothing on PostgreSQL.
bool tryWriteAheadLog(QSqlDatabase& db);

// True when the database carries our schema marker (any version): on SQLite our application_id,
// on both engines the one row of schema_info with our application and a version (markedVersion). A
// marker that cannot be read (another program's lock, a refused statement) raises SqlFailure;
// it is never taken for none.
bool hasOurSchema(const QSqlDatabase& db);

// Version written by createSchema(); the version a database carries, 0 when it carries none.
int schemaVersion();
int storedSchemaVersion(const QSqlDatabase& db);

// Declares on db's session that it writes the schema of this program (schemaVersion()), which the
// guards of every table check (WriteGuard.h). Every connection of the program declares it before
// its first write, and whatever makes or upgrades a schema declares it on its connection. The
// error when it failed: the connection can then write no guarded table.
[[nodiscard]] QSqlError declareSchemaVersion(QSqlDatabase& db);

// Tables with their columns, names in lower case.
using TableColumns = QMap<QString, QSet<QString>>;

// The tables and columns an open database holds (views and engine tables left out).
TableColumns tablesOf(const QSqlDatabase& db);

// What of expected the actual set lacks: "table" for a missing table, "table.column" for a
// missing column; sorted, empty when nothing is missing.
QStringList missingTablesAndColumns(const TableColumns& expected, const TableColumns& actual);

// What the actual set holds beyond expected, in the same form; sorted, empty when nothing more.
QStringList extraTablesAndColumns(const TableColumns& expected, const TableColumns& actual);

// The schema script that a version of the program created (1 … schemaVersion()) for an engine,
// tokens replaced, split into statements; an earlier version's kept as it was so that a backup
// of that version is read into its own tables.
QStringList schemaStatementsOfVersion(Engine engine, int version);

// The tables and columns of that version's schema, as its script creates them.
TableColumns tablesOfVersion(int version);

// That version's tables, each after every table it references: the order in which rows can
// be copied in with every reference checked at once.
QStringList tableLoadOrder(int version);

// tableLoadOrder without the schema marker: the tables whose rows a backup or a transfer carries.
QStringList rowTablesInLoadOrder(int version);

// A table whose ids the database gives out (a key written @ID@ in the schema script: SQLite's
// AUTOINCREMENT, the server's identity column), with that key column; names in lower case.
struct IdKey {
    QString table;
    QString column;
};
using IdKeys = QList<IdKey>;

// The keys the database gives out in that version's schema, by table name.
IdKeys idKeysOfVersion(int version);

// The keys of that version whose ids the current schema still gives out, the same table by the
// same column: a counter the upgrade drops (or a key it makes anew) is no counter of the restored
// data.
IdKeys idKeysStillGivenOut(int version);

// Each table's primary key, its columns in the key's order, by table name, in that version's
// schema.
using TableKeys = QMap<QString, QStringList>;
TableKeys keyColumnsOfVersion(int version);

// Those of the version db's marker names; none when it names no version this program knows.
// Raises SqlFailure when the marker cannot be read.
IdKeys idKeysOfStoredVersion(const QSqlDatabase& db);

// Creates that version's tables, indexes, guards and marker (schema_info, on SQLite also
// application_id and user_version) without seed rows, in the transaction the caller has
// open on an empty database, and declares the program's version on db (declareSchemaVersion)
// for what it writes next. Rows copied in afterwards, the upgrade steps bring it up.
void createSchemaOfVersion(QSqlDatabase& db, int version);

// Seed tables in the order their files are applied (file sql/seed/<table>.sql).
QStringList seedTables();
QStringList seedStatements(const QString& table);

// A script of the schema's resources, and the engine's forms of its tokens (@ID@, @NOW@,
// @NEXT_ID(table)@, @WRITE_GUARD(table)@, @WRITE_GUARD_FUNCTION@: WriteGuard.h;
// @WRITE_GUARD_OF_EVERY_TABLE@: the guard of each table the script creates).
bool schemaResourceExists(const QString& path);
QString readSchemaResource(const QString& path);
QString replaceEngineTokens(QString script, Engine engine);

// Splits an SQL script into statements at semicolons outside quotes, comments and a trigger's
// body (BEGIN … END). Comments are dropped; empty statements are skipped.
QStringList splitStatements(const QString& script);

}  // namespace schema
