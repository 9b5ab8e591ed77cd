// The rule of each type of column: what the program makes of a value from outside.
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorableValues.h"
#include "database/schema/RowRules.h"
#include "database/schema/Schema.h"
#include "database/schema/ValueRules.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using schema::HeldValue;
using schema::StoredValue;
using schema::ValueType;
using Storage = StoredValue::Storage;

// Builds a stored NULL. Each case built from it expects the fault kHeld with a null held value,
// whatever the column type.
StoredValue none() { return {}; }
// Builders of one StoredValue per storage class. Only the field of that class carries the payload;
// the other number stays 0 and the bytes stay empty.
StoredValue integer(qint64 n) { return {Storage::Integer, n, 0, {}}; }
StoredValue real(double d) { return {Storage::Real, 0, d, {}}; }
// The literal ends at its first NUL, so a text holding a NUL byte is built with textBytes and an
// explicit length. The encoding is left to the struct's own default.
StoredValue text(const char* utf8) { return {Storage::Text, 0, 0, QByteArray(utf8)}; }
// Takes raw bytes and the encoding they are in. This lets a case build broken UTF-8, odd-length
// UTF-16 or a lone surrogate that no string literal would give. The encoding defaults to UTF-8.
StoredValue textBytes(const QByteArray& bytes, QStringConverter::Encoding encoding = QStringConverter::Utf8)
{
    return {Storage::Text, 0, 0, bytes, encoding};
}
// A blob's bytes are never read as text. Each blob case below expects a fault, even when the bytes
// spell a sound value, for example "1.5" or "revize".
StoredValue blob(const QByteArray& bytes) { return {Storage::Blob, 0, 0, bytes}; }

// One row of the table: a column type, the value as it was stored, the fault heldValue must
// report, and the value it must hold.
struct RuleCase {
    // The case's name: it names the generated test and is what PrintTo prints.
    const char* name;
    ValueType type;
    StoredValue stored;
    // Must equal the fault that heldValue reports; kHeld means the value is accepted.
    HeldValue::Fault fault;
    // The held value is compared only when fault is kHeld. An empty QVariant there means the held
    // value must be null.
    QVariant held;   // when held
};
// gtest prints a failing parameter with this. Printing the name keeps the output readable instead
// of dumping the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Non-finite reals for the decimal cases. Both a real and its text form ("NaN", "Infinity") are
// refused.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// Stands for "held, but no value", as opposed to a fault.
const QVariant kNull;

