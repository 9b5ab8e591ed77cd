#include "Counters.h"

#include "database/engine/Driver.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/HeldValues.h"
#include "database/schema/Schema.h"

#include <QList>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace dbengine {

namespace {

using schema::kLastProgramId;

constexpr qint64 kAnyId = std::numeric_limits<qint64>::max();

// Every path continues the counters of the schema the program makes.
schema::IdKeys currentKeys() { return schema::idKeysOfVersion(schema::schemaVersion()); }

// A reading on a file's own handle under a Qt connection: its refusal as the driver would report it.
template <typename Result>
Result orRaise(const std::optional<Result>& result, const QSqlDatabase& db, const QString& source)
{
    if (!result)
        raiseHandleFailure(db, source);
    return *result;
}

// Whether statement ran to its end.
bool ranToItsEnd(SqliteStatement& statement)
{
    statement.step();
    return statement.result() == SQLITE_DONE;
}

// Where a counter already stands that the program goes on after lastId: one further on stays,
// unless it is beyond the last id the program gives out.
bool needsHandingOutAfter(qint64 counter, qint64 lastId) { return counter < lastId || counter > kLastProgramId; }

// What a live counter has given out: at least every id its table holds up to the program's last
// (a counter missing, no whole number or set back below its rows says too little); one beyond the
// program's was never one of its ids.
template <typename HighestUpToLast>
std::optional<qint64> givenOutByLive(qint64 counter, HighestUpToLast highestUpToLast)
{
    const std::optional<qint64> highest = highestUpToLast();
    if (!highest)
        return std::nullopt;
    return std::max(counter <= kLastProgramId ? counter : 0, *highest);
}

// The highest id of key's table up to atMost, each read by schema::heldInteger (a value that is no
// whole number counts as none, one beyond an int as the number it holds); 0 when it has none.
std::optional<qint64> highestIdUpTo(sqlite3* db, const schema::IdKey& key, qint64 atMost)
{
    SqliteStatement ids(db, QStringLiteral("SELECT %1 FROM main.%2").arg(quotedIdentifier(key.column), quotedIdentifier(key.table)));
    qint64 highest = 0;
    while (ids.step())
        if (const std::optional<qint64> id = schema::heldWholeNumber(ids.value(0)); id && *id <= atMost)
            highest = std::max(highest, *id);
    return ids.failed() ? std::nullopt : std::optional<qint64>(highest);
}

qint64 highestIdUpTo(const QSqlDatabase& db, const schema::IdKey& key, qint64 atMost, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(highestIdUpTo(sqliteHandle(db), key, atMost), db, source);
    QSqlQuery highest = runPrepared(db, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE %1 <= CAST(? AS bigint)")
                                            .arg(quotedIdentifier(key.column), quotedIdentifier(key.table)),
                                    {atMost}, source);
    return highest.next() ? highest.value(0).toLongLong() : 0;
}

// The server's identity sequence of key, qualified and quoted as the server names it; empty for
// a column without one.
QString identitySequence(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    // Nothing for a table the database does not have.
    QSqlQuery q = runPrepared(db, QStringLiteral("SELECT pg_get_serial_sequence(CAST(to_regclass(?) AS text), ?)"),
                              {quotedIdentifier(key.table), key.column}, source);
    return q.next() ? q.value(0).toString() : QString();
}

// The last id key's counter has given out, 0 when none (a sequence not yet called gives out its
// last value next).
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

// How a refusal names key's counter on db.
QString counterColumn(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    return isPostgres(db) ? schema::sequenceCounterColumn(identitySequence(db, key, source)) : schema::sqliteCounterColumn(key.table);
}

std::optional<CountersGivenOut> givenOutOnFile(sqlite3* live)
{
    const std::optional<QMap<QString, schema::SqliteCounter>> counters = schema::sqliteCounters(live);
    if (!counters)
        return std::nullopt;
    CountersGivenOut givenOut;
    for (const schema::IdKey& key : currentKeys()) {
        const std::optional<qint64> lastId =
            givenOutByLive(counters->value(key.table).value, [&] { return highestIdUpTo(live, key, kLastProgramId); });
        if (!lastId)
            return std::nullopt;
        givenOut.insert(key.table, *lastId);
    }
    return givenOut;
}

// Where each counter goes on: after the rows' own counter, their highest id and what the live
// data had given out; or why the program cannot continue one of them.
struct NextIds {
    QMap<QString, qint64> lastIds;
    QString refusal;
};

// nullopt when highestId could not read a table's ids.
template <typename HighestId>
std::optional<NextIds> nextIdsOf(const OwnCounters& own, const CountersGivenOut& givenOut, HighestId highestId)
{
    NextIds next;
    for (const schema::IdKey& key : currentKeys()) {
        const OwnCounter came = own.value(key.table);
        const std::optional<qint64> highest = highestId(key);
        if (!highest)
            return std::nullopt;
        next.refusal = schema::counterProgramCannotHold(came.column, key.table, came.lastId, *highest);
        if (!next.refusal.isEmpty())
            return next;
        next.lastIds.insert(key.table, std::max({came.lastId, *highest, givenOut.value(key.table)}));
    }
    return next;
}

// The same where every reading raises its failure.
template <typename HighestId>
NextIds nextIdsOrRaise(const OwnCounters& own, const CountersGivenOut& givenOut, HighestId highestId)
{
    return *nextIdsOf(own, givenOut, [&](const schema::IdKey& key) { return std::optional<qint64>(highestId(key)); });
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

// Each counter of the file goes on as continueCounters says: the refusal, empty when they were
// written; nullopt when the file refused a reading or a writing.
std::optional<QString> continueOnFile(sqlite3* db, const OwnCounters& own, const CountersGivenOut& givenOut)
{
    const std::optional<NextIds> next =
        nextIdsOf(own, givenOut, [&](const schema::IdKey& key) { return highestIdUpTo(db, key, kAnyId); });
    if (!next)
        return std::nullopt;
    if (!next->refusal.isEmpty())
        return next->refusal;
    const std::optional<QMap<QString, schema::SqliteCounter>> counters = schema::sqliteCounters(db);
    if (!counters)
        return std::nullopt;
    for (const schema::IdKey& key : currentKeys())
        if (!handOutAfter(db, key.table, counters->value(key.table), next->lastIds.value(key.table)))
            return std::nullopt;
    return QString();
}

// A server's counters as they stand, to be put back after a transaction that moved them failed: a
// sequence's setval is no part of a transaction. None on SQLite, whose counters roll back with it.
struct CounterState {
    QString sequence;
    qint64 lastValue = 0;
    bool called = false;
};

QList<CounterState> counterStates(const QSqlDatabase& db, const QString& source)
{
    QList<CounterState> states;
    if (!isPostgres(db))
        return states;
    for (const schema::IdKey& key : currentKeys()) {
        const QString sequence = identitySequence(db, key, source);
        if (sequence.isEmpty())
            continue;
        QSqlQuery state = runPrepared(db, QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence), {}, source);
        if (state.next())
            states << CounterState{sequence, state.value(0).toLongLong(), state.value(1).toBool()};
    }
    return states;
}

// After a failed transaction, the server's counters as they were before it; a failure here leaves
// the one that ended the transaction to be told.
void putBack(const QSqlDatabase& db, const QList<CounterState>& states, const QString& source)
{
    try {
        for (const CounterState& state : states)
            runPrepared(db, QStringLiteral("SELECT setval(CAST(? AS regclass), CAST(? AS bigint), ?)"),
                        {state.sequence, state.lastValue, state.called}, source);
    } catch (const RuntimeError&) {
    }
}

// The counters of db as they stand, each named as db names it.
OwnCounters ownCountersOf(const QSqlDatabase& db, const QString& source)
{
    OwnCounters own;
    for (const schema::IdKey& key : currentKeys())
        own.insert(key.table, {lastIdHandedOut(db, key, source), counterColumn(db, key, source)});
    return own;
}

}  // namespace

