#pragma once
#include "database/schema/Schema.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;

// The counters that give out the keys of the tables whose ids the database gives out
// (schema::idKeysOfVersion): SQLite's AUTOINCREMENT sequences, the server's identity sequences.
// Each reading and writing serves a Qt connection of either engine, and an embedded file's own
// handle as a restore opens it. The program holds ids in int: its last id is
// schema::kLastProgramId.
namespace dbengine {

// SQLite would hand out ids beyond schema::kLastProgramId: on this connection an insert that gets
// one in a table whose ids the database gives out (those of the version its marker names) is
// refused with noFreeIdMessage (SqlFailure) and stores nothing (temporary triggers, no part of the
// file). The server's sequences end at kLastProgramId by themselves. The error when it failed,
// a marker that could not be read among them (another program's lock: a busy error).
[[nodiscard]] QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db);

// --- Rows that came in from elsewhere ------------------------------------------------------

// What a table's counter goes on after when its rows came in from elsewhere (a backup, a
// transfer's source), as each path reads it.
struct RowsCameIn {
    qint64 ownCounter = 0;      // the counter that came with the rows
    qint64 highestId = 0;       // the highest id among the rows
    qint64 liveGivenOut = 0;    // what the live data had given out before (givenOutByTables)
    QString ownCounterColumn;   // how a refusal names the own counter (sqliteCounterColumn, sequenceCounterColumn)
};
// Where a path's numbers come from, table by table; a reading that fails raises the path's own
// failure.
using RowsCameInOf = std::function<RowsCameIn(const schema::IdKey&)>;

// The one rule for such a counter: it goes on after the rows' own counter, after their highest id
// and after what the live data had given out, so that no id is given out twice (photo files are
// named by their row's id). Why the program cannot continue the first of keys' counters it cannot
// (schema::counterProgramCannotHold: the own counter beyond an int, or no room left for a next
// id), empty when it can continue every one.
QString counterRefusal(const schema::IdKeys& keys, const RowsCameInOf& cameIn);

// Each of keys' counters on db goes on after what came in, once every one can (counterRefusal):
// the refusal, and nothing written, when one cannot; empty when they were written. A counter
// further on stays, unless it is beyond kLastProgramId, where the program never gave out an id;
// on SQLite a counter is left as one row of an integer, the one row SQLite itself reads.
// On a Qt connection a statement the database refuses raises SqlFailure with source; on a file's
// own handle nullopt when the file refused one, sqliteErrorText tells why.
[[nodiscard]] QString continueCounters(const QSqlDatabase& db, const schema::IdKeys& keys, const RowsCameInOf& cameIn,
                                       const QString& source);
[[nodiscard]] std::optional<QString> continueCounters(sqlite3* db, const schema::IdKeys& keys, const RowsCameInOf& cameIn);

// What each of keys' counters of the live data has given out, by table: a counter up to
// kLastProgramId as it stands (at kLastProgramId the table has no free id left); one beyond it
// was never one of the program's ids and counts as the highest id of its table up to
// kLastProgramId. SqlFailure with source, or nullopt on a file's own handle, as above.
QMap<QString, qint64> givenOutByTables(const QSqlDatabase& db, const schema::IdKeys& keys, const QString& source);
std::optional<QMap<QString, qint64>> givenOutByTables(sqlite3* db, const schema::IdKeys& keys);

// --- The numbers -----------------------------------------------------------------------------

// How a message names the value of a counter: "sqlite_sequence.seq (<table>)", or
// "<sequence>.last_value" for the server's sequence as pg_dump and the server name it.
QString sqliteCounterColumn(const QString& table);
QString sequenceCounterColumn(const QString& sequence);

// On a Qt connection; a statement the database refuses raises SqlFailure with source.

// sqliteCounterColumn or sequenceCounterColumn of key's counter.
QString counterColumn(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The last id key's counter has given out, 0 when none (a sequence not yet called gives out its
// last value next).
qint64 lastIdHandedOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The highest id of key's table, 0 when it has none.
qint64 highestId(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);

// A table's counter as an embedded file keeps it in sqlite_sequence: each row that names the
// table (letter case aside) read by schema::heldInteger, never compared in SQL (SQLite sorts a
// text above every number). Its value is the highest whole number among them, one beyond an int
// counted as the number it holds, 0 when none; unheld says why the first row the program cannot
// hold cannot be held (schema::unheldReason), empty when it can hold them all; oneInteger tells
// that the counter is one row of an integer, the one row SQLite itself reads; names are the
// table's names its rows give.
struct SqliteCounter {
    qint64 value = 0;
    QString unheld;
    bool oneInteger = true;
    QStringList names;
};
// Every table's counter, by the table's name in lower case; none when the file has no
// sqlite_sequence. On a file's own handle nullopt when the file refused the reading; on a Qt
// connection SqlFailure with source.
std::optional<QMap<QString, SqliteCounter>> sqliteCounters(sqlite3* db);
QMap<QString, SqliteCounter> sqliteCounters(const QSqlDatabase& db, const QString& source);

// The highest id of key's table on a file's own handle, each read by schema::heldInteger (a value
// that is no whole number counts as none, one beyond an int as the number it holds); nullopt when
// the file refused the reading.
std::optional<qint64> highestId(sqlite3* db, const schema::IdKey& key);

// A server's counters of keys as they stand, to be put back (putBack) after a transaction that
// moved them failed: a sequence's setval is no part of a transaction. None on SQLite, whose
// counters roll back with the transaction.
struct CounterState {
    QString sequence;
    qint64 lastValue = 0;
    bool called = false;
};
using CounterStates = QList<CounterState>;
CounterStates counterStates(const QSqlDatabase& db, const schema::IdKeys& keys, const QString& source);
void putBack(const QSqlDatabase& db, const CounterStates& states, const QString& source);

}  // namespace dbengine
