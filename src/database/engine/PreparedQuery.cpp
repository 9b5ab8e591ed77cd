#include "PreparedQuery.h"

#include "SqlFailure.h"

#include <QSqlDatabase>

namespace dbengine {

QSqlQuery runPrepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlFailure(q.lastError(), db, source);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw SqlFailure(q.lastError(), db, source);
    return q;
}

void runUnprepared(const QSqlDatabase& db, const QString& sql, const QString& source)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw SqlFailure(q.lastError(), db, source);
}

}  // namespace dbengine
