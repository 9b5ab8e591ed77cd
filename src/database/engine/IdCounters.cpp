#include "IdCounters.h"

#include "Driver.h"
#include "PreparedQuery.h"
#include "SqlFailure.h"
#include "SqlNames.h"
#include "SqliteFile.h"
#include "SqliteStatement.h"
#include "database/schema/HeldValues.h"

#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace dbengine {

namespace {

// Aborts the insert that gives table an id beyond the program's, with the program's message.
QString guardOf(const QString& table)
{
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 WHEN NEW.rowid > %3 "
                          "BEGIN SELECT RAISE(ABORT, %4); END")
        .arg(quotedIdentifier(QStringLiteral("revize_id_guard_") + table), quotedIdentifier(table), QString::number(kLastProgramId),
             quotedText(noFreeIdMessage(table)));
}

// The highest whole number up to a limit among a column's values (within an int or beyond it;
// a value that is no whole number counts as none), 0 when none is above 0; and whether the column
// had at most one row, stored as an integer.
struct HighestValue {
    qint64 value = 0;
    bool oneInteger = true;
};

// The first column of the one row statement gives.
std::optional<qint64> single(SqliteStatement&& statement)
{
    return statement.step() ? std::optional<qint64>(statement.value(0).toLongLong()) : std::nullopt;
}

// What the first column of every row statement gives holds, each value read by schema::heldInteger.
std::optional<HighestValue> highestUpTo(SqliteStatement&& statement, qint64 atMost)
{
    HighestValue highest;
    int rows = 0;
    while (statement.step()) {
        ++rows;
        const QVariant value = statement.value(0);
        highest.oneInteger = highest.oneInteger && rows == 1 && value.typeId() == QMetaType::LongLong;
        const schema::HeldInteger held = schema::heldInteger(value);
        if (held.fault != schema::HeldInteger::kNotWhole && !held.value.isNull() && held.value.toLongLong() <= atMost)
            highest.value = std::max(highest.value, held.value.toLongLong());
    }
    if (statement.failed())
        return std::nullopt;
    return highest;
}

// Whether statement ran to its end.
bool run(SqliteStatement&& statement)
{
    statement.step();
    return statement.result() == SQLITE_DONE;
}

// What a live counter has given out, the highest id read only when the counter is beyond the program's.
template <typename HighestUpToLast>
std::optional<qint64> givenOutByLive(std::optional<qint64> counter, HighestUpToLast highestUpToLast)
{
    if (!counter || *counter <= kLastProgramId)
        return counter;
    return highestUpToLast();
}

bool needsHandingOutAfter(qint64 counter, qint64 lastId) { return counter < lastId || counter > kLastProgramId; }

// Table's counter: every row sqlite_sequence holds for it. A file without a table whose ids the
// database gives out has no sqlite_sequence.
std::optional<HighestValue> counterOf(sqlite3* db, const QString& table)
{
    const std::optional<qint64> counters =
        single(SqliteStatement(db, QStringLiteral("SELECT count(*) FROM main.sqlite_schema WHERE name = 'sqlite_sequence'")));
    if (counters.value_or(1) == 0)
        return HighestValue{};
    SqliteStatement seq(db, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?1"));
    seq.bind(1, table);
    return highestUpTo(std::move(seq), std::numeric_limits<qint64>::max());
}

// A raw-handle reading on a Qt connection: its refusal as the driver would report it.
template <typename Result>
Result orRaise(const std::optional<Result>& result, const QSqlDatabase& db, const QString& source)
{
    if (result)
        return *result;
    sqlite3* handle = sqliteHandle(db);
    throw SqlFailure(QSqlError(QStringLiteral("Unable to execute statement"), handle ? sqliteErrorText(handle) : QString(),
                               QSqlError::StatementError, QString::number(handle ? sqlite3_extended_errcode(handle) : SQLITE_MISUSE)),
                     db, source);
}

}  // namespace

QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db)
{
    if (isPostgres(db))
        return {};
    schema::IdKeys keys;
    try {
        keys = schema::idKeysOfStoredVersion(db);
    } catch (const SqlFailure& e) {
        return e.sqlError();
    }
    for (const schema::IdKey& key : std::as_const(keys)) {
        QSqlQuery create(db);
        if (!create.exec(guardOf(key.table)))
            return create.lastError();
    }
    return {};
}

qint64 lastIdAfterRowsCameIn(qint64 ownCounter, qint64 highestId, qint64 liveGivenOut)
{
    return std::max({ownCounter, highestId, liveGivenOut});
}

