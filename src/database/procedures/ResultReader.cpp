/*
 * Reads the rows of procedure statements into Result. On SQLite, values in columns whose schema
 * declares a date, date-time or boolean type are turned into QDate, QDateTime or bool. A result
 * column is matched by name against every table and view column, and these types are collected
 * once per connection name and database name. selectRows picks the path: if dbengine::sqliteHandle
 * gives a handle, it reads through SqliteStatement with one ColumnReader per column; otherwise it
 * uses QSqlQuery via runStatement and readAll. The type cache is one static map for the whole
 * process, and forgetDateColumns must clear a connection's entries after its schema changes.
 */
#include "ResultReader.h"

#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorableValues.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlRecord>
#include <string>
#include <vector>

namespace procedures {

namespace {

// Only these three kinds are converted; a column of any other declared type has no kind and passes
// through unchanged.
enum class ColumnKind { Date, DateTime, Bool };
using KindsByColumn = QHash<QString, ColumnKind>;

// Built on first use and shared by every connection. An entry stays until forgetDateColumns
// removes it.
QHash<QString, KindsByColumn>& kindCache()
{
    static QHash<QString, KindsByColumn> cache;
    return cache;
}

// The '|' separator lets forgetDateColumns match every key of "conn" by the prefix "conn|" without
// also matching a connection named "conn2".
QString cacheKey(const QSqlDatabase& db) { return db.connectionName() + QLatin1Char('|') + db.databaseName(); }

// Declared types of every table column of an SQLite database that need converting.
KindsByColumn readSqliteKinds(const QSqlDatabase& db)
{
    // The table name is dropped, so columns of the same name in different tables merge into one
    // entry.
    static const QString kColumns = QStringLiteral(
        "SELECT p.name, p.type FROM sqlite_master m JOIN pragma_table_info(m.name) p "
        "WHERE m.type IN ('table', 'view')");
    KindsByColumn kinds;
    QSqlQuery q(db);
    // A failed read gives an empty map, which sqliteKinds still caches; that connection then
    // converts nothing until its entry is forgotten.
    if (!q.exec(kColumns))
        return kinds;
    while (q.next()) {
        // Lowercased so that kindsOf can match result column names case-insensitively.
        const QString name = q.value(0).toString().toLower();
        const QString type = q.value(1).toString().toLower();
        // A plain "date" never downgrades an earlier DateTime, so "date" in one table and
        // "datetime" in another give DateTime in either order. A later boolean type still
        // overwrites either one. "timestamp" reaches DateTime through "time", and "boolean"
        // matches the "bool" prefix.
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

// The returned reference points into the cache, so the caller must use it before the cache is next
// inserted into or erased from.
const KindsByColumn& sqliteKinds(const QSqlDatabase& db)
{
    auto& cache = kindCache();
    const QString key = cacheKey(db);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, readSqliteKinds(db));
    return *it;
}

// Takes the text by value because it edits it.
QDateTime parseDateTime(QString text)
{
    // SQLite's "yyyy-MM-dd HH:mm:ss" has a space where ISO expects 'T'; swapping it lets the ISO
    // parsers read the text.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    // As a last resort, only the first ten characters are read as a date, giving midnight of that
    // day. If that also fails the result stays invalid, and convert then keeps the original text.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QVariant convert(const QVariant& value, ColumnKind kind)
{
    // A null keeps its own type rather than becoming a null date or bool.
    if (value.isNull())
        return value;
    switch (kind) {
    case ColumnKind::Bool:
        // For text, only "1" or "true" in any case gives true; any other text, including "yes",
        // gives false. A non-text value is true when it is nonzero as an integer.
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString() == QLatin1String("1") || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return QVariant(value.toLongLong() != 0);
    case ColumnKind::Date: {
        // Values the driver already typed pass through unchanged; only text is parsed.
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

// What each result column needs converting to, by its name (SQLite only).
QList<std::optional<ColumnKind>> kindsOf(const QStringList& columns, const QSqlDatabase& db)
{
    QList<std::optional<ColumnKind>> kinds;
    // Only the QSQLITE driver gets kinds. Any other driver still gets one empty entry per column,
    // so a column's index always matches its entry in the list.
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    const KindsByColumn* known = sqlite ? &sqliteKinds(db) : nullptr;
    for (const QString& column : columns) {
        std::optional<ColumnKind> kind;
        if (known) {
            auto it = known->find(column.toLower());
            if (it != known->end())
                kind = *it;
        }
        kinds << kind;
    }
    return kinds;
}

// Moments go as local wall-clock text: SQLite keeps them so, and the PostgreSQL driver
// would send UTC, which the server's own time zone turns into another hour or day.
QVariant boundValue(const QVariant& v)
{
    // Seconds precision, so milliseconds are dropped. A null QDateTime is passed unchanged.
    if (v.typeId() == QMetaType::QDateTime && !v.isNull())
        return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v;
}

// One result column as the embedded engine is read: a text equal to the one above it in its
// column shares that value's copy (most columns of a list repeat a few names).
struct ColumnReader {
    std::optional<ColumnKind> kind;
    // Raw bytes of the last text seen in this column, compared with the next text before any
    // conversion.
    std::string lastText;
    // Invalid until the first text arrives, which forces the first text to be converted.
    QVariant lastValue;

    QVariant textValue(QByteArrayView text) const
    {
        // Parses the raw bytes directly; if they are not a date, the same text goes through the
        // QString path, so a non-date text stays text.
        if (kind == ColumnKind::Date) {
            const QDate d = dbengine::isoDate(text);
            if (d.isValid())
                return d;
        }
        const QVariant v(QString::fromUtf8(text));
        return kind ? convert(v, *kind) : v;
    }

    QVariant read(const dbengine::SqliteStatement& statement, int column)
    {
        // Integer, real, null and blob values are converted on every row and never cached.
        if (!statement.isText(column))
            return kind ? convert(statement.value(column), *kind) : statement.value(column);
        const QByteArrayView text = statement.utf8(column);
        // Only the text directly above is remembered. A column reading A, A, B, A converts three
        // times: the first A, then B, then A again.
        if (!lastValue.isValid() || QByteArrayView(lastText) != text) {
            lastValue = textValue(text);
            lastText.assign(text.data(), size_t(text.size()));
        }
        return lastValue;
    }
};

// The embedded engine read on its own handle: the values the driver would give, without its copies.
Result selectSqlite(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source,
                    const QString& insertsInto)
{
    dbengine::SqliteStatement statement(db, sql, source, insertsInto);
    // Checked before any value is bound, so a wrong argument count fails without running anything.
    if (statement.parameterCount() != values.size())
        throw dbengine::SqlFailure(QSqlError(QStringLiteral("Parameter count mismatch"), QString(),
                                             QSqlError::StatementError),
                                   db, source);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, boundValue(values.at(i)));
    Result result;
    const int count = statement.columnCount();
    for (int i = 0; i < count; ++i)
        result.columns << statement.columnName(i);
    std::vector<ColumnReader> columns;
    // Readers are built in column order, so reader i serves column i.
    for (const std::optional<ColumnKind>& kind : kindsOf(result.columns, db))
        columns.push_back(ColumnReader{kind, {}, {}});
    while (statement.step()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(columns[size_t(i)].read(statement, i));
        result.rows.append(std::move(row));
    }
    return result;
}

}  // namespace

Result readAll(QSqlQuery& query, const QSqlDatabase& db)
{
    Result result;
    // Column names come from the record before the first next(), so an empty result still reports
    // its columns.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.columns << record.fieldName(i);
    const QList<std::optional<ColumnKind>> kinds = kindsOf(result.columns, db);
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

Result selectRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& source,
                  const QString& insertsInto)
{
    // This path never reaches runStatement, so it checks the values against
    // dbengine::requireStorable itself before running.
    if (dbengine::sqliteHandle(db)) {
        dbengine::requireStorable(values, source);
        return selectSqlite(db, sql, values, source, insertsInto);
    }
    QSqlQuery query(db);
    runStatement(query, db, sql, values, source, insertsInto);
    return readAll(query, db);
}

void runStatement(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                  const QString& source, const QString& insertsInto)
{
    dbengine::requireStorable(values, source);
    // Rows are read once, in order, which is all readAll needs.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw dbengine::SqlFailure(query, db, source, insertsInto);
    for (const QVariant& v : values)
        query.addBindValue(boundValue(v));
    if (!query.exec())
        throw dbengine::SqlFailure(query, db, source, insertsInto);
}

// Also drops the keys for every database that connection has used. The next sqliteKinds call reads
// the schema again.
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
