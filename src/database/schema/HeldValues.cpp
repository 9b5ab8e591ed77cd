/*
 * Decides whether stored values fit the program's integer range. heldInteger sorts any stored
 * value into held, not whole, or beyond an int. A value beyond an int is clamped to ten times
 * kLastProgramId so it can still be compared. The reason functions turn such a result into the
 * message shown for a column, a counter or a key. sqliteCounters reads an SQLite file's
 * sqlite_sequence through the raw handle and groups its rows by lowercased table name.
 * unfitCounters and countersProgramCannotHold report the first table whose counter cannot be held,
 * and only on SQLite.
 */
#include "database/schema/HeldValues.h"

#include "database/engine/Driver.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/NumberText.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace schema {

namespace {

const QString kSource = QStringLiteral("schema::countersProgramCannotHold");

HeldInteger taken(qint64 value) { return {HeldInteger::kHeld, QVariant(qlonglong(value))}; }

// The lower bound is int's minimum; the upper bound is kLastProgramId rather than int's maximum.
bool holdsInt(qint64 value) { return value >= std::numeric_limits<int>::min() && value <= kLastProgramId; }

// Ten times an int's reach: where a number beyond an int is cut.
constexpr qint64 kBeyondAnyInt = kLastProgramId * 10;

// The reason for a column holding a number beyond an int.
QString beyondIntReason(const QString& column)
{
    return QStringLiteral("sloupec %1 obsahuje číslo mimo rozsah programu").arg(column);
}

// A value outside holdsInt keeps its sign but is clamped, so the caller can still order it against
// others.
HeldInteger wholeNumber(qint64 value)
{
    return holdsInt(value) ? taken(value)
                           : HeldInteger{HeldInteger::kBeyondInt, QVariant(qlonglong(std::clamp(value, -kBeyondAnyInt, kBeyondAnyInt)))};
}

HeldInteger fromReal(double value)
{
    // NaN and any real with a fraction are not whole. Infinity equals its own truncation, so it
    // passes this test, is clamped to kBeyondAnyInt, and comes out as kBeyondInt.
    if (std::isnan(value) || value != std::trunc(value))
        return {HeldInteger::kNotWhole, {}};
    return wholeNumber(qint64(std::clamp(value, double(-kBeyondAnyInt), double(kBeyondAnyInt))));
}

// A text of decimal digits, after a sign and between blanks; its digits beyond what an int
// needs are counted only as "beyond".
HeldInteger fromText(QStringView text)
{
    const std::optional<NumberText> number = numberText(text);
    // Text that numberText reads with a point or an exponent counts as not whole, even where a
    // real of the same value would be held. Text numberText cannot read at all counts the same
    // way.
    if (!number || number->point || number->exponent)
        return {HeldInteger::kNotWhole, {}};
    qint64 magnitude = 0;
    for (const QChar digit : number->digits)
        magnitude = std::min(magnitude * 10 + (digit.unicode() - u'0'), kBeyondAnyInt);
    return wholeNumber(number->negative ? -magnitude : magnitude);
}

// Whether the file keeps counters; readable tells whether it could be asked.
bool hasSqliteCounters(sqlite3* db, bool* readable)
{
    dbengine::SqliteStatement kept(db, QStringLiteral("SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = 'sqlite_sequence'"));
    *readable = kept.step();
    return *readable && kept.integer(0) > 0;
}

// Why a counter that tables keep in sqlite_sequence cannot be held; empty when all can.
QString unfitCounters(const QSqlDatabase& db, const QStringList& tables)
{
    const std::optional<QMap<QString, SqliteCounter>> counters = sqliteCounters(dbengine::sqliteHandle(db));
    // A null result means the file could not be read, which is raised rather than reported as a
    // reason.
    if (!counters)
        dbengine::raiseHandleFailure(db, kSource);
    for (auto counter = counters->cbegin(); counter != counters->cend(); ++counter)
        if (tables.contains(counter.key()) && !counter->unheld.isEmpty())
            return counter->unheld;
    return {};
}

}  // namespace

QString keyNeverGivenOutReason(const QString& table, const QString& column, qint64 id)
{
    // The program numbers rows from 1, so key 0 and negative keys each get their own message.
    if (id >= 1)
        return {};
    if (id == 0)
        return QStringLiteral("tabulka %1 obsahuje záznam s %2 0, které program používá pro „žádný záznam“").arg(table, column);
    return QStringLiteral("tabulka %1 obsahuje záznam s %2 %3, program čísluje záznamy od 1").arg(table, column).arg(id);
}

