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

void commit(QSqlDatabase& db, const QString& source)
{
    if (isPostgres(db)) {
        if (!db.commit())
            throw SqlFailure(db.lastError(), db, source);
    } else {
        runUnprepared(db, QStringLiteral("COMMIT"), source);
    }
}

void rollback(QSqlDatabase& db) noexcept
{
    if (isPostgres(db)) {
        db.rollback();
    } else {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

}  // namespace

void rewriteExclusively(QSqlDatabase db, const QString& table, const QString& source,
                        const std::function<void()>& write)
{
    beginExclusive(db, table, source);
    beginJoining(db);
    try {
        write();
        endJoining(db);
        commit(db, source);
    } catch (...) {
        endJoining(db);
        rollback(db);
        throw;
    }
}

}  // namespace dbengine
