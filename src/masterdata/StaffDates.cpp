/*
 * Converts between the text of a date box and the stored value through the Czech parsing and
 * formatting helpers; the training proposal parses the last date and adds three years.
 */
#include "StaffDates.h"

#include "platform/CzechFormat.h"

#include <QDate>
#include <QDateTime>

namespace masterdata {

DateBoxValue readDateBox(const QString& text)
{
    // A blank or spaces-only box saves a Null typed as a date, not an invalid variant.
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
    // Doubles and floats use the Czech number format; any other type, such as text or an integer,
    // shows its toString.
    switch (value.typeId()) {
    case QMetaType::QDate: return czech::formatDate(value.toDate());
    case QMetaType::QDateTime: return czech::formatDate(value.toDateTime().date());
    case QMetaType::Double:
    case QMetaType::Float: return czech::formatNumber(value.toDouble());
    default: return value.toString();
    }
}

std::optional<QString> nextTrainingProposal(const QString& lastTraining)
{
    const auto last = czech::parseDate(lastTraining);
    if (!last)
        return std::nullopt;
    // QDate::addYears moves 29 February to 28 February in a common year.
    return czech::formatDate(last->addYears(3));
}

}  // namespace masterdata