CountersGivenOut countersGivenOut(const QSqlDatabase& live, const QString& source)
{
    if (!isPostgres(live))
        return orRaise(givenOutOnFile(sqliteHandle(live)), live, source);
    CountersGivenOut givenOut;
    for (const schema::IdKey& key : currentKeys())
        givenOut.insert(key.table, *givenOutByLive(lastIdHandedOut(live, key, source), [&] {
            return std::optional<qint64>(highestIdUpTo(live, key, kLastProgramId, source));
        }));
    return givenOut;
}

QString continueCounters(const QSqlDatabase& db, const OwnCounters& own, const CountersGivenOut& givenOut, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(continueOnFile(sqliteHandle(db), own, givenOut), db, source);
    const NextIds next =
        nextIdsOrRaise(own, givenOut, [&](const schema::IdKey& key) { return highestIdUpTo(db, key, kAnyId, source); });
    if (!next.refusal.isEmpty())
        return next.refusal;
    for (const schema::IdKey& key : currentKeys())
        handOutAfter(db, key, next.lastIds.value(key.table), source);
    return {};
}

FileCountersOutcome continueCounters(sqlite3* restored, const OwnCounters& own, sqlite3* live)
{
    const std::optional<CountersGivenOut> givenOut = givenOutOnFile(live);
    if (!givenOut)
        return {{}, live};
    const std::optional<QString> continued = continueOnFile(restored, own, *givenOut);
    if (!continued)
        return {{}, restored};
    return {*continued, nullptr};
}

QString commitCopyWithCounters(const QSqlDatabase& source, QSqlDatabase& target, const std::function<void()>& copyRows,
                               const QString& sourceName)
{
    QList<CounterState> before;
    try {
        const OwnCounters own = ownCountersOf(source, sourceName);
        // The target's server would refuse such a counter in its own words, after rows were written.
        const NextIds fit =
            nextIdsOrRaise(own, {}, [&](const schema::IdKey& key) { return highestIdUpTo(source, key, kAnyId, sourceName); });
        if (!fit.refusal.isEmpty()) {
            target.rollback();
            return fit.refusal;
        }
        before = counterStates(target, sourceName);
        const CountersGivenOut givenOut = countersGivenOut(target, sourceName);
        copyRows();
        // The last step before the commit: a server's counters move outside the transaction.
        if (const QString why = continueCounters(target, own, givenOut, sourceName); !why.isEmpty()) {
            target.rollback();
            return why;
        }
        if (!target.commit())
            throw SqlFailure(target.lastError(), target, sourceName);
    } catch (...) {
        target.rollback();
        putBack(target, before, sourceName);
        throw;
    }
    return {};
}

}  // namespace dbengine
