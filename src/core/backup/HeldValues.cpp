#include "HeldValues.h"

#include "BackupEngine.h"
#include "database/engine/Connection.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/Schema.h"

#include <QSqlQuery>

#include <algorithm>
#include <climits>

namespace backup {

namespace {

const QString kSource = QStringLiteral("backup::valuesProgramCannotHold");

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

enum Fault { kNone = 0, kNotWhole = 1, kBeyondInt = 2 };

struct CheckedColumn {
    QString name;
    bool integer;   // declared INTEGER
};

// table's INTEGER columns and its other key and reference columns.
QList<CheckedColumn> checkedColumns(const QSqlDatabase& db, const QString& table)
{
    dbengine::SqliteStatement columns(db,
                                      QStringLiteral("SELECT name, upper(type) = 'INTEGER' FROM pragma_table_info(?1) "
                                                     "WHERE pk > 0 OR upper(type) = 'INTEGER' "
                                                     "OR name IN (SELECT \"from\" FROM pragma_foreign_key_list(?1))"),
                                      kSource);
    columns.bind(1, table);
    QList<CheckedColumn> result;
    while (columns.step())
        result << CheckedColumn{QString::fromUtf8(columns.utf8(0)), columns.integer(1) != 0};
    return result;
}

// The fault of a column's value as a number 0, 1 or 2. An INTEGER column keeps a text, a blob or a
// real only when it is no integer of SQLite's own (a whole real there is beyond 64 bits), as the
// server's integer would refuse it.
QString faultOf(const CheckedColumn& column)
{
    const QString c = quoted(column.name);
    const QString beyond = QStringLiteral("(%1 NOT BETWEEN %2 AND %3)").arg(c).arg(INT_MIN).arg(INT_MAX);
    if (!column.integer)
        return QStringLiteral("(typeof(%1) IN ('integer', 'real') AND %2) * %3").arg(c, beyond).arg(kBeyondInt);
    return QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN %2 * %3 WHEN 'null' THEN %4 "
                          "WHEN 'real' THEN CASE WHEN %1 = round(%1) THEN %3 ELSE %5 END ELSE %5 END")
        .arg(c, beyond)
        .arg(kBeyondInt)
        .arg(kNone)
        .arg(kNotWhole);
}

// Why a table's values cannot be held, in one pass over its rows; empty when they can.
QString unfitValues(const QSqlDatabase& db, const QString& table)
{
    const QList<CheckedColumn> columns = checkedColumns(db, table);
    if (columns.isEmpty())
        return {};
    QStringList faults;
    for (const CheckedColumn& column : columns)
        faults << faultOf(column);
    dbengine::SqliteStatement row(db, QStringLiteral("SELECT %1 FROM main.%2 WHERE %3 LIMIT 1")
                                          .arg(faults.join(QStringLiteral(", ")), quoted(table),
                                               faults.join(QStringLiteral(" OR "))),
                                  kSource);
    if (!row.step())
        return {};
    for (int i = 0; i < columns.size(); ++i) {
        const QString column = table + QLatin1Char('.') + columns.at(i).name;
        if (row.integer(i) == kNotWhole)
            return QStringLiteral("sloupec %1 obsahuje hodnotu, která není celé číslo").arg(column);
        if (row.integer(i) == kBeyondInt)
            return beyondIntReason(column);
    }
    return {};
}

// The database gives out ids from 1 up. The program's selection holds 0 for "none" (no inspector,
// no report chosen, the windows' current vessel or space): a row with key 0 would stand for none,
// and one below 0 is never found by the windows that look for a chosen row.
QString keyNeverGivenOut(const QSqlDatabase& db, const QStringList& tables)
{
    const QString prefix = dbengine::isPostgres(db) ? QStringLiteral("public.") : QStringLiteral("main.");
    for (const schema::IdKey& key : schema::idKeysOfStoredVersion(db)) {
        if (!tables.contains(key.table))
            continue;
        QSqlQuery lowest = dbengine::runPrepared(
            db, QStringLiteral("SELECT min(%1) FROM %2%3 WHERE %1 < 1").arg(quoted(key.column), prefix, quoted(key.table)), {}, kSource);
        if (!lowest.next() || lowest.value(0).isNull())
            continue;
        const qint64 id = lowest.value(0).toLongLong();
        if (id == 0)
            return QStringLiteral("tabulka %1 obsahuje záznam s %2 0, které program používá pro „žádný záznam“").arg(key.table, key.column);
        return QStringLiteral("tabulka %1 obsahuje záznam s %2 %3, program čísluje záznamy od 1").arg(key.table, key.column).arg(id);
    }
    return {};
}

}  // namespace

QString beyondIntReason(const QString& column)
{
    return QStringLiteral("sloupec %1 obsahuje číslo mimo rozsah programu").arg(column);
}

QString valuesProgramCannotHold(const QSqlDatabase& db, const QStringList& tables)
{
    // The server's integer columns hold whole numbers within an int by their type.
    if (!dbengine::isPostgres(db)) {
        for (const QString& table : tables)
            if (const QString why = unfitValues(db, table); !why.isEmpty())
                return why;
    }
    return keyNeverGivenOut(db, tables);
}

QString counterProgramCannotHold(const QString& column, const QString& table, qint64 ownCounter, qint64 highestId)
{
    if (ownCounter < INT_MIN || ownCounter > INT_MAX)
        return beyondIntReason(column);
    if (std::max(ownCounter, highestId) > kHighestId)
        return QStringLiteral("tabulka %1 nemá volné číslo pro další záznam").arg(table);
    return {};
}

}  // namespace backup
