#pragma once
#include "database/engine/SqlFailure.h"
#include "database/schema/Schema.h"

#include <QSqlDatabase>
#include <functional>
#include <vector>

// Bringing a database of an older schema version up to the current one.
namespace schema {

// Error number of a database that a newer program made (never opened, never changed).
constexpr int kNewerSchema = dbengine::errors::newerSchema;

// One step from version - 1 to version, run inside the upgrade's transaction: the script
// ":/schema/sql/upgrade/<script>.sql" (or its engine's variant "<script>.sqlite.sql" /
// "<script>.postgresql.sql"), or apply() where a step needs code. Either throws on failure.
struct UpgradeStep {
    int version;
    const char* script;
    void (*apply)(QSqlDatabase& db, Engine engine) = nullptr;
};

// Every step in order; the last one's version is schemaVersion().
const std::vector<UpgradeStep>& upgradeSteps();

// Runs the steps from the stored version to schemaVersion() in one transaction that locks
// schema_info and re-reads the version, so workstations starting at once upgrade once. On the
// server the steps start only while no other session uses the database, checked inside that
// transaction. Nothing happens to a current database. Throws RuntimeError: kNewerSchema for a
// newer database, kSchemaBusy for a server database that others use (nothing upgraded; the
// description names them for the user), kSchemaError for one without our schema or a failed
// step (rolled back). Returns true when it changed the database.
bool upgrade(QSqlDatabase& db);

// The same steps inside the transaction the caller has open (on SQLite one that holds the
// write lock), which answers itself for other sessions (a restore); the caller commits or rolls
// back. Returns true when it changed the database.
bool upgradeInTransaction(QSqlDatabase& db);

// For tests: called inside an upgrade's transaction once the other sessions are checked and the
// tables held against writes, before the first step; an empty hook for none.
void setUpgradeHeldHook(std::function<void()> hook);

}  // namespace schema
