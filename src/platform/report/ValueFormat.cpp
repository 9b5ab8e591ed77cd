/*
 * Turns a bound field's QVariant into printed text: formatValue chooses by the value's type,
 * sending dates to the Czech date helpers unless a pattern is given, booleans to two fixed words,
 * and numbers either to a pattern read by formatNumberPattern or to plain text.
 */
#include "ValueFormat.h"

#include "platform/CzechFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace report {
namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isWholeNumber(const QVariant& value)
{
    // Integers of every width count as whole; only Double and Float take the decimal path when no
    // format is given.
    return isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

QString formatNumberPattern(double value, const QString& format)
{
    // Decimals are counted from the '0' and '#' signs after the first point, both alike, so
    // "#,##0.0#" gives 2; a pattern without a point gives 0 decimals and rounds the value.
    const int point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (int i = point + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++decimals;
    }
    QLocale locale(QLocale::Czech, QLocale::CzechRepublic);
    // A comma anywhere in the pattern turns grouping on; with "0.00", 1234.5 prints as 1234,50.
    if (!format.contains(QLatin1Char(',')))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString formatDateTimeValue(const QDateTime& dt, const QString& format)
{
    if (!dt.isValid())
        return {};
    if (!format.isEmpty())
        return dt.toString(format);
    // A time of exactly midnight is taken as a plain date, so a date stored as a date-time prints
    // without its time.
    return dt.time() == QTime(0, 0) ? czech::formatDate(dt.date()) : czech::formatDateTime(dt);
}

}  // namespace

QString formatValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return format.isEmpty() ? czech::formatDate(value.toDate()) : value.toDate().toString(format);
    case QMetaType::QDateTime:
        return formatDateTimeValue(value.toDateTime(), format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    default:
        break;
    }
    // Only real numeric types get here; a number held in a string falls through to toString
    // unformatted.
    if (isNumber(value)) {
        if (!format.isEmpty())
            return formatNumberPattern(value.toDouble(), format);
        return isWholeNumber(value) ? value.toString() : czech::formatNumber(value.toDouble());
    }
    return value.toString();
}

}  // namespace report
