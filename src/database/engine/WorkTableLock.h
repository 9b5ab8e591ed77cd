#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace dbengine {

// How long an embedded connection waits for another workstation's rewrite to finish.
constexpr int kWorkTableBusyTimeoutMs = 30000;

// Runs write inside one transaction that holds the work table for this connection alone
// (PostgreSQL: the table locked in exclusive mode, readers still see the old rows; SQLite:
// the database's write lock, taken at once), so no reader and no second workstation ever
// sees a partial or mixed table. Commits when write returns; rolls back and raises again
// when it raises. Failures of the transaction itself raise dbengine::SqlFailure, in the
// name of source.
void rewriteExclusively(QSqlDatabase db, const QString& table, const QString& source,
                        const std::function<void()>& write);

}  // namespace dbengine
