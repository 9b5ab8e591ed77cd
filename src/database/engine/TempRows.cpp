/*
 * Fills one of the connection's temporary tables with given rows. prepare first creates the table
 * or empties it. The rows then go in by the path of the connection's engine: on SQLite, one insert
 * statement stepped once per row inside a savepoint; on PostgreSQL, one COPY FROM STDIN stream.
 * fillTempIds removes repeated ids and then hands its rows to fillTempTable. An empty list still
 * leaves the table created and empty.
 */
#include "TempRows.h"

#include "CopyIn.h"
#include "Driver.h"
#include "PostgresHandle.h"
#include "PreparedQuery.h"
#include "SqlFailure.h"
#include "SqlNames.h"
#include "SqliteStatement.h"

#include <QSet>
#include <QSqlQuery>

namespace dbengine {

namespace {

// Joins the column definitions with commas: {"id INTEGER", "cena DOUBLE PRECISION"} gives "id
// INTEGER, cena DOUBLE PRECISION", which goes between the parentheses of CREATE TEMP TABLE.
QString definitions(const TempTable& table) { return table.columns.join(QStringLiteral(", ")); }

// Made when missing, else emptied; definitions run unprepared, as the server prepares none. The
// server is asked first, as "IF NOT EXISTS" has it print a notice at every use, and truncates,
// which leaves no dead rows behind.
void prepare(const QSqlDatabase& db, const TempTable& table, const QString& source)
{
    // On SQLite, IF NOT EXISTS makes the create a no-op for a table already there, and the DELETE
    // then empties it, so both runs end in the same empty table.
    if (!isPostgres(db)) {
        runUnprepared(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(table.name, definitions(table)), source);
        runUnprepared(db, QStringLiteral("DELETE FROM %1").arg(table.name), source);
        return;
    }
    // The "pg_temp." prefix makes to_regclass look only in this session's temporary schema, so a
    // permanent table of the same name does not count as existing; to_regclass yields NULL rather
    // than an error for an unknown name.
    QSqlQuery exists = runPrepared(db, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"),
                                   {QStringLiteral("pg_temp.") + table.name}, source);
    // No row or a false value takes the CREATE branch; only a table found in pg_temp is truncated.
    runUnprepared(db, exists.next() && exists.value(0).toBool() ? QStringLiteral("TRUNCATE %1").arg(table.name)
                                                      : QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table.name, definitions(table)),
        source);
}

// The embedded engine: one insert stepped per row inside a savepoint of its own.
void fillSqlite(const QSqlDatabase& db, const TempTable& table, const QList<QVariantList>& rows, const QString& source)
{
    // width comes from the table's columns, not from each row: row.value(c) gives an empty
    // QVariant past a short row's end, and values of a longer row beyond width are never read.
    const int width = int(table.columns.size());
    SqliteStatement begin(db, QStringLiteral("SAVEPOINT temp_rows"), source);
    SqliteStatement release(db, QStringLiteral("RELEASE temp_rows"), source);
    SqliteStatement undo(db, QStringLiteral("ROLLBACK TO temp_rows"), source);
    SqliteStatement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table.name, placeholders(width)), source);
    // Opens the savepoint before the first insert, so a failure on any row can take back every row
    // inserted before it.
    begin.step();
    try {
        for (const QVariantList& row : rows) {
            for (int c = 0; c < width; ++c)
                insert.bind(c + 1, row.value(c));
            insert.step();
            // Resets the statement after each step so that the next row's bindings and step reuse
            // the same prepared insert.
            insert.reset();
        }
    } catch (...) {
        // ROLLBACK TO undoes the inserted rows but leaves the savepoint open, so RELEASE must
        // follow before the exception goes on to the caller.
        undo.step();
        release.step();
        throw;
    }
    // Releasing folds the rows into an enclosing transaction if there is one; without one it
    // commits them.
    release.step();
}

// The server: the rows streamed in the copy protocol.
void fillPostgres(PGconn* conn, const TempTable& table, const QList<QVariantList>& rows, const QString& source)
{
    // Every failure of the copy becomes a RuntimeError with statementFailed, carrying the
    // connection's message and source.
    const auto fail = [&](const QString& why) { throw RuntimeError(errors::statementFailed, why, source); };
    CopyIn copy(conn);
    if (!copy.start(QStringLiteral("COPY %1 FROM STDIN").arg(table.name).toUtf8()))
        fail(copy.error());
    const int width = int(table.columns.size());
    for (const QVariantList& row : rows) {
        for (int c = 0; c < width; ++c) {
            const QVariant& value = row.value(c);
            // The text form of COPY separates fields with tabs and ends each row with a newline:
            // with width 2, column 0 is followed by '\t' and column 1 by '\n'.
            const char separator = c + 1 < width ? '\t' : '\n';
            if (bindsAsNull(value))
                copy.nullField(separator);
            else
                copy.field(value.typeId() == QMetaType::Double ? QByteArray::number(value.toDouble(), 'g', 17)
                                                               : value.toString().toUtf8(),
                           separator);
        }
    }
    // The stream is checked once at its end; a null error string means the server accepted every
    // row.
    if (const CopyIn::End copied = copy.end(); !copied.error.isNull())
        fail(copied.error);
}

}  // namespace

// prepare runs before the empty check, so even with no rows the table exists and holds no earlier
// rows.
void fillTempTable(QSqlDatabase db, const TempTable& table, const QList<QVariantList>& rows, const QString& source)
{
    prepare(db, table, source);
    if (rows.isEmpty())
        return;
    // The engine is chosen by which native handle the connection yields: SQLite first, then
    // PostgreSQL; a connection with neither raises statementFailed.
    if (sqliteHandle(db))
        fillSqlite(db, table, rows, source);
    else if (PGconn* conn = postgresHandle(db))
        fillPostgres(conn, table, rows, source);
    else
        throw RuntimeError(errors::statementFailed, QStringLiteral("Neznámý databázový stroj."), source);
}

// Keeps the first occurrence of each id and its order: {5, 3, 5, 7} becomes the rows 5, 3 and 7.
void fillTempIds(QSqlDatabase db, const TempTable& table, const QList<qint32>& ids, const QString& source)
{
    QList<QVariantList> rows;
    rows.reserve(ids.size());
    QSet<qint32> seen;
    seen.reserve(ids.size());
    for (qint32 id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        rows.append(QVariantList{id});
    }
    fillTempTable(std::move(db), table, rows, source);
}

}  // namespace dbengine
