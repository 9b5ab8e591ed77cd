#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QVariant>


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

// A value as an outside database stores it, before a rule reads it.
struct StoredValue {
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage storage = Storage::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;   // a text's bytes in encoding; a blob's bytes
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
};

// The value of a row's column on the embedded engine, its storage class and a text's bytes kept
// as the file stores them, in its encoding (the engine's own conversion would join a lone
// surrogate with the character after it).
StoredValue storedValue(const dbengine::SqliteStatement& row, int column);
// A field of the server's copy text form: \N no value, anything else a text with its escapes read.
StoredValue storedCopyField(QByteArrayView field);
// A value as a Qt driver reads it: an integer, a double, a text, bytes, or null. A value of any
// other type is none the schema uses, and no rule takes it.
StoredValue storedDriverValue(const QVariant& value);

// What a rule makes of a stored value.
struct HeldValue {
    // kTooLong: a text longer than dbengine::kLongestText.
    enum Fault { kHeld, kNotWhole, kBeyondInt, kNotFlag, kNotDecimal, kNotText, kTooLong, kNotDate, kNotMoment };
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
// TEXT: a text whose bytes are sound in its encoding and that the program stores
// (dbengine::textFault: no NUL, no lone surrogate; one longer than dbengine::kLongestText is
// kTooLong); never a blob or a number.
// DATE: a text exactly YYYY-MM-DD of a real calendar day, as the embedded file and the server's copy
// keep a date; never a number, a blob or a date written otherwise (05.01.2023 is never read as a day
// of May or of January).
// TIMESTAMP(0): a text YYYY-MM-DD HH:MM:SS (or with T between them) of a real day and a time of
// day from 00:00:00 to 23:59:59, to the second: a fraction only of zeros (.000, as the driver
// writes a whole second).
HeldValue heldValue(ValueType type, const StoredValue& stored);

// Why column ("table.column") cannot hold what held says, in unheldReason's words; empty when it can.
QString valueReason(const QString& column, const HeldValue& held);

}  // namespace schema
