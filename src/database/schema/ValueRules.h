#pragma once
#include "database/schema/Schema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace dbengine {
class SqliteStatement;
}

// The rule of each type of column the schema declares: how the program reads a value from outside
// (a backup, a transfer's source, the question file) into a column of that type. Nothing is
// reinterpreted: a value that is not exactly one of the type is refused.
namespace schema {

// The types of the schema's columns: INTEGER, the truth values the schema keeps in INTEGER columns
// as 0 and 1, DOUBLE PRECISION, TEXT, DATE and TIMESTAMP(0).
enum class ValueType { Integer, Flag, Decimal, Text, Date, Moment };

// A column's type, and whether it may hold no value (a key never may).
struct ColumnRule {
    ValueType type = ValueType::Text;
    bool nullable = true;
};
using ColumnRules = QMap<QString, ColumnRule>;   // by column
using TableRules = QMap<QString, ColumnRules>;   // by table

// The rule of every column of that version's tables, names in lower case.
TableRules columnRulesOfVersion(int version);

// A value as an outside database stores it, before a rule reads it.
struct StoredValue {
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage storage = Storage::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;   // a text's bytes in encoding; a blob's bytes
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
};

// The value of a row's column on the embedded engine, its storage class and a text's bytes kept.
StoredValue storedValue(const dbengine::SqliteStatement& row, int column);
// A field of the server's copy text form: \N no value, anything else a text with its escapes read.
StoredValue storedCopyField(QByteArrayView field);
// A value as a Qt driver reads it: an integer, a double, a text, bytes, or null. A value of any
// other type is none the schema uses, and no rule takes it.
StoredValue storedDriverValue(const QVariant& value);

// What a rule makes of a stored value.
struct HeldValue {
    enum Fault { kHeld, kNotWhole, kBeyondInt, kNotFlag, kNotDecimal, kNotText, kNotDate, kNotMoment };
    Fault fault = kHeld;
    // When held: null, or what the program stores: an integer (qlonglong), a finite double, or a
    // text (QString), a date and a moment in the form they were stored.
    QVariant value;
};

// Each type's rule; no value stays no value.
// INTEGER: heldInteger's rule.
// Flag: an integer by that rule, 0 or 1.
// DOUBLE PRECISION: an integer a double holds exactly, a finite real, or a text of a finite decimal
// number (digits with a decimal point and an exponent, a sign and blanks around, as both engines
// read a number); never a blob, a decimal comma, NaN or infinity.
// TEXT: a text whose bytes are sound in its encoding and hold no NUL (a window or a report would
// cut it there, and the server holds none); never a blob or a number.
// DATE: a text exactly YYYY-MM-DD of a real calendar day, as the embedded file and the server's copy
// keep a date; never a number, a blob or a date written otherwise (05.01.2023 is never read as a day
// of May or of January).
// TIMESTAMP(0): a text YYYY-MM-DD HH:MM:SS (or with T between them) of a real day and a time of
// day from 00:00:00 to 23:59:59, to the second: a fraction only of zeros (.000, as the driver
// writes a whole second).
HeldValue heldValue(ValueType type, const StoredValue& stored);

// Why column ("table.column") cannot hold what held says, in unheldReason's words; empty when it can.
QString valueReason(const QString& column, const HeldValue& held);

// Reads the rows of one table of an outside database by the rules of its columns.
class RowRules {
public:
    // columns: those of the table the rows give, in their order; rules: the version's. A column the
    // version does not have is not read (no value is held for it): the check of the tables and
    // columns refuses it.
    RowRules(const TableRules& rules, int version, const QString& table, const QStringList& columns);

    // The values the program stores for row (one stored value per column) into held; position counts
    // the table's rows from 1 as the database gives them. Why the row cannot be held, naming the
    // table, the column and the row (by its key where the key is held, else by its position); empty
    // when it can. No value in a column that needs one breaks the schema's rule (brokenRuleReason).
    QString hold(const QList<StoredValue>& row, qint64 position, QVariantList& held) const;

    // The index of the table's one-column key among the columns, -1 when it has none.
    qsizetype keyIndex() const { return key_; }

private:
    QString rowName(const QList<StoredValue>& row, qsizetype faulty, qint64 position) const;

    QString table_;
    QStringList columns_;
    QList<std::optional<ColumnRule>> rules_;
    qsizetype key_ = -1;
};

// One row of the marker table (kMarkerTable) as a database keeps it.
struct MarkerRow {
    StoredValue id;
    StoredValue application;
    StoredValue version;
};

// The version the marker table's rows name (read up to two of them): one row alone, its id 1 and
// our application by the rules of their columns, and a version by the integer rule from 1 within
// an int; nullopt for anything else, which is no marker of ours. Of two rows neither counts: the
// first read would decide, and another path could read the other.
std::optional<int> markedVersion(const QList<MarkerRow>& rows);

}  // namespace schema
