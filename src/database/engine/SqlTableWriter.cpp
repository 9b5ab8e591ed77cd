#include "SqlTableWriter.h"

#include "SqlFailure.h"
#include "SqlNames.h"
#include "StorableValues.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"
#include "platform/data/RecordExpression.h"
#include "platform/data/Recordset.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace dbengine {

using data::RowWrite;

namespace {

const QString kSource = QStringLiteral("SqlTableWriter");
// Two floating-point values this close (relative to the larger of 1 and the value) are the same.
constexpr double kNumberTolerance = 1e-9;

bool isNull(const QVariant& v)
{
    return data::expr::isNull(v);
}

// Floating-point and date values may not read back in the form they were written.
bool comparesExactly(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::QDate: case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    default:
        return true;
    }
}

// Statement text and the values bound to it, in order.
struct Statement {
    QString text;
    QVariantList values;
};

class TableStatements {
public:
    TableStatements(const QSqlDatabase& db, const QString& table) : db_(db), record_(db.record(table)), name_(table)
    {
        if (record_.isEmpty())
            throw RuntimeError(data::errors::commandFailed, QStringLiteral("Table %1 not found").arg(table), kSource);
        table_ = quotedIdentifier(table);
    }

    const QSqlDatabase& database() const { return db_; }
    // The table's name as the writer was given it, for messages.
    const QString& name() const { return name_; }

    // The table's own spelling of a column, empty when the table lacks it.
    QString column(const QString& name) const
    {
        for (int i = 0; i < record_.count(); ++i)
            if (record_.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return record_.fieldName(i);
        return {};
    }

    const QString& table() const { return table_; }

    // Appends to a WHERE clause that col holds value as it was read: "col = ?" (or "col IS NULL")
    // where the value reads back as written; a number, day, moment or time of day as the same one,
    // whatever form the engine keeps it in.
    void match(Statement& s, const QString& col, const QVariant& value) const
    {
        const QString c = quotedIdentifier(col);
        const bool sqlite = db_.driverName() == QLatin1String("QSQLITE");
        s.text += QStringLiteral(" AND ");
        if (isNull(value)) {
            s.text += c + QStringLiteral(" IS NULL");
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Double: case QMetaType::Float: {
            const double v = value.toDouble();
            s.text += QStringLiteral("ABS(%1 - ?) <= ?").arg(c);
            s.values << v << kNumberTolerance * std::max(1.0, std::abs(v));
            return;
        }
        case QMetaType::QDate:
            s.text += sqlite ? QStringLiteral("date(%1) = ?").arg(c) : QStringLiteral("%1 = CAST(? AS DATE)").arg(c);
            s.values << value.toDate().toString(Qt::ISODate);
            return;
        case QMetaType::QDateTime:
            // As local wall-clock text: the server's driver would send UTC.
            s.text += sqlite ? QStringLiteral("datetime(%1) = datetime(?)").arg(c)
                             : QStringLiteral("%1 = CAST(? AS TIMESTAMP)").arg(c);
            s.values << value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return;
        case QMetaType::QTime:
            s.text += sqlite ? QStringLiteral("time(%1) = time(?)").arg(c) : QStringLiteral("%1 = CAST(? AS TIME)").arg(c);
            s.values << value.toTime().toString(QStringLiteral("HH:mm:ss"));
            return;
        default:
            s.text += c + QStringLiteral(" = ?");
            s.values.append(value);
        }
    }

private:
    const QSqlDatabase& db_;
    QSqlRecord record_;
    QString name_;
    QString table_;
};

[[noreturn]] void raiseRefused(const TableStatements& t, const QSqlError& error)
{
    if (isNewerSchemaRefusal(error, t.database()))
        throw SqlFailure(error, t.database(), kSource);
    throw RuntimeError(isIntegrityViolation(error, t.database()) ? data::errors::integrityViolation : data::errors::commandFailed,
                       isNoFreeIdRefusal(error, t.database()) ? noFreeIdMessage(t.name())
                                                        : messagetext::shortenedOutsideText(error.text()),
                       kSource);
}

QSqlQuery run(const TableStatements& t, const Statement& s)
{
    QSqlQuery query(t.database());
    if (!query.prepare(s.text))
        raiseRefused(t, query.lastError());
    for (const QVariant& v : s.values)
        query.addBindValue(v);
    if (!query.exec())
        raiseRefused(t, query.lastError());
    return query;
}

[[noreturn]] void raiseConflict()
{
    throw RuntimeError(data::errors::rowConflict,
                       QStringLiteral("Row cannot be located for updating. "
                                      "Some values may have been changed since it was last read."),
                       kSource);
}

void requireOneRow(const QSqlQuery& query)
{
    if (query.numRowsAffected() < 1)
        raiseConflict();
}

// The key of the row as last read. Rows that carry no key column (a query of some columns
// only) stand for the table row that holds all their original values.
QVariant originalKey(const TableStatements& t, const RowWrite& row, const QString& key)
{
    const int k = row.indexOf(key);
    if (k >= 0)
        return row.original.value(k);
    const QString keyColumn = t.column(key);
    Statement s{QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1").arg(quotedIdentifier(keyColumn), t.table()), {}};
    int matched = 0;
    for (int i = 0; i < row.columns.size(); ++i) {
        const QString col = t.column(row.columns[i]);
        if (!col.isEmpty() && comparesExactly(row.original.value(i))) {
            t.match(s, col, row.original.value(i));
            ++matched;
        }
    }
    if (keyColumn.isEmpty() || matched == 0)
        throw RuntimeError(data::errors::commandFailed, QStringLiteral("The rows carry no key %1").arg(key), kSource);
    s.text += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(quotedIdentifier(keyColumn));
    QSqlQuery query = run(t, s);
    if (!query.next())
        raiseConflict();
    return query.value(0);
}

QVariantMap readRow(const TableStatements& t, const QString& key, const QVariant& id)
{
    Statement s{QStringLiteral("SELECT * FROM %1 WHERE 1 = 1").arg(t.table()), {}};
    t.match(s, key, id);
    QSqlQuery query = run(t, s);
    QVariantMap values;
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            values.insert(query.record().fieldName(i), query.value(i));
    return values;
}

}  // namespace

SqlTableWriter::SqlTableWriter(QSqlDatabase database, QString table, QString keyColumn)
    : db_(std::move(database)), table_(std::move(table)), key_(std::move(keyColumn))
{
}

QVariantMap SqlTableWriter::insertRow(const RowWrite& row)
{
    const TableStatements t(db_, table_);
    const QString key = t.column(key_);
    QStringList names;
    Statement s;
    for (int i = 0; i < row.columns.size(); ++i) {
        const QString col = t.column(row.columns[i]);
        if (col.isEmpty() || isNull(row.current.value(i)))
            continue;
        names.append(col);
        s.values.append(row.current.value(i));
    }
    s.text = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t.table())
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(t.table(), quotedIdentifiers(names), placeholders(names.size()));
    requireStorable(s.values, kSource);
    const bool returning = db_.driverName() != QLatin1String("QSQLITE");
    if (returning)
        s.text += QStringLiteral(" RETURNING ") + quotedIdentifier(key);
    QSqlQuery query = run(t, s);
    QVariant id = row.current.value(row.indexOf(key_));
    if (isNull(id))
        id = returning ? (query.next() ? query.value(0) : QVariant()) : query.lastInsertId();
    return readRow(t, key, id);
}

