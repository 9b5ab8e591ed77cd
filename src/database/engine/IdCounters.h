#pragma once
#include "database/schema/Schema.h"

#include <QSqlDatabase>
#include <QList>
#include <QSqlError>
#include <QString>

#include <climits>
#include <optional>

struct sqlite3;

// The counters that give out the keys of the tables whose ids the database gives out
// (schema::idKeysOfVersion): SQLite's AUTOINCREMENT sequences, the server's identity sequences.
// Each reading and writing serves a Qt connection of either engine, and an embedded file's own
// handle as a restore opens it. The program holds ids in int.
namespace dbengine {

inline constexpr qint64 kLastProgramId = INT_MAX;

// SQLite would hand out ids beyond kLastProgramId: on this connection an insert that gets one
// in a table whose ids the database gives out (those of the version its marker names) is
// refused with noFreeIdMessage (SqlFailure) and stores nothing (temporary triggers, no part of the
// file). The server's sequences end at kLastProgramId by themselves. The error when it failed,
// a marker that could not be read among them (another program's lock: a busy error).
[[nodiscard]] QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db);

// The one rule for a counter whose table's rows came in from elsewhere (a backup, a transfer's
// source): it goes on after the rows' own counter, after their highest id and after what the
// live data had given out (lastIdGivenOut), so that no id is given out twice: photo files are
// named by their row's id.
qint64 lastIdAfterRowsCameIn(qint64 ownCounter, qint64 highestId, qint64 liveGivenOut);

// How a message names the value of a counter: "sqlite_sequence.seq (<table>)", or
// "<sequence>.last_value" for the server's sequence as pg_dump and the server name it.
QString sqliteCounterColumn(const QString& table);
QString sequenceCounterColumn(const QString& sequence);

// On a Qt connection; a statement the database refuses raises SqlFailure with source.

// The server's identity sequence of key, qualified and quoted as the server names it; empty on
// SQLite and for a column without one.
QString identitySequence(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// sqliteCounterColumn or sequenceCounterColumn of key's counter.
QString counterColumn(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The last id key's counter has given out, 0 when none (a sequence not yet called gives out its
// last value next).
qint64 lastIdHandedOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The highest id of key's table up to atMost, 0 when it has none.
qint64 highestId(const QSqlDatabase& db, const schema::IdKey& key, qint64 atMost, const QString& source);
// What the live data gave out: a counter up to kLastProgramId as it stands (at kLastProgramId
// the table has no free id left); one beyond it was never one of the program's ids and counts
// as the highest id of its table up to kLastProgramId.
qint64 lastIdGivenOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source);
// The next id of key's counter follows lastId at the earliest; a counter further on stays,
// unless it is beyond kLastProgramId, where the program never gave out an id. On SQLite the
// counter is left as one row of an integer, the one row SQLite itself reads.
void handOutAfter(const QSqlDatabase& db, const schema::IdKey& key, qint64 lastId, const QString& source);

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

// The same on an embedded file's own handle: nullopt or false when the file refused it,
// sqliteErrorText tells why. Each row of sqlite_sequence and each key is read by
// schema::heldInteger, never compared in SQL (SQLite sorts a text above every number): a
// counter is the highest of its table's rows, one beyond an int counted as the number it holds;
// a value that is no whole number counts as none.
std::optional<qint64> lastIdHandedOut(sqlite3* db, const QString& table);
std::optional<qint64> highestId(sqlite3* db, const schema::IdKey& key, qint64 atMost);
std::optional<qint64> lastIdGivenOut(sqlite3* db, const schema::IdKey& key);
bool handOutAfter(sqlite3* db, const QString& table, qint64 lastId);

}  // namespace dbengine