// Per type: a DATE is only a real YYYY-MM-DD text of years 1 to 9999. A Moment is such a day plus
// hh:mm:ss, joined by a blank or a T; a fraction is held only as the driver's ".000". A Decimal is
// finite, with no comma and no hex, and may be a real, an integer or trimmed text. For example, "
// -2.5E3 " gives -2.5 × 10^3 = -2500.0. An Integer must fit an int: 2147483648, which is 2^31, is
// kBeyondInt. A Flag must be 0 or 1.
const RuleCase kRuleCases[] = {
    // DATE: exactly YYYY-MM-DD of a real day, as stored; nothing read another way.
    {"date_leap_day", ValueType::Date, text("2024-02-29"), HeldValue::kHeld, QStringLiteral("2024-02-29")},
    {"date_first_year", ValueType::Date, text("0001-01-01"), HeldValue::kHeld, QStringLiteral("0001-01-01")},
    {"date_last_day", ValueType::Date, text("9999-12-31"), HeldValue::kHeld, QStringLiteral("9999-12-31")},
    {"date_none", ValueType::Date, none(), HeldValue::kHeld, kNull},
    {"date_february_30", ValueType::Date, text("2024-02-30"), HeldValue::kNotDate, {}},
    {"date_leap_day_of_no_leap_year", ValueType::Date, text("2023-02-29"), HeldValue::kNotDate, {}},
    {"date_month_13", ValueType::Date, text("2024-13-01"), HeldValue::kNotDate, {}},
    {"date_year_zero", ValueType::Date, text("0000-01-01"), HeldValue::kNotDate, {}},
    // Read by the server's month-first order, 5 January reached the server as 1 May.
    {"date_day_first", ValueType::Date, text("05.01.2023"), HeldValue::kNotDate, {}},
    {"date_with_slashes", ValueType::Date, text("2024/03/05"), HeldValue::kNotDate, {}},
    {"date_integer", ValueType::Date, integer(20240305), HeldValue::kNotDate, {}},
    {"date_text_of_digits", ValueType::Date, text("20240305"), HeldValue::kNotDate, {}},
    {"date_real", ValueType::Date, real(45356.0), HeldValue::kNotDate, {}},
    {"date_blob", ValueType::Date, blob("2024-03-05"), HeldValue::kNotDate, {}},
    {"date_word", ValueType::Date, text("abc"), HeldValue::kNotDate, {}},
    {"date_empty", ValueType::Date, text(""), HeldValue::kNotDate, {}},
    {"date_between_blanks", ValueType::Date, text(" 2024-03-05 "), HeldValue::kNotDate, {}},
    {"date_with_a_time", ValueType::Date, text("2024-03-05 00:00:00"), HeldValue::kNotDate, {}},
    {"date_before_christ", ValueType::Date, text("2024-03-05 BC"), HeldValue::kNotDate, {}},
    {"date_of_broken_utf8", ValueType::Date, textBytes("2024-03-0\xff"), HeldValue::kNotDate, {}},

    // TIMESTAMP(0): a day and a time of day to the second, with a blank or T between them.
    {"moment_as_written_by_the_engines", ValueType::Moment, text("2024-03-05 14:07:09"), HeldValue::kHeld,
     QStringLiteral("2024-03-05 14:07:09")},
    {"moment_as_written_by_the_driver", ValueType::Moment, text("2024-03-05T14:07:09.000"), HeldValue::kHeld,
     QStringLiteral("2024-03-05T14:07:09.000")},
    {"moment_last_second", ValueType::Moment, text("2024-02-29 23:59:59"), HeldValue::kHeld, QStringLiteral("2024-02-29 23:59:59")},
    {"moment_none", ValueType::Moment, none(), HeldValue::kHeld, kNull},
    // The server reads 24:00 as midnight of the next day.
    {"moment_24_00", ValueType::Moment, text("2024-03-05 24:00:00"), HeldValue::kNotMoment, {}},
    {"moment_leap_second", ValueType::Moment, text("2024-03-05 23:59:60"), HeldValue::kNotMoment, {}},
    {"moment_minute_60", ValueType::Moment, text("2024-03-05 10:60:00"), HeldValue::kNotMoment, {}},
    // A column to the second would round it to another second, or day.
    {"moment_fraction", ValueType::Moment, text("2024-03-05 23:59:59.6"), HeldValue::kNotMoment, {}},
    {"moment_without_seconds", ValueType::Moment, text("2024-03-05 14:07"), HeldValue::kNotMoment, {}},
    {"moment_day_alone", ValueType::Moment, text("2024-03-05"), HeldValue::kNotMoment, {}},
    {"moment_with_a_zone", ValueType::Moment, text("2024-03-05 14:07:09+01"), HeldValue::kNotMoment, {}},
    {"moment_of_no_day", ValueType::Moment, text("2024-02-30 10:00:00"), HeldValue::kNotMoment, {}},
    {"moment_day_first", ValueType::Moment, text("05.01.2023 10:00:00"), HeldValue::kNotMoment, {}},
    {"moment_integer", ValueType::Moment, integer(20240305), HeldValue::kNotMoment, {}},
    {"moment_blob", ValueType::Moment, blob("2024-03-05 14:07:09"), HeldValue::kNotMoment, {}},

    // DOUBLE PRECISION: a finite number, never read from a comma.
    {"decimal_real", ValueType::Decimal, real(1.5), HeldValue::kHeld, 1.5},
    {"decimal_integer", ValueType::Decimal, integer(3), HeldValue::kHeld, 3.0},
    {"decimal_text", ValueType::Decimal, text("1.5"), HeldValue::kHeld, 1.5},
    {"decimal_text_as_the_server_writes_it", ValueType::Decimal, text("1e+20"), HeldValue::kHeld, 1e20},
    {"decimal_text_with_sign_exponent_and_blanks", ValueType::Decimal, text(" -2.5E3 "), HeldValue::kHeld, -2500.0},
    {"decimal_text_of_a_point_and_digits", ValueType::Decimal, text(".5"), HeldValue::kHeld, 0.5},
    {"decimal_none", ValueType::Decimal, none(), HeldValue::kHeld, kNull},
    {"decimal_comma", ValueType::Decimal, text("1,5"), HeldValue::kNotDecimal, {}},
    {"decimal_word", ValueType::Decimal, text("abc"), HeldValue::kNotDecimal, {}},
    {"decimal_empty", ValueType::Decimal, text(""), HeldValue::kNotDecimal, {}},
    {"decimal_point_alone", ValueType::Decimal, text("."), HeldValue::kNotDecimal, {}},
    {"decimal_exponent_alone", ValueType::Decimal, text("1e"), HeldValue::kNotDecimal, {}},
    {"decimal_hexadecimal", ValueType::Decimal, text("0x10"), HeldValue::kNotDecimal, {}},
    {"decimal_nan", ValueType::Decimal, real(kNaN), HeldValue::kNotDecimal, {}},
    {"decimal_infinity", ValueType::Decimal, real(kInfinity), HeldValue::kNotDecimal, {}},
    {"decimal_minus_infinity", ValueType::Decimal, real(-kInfinity), HeldValue::kNotDecimal, {}},
    {"decimal_text_nan", ValueType::Decimal, text("NaN"), HeldValue::kNotDecimal, {}},
    {"decimal_text_infinity", ValueType::Decimal, text("Infinity"), HeldValue::kNotDecimal, {}},
    {"decimal_text_beyond_a_double", ValueType::Decimal, text("1e400"), HeldValue::kNotDecimal, {}},
    // 2^53 + 1 has no double: it would be stored as another number.
    {"decimal_integer_no_double_holds", ValueType::Decimal, integer((qint64(1) << 53) + 1), HeldValue::kNotDecimal, {}},
    {"decimal_blob", ValueType::Decimal, blob("1.5"), HeldValue::kNotDecimal, {}},

    // TEXT: sound in its encoding, without NUL.
    {"text_czech", ValueType::Text, text("Příliš žluťoučký kůň"), HeldValue::kHeld, QStringLiteral("Příliš žluťoučký kůň")},
    {"text_empty", ValueType::Text, text(""), HeldValue::kHeld, QStringLiteral("")},
    {"text_none", ValueType::Text, none(), HeldValue::kHeld, kNull},
    {"text_utf16", ValueType::Text, textBytes(QByteArray("\x59\x01", 2), QStringConverter::Utf16LE), HeldValue::kHeld, QStringLiteral("ř")},
    {"text_broken_utf8", ValueType::Text, textBytes("\xc3\x28"), HeldValue::kNotText, {}},
    {"text_holding_nul", ValueType::Text, textBytes(QByteArray("A\0B", 3)), HeldValue::kNotText, {}},
    {"text_lone_surrogate_in_utf16", ValueType::Text, textBytes(QByteArray("\x00\xd8\x41\x00", 4), QStringConverter::Utf16LE),
     HeldValue::kNotText, {}},
    {"text_lone_low_surrogate_in_utf16", ValueType::Text, textBytes(QByteArray("\x41\x00\x00\xdc", 4), QStringConverter::Utf16LE),
     HeldValue::kNotText, {}},
    {"text_last_unit_a_high_surrogate_in_utf16", ValueType::Text, textBytes(QByteArray("\xd8\x00", 2), QStringConverter::Utf16BE),
     HeldValue::kNotText, {}},
    {"text_pair_in_utf16", ValueType::Text, textBytes(QByteArray("\x3d\xd8\x00\xde", 4), QStringConverter::Utf16LE), HeldValue::kHeld,
     QStringLiteral("\U0001F600")},
    {"text_surrogate_written_in_utf8", ValueType::Text, textBytes("\xed\xa0\x80"), HeldValue::kNotText, {}},
    {"text_longest", ValueType::Text, textBytes(QByteArray(dbengine::kLongestText, 'a')), HeldValue::kHeld,
     QString(dbengine::kLongestText, u'a')},
    // Restored as 70 MB, it was refused by the engine's English or taken by the transfer.
    {"text_one_beyond_the_longest", ValueType::Text, textBytes(QByteArray(dbengine::kLongestText + 1, 'a')), HeldValue::kTooLong, {}},
    {"text_one_beyond_the_longest_in_utf16", ValueType::Text,
     textBytes(QByteArray((dbengine::kLongestText + 1) * 2, 'a'), QStringConverter::Utf16LE), HeldValue::kTooLong, {}},
    {"decimal_beyond_the_longest_text", ValueType::Decimal, textBytes(QByteArray(dbengine::kLongestText + 1, '1')),
     HeldValue::kNotDecimal, {}},
    {"text_odd_byte_in_utf16", ValueType::Text, textBytes(QByteArray("\x41\x00\x00", 3), QStringConverter::Utf16LE),
     HeldValue::kNotText, {}},
    // Sent to the server as a blob, it arrived as the text "\x00ff".
    {"text_blob", ValueType::Text, blob(QByteArray("\x00\xff", 2)), HeldValue::kNotText, {}},
    {"text_blob_of_sound_utf8", ValueType::Text, blob("Kotel"), HeldValue::kNotText, {}},
    {"text_integer", ValueType::Text, integer(12), HeldValue::kNotText, {}},
    {"text_real", ValueType::Text, real(1.0), HeldValue::kNotText, {}},

    // INTEGER: heldInteger's rule.
    {"integer_text_between_blanks", ValueType::Integer, text(" +2 "), HeldValue::kHeld, qlonglong(2)},
    {"integer_date_as_a_number", ValueType::Integer, integer(20240305), HeldValue::kHeld, qlonglong(20240305)},
    {"integer_none", ValueType::Integer, none(), HeldValue::kHeld, kNull},
    {"integer_half", ValueType::Integer, real(1.5), HeldValue::kNotWhole, {}},
    {"integer_text_minus_zero", ValueType::Integer, text("-0"), HeldValue::kHeld, qlonglong(0)},
    {"integer_text_beyond", ValueType::Integer, text(" -99999999999999999999 "), HeldValue::kBeyondInt, {}},
    // One scan with the decimals': a point or an exponent makes no integer.
    // The longest text is a rule of texts: a number of more digits is still beyond an int.
    {"integer_text_beyond_the_longest_text", ValueType::Integer, textBytes(QByteArray(dbengine::kLongestText + 1, '9')),
     HeldValue::kBeyondInt, {}},
    {"integer_text_with_a_point", ValueType::Integer, text("1.0"), HeldValue::kNotWhole, {}},
    {"integer_text_with_a_point_alone", ValueType::Integer, text("1."), HeldValue::kNotWhole, {}},
    {"integer_text_with_an_exponent", ValueType::Integer, text("1e3"), HeldValue::kNotWhole, {}},
    {"integer_text_sign_alone", ValueType::Integer, text("+"), HeldValue::kNotWhole, {}},
    {"integer_text_blank_after_the_sign", ValueType::Integer, text("- 5"), HeldValue::kNotWhole, {}},
    {"integer_text_two_signs", ValueType::Integer, text("+-5"), HeldValue::kNotWhole, {}},
    {"integer_text_blank", ValueType::Integer, text(" "), HeldValue::kNotWhole, {}},
    {"integer_blob", ValueType::Integer, blob("1"), HeldValue::kNotWhole, {}},
    {"integer_beyond", ValueType::Integer, integer(2147483648), HeldValue::kBeyondInt, {}},

    // Truth values: 0 or 1 alone.
    {"flag_zero", ValueType::Flag, integer(0), HeldValue::kHeld, qlonglong(0)},
    {"flag_one_as_text", ValueType::Flag, text("1"), HeldValue::kHeld, qlonglong(1)},
    {"flag_one_as_whole_real", ValueType::Flag, real(1.0), HeldValue::kHeld, qlonglong(1)},
    {"flag_none", ValueType::Flag, none(), HeldValue::kHeld, kNull},
    // The register ticks it, and a filter of the true and the false leaves it out.
    {"flag_two", ValueType::Flag, integer(2), HeldValue::kNotFlag, {}},
    {"flag_true_of_another_program", ValueType::Flag, integer(-1), HeldValue::kNotFlag, {}},
    {"flag_half", ValueType::Flag, real(0.5), HeldValue::kNotFlag, {}},
    {"flag_beyond", ValueType::Flag, integer(4294967297), HeldValue::kNotFlag, {}},
    {"flag_blob", ValueType::Flag, blob("1"), HeldValue::kNotFlag, {}},
};

