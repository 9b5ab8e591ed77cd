/*
 * Turns PostgreSQL column values, given in their text output, into stored values by the storage
 * that the column's server type implies. serverStorage maps a type name to a storage.
 * storedServerText parses the text by that storage and falls back to a text value when it does not
 * parse; storedServerCopyField first turns a copy field into that text. serverColumnTypes reads
 * each column's type from the server catalogue. isServerTypeOf checks a type against the one the
 * schema gives a value type.
 */
#include "database/schema/ServerValues.h"

#include "database/engine/CopyIn.h"
#include "database/engine/PreparedQuery.h"

#include <QSqlQuery>

#include <charconv>
#include <cmath>
#include <limits>

namespace schema {

namespace {

using Storage = StoredValue::Storage;

// Keeps the bytes as given; used for every text that does not parse as its storage.
StoredValue textValue(const QByteArray& text)
{
    StoredValue stored;
    stored.storage = Storage::Text;
    stored.bytes = text;
    return stored;
}

std::optional<qint64> wholeNumberText(const QByteArray& text)
{
    qint64 value = 0;
    // The whole text must be consumed, with no spaces or plus sign. An out-of-range number such as
    // 9223372036854775808 also gives nullopt and stays a text.
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (error != std::errc() || end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

// A number as the server writes a real or a numeric: beyond a double an infinity, too small for
// one a NaN (no number the program holds).
std::optional<double> realText(const QByteArray& text)
{
    double value = 0;
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const auto [at, error] = std::from_chars(begin, end, value);
    // Trailing characters reject the text even when it overflowed.
    if (at != end)
        return std::nullopt;
    if (error == std::errc())
        return value;
    if (error != std::errc::result_out_of_range)
        return std::nullopt;
    const bool negative = text.startsWith('-');
    const QByteArray magnitude = negative ? text.mid(1) : text;
    // A magnitude starting with 0 or a point is below one, so its range error means too small. For
    // example, 0. followed by 400 zeros and a 1 gives NaN, while a 1 followed by 400 digits gives
    // infinity.
    if (magnitude.startsWith('0') || magnitude.startsWith('.'))
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 for any character that is not a hex digit; byteaText rejects it.
    return -1;
}

// bytea's output: "\x" and hex digits, or the escape form (\\ and \ooo, any other byte itself).
std::optional<QByteArray> byteaText(const QByteArray& text)
{
    QByteArray bytes;
    if (text.startsWith("\\x")) {
        // After "\x", two digits make each byte, so the whole size is even; an odd size leaves
        // half a byte. For example, "\x4142" has size 6 and gives two bytes.
        if (text.size() % 2 != 0)
            return std::nullopt;
        for (qsizetype i = 2; i < text.size(); i += 2) {
            const int high = hexDigit(text.at(i));
            const int low = hexDigit(text.at(i + 1));
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += char(high * 16 + low);
        }
        return bytes;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\\') {
            bytes += text.at(i);
        } else if (text.mid(i + 1, 1) == "\\") {
            bytes += '\\';
            ++i;
        } else {
            const QByteArray octal = text.mid(i + 1, 3);
            // A first digit of 0 to 3 keeps the value within a byte: octal 377 is 255.
            if (octal.size() != 3 || octal.at(0) < '0' || octal.at(0) > '3' || octal.at(1) < '0' || octal.at(1) > '7'
                || octal.at(2) < '0' || octal.at(2) > '7')
                return std::nullopt;
            // For example, "\101" gives 1*64 + 0*8 + 1 = 65.
            bytes += char((octal.at(0) - '0') * 64 + (octal.at(1) - '0') * 8 + (octal.at(2) - '0'));
            i += 3;
        }
    }
    return bytes;
}

// A type's name without quotes, its schema or letter case.
QString plainType(QString type)
{
    // For example, pg_catalog."numeric"(10,2) becomes numeric(10,2); 11 is the length of
    // "pg_catalog.".
    type.remove(u'"');
    type = type.trimmed().toLower();
    if (type.startsWith(QLatin1String("pg_catalog.")))
        type = type.mid(11);
    return type;
}

}  // namespace

StoredValue::Storage serverStorage(QString type)
{
    type = plainType(type);
    if (type == u"smallint" || type == u"integer" || type == u"bigint")
        return Storage::Integer;
    if (type == u"real" || type == u"double precision" || type == u"numeric" || type.startsWith(QLatin1String("numeric(")))
        return Storage::Real;
    if (type == u"bytea")
        return Storage::Blob;
    // Any other type, such as date, timestamp or character varying, is read as text.
    return Storage::Text;
}

StoredValue storedServerText(const std::optional<QByteArray>& text, StoredValue::Storage storage)
{
    // No text means no value: the default StoredValue.
    if (!text)
        return {};
    StoredValue stored;
    switch (storage) {
    case Storage::Integer:
        if (const std::optional<qint64> value = wholeNumberText(*text)) {
            stored.storage = Storage::Integer;
            stored.integer = *value;
            return stored;
        }
        break;
    case Storage::Real:
        if (const std::optional<double> value = realText(*text)) {
            stored.storage = Storage::Real;
            stored.real = *value;
            return stored;
        }
        break;
    case Storage::Blob:
        if (std::optional<QByteArray> bytes = byteaText(*text)) {
            stored.storage = Storage::Blob;
            stored.bytes = std::move(*bytes);
            return stored;
        }
        break;
    case Storage::Null:
    case Storage::Text:
        break;
    }
    // Reached for text storage and for any failed parse, so "abc" in an integer column stays a
    // text for the column's rule to judge.
    return textValue(*text);
}

StoredValue storedServerCopyField(QByteArrayView field, StoredValue::Storage storage)
{
    // copyTextBytes gives the optional text that storedServerText takes.
    return storedServerText(dbengine::copyTextBytes(field), storage);
}

QMap<QString, QString> serverColumnTypes(const QSqlDatabase& db, const QString& table, const QString& source)
{
    // Only user columns (attnum > 0) that are not dropped, of the table of exactly that name in
    // public; the name is bound, not spliced.
    QSqlQuery q = dbengine::runPrepared(db,
                                        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                                       "JOIN pg_class c ON c.oid = a.attrelid "
                                                       "WHERE c.relnamespace = 'public'::regnamespace AND c.relname = ? "
                                                       "AND a.attnum > 0 AND NOT a.attisdropped"),
                                        {table}, source);
    QMap<QString, QString> types;
    while (q.next())
        types.insert(q.value(0).toString(), q.value(1).toString());
    return types;
}

bool isServerTypeOf(const QString& type, ValueType valueType)
{
    const QString plain = plainType(type);
    switch (valueType) {
    case ValueType::Integer:
    case ValueType::Flag:
        // A flag is an integer column on the server as well.
        return plain == u"integer";
    case ValueType::Decimal:
        return plain == u"double precision";
    case ValueType::Text:
        return plain == u"text";
    case ValueType::Date:
        return plain == u"date";
    case ValueType::Moment:
        // Moment breaks out to the comparison below, the name format_type writes for timestamp(0).
        break;
    }
    return plain == u"timestamp(0) without time zone";
}

}  // namespace schema
