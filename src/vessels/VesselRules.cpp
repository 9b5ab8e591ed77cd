#include "VesselRules.h"

#include "platform/CzechFormat.h"

#include <cmath>

namespace vessels {

QString testPressureText(const QString& workingPressure)
{
    const std::optional<double> value = czech::parseNumber(workingPressure);
    // One and a half times a pressure near the largest double is no number.
    return value && std::isfinite(*value * 1.5) ? czech::formatNumber(*value * 1.5) : QStringLiteral("0");
}

std::optional<QDate> newSpaceTestDate(const QString& yearText)
{
    const double year = std::trunc(czech::leadingNumber(yearText));
    if (year < 0 || year > 9999)
        return std::nullopt;
    return czech::parseDate(QStringLiteral("1.1.%1").arg(qint64(year)));
}

}  // namespace vessels
