#pragma once
#include "database/engine/Engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

// Every table of the schema refuses a write whose session has not declared the schema version it
// writes (a program from before the guards) or has declared an older one than the database
// carries (a program that opened the database before a newer program upgraded it). The guard
// reads the version in the writing statement, inside its transaction, holding the lock of the
// write: on SQLite the write lock, on the server the lock of the written table, which conflicts
// with the lock an upgrade takes on every table (holdOffWrites). So no write slips between an
// upgrade and its check.
namespace schema {

// How a session declares its version: the function of an SQLite connection that gives it, the
// server setting that holds it (a client of its own sets it with libpq's "-c <setting>=<version>").
inline constexpr char kDeclaredVersionFunction[] = "revize_schema_version";
inline const QString kDeclaredVersionSetting = QStringLiteral("revize.schema_version");

using Engine = dbengine::Engine;

// Declares on db's session that it writes the schema of version (schema::declareSchemaVersion
// declares the program's): on SQLite a function of the connection that the guards call, on the
// server a setting of the session. The error when it failed.
[[nodiscard]] QSqlError declareWrittenVersion(QSqlDatabase& db, int version);

// A guard's refusal is told and recognised by dbengine (newerSchemaWriteMessage, isNewerSchemaRefusal).

// The statements of the script tokens, ";"-separated on one line (a token in a comment stays in
// it): @WRITE_GUARD(<table>)@, the guard of a table, and @WRITE_GUARD_FUNCTION@, the server's
// function that the guards run (nothing on SQLite).
QString writeGuardOf(const QString& table, Engine engine);
QString writeGuardFunction(Engine engine);

// Runs rewrite, which empties table and fills it again, inside the transaction db has open with
// the embedded file's write lock taken; a failure is raised, and the caller's rollback restores
// the guards with everything else. On SQLite the table's guards, run for every row, would cost the
// rewrite as much as its writing and keep its whole-table DELETE from emptying the table at once:
// their check is made once (a write of the marker that changes nothing meets the marker's own
// guard, refusing as every guard does), the table's guards are dropped for rewrite and made again
// as they were. No other session sees the table without them: the write lock keeps every other
// write out until the transaction ends. On the server, whose guards run once a statement, rewrite
// alone. Failures raise dbengine::SqlFailure with source.
void rewriteWithGuardsSetAside(QSqlDatabase& db, const QString& table, const QString& source,
                               const std::function<void()>& rewrite);

// On the server, inside an upgrade's transaction: every table is locked against writes, so that
// a write of another session waits from here until the transaction ends and then meets the
// guards it left. Nothing on SQLite, whose upgrade holds the write lock.
void holdOffWrites(QSqlDatabase& db);

}  // namespace schema
