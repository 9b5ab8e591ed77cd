/*
 * Reads a value from outside (a row of an embedded file, a field of the server's copy text, or a
 * value from a Qt driver) into a StoredValue, then applies the rule of a column type to hold it as
 * it is or refuse it with a fault. The three stored functions only record the storage class and
 * the raw bytes with their encoding. heldValue picks one rule for each ValueType, and each rule
 * returns held(value) or notHeld(fault). Text is decoded and checked by decodedText and soundText
 * before any rule reads its content. valueReason turns a fault into the user's message for the
 * column.
 */
#include "database/schema/ValueRules.h"

#include "database/engine/CopyIn.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorableValues.h"
#include "database/schema/NumberText.h"
#include "database/schema/HeldValues.h"

#include <QDate>
#include <QSysInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace schema {

namespace {

using Storage = StoredValue::Storage;

// A held result carries kHeld and its value, a refusal carries its fault and a null value; none is
// a held null, the result these rules give for a stored Null.
HeldValue held(QVariant value) { return {HeldValue::kHeld, std::move(value)}; }
HeldValue notHeld(HeldValue::Fault fault) { return {fault, {}}; }
HeldValue none() { return held(QVariant()); }

// The bytes of a text as a text, nullopt when they are not sound in their encoding. The decoder
// of UTF-16 passes a lone surrogate and a last odd byte without an error: the text's rule
// (dbengine::textFault) refuses the one, the other is refused here.
std::optional<QString> decodedText(const StoredValue& stored)
{
    // In UTF-16 an odd count, such as 5 bytes, leaves half a code unit; UTF-8 is left to the
    // decoder's own error.
    if (stored.encoding != QStringConverter::Utf8 && stored.bytes.size() % 2 != 0)
        return std::nullopt;
    // Stateless decodes the whole buffer in one call with nothing carried over; ConvertInitialBom
    // keeps a leading byte-order mark as a character instead of dropping it.
    QStringDecoder decode(stored.encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decode(stored.bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

// The bytes of a text as a text of sound characters without a NUL (dbengine::textFault), of any
// length: a number written as a text is read whatever its length, a text as a text is held to it.
std::optional<QString> soundText(const StoredValue& stored)
{
    std::optional<QString> text = decodedText(stored);
    if (!text)
        return std::nullopt;
    // TooLong passes here, because a number or date is read whatever the length of its text; only
    // textRule refuses long text, and it calls decodedText itself for that.
    switch (dbengine::textFault(*text)) {
    case dbengine::TextFault::None:
    case dbengine::TextFault::TooLong:
        return text;
    case dbengine::TextFault::Nul:
    case dbengine::TextFault::LoneSurrogate:
        break;
    }
    return std::nullopt;
}

// The value as the Qt driver of the embedded engine reads it, for heldInteger.
QVariant driverValue(const StoredValue& stored)
{
    switch (stored.storage) {
    case Storage::Null:
        return {};
    case Storage::Integer:
        return QVariant(qlonglong(stored.integer));
    case Storage::Real:
        return QVariant(stored.real);
    case Storage::Text:
        // A text that is not sound reaches heldInteger as one replacement character instead of its
        // broken bytes.
        return QVariant(soundText(stored).value_or(QString(QChar::ReplacementCharacter)));
    case Storage::Blob:
        break;
    }
    // A blob reaches heldInteger as its bytes.
    return QVariant(stored.bytes);
}

HeldValue integerRule(const StoredValue& stored)
{
    // heldInteger's three outcomes map one to one onto HeldValue's faults.
    const HeldInteger integer = heldInteger(driverValue(stored));
    switch (integer.fault) {
    case HeldInteger::kHeld:
        return held(integer.value);
    case HeldInteger::kNotWhole:
        return notHeld(HeldValue::kNotWhole);
    case HeldInteger::kBeyondInt:
        break;
    }
    return notHeld(HeldValue::kBeyondInt);
}

HeldValue flagRule(const StoredValue& stored)
{
    // A flag must first be an integer, and any integer fault becomes kNotFlag: 2.5 gives kNotFlag,
    // not kNotWhole.
    const HeldValue integer = integerRule(stored);
    if (integer.fault != HeldValue::kHeld)
        return notHeld(HeldValue::kNotFlag);
    // A null passes as no value; among integers only 0 and 1 pass, so 2 is kNotFlag.
    if (integer.value.isNull() || integer.value.toLongLong() == 0 || integer.value.toLongLong() == 1)
        return integer;
    return notHeld(HeldValue::kNotFlag);
}

// A decimal number between blanks (numberText), finite.
std::optional<double> decimalText(QStringView text)
{
    // numberText finds the number between blanks, and its text must then convert to a finite
    // double; a text such as 1e400, beyond a double's range, fails one check or the other.
    const std::optional<NumberText> number = numberText(text);
    if (!number)
        return std::nullopt;
    bool ok = false;
    const double value = number->number.toString().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

HeldValue decimalRule(const StoredValue& stored)
{
    switch (stored.storage) {
    case Storage::Null:
        return none();
    case Storage::Integer: {
        // An integer is held only when the double keeps it exactly: 9007199254740993 becomes
        // 9007199254740992.0, which casts back unequal, so it is refused.
        const double value = double(stored.integer);
        // 2^63 rounds up beyond every integer: the comparison below would wrap.
        if (std::fabs(value) < 9.2233720368547758e18 && qint64(value) == stored.integer)
            return held(value);
        break;
    }
    case Storage::Real:
        // A real is held unless it is NaN or infinite.
        if (std::isfinite(stored.real))
            return held(stored.real);
        break;
    case Storage::Text:
        // A text must decode soundly and be a finite decimal number.
        if (const std::optional<QString> text = soundText(stored))
            if (const std::optional<double> value = decimalText(*text))
                return held(*value);
        break;
    case Storage::Blob:
        break;
    }
    return notHeld(HeldValue::kNotDecimal);
}

HeldValue textRule(const StoredValue& stored)
{
    if (stored.storage == Storage::Null)
        return none();
    // This rule calls decodedText instead of soundText, so that an overlong text gets its own
    // fault, kTooLong; numbers and blobs are kNotText.
    if (stored.storage == Storage::Text) {
        if (std::optional<QString> text = decodedText(stored)) {
            switch (dbengine::textFault(*text)) {
            case dbengine::TextFault::None:
                return held(std::move(*text));
            case dbengine::TextFault::TooLong:
                return notHeld(HeldValue::kTooLong);
            case dbengine::TextFault::Nul:
            case dbengine::TextFault::LoneSurrogate:
                break;
            }
        }
    }
    return notHeld(HeldValue::kNotText);
}

// The number of count digits from at on; -1 when they are not all digits.
int digitsAt(QStringView text, qsizetype at, int count)
{
    // For example, digitsAt("2023-05-01", 5, 2) reads '0' and '5' and gives 5; a position past the
    // end or a non-digit gives -1.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
            return -1;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// A real calendar day written exactly YYYY-MM-DD at the start of text.
bool startsWithDay(QStringView text)
{
    // Dashes must sit at positions 4 and 7; anything after position 10 is left for the caller to
    // check.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // A -1 from digitsAt fails the >= checks; QDate refuses month 0, day 0 and days such as
    // 2023-02-29, and year >= 1 refuses 0000.
    return year >= 1 && month >= 0 && day >= 0 && QDate(year, month, day).isValid();
}

// A time of day HH:MM:SS at at, to the second: a fraction only of zeros.
bool isTimeOfDay(QStringView text, qsizetype at)
{
    // The colons must sit at at+2 and at+5, and the eight characters HH:MM:SS must fit in the
    // text.
    if (text.size() < at + 8 || text[at + 2] != u':' || text[at + 5] != u':')
        return false;
    const int hours = digitsAt(text, at, 2);
    const int minutes = digitsAt(text, at + 3, 2);
    const int seconds = digitsAt(text, at + 6, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return false;
    const QStringView fraction = text.sliced(at + 8);
    if (fraction.isEmpty())
        return true;
    // A fraction is a dot and one to six digits, all of them zero: ".000" passes, while ".5" and
    // seven zeros are refused.
    if (fraction.size() < 2 || fraction.size() > 7 || fraction[0] != u'.')
        return false;
    for (QChar digit : fraction.sliced(1))
        if (digit != u'0')
            return false;
    return true;
}

HeldValue dateRule(const StoredValue& stored)
{
    if (stored.storage == Storage::Null)
        return none();
    if (stored.storage == Storage::Text)
        if (std::optional<QString> text = soundText(stored); text && text->size() == 10 && startsWithDay(*text))
            return held(std::move(*text));
    return notHeld(HeldValue::kNotDate);
}

HeldValue momentRule(const StoredValue& stored)
{
    if (stored.storage == Storage::Null)
        return none();
    if (stored.storage == Storage::Text)
        if (std::optional<QString> text = soundText(stored);
            text && startsWithDay(*text) && text->size() > 10 && (text->at(10) == u' ' || text->at(10) == u'T')
            && isTimeOfDay(*text, 11))
            return held(std::move(*text));
    return notHeld(HeldValue::kNotMoment);
}

}  // namespace

// Null leaves the default Null; a text keeps the bytes and encoding the file stores; every other
// class goes through the driver's value.
StoredValue storedValue(const dbengine::SqliteStatement& row, int column)
{
    StoredValue stored;
    if (row.isNull(column))
        return stored;
    if (row.isText(column)) {
        const dbengine::StoredText text = row.storedText(column);
        stored.storage = Storage::Text;
        stored.bytes = text.bytes.toByteArray();
        stored.encoding = text.encoding;
        return stored;
    }
    return storedDriverValue(row.value(column));
}

StoredValue storedCopyField(QByteArrayView field)
{
    StoredValue stored;
    // With no bytes from copyTextBytes the field stays Null; otherwise it is a text in the default
    // UTF-8.
    if (const std::optional<QByteArray> text = dbengine::copyTextBytes(field)) {
        stored.storage = Storage::Text;
        stored.bytes = *text;
    }
    return stored;
}

StoredValue storedDriverValue(const QVariant& value)
{
    StoredValue stored;
    if (value.isNull())
        return stored;
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        stored.storage = Storage::Integer;
        // Signed types of up to 64 bits keep their value.
        stored.integer = value.toLongLong();
        break;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // The server's driver gives a bigint from 0 up unsigned.
        stored.storage = Storage::Integer;
        // A value above qint64's maximum is clamped to it, so 2^64-1 is stored as
        // 9223372036854775807.
        stored.integer = qint64(std::min(value.toULongLong(), quint64(std::numeric_limits<qint64>::max())));
        break;
    case QMetaType::Double:
        stored.storage = Storage::Real;
        stored.real = value.toDouble();
        break;
    case QMetaType::QString: {
        // Its UTF-16 as it is: a conversion would hide a lone surrogate.
        const QString text = value.toString();
        stored.storage = Storage::Text;
        stored.bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        // The code units are copied in the machine's own byte order, so the encoding is named for
        // that order.
        stored.encoding = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        break;
    }
    // Every other type is a blob; only a QByteArray brings its bytes, any other type gives an
    // empty blob.
    default:
        stored.storage = Storage::Blob;
        if (value.typeId() == QMetaType::QByteArray)
            stored.bytes = value.toByteArray();
        break;
    }
    return stored;
}

HeldValue heldValue(ValueType type, const StoredValue& stored)
{
    switch (type) {
    case ValueType::Integer:
        return integerRule(stored);
    case ValueType::Flag:
        return flagRule(stored);
    case ValueType::Decimal:
        return decimalRule(stored);
    case ValueType::Text:
        return textRule(stored);
    case ValueType::Date:
        return dateRule(stored);
    case ValueType::Moment:
        break;
    }
    // Moment leaves the switch and falls through to its rule here.
    return momentRule(stored);
}

QString valueReason(const QString& column, const HeldValue& held)
{
    // notA fills the shared sentence with the column and what the value is not; kNotWhole and
    // kBeyondInt reuse unheldReason's wording through a HeldInteger with the same fault.
    const auto notA = [&](const char* what) {
        return QStringLiteral("sloupec %1 obsahuje hodnotu, která není %2").arg(column, QString::fromUtf8(what));
    };
    switch (held.fault) {
    case HeldValue::kHeld:
        // An empty reason tells the caller that the column can hold the value.
        return {};
    case HeldValue::kNotWhole:
        return unheldReason(column, {HeldInteger::kNotWhole, {}});
    case HeldValue::kBeyondInt:
        return unheldReason(column, {HeldInteger::kBeyondInt, {}});
    case HeldValue::kNotFlag:
        return notA("0 ani 1");
    case HeldValue::kNotDecimal:
        return notA("číslo");
    case HeldValue::kNotText:
        return notA("text");
    case HeldValue::kTooLong:
        return QStringLiteral("sloupec %1 obsahuje text delší než %2 znaků").arg(column, dbengine::longestTextShown());
    case HeldValue::kNotDate:
        return notA("datum");
    case HeldValue::kNotMoment:
        break;
    }
    return notA("datum a čas");
}

}  // namespace schema