HeldInteger heldInteger(const QVariant& stored)
{
    // A null is held, but its value is a typed null, so heldWholeNumber returns no number for it.
    if (stored.isNull())
        return {HeldInteger::kHeld, QVariant(QMetaType::fromType<qlonglong>())};
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return wholeNumber(stored.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Clamped before the cast, so a huge unsigned value cannot turn negative.
        return wholeNumber(qint64(std::min(stored.toULongLong(), quint64(kBeyondAnyInt))));
    case QMetaType::Double:
        return fromReal(stored.toDouble());
    case QMetaType::QString:
        return fromText(stored.toString());
    // Any other stored type, such as a blob, counts as not whole.
    default:
        return {HeldInteger::kNotWhole, {}};
    }
}

QString unheldReason(const QString& column, const HeldInteger& held)
{
    switch (held.fault) {
    case HeldInteger::kNotWhole:
        return QStringLiteral("sloupec %1 obsahuje hodnotu, která není celé číslo").arg(column);
    case HeldInteger::kBeyondInt:
        return beyondIntReason(column);
    case HeldInteger::kHeld:
        break;
    }
    return {};
}

std::optional<qint64> heldWholeNumber(const QVariant& stored)
{
    const HeldInteger held = heldInteger(stored);
    // A value beyond an int still returns its clamped number; only not-whole values and nulls
    // return none.
    if (held.fault == HeldInteger::kNotWhole || held.value.isNull())
        return std::nullopt;
    return held.value.toLongLong();
}

QString sqliteCounterColumn(const QString& table) { return QStringLiteral("sqlite_sequence.seq (%1)").arg(table); }

QString sequenceCounterColumn(const QString& sequence) { return sequence + QStringLiteral(".last_value"); }

std::optional<QMap<QString, SqliteCounter>> sqliteCounters(sqlite3* db)
{
    bool readable = false;
    QMap<QString, SqliteCounter> counters;
    // Returns no map when the file could not be asked, and an empty map when it keeps no
    // sqlite_sequence table.
    if (!hasSqliteCounters(db, &readable))
        return readable ? std::optional(counters) : std::nullopt;
    dbengine::SqliteStatement rows(db, QStringLiteral("SELECT name, seq FROM main.sqlite_sequence"));
    QMap<QString, int> rowsOf;
    while (rows.step()) {
        // Rows whose table names differ only in case share one counter, and names keeps each
        // distinct spelling.
        const QString table = rows.text(0).toLower();
        const QVariant stored = rows.value(1);
        SqliteCounter& counter = counters[table];
        if (!counter.names.contains(rows.text(0)))
            counter.names << rows.text(0);
        // Only the first fault found for a table is kept.
        if (counter.unheld.isEmpty())
            counter.unheld = unheldReason(sqliteCounterColumn(table), heldInteger(stored));
        // When a table has several rows, the highest readable value wins.
        if (const std::optional<qint64> value = heldWholeNumber(stored))
            counter.value = std::max(counter.value, *value);
        // Recomputed on every row, so it ends true only when a table has exactly one row and that
        // row's seq is stored as an integer.
        counter.oneInteger = ++rowsOf[table] == 1 && stored.typeId() == QMetaType::LongLong;
    }
    // A failure while stepping through the rows discards any counters already read.
    return rows.failed() ? std::nullopt : std::optional(counters);
}

QString countersProgramCannotHold(const QSqlDatabase& db, const QStringList& tables)
{
    // PostgreSQL keeps no sqlite_sequence, so it always gives an empty reason.
    return dbengine::isPostgres(db) ? QString() : unfitCounters(db, tables);
}

QString counterProgramCannotHold(const QString& column, const QString& table, qint64 ownCounter, qint64 highestId)
{
    // A counter beyond an int is reported as such before the room check.
    if (!holdsInt(ownCounter))
        return beyondIntReason(column);
    // There is no room when either the counter or the highest existing id has reached
    // kLastProgramId, because the next id would pass the limit.
    if (std::max(ownCounter, highestId) >= kLastProgramId)
        return QStringLiteral("tabulka %1 nemá volné číslo pro další záznam").arg(table);
    return {};
}

}  // namespace schema
