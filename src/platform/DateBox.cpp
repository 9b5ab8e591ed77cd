/*
 * Converts between the QVariant a date box stores and the text it shows, reading dates with the
 * Czech parser and writing them with the Czech formatters. It also builds the message that refuses
 * a non-date.
 */
#include "DateBox.h"

#include "CzechFormat.h"
#include "MessageText.h"

#include <QDate>
#include <QDateTime>

namespace boxes {

DateBoxValue readDateBox(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {true, QVariant(QMetaType(QMetaType::QDate))};
    if (const auto date = czech::parseDate(text))
        return {true, *date};
    return {false, {}};
}

QString boxText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("");
    switch (value.typeId()) {
    case QMetaType::QDate: return czech::formatDate(value.toDate());
    // A date-time shows only its date part.
    case QMetaType::QDateTime: return czech::formatDate(value.toDateTime().date());
    case QMetaType::Double:
    case QMetaType::Float: return czech::formatNumber(value.toDouble());
    default: return value.toString();
    }
}

QString notADateMessage(const QString& label, const QString& text)
{
    // The typed text goes through shortenedOutsideText, so a long or right-to-left entry cannot
    // distort the message.
    return QStringLiteral("V poli \"%1\" není datum: %2\nZadejte datum ve tvaru den.měsíc.rok, například 5.3.2004.")
        .arg(label, messagetext::shortenedOutsideText(text));
}

}  // namespace boxes