// Parameterised by RuleCase; it holds no state of its own.
class ValueRule : public ::testing::TestWithParam<RuleCase> {};

// Runs heldValue on one case and checks the fault first. A case expecting a fault ends there,
// because the value of a refused input is not part of the rule.
TEST_P(ValueRule, HoldsOnlyWhatIsOfItsType)
{
    const RuleCase& c = GetParam();
    const HeldValue held = schema::heldValue(c.type, c.stored);
    EXPECT_EQ(held.fault, c.fault);
    if (c.fault != HeldValue::kHeld)
        return;
    // Null must match null. This is checked apart from equality so that a held null and an
    // expected non-null are reported plainly.
    EXPECT_EQ(held.value.isNull(), c.held.isNull());
    if (!c.held.isNull()) {
        // Checks the type on its own. integer(3) in a Decimal column must come back as the double
        // 3.0, not as qlonglong 3, even where the two values would compare equal.
        EXPECT_EQ(held.value.typeId(), c.held.typeId());
        EXPECT_EQ(held.value, c.held);
    }
}

// Each generated test is named after its case. Names must therefore be unique and consist only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, ValueRule, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The server's copy form of a value, as a dump holds it.
TEST(StoredCopyField, ReadsEscapesAndNoValue)
{
    // In the copy form, \N is no value at all, not the two characters.
    EXPECT_EQ(schema::storedCopyField("\\N").storage, Storage::Null);
    // The field is unescaped: \t becomes a tab and a doubled backslash becomes one, so the 7
    // characters give the 5 bytes a, TAB, b, \, c.
    const StoredValue escaped = schema::storedCopyField("a\\tb\\\\c");
    EXPECT_EQ(escaped.storage, Storage::Text);
    EXPECT_EQ(escaped.bytes, QByteArray("a\tb\\c"));
    // An escaped NUL or a byte of no UTF-8 is no text, though the server's copy form carries it.
    EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedCopyField("A\\000B")).fault, HeldValue::kNotText);
    // The \x escape gives a byte that starts no valid UTF-8 sequence here, so the text is refused.
    EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedCopyField("\\xff(")).fault, HeldValue::kNotText);
    // Half of a UTF-16 pair written in UTF-8 bytes is no character.
    EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedCopyField("\\355\\240\\200A")).fault, HeldValue::kNotText);
    // The length rule applies to copy fields too: one byte beyond kLongestText is kTooLong, not
    // kNotText.
    EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedCopyField(QByteArray(dbengine::kLongestText + 1, 'a'))).fault,
              HeldValue::kTooLong);
}

