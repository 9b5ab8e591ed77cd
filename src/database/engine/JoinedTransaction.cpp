#include "JoinedTransaction.h"

#include <QMutex>
#include <QSet>

namespace dbengine {

namespace {

// Each workstation of a test runs on a thread of its own.
QMutex& guard()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& joinedConnections()
{
    static QSet<QString> names;
    return names;
}

}  // namespace

bool inJoinedTransaction(const QSqlDatabase& db)
{
    const QMutexLocker lock(&guard());
    return joinedConnections().contains(db.connectionName());
}

void beginJoining(const QSqlDatabase& db)
{
    const QMutexLocker lock(&guard());
    joinedConnections().insert(db.connectionName());
}

void endJoining(const QSqlDatabase& db)
{
    const QMutexLocker lock(&guard());
    joinedConnections().remove(db.connectionName());
}

}  // namespace dbengine
