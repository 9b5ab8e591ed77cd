#include "database/schema/HeldRows.h"

#include "database/engine/Driver.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/HeldValues.h"
#include "database/schema/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace schema {

namespace {

using dbengine::quotedIdentifier;

const QString kSource = QStringLiteral("schema::valuesProgramCannotHold");

// The rows of a statement on either engine, each value as the engine's driver reads it: the
// embedded file's through its own handle.
class Rows {
public:
    Rows(const QSqlDatabase& db, const QString& sql) : db_(db)
    {
        if (dbengine::isPostgres(db))
            query_.emplace(dbengine::runPrepared(db, sql, {}, kSource));
        else
            statement_.emplace(db, sql, kSource);
    }
    bool next()
    {
        if (statement_)
            return statement_->step();
        if (query_->next())
            return true;
        if (query_->lastError().isValid())
            throw dbengine::SqlFailure(query_->lastError(), db_, kSource);
        return false;
    }
    QVariant value(int column) const { return statement_ ? statement_->value(column) : query_->value(column); }

private:
    QSqlDatabase db_;
    std::optional<dbengine::SqliteStatement> statement_;
    std::optional<QSqlQuery> query_;
};

QString qualified(const QSqlDatabase& db, const QString& table)
{
    return (dbengine::isPostgres(db) ? QStringLiteral("public.") : QStringLiteral("main.")) + quotedIdentifier(table);
}

// The columns of table whose values need the rule: on SQLite each, whatever it declares; on the
// server those of another type than integer or smallint (one changed since), which alone hold a
// whole number within an int by their type.
QStringList columnsToRead(const QSqlDatabase& db, const QString& table, const QSet<QString>& integerColumns)
{
    QSet<QString> columns = integerColumns;
    if (dbengine::isPostgres(db)) {
        QSqlQuery typed = dbengine::runPrepared(db, QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                                   "WHERE table_schema = 'public' AND table_name = ? "
                                                                   "AND data_type IN ('integer', 'smallint')"),
                                                {table}, kSource);
        while (typed.next())
            columns.remove(typed.value(0).toString());
    }
    QStringList sorted = columns.values();
    sorted.sort();
    return sorted;
}

// Why table's values in the version's INTEGER columns cannot be held, in one pass over its
// rows; empty when they can.
QString unfitValues(const QSqlDatabase& db, const QString& table, const QSet<QString>& integerColumns)
{
    const QStringList columns = columnsToRead(db, table, integerColumns);
    if (columns.isEmpty())
        return {};
    Rows row(db, QStringLiteral("SELECT %1 FROM %2").arg(dbengine::quotedIdentifiers(columns), qualified(db, table)));
    while (row.next()) {
        for (int i = 0; i < columns.size(); ++i)
            if (const QString why = unheldReason(table + QLatin1Char('.') + columns.at(i), heldInteger(row.value(i)));
                !why.isEmpty())
                return why;
    }
    return {};
}

// Why a counter that tables keep in sqlite_sequence cannot be held; empty when all can.
QString unfitCounters(const QSqlDatabase& db, const QStringList& tables)
{
    const std::optional<QMap<QString, SqliteCounter>> counters = sqliteCounters(dbengine::sqliteHandle(db));
    if (!counters)
        dbengine::raiseHandleFailure(db, kSource);
    for (auto counter = counters->cbegin(); counter != counters->cend(); ++counter)
        if (tables.contains(counter.key()) && !counter->unheld.isEmpty())
            return counter->unheld;
    return {};
}

// The lowest key of key's table below 1, each key read by heldInteger: compared in SQL, SQLite
// would sort a text '0' or '-5' above every number.
std::optional<qint64> keyBelowOne(const QSqlDatabase& db, const IdKey& key)
{
    std::optional<qint64> lowest;
    Rows row(db, QStringLiteral("SELECT %1 FROM %2").arg(quotedIdentifier(key.column), qualified(db, key.table)));
    while (row.next()) {
        const HeldInteger held = heldInteger(row.value(0));
        if (held.fault == HeldInteger::kHeld && !held.value.isNull() && held.value.toLongLong() < 1)
            lowest = std::min(lowest.value_or(0), held.value.toLongLong());
    }
    return lowest;
}

// The database gives out ids from 1 up. The program's selection holds 0 for "none" (no inspector,
// no report chosen, the windows' current vessel or space): a row with key 0 would stand for none,
// and one below 0 is never found by the windows that look for a chosen row.
QString keyNeverGivenOut(const QSqlDatabase& db, const QStringList& tables)
{
    for (const IdKey& key : idKeysOfStoredVersion(db)) {
        if (!tables.contains(key.table))
            continue;
        const std::optional<qint64> id = keyBelowOne(db, key);
        if (!id)
            continue;
        return keyNeverGivenOutReason(key.table, key.column, *id);
    }
    return {};
}

}  // namespace

QString valuesProgramCannotHold(const QSqlDatabase& db, const QStringList& tables)
{
    const TableColumns integerColumns = integerColumnsOfVersion(storedSchemaVersion(db));
    for (const QString& table : tables)
        if (const QString why = unfitValues(db, table, integerColumns.value(table)); !why.isEmpty())
            return why;
    if (!dbengine::isPostgres(db)) {
        if (const QString why = unfitCounters(db, tables); !why.isEmpty())
            return why;
    }
    return keyNeverGivenOut(db, tables);
}

}  // namespace schema
