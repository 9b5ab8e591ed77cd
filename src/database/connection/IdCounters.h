#pragma once
#include "database/schema/Schema.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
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

// --- Rows that came in from elsewhere ------------------------------------------------------

// What a table's counter goes on after when its rows came in from elsewhere (a backup, a
// transfer's source), as each path reads it.
struct RowsCameIn {
    qint64 ownCounter = 0;      // the counter that came with the rows
    qint64 highestId = 0;       // the highest id among the rows
    qint64 liveGivenOut = 0;    // what the live data had given out before (givenOutByTables)
    QString ownCounterColumn;   // how a refusal names the own counter (schema::sqliteCounterColumn, schema::sequenceCounterColumn)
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

// On a Qt connection; a statement the database refuses raises SqlFailure with source.

// schema::sqliteCounterColumn or schema::sequenceCounterColumn of key's counter.
QString counterColumn(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The last id key's counter has given out, 0 when none (a sequence not yet called gives out its
// last value next).
qint64 lastIdHandedOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The highest id of key's table, 0 when it has none.
qint64 highestId(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);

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
