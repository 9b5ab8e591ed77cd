#include "ResultReader.h"

#include "database/engine/SqlFailure.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlRecord>

namespace procedures {

namespace {

enum class ColumnKind { Date, DateTime, Bool };
using KindsByColumn = QHash<QString, ColumnKind>;

QHash<QString, KindsByColumn>& kindCache()
{
    static QHash<QString, KindsByColumn> cache;
    return cache;
}

QString cacheKey(const QSqlDatabase& db) { return db.connectionName() + QLatin1Char('|') + db.databaseName(); }

// Declared types of every table column of an SQLite database that need converting.
KindsByColumn readSqliteKinds(const QSqlDatabase& db)
{
    static const QString kColumns = QStringLiteral(
        "SELECT p.name, p.type FROM sqlite_master m JOIN pragma_table_info(m.name) p "
        "WHERE m.type IN ('table', 'view')");
    KindsByColumn kinds;
    QSqlQuery q(db);
    if (!q.exec(kColumns))
        return kinds;
    while (q.next()) {
        const QString name = q.value(0).toString().toLower();
        const QString type = q.value(1).toString().toLower();
        if (type == QLatin1String("date"))
            kinds.insert(name, kinds.value(name, ColumnKind::Date) == ColumnKind::DateTime ? ColumnKind::DateTime
                                                                                          : ColumnKind::Date);
        else if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time")))
            kinds.insert(name, ColumnKind::DateTime);
        else if (type.startsWith(QLatin1String("bool")) || type == QLatin1String("bit"))
            kinds.insert(name, ColumnKind::Bool);
    }
    return kinds;
}

const KindsByColumn& sqliteKinds(const QSqlDatabase& db)
{
    auto& cache = kindCache();
    const QString key = cacheKey(db);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, readSqliteKinds(db));
    return *it;
}

QDateTime parseDateTime(QString text)
{
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QVariant convert(const QVariant& value, ColumnKind kind)
{
    if (value.isNull())
        return value;
    switch (kind) {
    case ColumnKind::Bool:
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString() == QLatin1String("1") || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return QVariant(value.toLongLong() != 0);
    case ColumnKind::Date: {
        if (value.typeId() != QMetaType::QString)
            return value;
        const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : value;
    }
    case ColumnKind::DateTime: {
        if (value.typeId() != QMetaType::QString)
            return value;
        const QDateTime dt = parseDateTime(value.toString());
        return dt.isValid() ? QVariant(dt) : value;
    }
    }
    return value;
}

}  // namespace

Result readAll(QSqlQuery& query, const QSqlDatabase& db)
{
    Result result;
    const QSqlRecord record = query.record();
    QList<std::optional<ColumnKind>> kinds;
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    const KindsByColumn* known = sqlite ? &sqliteKinds(db) : nullptr;
    for (int i = 0; i < record.count(); ++i) {
        result.columns << record.fieldName(i);
        std::optional<ColumnKind> kind;
        if (known) {
            auto it = known->find(record.fieldName(i).toLower());
            if (it != known->end())
                kind = *it;
        }
        kinds << kind;
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            QVariant v = query.value(i);
            if (kinds[i])
                v = convert(v, *kinds[i]);
            row.append(std::move(v));
        }
        result.rows.append(std::move(row));
    }
    return result;
}

void runStatement(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                  const QString& source)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw dbengine::SqlFailure(query.lastError(), db, source);
    for (const QVariant& v : values) {
        // Moments go as local wall-clock text: SQLite keeps them so, and the PostgreSQL driver
        // would send UTC, which the server's own time zone turns into another hour or day.
        if (v.typeId() == QMetaType::QDateTime && !v.isNull())
            query.addBindValue(v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else
            query.addBindValue(v);
    }
    if (!query.exec())
        throw dbengine::SqlFailure(query.lastError(), db, source);
}

void forgetDateColumns(const QString& connectionName)
{
    auto& cache = kindCache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it.key().startsWith(connectionName + QLatin1Char('|')))
            it = cache.erase(it);
        else
            ++it;
    }
}

}  // namespace procedures
