/*
 * Runs statements in two ways. One prepares the statement and binds positional values after
 * requireStorable has checked them; the other runs it unprepared. Any refusal by the database
 * becomes a SqlFailure.
 */
#include "PreparedQuery.h"

#include "SqlFailure.h"
#include "StorableValues.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QTime>

namespace dbengine {

// A variant holding a null QString or an invalid QDate is not itself null, so the held value is
// checked too; an empty but non-null QString ("") binds as text.
bool bindsAsNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    default:
        return false;
    }
}

QSqlQuery runPrepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source,
                      const QString& insertsInto)
{
    requireStorable(values, source);
    QSqlQuery q(db);
    // The returned query can only be stepped forward with next(), so callers read each row once.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlFailure(q, db, source, insertsInto);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw SqlFailure(q, db, source, insertsInto);
    return q;
}

void runUnprepared(const QSqlDatabase& db, const QString& sql, const QString& source)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw SqlFailure(q, db, source);
}

}  // namespace dbengine