QString sqliteCounterColumn(const QString& table) { return QStringLiteral("sqlite_sequence.seq (%1)").arg(table); }

QString sequenceCounterColumn(const QString& sequence) { return sequence + QStringLiteral(".last_value"); }

QString identitySequence(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    if (!isPostgres(db))
        return {};
    // Nothing for a table the database does not have.
    QSqlQuery q = runPrepared(db, QStringLiteral("SELECT pg_get_serial_sequence(CAST(to_regclass(?) AS text), ?)"),
                              {quotedIdentifier(key.table), key.column}, source);
    return q.next() ? q.value(0).toString() : QString();
}

QString counterColumn(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    return isPostgres(db) ? sequenceCounterColumn(identitySequence(db, key, source)) : sqliteCounterColumn(key.table);
}

qint64 lastIdHandedOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(lastIdHandedOut(sqliteHandle(db), key.table), db, source);
    const QString sequence = identitySequence(db, key, source);
    if (sequence.isEmpty())
        return 0;
    QSqlQuery last = runPrepared(
        db, QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1").arg(sequence), {}, source);
    return last.next() ? last.value(0).toLongLong() : 0;
}

qint64 highestId(const QSqlDatabase& db, const schema::IdKey& key, qint64 atMost, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(highestId(sqliteHandle(db), key, atMost), db, source);
    QSqlQuery highest = runPrepared(db, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE %1 <= CAST(? AS bigint)")
                                            .arg(quotedIdentifier(key.column), quotedIdentifier(key.table)),
                                    {atMost}, source);
    return highest.next() ? highest.value(0).toLongLong() : 0;
}

qint64 lastIdGivenOut(const QSqlDatabase& db, const schema::IdKey& key, const QString& source)
{
    if (!isPostgres(db))
        return orRaise(lastIdGivenOut(sqliteHandle(db), key), db, source);
    return *givenOutByLive(lastIdHandedOut(db, key, source), [&] { return highestId(db, key, kLastProgramId, source); });
}

void handOutAfter(const QSqlDatabase& db, const schema::IdKey& key, qint64 lastId, const QString& source)
{
    if (!isPostgres(db)) {
        if (!handOutAfter(sqliteHandle(db), key.table, lastId))
            orRaise<bool>(std::nullopt, db, source);
        return;
    }
    const QString sequence = identitySequence(db, key, source);
    if (sequence.isEmpty() || !needsHandingOutAfter(lastIdHandedOut(db, key, source), lastId))
        return;
    // A sequence starts at 1: when nothing was given out, 1 comes next.
    runPrepared(db, QStringLiteral("SELECT setval(CAST(? AS regclass), CAST(? AS bigint), ?)"),
                {sequence, std::max<qint64>(lastId, 1), lastId >= 1}, source);
}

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

std::optional<qint64> lastIdHandedOut(sqlite3* db, const QString& table)
{
    const std::optional<HighestValue> counter = counterOf(db, table);
    return counter ? std::optional<qint64>(counter->value) : std::nullopt;
}

std::optional<qint64> highestId(sqlite3* db, const schema::IdKey& key, qint64 atMost)
{
    const std::optional<HighestValue> highest = highestUpTo(
        SqliteStatement(db, QStringLiteral("SELECT %1 FROM main.%2").arg(quotedIdentifier(key.column), quotedIdentifier(key.table))),
        atMost);
    return highest ? std::optional<qint64>(highest->value) : std::nullopt;
}

std::optional<qint64> lastIdGivenOut(sqlite3* db, const schema::IdKey& key)
{
    return givenOutByLive(lastIdHandedOut(db, key.table), [&] { return highestId(db, key, kLastProgramId); });
}

bool handOutAfter(sqlite3* db, const QString& table, qint64 lastId)
{
    const std::optional<HighestValue> counter = counterOf(db, table);
    if (!counter)
        return false;
    // SQLite itself goes on after the first of the table's rows it finds: the counter is left as one
    // row of an integer.
    const qint64 next = needsHandingOutAfter(counter->value, lastId) ? lastId : counter->value;
    if (next == counter->value && counter->oneInteger)
        return true;
    SqliteStatement remove(db, QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name = ?1"));
    remove.bind(1, table);
    if (!run(std::move(remove)))
        return false;
    SqliteStatement insert(db, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?1, ?2)"));
    insert.bind(1, table);
    insert.bind(2, next);
    return run(std::move(insert));
}

}  // namespace dbengine