// A value as the embedded engine stores it: its storage class and a text's own bytes.
TEST(StoredSqliteValue, KeepsTheStorageClassAndTheBytes)
{
    // A fresh name for each test keeps this connection apart from any other in Qt's registry of
    // named connections.
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    {
        // The database and the statement live in the inner block. This way they are destroyed
        // before removeDatabase runs, and Qt does not report the connection as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // An in-memory database: nothing is written to disk, and it is gone when the connection
        // closes.
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        // One row with each storage class in turn: NULL, integer, real, text, blob, and a text
        // made by casting bytes. The cast does not check UTF-8, so the broken bytes reach
        // storedValue as a text.
        dbengine::SqliteStatement row(db, QStringLiteral("SELECT NULL, 7, 1.5, 'ř', X'00FF', CAST(X'C328' AS TEXT)"), QStringLiteral("test"));
        // The statement must be stepped onto its single row before any column is read.
        ASSERT_TRUE(row.step());
        EXPECT_EQ(schema::storedValue(row, 0).storage, Storage::Null);
        EXPECT_EQ(schema::storedValue(row, 1).integer, 7);
        EXPECT_EQ(schema::storedValue(row, 2).real, 1.5);
        // The text comes back as its UTF-8 bytes, not as a decoded string.
        EXPECT_EQ(schema::storedValue(row, 3).bytes, QByteArray("ř"));
        // X'00FF' keeps the Blob class; it is not turned into text.
        EXPECT_EQ(schema::storedValue(row, 4).storage, Storage::Blob);
        // Read as a QString, the broken byte would have become a replacement character.
        EXPECT_EQ(schema::storedValue(row, 5).bytes, QByteArray("\xc3\x28"));
        // The stored value keeps the broken bytes, so the Text rule still sees them and refuses
        // them.
        EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedValue(row, 5)).fault, HeldValue::kNotText);
    }
    // Runs after the block, once no QSqlDatabase or statement still refers to the connection.
    QSqlDatabase::removeDatabase(name);
}