void SqlTableWriter::updateRow(const RowWrite& row)
{
    const TableStatements t(db_, table_);
    const int k = row.indexOf(key_);
    QStringList sets;
    Statement where{QString(), {}};
    QVariantList newValues;
    for (int i : row.changed) {
        const QString col = t.column(row.columns.value(i));
        if (col.isEmpty())
            continue;
        sets.append(quotedIdentifier(col) + QStringLiteral(" = ?"));
        newValues.append(row.current.value(i));
        if (i != k)
            t.match(where, col, row.original.value(i));
    }
    if (sets.isEmpty())
        return;
    requireStorable(newValues, kSource);
    const QVariant id = originalKey(t, row, key_);
    Statement s{QStringLiteral("UPDATE %1 SET %2 WHERE 1 = 1").arg(t.table(), sets.join(QStringLiteral(", "))),
                newValues};
    t.match(s, t.column(key_), id);
    s.text += where.text;
    s.values += where.values;
    requireOneRow(run(t, s));
}

void SqlTableWriter::deleteRow(const RowWrite& row)
{
    const TableStatements t(db_, table_);
    const QString key = t.column(key_);
    Statement s{QStringLiteral("DELETE FROM %1 WHERE 1 = 1").arg(t.table()), {}};
    t.match(s, key, originalKey(t, row, key_));
    // Every column of the table as it was read: a row changed meanwhile is not the one the user chose.
    for (int i = 0; i < row.columns.size(); ++i) {
        const QString col = t.column(row.columns[i]);
        if (!col.isEmpty() && col != key)
            t.match(s, col, row.original.value(i));
    }
    requireOneRow(run(t, s));
}

// A row without its key that no longer holds the values it was read with cannot be found: it counts as gone.
std::optional<QVariantMap> SqlTableWriter::storedRow(const RowWrite& row)
{
    const TableStatements t(db_, table_);
    QVariant id;
    try {
        id = originalKey(t, row, key_);
    } catch (const RuntimeError& e) {
        if (e.number() != data::errors::rowConflict)
            throw;
        return std::nullopt;
    }
    QVariantMap values = readRow(t, t.column(key_), id);
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

}  // namespace dbengine
