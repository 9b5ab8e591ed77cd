#include "database/engine/WorkTableLock.h"

#include "database/engine/Driver.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dbengine {

namespace {

// The embedded engine's wait for another writer, for the rewrite only.
class BusyTimeout {
public:
    BusyTimeout(QSqlDatabase& db, const QString& source) : db_(db)
    {
        if (isPostgres(db_))
            return;
        QSqlQuery q(db_);
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next())
            previous_ = q.value(0).toInt();
        q.finish();
        runUnprepared(db_, QStringLiteral("PRAGMA busy_timeout = %1").arg(kWorkTableBusyTimeoutMs), source);
    }
    ~BusyTimeout()
    {
        if (previous_ < 0)
            return;
        QSqlQuery q(db_);
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(previous_));
    }
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;

private:
    QSqlDatabase& db_;
    int previous_ = -1;
};

void beginExclusive(QSqlDatabase& db, const QString& table, const QString& source)
{
    if (!isPostgres(db)) {
        runUnprepared(db, QStringLiteral("BEGIN IMMEDIATE"), source);
        return;
    }
    if (!db.transaction())
        throw SqlFailure(db.lastError(), db, source);
    try {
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
    BusyTimeout wait(db, source);
    beginExclusive(db, table, source);
    try {
        write();
        commit(db, source);
    } catch (...) {
        rollback(db);
        throw;
    }
}

}  // namespace dbengine
