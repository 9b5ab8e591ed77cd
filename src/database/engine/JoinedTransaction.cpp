/*
 * Keeps one process-wide set of connection names that are inside a transaction begun by a
 * JoinedTransaction, guarded by one mutex. A nested scope on the same connection therefore joins
 * instead of beginning again. The constructor calls begin only when the name is absent from the
 * set, and adds it afterwards. Commit or the destructor removes the name before ending the
 * transaction, and after runs once whichever way it ended.
 */
#include "JoinedTransaction.h"

#include "Driver.h"
#include "PreparedQuery.h"
#include "SqlFailure.h"

#include <QMutex>
#include <QSet>
#include <QSqlQuery>

namespace dbengine {

namespace {

// Each workstation of a test runs on a thread of its own.
QMutex& guard()
{
    static QMutex mutex;
    return mutex;
}

// Keyed by connection name, so every QSqlDatabase copy of one connection counts as the same joined
// connection.
QSet<QString>& joinedConnections()
{
    static QSet<QString> names;
    return names;
}

void markJoined(const QSqlDatabase& db, bool joined)
{
    const QMutexLocker lock(&guard());
    if (joined)
        joinedConnections().insert(db.connectionName());
    else
        joinedConnections().remove(db.connectionName());
}

// SQLite's transactions begin by a statement of their own, so they end by one as well.
void commitTransaction(QSqlDatabase& db, const QString& source)
{
    if (isPostgres(db)) {
        if (!db.commit())
            throw SqlFailure(db.lastError(), db, source);
    } else {
        runUnprepared(db, QStringLiteral("COMMIT"), source);
    }
}

void rollbackTransaction(QSqlDatabase& db) noexcept
{
    if (isPostgres(db)) {
        db.rollback();
    } else {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

}  // namespace

bool inJoinedTransaction(const QSqlDatabase& db)
{
    const QMutexLocker lock(&guard());
    return joinedConnections().contains(db.connectionName());
}

JoinedTransaction::JoinedTransaction(QSqlDatabase db, QString source, const std::function<void(QSqlDatabase&)>& begin,
                                     std::function<void()> after)
    : db_(std::move(db)), source_(std::move(source)), after_(std::move(after))
{
    // A joining scope leaves open_ false, so its commit and destructor do nothing and its after
    // never runs.
    if (inJoinedTransaction(db_))
        return;
    try {
        begin(db_);
    } catch (...) {
        if (after_)
            after_();
        throw;
    }
    // Marked only once begin has returned; a begin that throws leaves the connection unmarked.
    markJoined(db_, true);
    open_ = true;
}

JoinedTransaction::~JoinedTransaction()
{
    if (!open_)
        return;
    leave();
    rollbackTransaction(db_);
    if (after_)
        after_();
}

void JoinedTransaction::commit()
{
    if (!open_)
        return;
    // The mark is dropped before committing, so the connection is no longer joined even when the
    // commit throws and the rollback below follows.
    leave();
    try {
        commitTransaction(db_, source_);
    } catch (...) {
        rollbackTransaction(db_);
        if (after_)
            after_();
        throw;
    }
    if (after_)
        after_();
}

void JoinedTransaction::leave() noexcept
{
    open_ = false;
    markJoined(db_, false);
}

}  // namespace dbengine