// A text of a UTF-16 file as it is stored: the engine's UTF-8 would have joined the lone surrogate
// with the letter after it into U+10041.
TEST(StoredSqliteValue, KeepsAUtf16FilesLoneSurrogate)
{
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA encoding = 'UTF-16be'")));
        // Casting a blob to TEXT takes its bytes as they are, in the database's encoding. This is
        // how a lone surrogate gets in.
        dbengine::SqliteStatement row(db, QStringLiteral("SELECT CAST(X'D8000041' AS TEXT), CAST(X'0159' AS TEXT)"), QStringLiteral("test"));
        ASSERT_TRUE(row.step());
        const StoredValue lone = schema::storedValue(row, 0);
        EXPECT_EQ(lone.encoding, QStringConverter::Utf16BE);
        // The four bytes come back unchanged, lone surrogate included, so the Text rule can see
        // it.
        EXPECT_EQ(lone.bytes, QByteArray("\xd8\x00\x00\x41", 4));
        EXPECT_EQ(schema::heldValue(ValueType::Text, lone).fault, HeldValue::kNotText);
        // A sound UTF-16 text in the same database is decoded to the right character.
        EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedValue(row, 1)).value, QVariant(QStringLiteral("ř")));
    }
    QSqlDatabase::removeDatabase(name);
}

