/*
 * Issues numbers from the company's series: each series maps to a prefix column and a counter
 * column of company row 1, and the counter text is parsed exactly, padded for issue and stored
 * back one higher. issueNextNumber makes the row exist, locks it, reads and checks the counter,
 * then writes the next value, so these steps keep that order inside the caller's transaction.
 */
#include "NumberSeries.h"

#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

namespace procedures {

namespace {

struct SeriesColumns {
    const char* prefix;
    const char* counter;
};

SeriesColumns columnsOf(NumberSeries series)
{
    switch (series) {
    case NumberSeries::InspectionReport: return {"cr_firma_pre", "cr_firma_post"};
    case NumberSeries::TrainingRecord: return {"c_vyskoleni_pre", "c_vyskoleni_post"};
    case NumberSeries::FindingsProtocol: return {"c_zjist_prot_pre1", "c_zjist_prot_post1"};
    }
    // Reached only for a value outside the three enumerators, which falls back to the inspection
    // report columns.
    return {"cr_firma_pre", "cr_firma_post"};
}

QString padded(qlonglong value)
{
    // Pads the magnitude and then restores the sign: -7 gives "-00007", while 123456 stays
    // "123456".
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(5, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

// A counter over the limit cannot be issued: it is shown as stored.
QString paddedOrStored(std::optional<qlonglong> value, const QString& stored)
{
    return value ? padded(*value) : stored.trimmed();
}

}  // namespace

std::optional<qlonglong> counterValue(const QString& stored)
{
    // The leading-number rule read on the text itself: a double keeps only 15 or 16 digits.
    bool negative = false;
    bool signRead = false;
    bool inFraction = false;
    bool fractionNonZero = false;
    QString whole;
    // Spaces and tabs are skipped anywhere, so " 1 2" reads 12; a sign counts only before any
    // digit or point, leading zeros are dropped, one point starts the fraction, and any other
    // character ends the scan.
    for (QChar c : stored) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !signRead && whole.isEmpty() && !inFraction) {
            negative = c == QLatin1Char('-');
            signRead = true;
        } else if (digit && inFraction) {
            fractionNonZero = fractionNonZero || c != QLatin1Char('0');
        } else if (digit) {
            if (!whole.isEmpty() || c != QLatin1Char('0'))
                whole += c;
        } else if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    // The digit count is checked before toLongLong, so an over-long counter is refused instead of
    // overflowing.
    if (whole.size() > kMaxCounterDigits)
        return std::nullopt;
    qlonglong value = whole.isEmpty() ? 0 : whole.toLongLong();
    if (negative)
        value = fractionNonZero ? -value - 1 : -value;   // the fraction is dropped towards minus infinity
    // Rounding down can add a digit: "-999999999999999999.5" has 18 digits but becomes
    // -1000000000000000000, which has 19 and is refused.
    if (QString::number(value < 0 ? -value : value).size() > kMaxCounterDigits)
        return std::nullopt;
    return value;
}

QString counterText(const QString& stored) { return paddedOrStored(counterValue(stored), stored); }

QString nextCounterText(const QString& stored)
{
    const std::optional<qlonglong> value = counterValue(stored);
    // Eighteen nines advance to a 19-digit counter, which is stored but refused at the next issue.
    return paddedOrStored(value ? std::optional<qlonglong>(*value + 1) : std::nullopt, stored);
}

QString counterTooLongMessage(const QString& stored)
{
    return QStringLiteral("Následující číslo %1 má více než %2 číslic, další číslo z řady nelze přidělit. "
                          "Opravte je v okně Nastavení firmy na záložce Číselné řady.")
        .arg(messagetext::shortenedOutsideText(stored))
        .arg(kMaxCounterDigits);
}

void ensureCompanyRow(Context& context)
{
    context.execute(QStringLiteral("INSERT INTO firma (id) VALUES (1) ON CONFLICT (id) DO NOTHING"));
}

QString issueNextNumber(Context& context, NumberSeries series)
{
    const SeriesColumns col = columnsOf(series);
    const QString prefix = QLatin1String(col.prefix);
    const QString counter = QLatin1String(col.counter);
    // The row is ensured before holdRow so there is a row to hold, and rows.first() below always
    // finds one.
    ensureCompanyRow(context);
    context.holdRow(QStringLiteral("firma"), 1);
    const Result row = context.select(QStringLiteral("SELECT %1, %2 FROM firma WHERE id = 1").arg(prefix, counter));
    const QVariantList& values = row.rows.first();
    const QString current = values.at(1).toString();
    if (!counterValue(current))
        throw RuntimeError(kCounterTooLong, counterTooLongMessage(current), QStringLiteral("firma"));
    context.execute(QStringLiteral("UPDATE firma SET %1 = ? WHERE id = 1").arg(counter), {nextCounterText(current)});
    // The issued number uses the counter as read, before the increment: prefix "R" with "00099"
    // issues "R00099" and stores "00100".
    return values.at(0).toString() + counterText(current);
}

}  // namespace procedures
