#include "database/schema/ValueRules.h"

#include "database/engine/CopyIn.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/HeldValues.h"
#include "database/schema/OutsideChecks.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace schema {

namespace {

using Storage = StoredValue::Storage;

HeldValue held(QVariant value) { return {HeldValue::kHeld, std::move(value)}; }
HeldValue notHeld(HeldValue::Fault fault) { return {fault, {}}; }
HeldValue none() { return held(QVariant()); }

// The truth values of the schema: INTEGER columns that hold 0 or 1 alone. The schema declares
// them INTEGER like any number; the program's check boxes and filters read nothing else.
bool isFlag(const QString& table, const QString& column)
{
    static const QMap<QString, QStringList> flags = [] {
        QStringList questionFlags{QStringLiteral("obsluha")};
        for (int circuit = 1; circuit <= 20; ++circuit)
            questionFlags << QStringLiteral("o%1").arg(circuit);
        return QMap<QString, QStringList>{
            {QStringLiteral("tns_specifikace"), {QStringLiteral("vyrazena"), QStringLiteral("mimo_provoz")}},
            {QStringLiteral("tns_prostory"), {QStringLiteral("vyhrazeny")}},
            {QStringLiteral("revize"), {QStringLiteral("fakturovano"), QStringLiteral("vytistena")}},
            {QStringLiteral("zavady"), {QStringLiteral("pridat")}},
            {QStringLiteral("doporuceni"), {QStringLiteral("pridat")}},
            {QStringLiteral("vyjadreni"), {QStringLiteral("pridat")}},
            {QStringLiteral("testy_okruhy"), {QStringLiteral("pro_revizaky"), QStringLiteral("pro_obsluhy")}},
            {QStringLiteral("testy_otázky"), questionFlags},
        };
    }();
    return flags.value(table).contains(column);
}

ValueType typeOfDeclared(const QString& table, const QString& column, const QString& declared)
{
    const QString type = declared.toUpper();
    if (type == QLatin1String("INTEGER"))
        return isFlag(table, column) ? ValueType::Flag : ValueType::Integer;
    if (type == QLatin1String("DOUBLE PRECISION"))
        return ValueType::Decimal;
    if (type == QLatin1String("TEXT"))
        return ValueType::Text;
    if (type == QLatin1String("DATE"))
        return ValueType::Date;
    if (type == QLatin1String("TIMESTAMP(0)"))
        return ValueType::Moment;
    throw RuntimeError(kSchemaError, QStringLiteral("Column %1.%2 has a type without a rule: %3").arg(table, column, declared),
                       QStringLiteral("schema"));
}

TableRules readRules(int version)
{
    const QString name = QStringLiteral("revize_value_rules_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    TableRules rules;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw dbengine::SqlFailure(db.lastError(), db, QStringLiteral("schema"));
        for (const QString& statement : schemaStatementsOfVersion(Engine::SQLite, version))
            runStatement(db, statement);
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("SELECT lower(t.name), lower(c.name), c.type, c.\"notnull\", c.pk "
                                         "FROM sqlite_schema t, pragma_table_info(t.name) c "
                                         "WHERE t.type = 'table' AND substr(t.name, 1, 7) <> 'sqlite_'")))
            throw dbengine::SqlFailure(columns.lastError(), db, QStringLiteral("schema"));
        while (columns.next()) {
            const QString table = columns.value(0).toString();
            const QString column = columns.value(1).toString();
            rules[table].insert(column, {typeOfDeclared(table, column, columns.value(2).toString()),
                                         columns.value(3).toInt() == 0 && columns.value(4).toInt() == 0});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rules;
}

// The bytes of a text as a text, nullopt when they are not sound in their encoding or hold a NUL.
// The decoder of UTF-16 passes a lone surrogate and a last odd byte without an error.
std::optional<QString> soundText(const StoredValue& stored)
{
    if (stored.encoding != QStringConverter::Utf8 && stored.bytes.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder decode(stored.encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decode(stored.bytes);
    if (decode.hasError() || !text.isValidUtf16() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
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
        return QVariant(soundText(stored).value_or(QString(QChar::ReplacementCharacter)));
    case Storage::Blob:
        break;
    }
    return QVariant(stored.bytes);
}

HeldValue integerRule(const StoredValue& stored)
{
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
    const HeldValue integer = integerRule(stored);
    if (integer.fault != HeldValue::kHeld)
        return notHeld(HeldValue::kNotFlag);
    if (integer.value.isNull() || integer.value.toLongLong() == 0 || integer.value.toLongLong() == 1)
        return integer;
    return notHeld(HeldValue::kNotFlag);
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Moves at past the digits from there; how many there were.
qsizetype skipDigits(QByteArrayView text, qsizetype& at)
{
    const qsizetype from = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - from;
}

// A decimal number between blanks: a sign, digits with a decimal point, an exponent.
std::optional<double> decimalText(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    const QByteArrayView number = text.sliced(from, to - from);
    qsizetype at = 0;
    if (at < number.size() && (number[at] == '+' || number[at] == '-'))
        ++at;
    qsizetype digits = skipDigits(number, at);
    if (at < number.size() && number[at] == '.') {
        ++at;
        digits += skipDigits(number, at);
    }
    if (digits == 0)
        return std::nullopt;
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        if (at < number.size() && (number[at] == '+' || number[at] == '-'))
            ++at;
        if (skipDigits(number, at) == 0)
            return std::nullopt;
    }
    if (at != number.size())
        return std::nullopt;
    bool ok = false;
    const double value = number.toByteArray().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

HeldValue decimalRule(const StoredValue& stored)
{
    switch (stored.storage) {
    case Storage::Null:
        return none();
    case Storage::Integer: {
        const double value = double(stored.integer);
        // 2^63 rounds up beyond every integer: the comparison below would wrap.
        if (std::fabs(value) < 9.2233720368547758e18 && qint64(value) == stored.integer)
            return held(value);
        break;
    }
    case Storage::Real:
        if (std::isfinite(stored.real))
            return held(stored.real);
        break;
    case Storage::Text:
        if (const std::optional<QString> text = soundText(stored))
            if (const std::optional<double> value = decimalText(text->toUtf8()); value && std::isfinite(*value))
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
    if (stored.storage == Storage::Text)
        if (std::optional<QString> text = soundText(stored))
            return held(std::move(*text));
    return notHeld(HeldValue::kNotText);
}

// The number of count digits from at on; -1 when they are not all digits.
int digitsAt(QStringView text, qsizetype at, int count)
{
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
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    return year >= 1 && month >= 0 && day >= 0 && QDate(year, month, day).isValid();
}

// A time of day HH:MM:SS at at, to the second: a fraction only of zeros.
bool isTimeOfDay(QStringView text, qsizetype at)
{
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

TableRules columnRulesOfVersion(int version)
{
    if (version != schemaVersion())
        return readRules(version);
    static const TableRules current = readRules(schemaVersion());
    return current;
}

StoredValue storedValue(const dbengine::SqliteStatement& row, int column)
{
    StoredValue stored;
    if (row.isNull(column))
        return stored;
    if (row.isText(column)) {
        stored.storage = Storage::Text;
        stored.bytes = row.utf8(column).toByteArray();
        return stored;
    }
    return storedDriverValue(row.value(column));
}

StoredValue storedCopyField(QByteArrayView field)
{
    StoredValue stored;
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
        stored.integer = value.toLongLong();
        break;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // The server's driver gives a bigint from 0 up unsigned.
        stored.storage = Storage::Integer;
        stored.integer = qint64(std::min(value.toULongLong(), quint64(std::numeric_limits<qint64>::max())));
        break;
    case QMetaType::Double:
        stored.storage = Storage::Real;
        stored.real = value.toDouble();
        break;
    case QMetaType::QString:
        stored.storage = Storage::Text;
        stored.bytes = value.toString().toUtf8();
        break;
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
    return momentRule(stored);
}

QString valueReason(const QString& column, const HeldValue& held)
{
    const auto notA = [&](const char* what) {
        return QStringLiteral("sloupec %1 obsahuje hodnotu, která není %2").arg(column, QString::fromUtf8(what));
    };
    switch (held.fault) {
    case HeldValue::kHeld:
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
    case HeldValue::kNotDate:
        return notA("datum");
    case HeldValue::kNotMoment:
        break;
    }
    return notA("datum a čas");
}

std::optional<int> markedVersion(const QList<MarkerRow>& rows)
{
    if (rows.size() != 1)
        return std::nullopt;
    const MarkerRow& row = rows.first();
    const HeldValue id = heldValue(ValueType::Integer, row.id);
    const HeldValue application = heldValue(ValueType::Text, row.application);
    const HeldValue version = heldValue(ValueType::Integer, row.version);
    if (id.fault != HeldValue::kHeld || id.value.isNull() || id.value.toLongLong() != 1 || application.fault != HeldValue::kHeld
        || application.value.toString() != QLatin1String(kApplicationName) || version.fault != HeldValue::kHeld
        || version.value.isNull() || version.value.toLongLong() < 1)
        return std::nullopt;
    return int(version.value.toLongLong());
}

RowRules::RowRules(const TableRules& rules, int version, const QString& table, const QStringList& columns)
    : table_(table), columns_(columns)
{
    const ColumnRules ofTable = rules.value(table);
    for (const QString& column : columns) {
        const auto rule = ofTable.constFind(column);
        rules_ << (rule == ofTable.cend() ? std::nullopt : std::optional<ColumnRule>(*rule));
    }
    const QStringList key = keyColumnsOfVersion(version).value(table);
    if (key.size() == 1)
        key_ = columns.indexOf(key.first());
}

QString RowRules::hold(const QList<StoredValue>& row, qint64 position, QVariantList& held) const
{
    held.clear();
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        if (!rules_.at(i)) {
            held << QVariant();
            continue;
        }
        HeldValue value = heldValue(rules_.at(i)->type, row.at(i));
        if (const QString why = valueReason(table_ + u'.' + columns_.at(i), value); !why.isEmpty())
            return QStringLiteral("%1 (%2)").arg(why, rowName(row, i, position));
        held << std::move(value.value);
    }
    // A missing value once every value is read, the key's first: a row without a key is no row.
    QList<qsizetype> order;
    if (key_ >= 0)
        order << key_;
    for (qsizetype i = 0; i < rules_.size(); ++i)
        if (i != key_)
            order << i;
    for (const qsizetype i : std::as_const(order))
        if (rules_.at(i) && !rules_.at(i)->nullable && held.at(i).isNull())
            return QStringLiteral("%1 (%2)").arg(brokenRuleReason(BrokenRule::NotNull, table_, {columns_.at(i)}), rowName(row, i, position));
    return {};
}

// A row by its key ("záznam s id 5") when the key holds a value by its rule, else by its position
// ("záznam č. 3").
QString RowRules::rowName(const QList<StoredValue>& row, qsizetype faulty, qint64 position) const
{
    if (key_ >= 0 && key_ != faulty && rules_.at(key_)) {
        const HeldValue key = heldValue(rules_.at(key_)->type, row.at(key_));
        if (key.fault == HeldValue::kHeld && !key.value.isNull()) {
            const QString shown = key.value.typeId() == QMetaType::QString
                ? QStringLiteral("„%1“").arg(messagetext::shortenedOutsideText(key.value.toString()))
                : key.value.toString();
            return QStringLiteral("záznam s %1 %2").arg(columns_.at(key_), shown);
        }
    }
    return QStringLiteral("záznam č. %1").arg(position);
}

}  // namespace schema