// A text the server's driver gives is read as it is: a conversion to UTF-8 would hide a lone surrogate.
TEST(StoredDriverValue, KeepsALoneSurrogate)
{
    // A QString whose first unit is a lone high surrogate, followed by A.
    const QString lone = QString(QChar(0xd800)) + u'A';
    // storedDriverValue must keep the surrogate visible, so the Text rule refuses the value.
    EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedDriverValue(lone)).fault, HeldValue::kNotText);
    EXPECT_EQ(schema::heldValue(ValueType::Text, schema::storedDriverValue(QStringLiteral("Kotel ř"))).value,
              QVariant(QStringLiteral("Kotel ř")));
    // A driver text goes through the same rules as a stored text: blanks around an integer are
    // allowed, and the result is a qlonglong.
    EXPECT_EQ(schema::heldValue(ValueType::Integer, schema::storedDriverValue(QStringLiteral(" 12 "))).value, QVariant(qlonglong(12)));
    // The decimal rule reads the text "2.5" as the double 2.5.
    EXPECT_EQ(schema::heldValue(ValueType::Decimal, schema::storedDriverValue(QStringLiteral("2.5"))).value, QVariant(2.5));
}

// ---- what the program binds into a statement: the same rule for a text

struct StorableCase {
    // Names the generated test, so it must be unique and made of letters, digits and underscores.
    const char* name;
    // The value as the program would bind it into a statement.
    QVariant value;
    const char* reason;   // empty: stored
};
// Lets gtest name a failing parameter by its name.
void PrintTo(const StorableCase& c, std::ostream* os) { *os << c.name; }

const StorableCase kStorableCases[] = {
    {"czech_text", QStringLiteral("Příliš žluťoučký kůň \U0001F600"), ""},
    {"longest_text", QString(dbengine::kLongestText, u'a'), ""},
    {"no_value", QVariant(), ""},
    {"whole_number", QVariant(qlonglong(5)), ""},
    {"real_number", QVariant(2.5), ""},
    {"last_day", QVariant(QDate(9999, 12, 31)), ""},
    {"first_day", QVariant(QDate(1, 1, 1)), ""},
    // Pasted into a name, saved without a word, and every later backup could not be restored.
    {"text_holding_nul", QString(QStringLiteral("Kotelna")) + QChar(0) + u'2', "Text obsahuje znak NUL, který program neukládá."},
    {"text_lone_high_surrogate", QString(QChar(0xd800)) + u'A',
     "Text obsahuje neúplný znak (polovinu dvojice UTF-16), který program neukládá."},
    {"text_lone_low_surrogate", QString(u'A') + QChar(0xdc00),
     "Text obsahuje neúplný znak (polovinu dvojice UTF-16), který program neukládá."},
    {"text_too_long", QString(dbengine::kLongestText + 1, u'a'),
     "Text je delší, než program uloží (nejvýše 1\u00a0000\u00a0000 znaků)."},
    {"not_a_number", QVariant(kNaN), "Hodnota není konečné číslo, program ji neuloží."},
    {"infinity", QVariant(-kInfinity), "Hodnota není konečné číslo, program ji neuloží."},
    {"date_after_9999", QVariant(QDate(10000, 1, 1)), "Datum s rokem 10000 program neuloží, ukládá roky 1 až 9999."},
    {"date_before_christ", QVariant(QDate(-44, 3, 15)), "Datum s rokem -44 program neuloží, ukládá roky 1 až 9999."},
    {"moment_after_9999", QVariant(QDateTime(QDate(10000, 1, 1), QTime(8, 0))),
     "Datum s rokem 10000 program neuloží, ukládá roky 1 až 9999."},
};

class StorableValue : public ::testing::TestWithParam<StorableCase> {};

TEST_P(StorableValue, IsRefusedInTheProgramsWordsWhenTheRestoreWouldRefuseIt)
{
    // Compared as std::string, so a failure shows both UTF-8 texts.
    EXPECT_EQ(dbengine::unstorableReason(GetParam().value).toStdString(), GetParam().reason);
}

// Each generated test is named after its case.
INSTANTIATE_TEST_SUITE_P(Values, StorableValue, ::testing::ValuesIn(kStorableCases),
                         [](const ::testing::TestParamInfo<StorableCase>& info) { return std::string(info.param.name); });

// ---- the words of a refusal, and the row it names

struct ReasonCase {
    // Labels the failing line, since all cases run in one test.
    const char* name;
    HeldValue::Fault fault;
    const char* reason;
};

