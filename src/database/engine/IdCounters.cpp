#include "IdCounters.h"

#include "Connection.h"
#include "PreparedQuery.h"
#include "database/schema/Schema.h"
#include "platform/data/SqlTableWriter.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace dbengine {

namespace {

const QString kAutoincrementTables = QStringLiteral(
    "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%'");

QString quotedName(const QSqlDatabase& db, const QString& name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

QString quotedText(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Aborts the insert that gives table an id beyond the program's, with the program's message.
QString guardOf(const QSqlDatabase& db, const QString& table)
{
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 WHEN NEW.rowid > %3 "
                          "BEGIN SELECT RAISE(ABORT, %4); END")
        .arg(quotedName(db, QStringLiteral("revize_id_guard_") + table), quotedName(db, table),
             QString::number(kLastProgramId), quotedText(data::noFreeIdMessage(table)));
}

bool hasAutoincrement(const QSqlDatabase& db, const QString& table, const QString& source)
{
    QSqlQuery q = runPrepared(db, kAutoincrementTables + QStringLiteral(" AND name = ?"), {table}, source);
    return q.next();
}

// The server's identity sequence of table's id, qualified and quoted by the server; empty when none.
QString sequenceOf(const QSqlDatabase& db, const QString& table, const QString& source)
{
    QSqlQuery q = runPrepared(db, QStringLiteral("SELECT pg_get_serial_sequence(?, 'id')"), {quotedName(db, table)}, source);
    return q.next() ? q.value(0).toString() : QString();
}

qint64 firstValue(QSqlQuery q) { return q.next() ? q.value(0).toLongLong() : 0; }

}  // namespace

QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db)
{
    if (isPostgres(db))
        return {};
    for (const schema::IdKey& key : schema::idKeysOfStoredVersion(db)) {
        QSqlQuery create(db);
        if (!create.exec(guardOf(db, key.table)))
            return create.lastError();
    }
    return {};
}

std::optional<qint64> lastIdHandedOut(const QSqlDatabase& db, const QString& table, const QString& source)
{
    if (!db.record(table).contains(QStringLiteral("id")))
        return std::nullopt;
    if (!isPostgres(db)) {
        if (!hasAutoincrement(db, table, source))
            return std::nullopt;
        return firstValue(runPrepared(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table}, source));
    }
    const QString sequence = sequenceOf(db, table, source);
    if (sequence.isEmpty())
        return std::nullopt;
    // A sequence not yet called hands out its last value next.
    return firstValue(runPrepared(
        db, QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1").arg(sequence), {},
        source));
}

void handOutAfter(const QSqlDatabase& db, const QString& table, qint64 lastId, const QString& source)
{
    const std::optional<qint64> current = lastIdHandedOut(db, table, source);
    if (!current || *current >= lastId)
        return;
    if (!isPostgres(db)) {
        runPrepared(db, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {lastId, table}, source);
        runPrepared(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? "
                                       "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                    {table, lastId, table}, source);
        return;
    }
    runPrepared(db, QStringLiteral("SELECT setval(CAST(? AS regclass), CAST(? AS bigint))"), {sequenceOf(db, table, source), lastId},
                source);
}

}  // namespace dbengine
