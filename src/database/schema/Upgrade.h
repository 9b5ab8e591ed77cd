#pragma once
#include "database/schema/Schema.h"

#include <QSqlDatabase>
#include <vector>

// Bringing a database of an older schema version up to the current one.
namespace schema {

// Error number of a database that a newer program made (never opened, never changed).
constexpr int kNewerSchema = -2147217901;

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
// schema_info and re-reads the version, so workstations starting at once upgrade once.
// Nothing happens to a current database. Throws RuntimeError: kNewerSchema for a newer
// database, kSchemaError for one without our schema or a failed step (rolled back).
// Returns true when it changed the database.
bool upgrade(QSqlDatabase& db);

// The same steps inside the transaction the caller has open (on SQLite one that holds the
// write lock); the caller commits or rolls back. Returns true when it changed the database.
bool upgradeInTransaction(QSqlDatabase& db);

}  // namespace schema