TEST(ValueReason, NamesTheColumnAndWhatTheValueIsNot)
{
    // One case per fault. kHeld gives an empty text, so a caller can treat an empty reason as "no
    // refusal".
    const ReasonCase cases[] = {
        {"not_whole", HeldValue::kNotWhole, "sloupec t.c obsahuje hodnotu, která není celé číslo"},
        {"beyond_int", HeldValue::kBeyondInt, "sloupec t.c obsahuje číslo mimo rozsah programu"},
        {"not_flag", HeldValue::kNotFlag, "sloupec t.c obsahuje hodnotu, která není 0 ani 1"},
        {"not_decimal", HeldValue::kNotDecimal, "sloupec t.c obsahuje hodnotu, která není číslo"},
        {"not_text", HeldValue::kNotText, "sloupec t.c obsahuje hodnotu, která není text"},
        {"too_long", HeldValue::kTooLong, "sloupec t.c obsahuje text delší než 1\u00a0000\u00a0000 znaků"},
        {"not_date", HeldValue::kNotDate, "sloupec t.c obsahuje hodnotu, která není datum"},
        {"not_moment", HeldValue::kNotMoment, "sloupec t.c obsahuje hodnotu, která není datum a čas"},
        {"held", HeldValue::kHeld, ""},
    };
    for (const ReasonCase& c : cases)
        EXPECT_EQ(schema::valueReason(QStringLiteral("t.c"), {c.fault, {}}).toStdString(), c.reason) << c.name;
}

struct RowCase {
    const char* name;
    const char* table;
    // Column names in the order of the row's values; the two lists pair by position.
    QStringList columns;
    // The stored values of one row, one per column.
    QList<StoredValue> row;
    // The expected refusal. An empty text means the row is held.
    const char* refusal;   // empty: held
};
// Lets gtest name a failing parameter by its name.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// The refusal names the table and the column. It then names the row by its key's value when the
// key is itself held, with a text key in quotes, and otherwise by the place passed to hold. NOT
// NULL faults use a wording about the table. A column the version has no rule for is not refused
// here.
const RowCase kRowCases[] = {
    {"held", "tns_prostory", {"datum_provozni", "id", "tns_objem"}, {text("2024-03-05"), integer(7), real(2.5)}, ""},
    {"named_by_its_key", "tns_prostory", {"datum_provozni", "id"}, {text("05.01.2023"), integer(7)},
     "sloupec tns_prostory.datum_provozni obsahuje hodnotu, která není datum (záznam s id 7)"},
    // The key itself can name no row: its place among the rows does.
    {"named_by_its_place_when_the_key_is_the_fault", "tns_prostory", {"id", "datum_provozni"}, {text("sedm"), text("2024-03-05")},
     "sloupec tns_prostory.id obsahuje hodnotu, která není celé číslo (záznam č. 3)"},
    {"named_by_its_place_when_the_key_holds_no_number", "tns_prostory", {"datum_provozni", "id"}, {integer(20240305), text("sedm")},
     "sloupec tns_prostory.datum_provozni obsahuje hodnotu, která není datum (záznam č. 3)"},
    {"text_key_quoted", "normy_predcisli", {"popis", "pre_cislo"}, {blob("x"), text("EN 13")},
     "sloupec normy_predcisli.popis obsahuje hodnotu, která není text (záznam s pre_cislo „EN 13“)"},
    // NOT NULL is the schema's rule: told as a broken one.
    {"no_value_where_the_schema_needs_one", "manometr", {"id", "man_umisteni"}, {integer(4), none()},
     "tabulka manometr obsahuje záznam bez hodnoty ve sloupci man_umisteni (záznam s id 4)"},
    // Without the rule SQLite gives a key left without a value the next free id.
    {"key_without_a_value", "revize", {"id", "cislo"}, {none(), text("R1")},
     "tabulka revize obsahuje záznam bez hodnoty ve sloupci id (záznam č. 3)"},
    {"column_the_version_lacks_is_left_to_the_schema_check", "revize", {"id", "navic"}, {integer(1), blob("x")}, ""},
};

// Parameterised by RowCase; it holds no state of its own.
class RowRule : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowRule, NamesTableColumnAndRow)
{
    const RowCase& c = GetParam();
    // The rules come from the current schema version, so the cases use that version's tables and
    // columns.
    const int version = schema::schemaVersion();
    // Built for one table and one column order; hold reads the row by that order.
    const schema::RowRules rules(schema::columnRulesOfVersion(version), version, QString::fromUtf8(c.table), c.columns);
    QVariantList held;
    // 3 is the row's place, used only when the key cannot name the row. held receives the
    // converted values, but only the refusal text is checked.
    EXPECT_EQ(rules.hold(c.row, 3, held).toStdString(), c.refusal);
}

