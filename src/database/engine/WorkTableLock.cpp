#include "database/engine/WorkTableLock.h"

#include "database/engine/Driver.h"
#include "database/engine/JoinedTransaction.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dbengine {

namespace {

// The server takes the snapshot at the first read, after the lock: the rows of a rewrite
// that held the table before are seen and replaced whole.
void beginExclusive(QSqlDatabase& db, const QString& table, const QString& source)
{
    if (!isPostgres(db)) {
        runUnprepared(db, QStringLiteral("BEGIN IMMEDIATE"), source);
        return;
    }
    if (!db.transaction())
        throw SqlFailure(db.lastError(), db, source);
    try {
        runUnprepared(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), source);
        runUnprepared(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quotedIdentifier(table.toLower())), source);
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace

void rewriteExclusively(QSqlDatabase db, const QString& table, const QString& source,
                        const std::function<void()>& write)
{
    JoinedTransaction transaction(db, source, [&](QSqlDatabase& d) { beginExclusive(d, table, source); });
    write();
    transaction.commit();
}

}  // namespace dbengine
