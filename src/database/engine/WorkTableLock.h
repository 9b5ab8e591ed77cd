#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace dbengine {

// Runs write inside one transaction that holds the work table for this connection alone
// (PostgreSQL: the table locked in exclusive mode, readers still see the old rows; SQLite:
// the database's write lock, taken at once), so no reader and no second workstation ever
// sees a partial or mixed table. A table held by another connection is waited for as long as
// the connection waits for a lock. Everything write reads is the database at one moment (on
// the server: one snapshot, taken once the table is held) with its own writes, and the
// statements, procedures and catalogue commands it runs join the transaction, so that what it
// reads back after writing is its own table. Inside a joined transaction of the connection it
// joins that one instead (JoinedTransaction), which alone ends it. Commits when write returns;
// rolls back and raises again when it raises. Failures of the transaction itself raise
// dbengine::SqlFailure, in the name of source.
void rewriteExclusively(QSqlDatabase db, const QString& table, const QString& source,
                        const std::function<void()>& write);

}  // namespace dbengine
