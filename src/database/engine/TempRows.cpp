#include "TempRows.h"

#include "Connection.h"
#include "PostgresHandle.h"
#include "PreparedQuery.h"
#include "SqlFailure.h"
#include "SqliteStatement.h"

#include <QSqlQuery>

namespace dbengine {

namespace {

void run(const QSqlDatabase& db, const QString& sql, const QString& source)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw SqlFailure(q.lastError(), db, source);
}

// Made when missing, else emptied; definitions run unprepared, as the server prepares none. The
// server is asked first, as "IF NOT EXISTS" has it print a notice at every use, and truncates,
// which leaves no dead rows behind.
void prepare(const QSqlDatabase& db, const TempTable& table, const QString& source)
{
    if (!isPostgres(db)) {
        run(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(table.name, table.columns), source);
        run(db, QStringLiteral("DELETE FROM %1").arg(table.name), source);
        return;
    }
    QSqlQuery exists = runPrepared(db, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"),
                                   {QStringLiteral("pg_temp.") + table.name}, source);
    run(db, exists.next() && exists.value(0).toBool() ? QStringLiteral("TRUNCATE %1").arg(table.name)
                                                      : QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table.name, table.columns),
        source);
}

int columnCount(const TempTable& table) { return int(table.columns.count(QLatin1Char(','))) + 1; }

// The embedded engine: one insert stepped per row inside a savepoint of its own.
void fillSqlite(const QSqlDatabase& db, const TempTable& table, const QList<QVariantList>& rows, const QString& source)
{
    const int width = columnCount(table);
    const QString marks = QStringList(width, QStringLiteral("?")).join(QStringLiteral(", "));
    SqliteStatement begin(db, QStringLiteral("SAVEPOINT temp_rows"), source);
    SqliteStatement release(db, QStringLiteral("RELEASE temp_rows"), source);
    SqliteStatement undo(db, QStringLiteral("ROLLBACK TO temp_rows"), source);
    SqliteStatement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table.name, marks), source);
    begin.step();
    try {
        for (const QVariantList& row : rows) {
            for (int c = 0; c < width; ++c)
                insert.bind(c + 1, row.value(c));
            insert.step();
            insert.reset();
        }
    } catch (...) {
        undo.step();
        release.step();
        throw;
    }
    release.step();
}

// A value in the copy protocol's text form.
void appendCopyField(QByteArray& buffer, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        buffer += "\\N";
        return;
    }
    appendCopyText(buffer, value.typeId() == QMetaType::Double ? QByteArray::number(value.toDouble(), 'g', 17)
                                                                : value.toString().toUtf8());
}

// The server: the rows streamed in the copy protocol.
void fillPostgres(PGconn* conn, const TempTable& table, const QList<QVariantList>& rows, const QString& source)
{
    constexpr qsizetype kChunk = 1 << 16;
    const auto fail = [&] {
        throw RuntimeError(errors::statementFailed, QString::fromUtf8(PQerrorMessage(conn)).trimmed(), source);
    };
    const auto drain = [&] {
        bool ok = true;
        while (PGresult* result = PQgetResult(conn)) {
            ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        return ok;
    };
    PGresult* started = PQexec(conn, QStringLiteral("COPY %1 FROM STDIN").arg(table.name).toUtf8().constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        fail();
    const int width = columnCount(table);
    QByteArray buffer;
    buffer.reserve(kChunk + 4096);
    bool sent = true;
    for (const QVariantList& row : rows) {
        for (int c = 0; c < width; ++c) {
            appendCopyField(buffer, row.value(c));
            buffer += c + 1 < width ? '\t' : '\n';
        }
        if (buffer.size() >= kChunk) {
            sent = sent && PQputCopyData(conn, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (!buffer.isEmpty())
        sent = sent && PQputCopyData(conn, buffer.constData(), int(buffer.size())) == 1;
    const bool ended = PQputCopyEnd(conn, sent ? nullptr : "aborted") == 1;
    if (!drain() || !sent || !ended)
        fail();
}

}  // namespace

void appendCopyText(QByteArray& buffer, QByteArrayView text)
{
    for (char c : text) {
        switch (c) {
        case '\\': buffer += "\\\\"; break;
        case '\t': buffer += "\\t"; break;
        case '\n': buffer += "\\n"; break;
        case '\r': buffer += "\\r"; break;
        default: buffer += c;
        }
    }
}

void fillTempTable(QSqlDatabase db, const TempTable& table, const QList<QVariantList>& rows, const QString& source)
{
    prepare(db, table, source);
    if (rows.isEmpty())
        return;
    if (sqliteHandle(db))
        fillSqlite(db, table, rows, source);
    else if (PGconn* conn = postgresHandle(db))
        fillPostgres(conn, table, rows, source);
    else
        throw RuntimeError(errors::statementFailed, QStringLiteral("Neznámý databázový stroj."), source);
}

void fillTempIds(QSqlDatabase db, const TempTable& table, const QList<qint32>& ids, const QString& source)
{
    QList<QVariantList> rows;
    rows.reserve(ids.size());
    for (qint32 id : ids)
        rows.append(QVariantList{id});
    fillTempTable(std::move(db), table, rows, source);
}

}  // namespace dbengine
