#pragma once
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <optional>

struct sqlite3;

// Integers of a database of our schema that the program cannot hold, on either engine: a restore
// checks a backup's rows with it, the set-up tool the rows it moves, the import the question file
// (the rules of the other types: ValueRules).
namespace schema {

// The program holds ids in int: the last id it gives out. A backup's or a transfer's source table
// may hold or have given out ids only below it, which leaves room for the table's next id
// (counterProgramCannotHold); the live data's counters are not held to that.
inline constexpr qint64 kLastProgramId = std::numeric_limits<int>::max();

// What a column the program holds in an int (one declared INTEGER, or a table's counter) makes
// of a stored value.
struct HeldInteger {
    enum Fault { kHeld, kNotWhole, kBeyondInt };
    Fault fault = kHeld;
    // When held: null, or the whole number as qlonglong; beyond an int: the number, one further
    // than ten times an int's reach cut there.
    QVariant value;
};

// The one rule for such a column, given a value as the SQLite driver reads it (qlonglong,
// double, QString, QByteArray or null): null stays null; an integer, a whole real, and a text
// of decimal digits with a sign and blanks around (as both engines read an integer) are that
// number, beyond an int refused; anything else, a blob above all, is no whole number.
HeldInteger heldInteger(const QVariant& stored);

// Why column ("table.column") cannot hold what held says; empty when it can.
QString unheldReason(const QString& column, const HeldInteger& held);

// A counter's or a key's value as the program reads it (heldInteger): the whole number it holds,
// within an int or beyond it; none for a null or a value that is no whole number.
std::optional<qint64> heldWholeNumber(const QVariant& stored);

// Why the program cannot hold a counter the embedded file on db keeps for one of tables in
// sqlite_sequence (each read by heldInteger), empty when it can, and on the server. Raises
// RuntimeError when db cannot be read.
QString countersProgramCannotHold(const QSqlDatabase& db, const QStringList& tables);

// How a message names the value of a counter: "sqlite_sequence.seq (<table>)", or
// "<sequence>.last_value" for the server's sequence as pg_dump and the server name it.
QString sqliteCounterColumn(const QString& table);
QString sequenceCounterColumn(const QString& sequence);

// A table's counter as an embedded file keeps it in sqlite_sequence: each row that names the
// table (letter case aside) read by heldInteger, never compared in SQL (SQLite sorts a text above
// every number). Its value is the highest whole number among them, one beyond an int counted as
// the number it holds, 0 when none; unheld says why the first row the program cannot hold cannot
// be held (unheldReason), empty when it can hold them all; oneInteger tells that the counter is
// one row of an integer, the one row SQLite itself reads; names are the table's names its rows give.
struct SqliteCounter {
    qint64 value = 0;
    QString unheld;
    bool oneInteger = true;
    QStringList names;
};
// Every table's counter on a file's own handle, by the table's name in lower case; none when the
// file has no sqlite_sequence; nullopt when the file refused the reading.
std::optional<QMap<QString, SqliteCounter>> sqliteCounters(sqlite3* db);

// Why a key id in column of a table whose ids the database gives out cannot stand (the database
// gives out ids from 1 up, the program's 0 means "none"); empty for an id from 1 up.
QString keyNeverGivenOutReason(const QString& table, const QString& column, qint64 id);

// Why the program cannot continue table's counter after rows that came in with their own counter
// at ownCounter (column names it) and their highest id at highestId, empty when it can: the
// counter holds a number beyond an int, or one of them leaves no room for the next id (one at
// kLastProgramId or beyond).
QString counterProgramCannotHold(const QString& column, const QString& table, qint64 ownCounter, qint64 highestId);

}  // namespace schema
