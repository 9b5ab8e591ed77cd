#include "IdCounters.h"

#include "database/engine/Driver.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/HeldValues.h"

#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace dbengine {

namespace {

using schema::kLastProgramId;

// Whether statement ran to its end.
bool ranToItsEnd(SqliteStatement& statement)
{
    statement.step();
    return statement.result() == SQLITE_DONE;
}

// Where a counter already stands that the program goes on after lastId: one further on stays,
// unless it is beyond the last id the program gives out.
bool needsHandingOutAfter(qint64 counter, qint64 lastId) { return counter < lastId || counter > kLastProgramId; }

// What a live counter has given out, the highest id read only when the counter is beyond the program's.
template <typename HighestUpToLast>
std::optional<qint64> givenOutByLive(std::optional<qint64> counter, HighestUpToLast highestUpToLast)
{
    if (!counter || *counter <= kLastProgramId)
        return counter;
    return highestUpToLast();
}

// The highest id of key's table up to atMost, each read by schema::heldInteger.
std::optional<qint64> highestIdUpTo(sqlite3* db, const schema::IdKey& key, qint64 atMost)
{
    SqliteStatement ids(db, QStringLiteral("SELECT %1 FROM main.%2").arg(quotedIdentifier(key.column), quotedIdentifier(key.table)));
    qint64 highest = 0;
    while (ids.step())
        if (const std::optional<qint64> id = schema::heldWholeNumber(ids.value(0)); id && *id <= atMost)
            highest = std::max(highest, *id);
    return ids.failed() ? std::nullopt : std::optional<qint64>(highest);
}

// A raw-handle reading on a Qt connection: its refusal as the driver would report it.
template <typename Result>
Result orRaise(const std::optional<Result>& result, const QSqlDatabase& db, const QString& source)
{
    if (!result)
        raiseHandleFailure(db, source);
    return *result;
}

// The same on a Qt connection of either engine.
qint64 highestIdUpTo(const QSqlDatabase& db, const schema::IdKey& key, qint64 atMost, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(highestIdUpTo(sqliteHandle(db), key, atMost), db, source);
    QSqlQuery highest = runPrepared(db, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE %1 <= CAST(? AS bigint)")
                                            .arg(quotedIdentifier(key.column), quotedIdentifier(key.table)),
                                    {atMost}, source);
    return highest.next() ? highest.value(0).toLongLong() : 0;
}

// Where each of keys' counters goes on: after the rows' own counter, their highest id and what
// the live data had given out; or why the program cannot continue one of them.
struct NextIds {
    QMap<QString, qint64> lastIds;
    QString refusal;
};

NextIds nextIdsOf(const schema::IdKeys& keys, const RowsCameInOf& cameIn)
{
    NextIds next;
    for (const schema::IdKey& key : keys) {
        const RowsCameIn in = cameIn(key);
        next.refusal = schema::counterProgramCannotHold(in.ownCounterColumn, key.table, in.ownCounter, in.highestId);
        if (!next.refusal.isEmpty())
            return next;
        next.lastIds.insert(key.table, std::max({in.ownCounter, in.highestId, in.liveGivenOut}));
    }
    return next;
}

// The server's identity sequence of key, qualified and quoted as the server names it; empty on
// SQLite and for a column without one.
QString identitySequence(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    if (!isPostgres(db))
        return {};
    // Nothing for a table the database does not have.
    QSqlQuery q = runPrepared(db, QStringLiteral("SELECT pg_get_serial_sequence(CAST(to_regclass(?) AS text), ?)"),
                              {quotedIdentifier(key.table), key.column}, source);
    return q.next() ? q.value(0).toString() : QString();
}

// The server's counter of key goes on after lastId.
void handOutAfter(const QSqlDatabase& db, const schema::IdKey& key, qint64 lastId, const QString& source)
{
    const QString sequence = identitySequence(db, key, source);
    if (sequence.isEmpty() || !needsHandingOutAfter(lastIdHandedOut(db, key, source), lastId))
        return;
    // A sequence starts at 1: when nothing was given out, 1 comes next.
    runPrepared(db, QStringLiteral("SELECT setval(CAST(? AS regclass), CAST(? AS bigint), ?)"),
                {sequence, std::max<qint64>(lastId, 1), lastId >= 1}, source);
}

// The file's counter of table goes on after lastId; false when the file refused it.
bool handOutAfter(sqlite3* db, const QString& table, const schema::SqliteCounter& counter, qint64 lastId)
{
    const qint64 next = needsHandingOutAfter(counter.value, lastId) ? lastId : counter.value;
    if (next == counter.value && counter.oneInteger)
        return true;
    for (const QString& name : counter.names) {
        SqliteStatement remove(db, QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name = ?1"));
        remove.bind(1, name);
        if (!ranToItsEnd(remove))
            return false;
    }
    SqliteStatement insert(db, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?1, ?2)"));
    insert.bind(1, table);
    insert.bind(2, next);
    return ranToItsEnd(insert);
}

}  // namespace

QString counterRefusal(const schema::IdKeys& keys, const RowsCameInOf& cameIn) { return nextIdsOf(keys, cameIn).refusal; }

QString continueCounters(const QSqlDatabase& db, const schema::IdKeys& keys, const RowsCameInOf& cameIn, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(continueCounters(sqliteHandle(db), keys, cameIn), db, source);
    const NextIds next = nextIdsOf(keys, cameIn);
    if (!next.refusal.isEmpty())
        return next.refusal;
    for (const schema::IdKey& key : keys)
        handOutAfter(db, key, next.lastIds.value(key.table), source);
    return {};
}

std::optional<QString> continueCounters(sqlite3* db, const schema::IdKeys& keys, const RowsCameInOf& cameIn)
{
    const NextIds next = nextIdsOf(keys, cameIn);
    if (!next.refusal.isEmpty())
        return next.refusal;
    const std::optional<QMap<QString, schema::SqliteCounter>> counters = schema::sqliteCounters(db);
    if (!counters)
        return std::nullopt;
    for (const schema::IdKey& key : keys)
        if (!handOutAfter(db, key.table, counters->value(key.table), next.lastIds.value(key.table)))
            return std::nullopt;
    return QString();
}

QMap<QString, qint64> givenOutByTables(const QSqlDatabase& db, const schema::IdKeys& keys, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(givenOutByTables(sqliteHandle(db), keys), db, source);
    QMap<QString, qint64> givenOut;
    for (const schema::IdKey& key : keys)
        givenOut.insert(key.table, *givenOutByLive(std::optional<qint64>(lastIdHandedOut(db, key, source)),
                                                   [&] { return std::optional<qint64>(highestIdUpTo(db, key, kLastProgramId, source)); }));
    return givenOut;
}

std::optional<QMap<QString, qint64>> givenOutByTables(sqlite3* db, const schema::IdKeys& keys)
{
    const std::optional<QMap<QString, schema::SqliteCounter>> counters = schema::sqliteCounters(db);
    if (!counters)
        return std::nullopt;
    QMap<QString, qint64> givenOut;
    for (const schema::IdKey& key : keys) {
        const std::optional<qint64> lastId =
            givenOutByLive(std::optional<qint64>(counters->value(key.table).value), [&] { return highestIdUpTo(db, key, kLastProgramId); });
        if (!lastId)
            return std::nullopt;
        givenOut.insert(key.table, *lastId);
    }
    return givenOut;
}

QString counterColumn(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    return isPostgres(db) ? schema::sequenceCounterColumn(identitySequence(db, key, source)) : schema::sqliteCounterColumn(key.table);
}

qint64 lastIdHandedOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(schema::sqliteCounters(sqliteHandle(db)), db, source).value(key.table).value;
    const QString sequence = identitySequence(db, key, source);
    if (sequence.isEmpty())
        return 0;
    QSqlQuery last = runPrepared(
        db, QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1").arg(sequence), {}, source);
    return last.next() ? last.value(0).toLongLong() : 0;
}

qint64 highestId(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    return highestIdUpTo(db, key, std::numeric_limits<qint64>::max(), source);
}

std::optional<qint64> highestId(sqlite3* db, const schema::IdKey& key) { return highestIdUpTo(db, key, std::numeric_limits<qint64>::max()); }

CounterStates counterStates(const QSqlDatabase& db, const schema::IdKeys& keys, const QString& source)
{
    CounterStates states;
    if (!isPostgres(db))
        return states;
    for (const schema::IdKey& key : keys) {
        const QString sequence = identitySequence(db, key, source);
        if (sequence.isEmpty())
            continue;
        QSqlQuery state = runPrepared(db, QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence), {}, source);
        if (state.next())
            states << CounterState{sequence, state.value(0).toLongLong(), state.value(1).toBool()};
    }
    return states;
}

void putBack(const QSqlDatabase& db, const CounterStates& states, const QString& source)
{
    for (const CounterState& state : states)
        runPrepared(db, QStringLiteral("SELECT setval(CAST(? AS regclass), CAST(? AS bigint), ?)"),
                    {state.sequence, state.lastValue, state.called}, source);
}

}  // namespace dbengine