// Each generated test is named after its case.
INSTANTIATE_TEST_SUITE_P(Rows, RowRule, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Every column of every version has a rule; the schema's truth values, dates and keys read by theirs.
TEST(ColumnRules, FollowTheSchema)
{
    // Checks every version from 1 to the current one: every column that tablesOfVersion lists must
    // have a rule in that version's rules. A failure prints the version and table.column.
    for (int version = 1; version <= schema::schemaVersion(); ++version) {
        const schema::TableRules rules = schema::columnRulesOfVersion(version);
        const schema::TableColumns tables = schema::tablesOfVersion(version);
        for (auto table = tables.cbegin(); table != tables.cend(); ++table)
            for (const QString& column : table.value())
                EXPECT_TRUE(rules.value(table.key()).contains(column)) << version << " " << table.key().toStdString() << "." << column.toStdString();
    }
    // Spot checks against the current version's rules only.
    const schema::TableRules rules = schema::columnRulesOfVersion(schema::schemaVersion());
    // Looks up the rule of one column, taking the names as UTF-8 so that non-ASCII table names
    // such as testy_otázky can be written plainly.
    const auto rule = [&](const char* table, const char* column) { return rules.value(QString::fromUtf8(table)).value(QString::fromUtf8(column)); };
    EXPECT_EQ(rule("tns_prostory", "datum_provozni").type, ValueType::Date);
    // The same type can be nullable in one column and not in another, so type and nullable are
    // checked separately.
    EXPECT_TRUE(rule("tns_prostory", "datum_provozni").nullable);
    EXPECT_EQ(rule("revizeneprovedene_vypocet", "datum").type, ValueType::Date);
    EXPECT_FALSE(rule("revizeneprovedene_vypocet", "datum").nullable);
    EXPECT_EQ(rule("velunlog", "datum_chyby").type, ValueType::Moment);
    EXPECT_EQ(rule("cenik", "cena").type, ValueType::Decimal);
    EXPECT_EQ(rule("revize", "fakturovano").type, ValueType::Flag);
    EXPECT_EQ(rule("testy_otázky", "o20").type, ValueType::Flag);
    EXPECT_EQ(rule("revizeneprovedene_vypocet", "cislo_seznamu").type, ValueType::Integer);
    EXPECT_EQ(rule("normy_predcisli", "pre_cislo").type, ValueType::Text);
    EXPECT_FALSE(rule("normy_predcisli", "pre_cislo").nullable);
    EXPECT_FALSE(rule("revize", "id").nullable);
}

// ---- the marker's rows

struct MarkerRowsCase {
    // Labels the failing line, since all cases run in one test.
    const char* name;
    // The marker rows as read, in reading order.
    QList<schema::MarkerRow> rows;
    // The expected version. 0 stands for no version, since value_or(0) maps an empty result to it.
    int version;   // 0: none
};

// Builds a marker row from its id, application and version values, in that order.
schema::MarkerRow markerRow(StoredValue id, StoredValue application, StoredValue version)
{
    return {std::move(id), std::move(application), std::move(version)};
}

TEST(MarkedVersion, NeedsOneRowOfOurs)
{
    // A version is marked only by exactly one row whose id is 1, whose application is the text
    // "revize", and whose version is a whole number above 0. Numbers may come as text with blanks,
    // as in " 4 ". Two rows are refused even when both would pass. Another id, a blob application,
    // a version of 0 or a version of 1.5 all give no version.
    const MarkerRowsCase cases[] = {
        {"ours", {markerRow(integer(1), text("revize"), integer(7))}, 7},
        {"texts", {markerRow(text("1"), text("revize"), text(" 4 "))}, 4},
        // The first row read decided: an open ran the upgrade steps again over current data.
        {"two_rows", {markerRow(integer(1), text("revize"), integer(4)), markerRow(integer(1), text("revize"), integer(7))}, 0},
        {"none", {}, 0},
        {"another_id", {markerRow(integer(2), text("revize"), integer(7))}, 0},
        {"another_application", {markerRow(integer(1), text("jiná"), integer(7))}, 0},
        {"application_as_a_blob", {markerRow(integer(1), blob("revize"), integer(7))}, 0},
        {"version_zero", {markerRow(integer(1), text("revize"), integer(0))}, 0},
        {"version_half", {markerRow(integer(1), text("revize"), real(1.5))}, 0},
    };
    for (const MarkerRowsCase& c : cases)
        EXPECT_EQ(schema::markedVersion(c.rows).value_or(0), c.version) << c.name;
}

}  // namespace
