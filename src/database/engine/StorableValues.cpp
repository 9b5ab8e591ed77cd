/*
 * Checks values before they are bound and gives, in Czech, the reason one cannot be stored: texts
 * by textFault, real numbers by being finite, dates and moments by year range. requireStorable
 * runs unstorableReason over a whole list and throws at the first reason, so a statement's values
 * are checked before it runs.
 */
#include "StorableValues.h"

#include "SqlFailure.h"
#include "platform/CzechFormat.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace dbengine {

namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

QString textFaultReason(TextFault fault)
{
    switch (fault) {
    case TextFault::None:
        return {};
    case TextFault::Nul:
        return QStringLiteral("Text obsahuje znak NUL, který program neukládá.");
    case TextFault::LoneSurrogate:
        return QStringLiteral("Text obsahuje neúplný znak (polovinu dvojice UTF-16), který program neukládá.");
    case TextFault::TooLong:
        break;
    }
    // TooLong breaks out of the switch to this message, which shows the limit with grouped digits.
    return QStringLiteral("Text je delší, než program uloží (nejvýše %1 znaků).").arg(longestTextShown());
}

QString dayReason(const QDate& day)
{
    // An invalid date passes here. Only a valid date outside years 1 to 9999 is refused, e.g. year
    // 10000.
    if (!day.isValid() || (day.year() >= kFirstYear && day.year() <= kLastYear))
        return {};
    return QStringLiteral("Datum s rokem %1 program neuloží, ukládá roky %2 až %3.").arg(day.year()).arg(kFirstYear).arg(kLastYear);
}

}  // namespace

TextFault textFault(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return TextFault::Nul;
        // A high surrogate followed by a low one is a pair, and the low one is skipped. Any other
        // surrogate is lone, such as a low one first or a high one at the end.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return TextFault::LoneSurrogate;
    }
    // Length is counted in UTF-16 code units, so a pair counts as two. A NUL or lone surrogate is
    // reported before any length.
    return text.size() > kLongestText ? TextFault::TooLong : TextFault::None;
}

QString longestTextShown() { return czech::groupedThousands(kLongestText); }

QString unstorableReason(const QVariant& value)
{
    // A null value of any type is storable and reaches none of the checks.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return textFaultReason(textFault(*static_cast<const QString*>(value.constData())));
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? QString() : QStringLiteral("Hodnota není konečné číslo, program ji neuloží.");
    case QMetaType::QDate:
        return dayReason(value.toDate());
    case QMetaType::QDateTime:
        // A moment is judged by its date alone.
        return dayReason(value.toDateTime().date());
    default:
        return {};
    }
}

void requireStorable(const QVariantList& values, const QString& source)
{
    for (const QVariant& value : values)
        if (const QString why = unstorableReason(value); !why.isEmpty())
            throw RuntimeError(errors::statementFailed, why, source);
}

}  // namespace dbengine
