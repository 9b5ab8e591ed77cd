#include "Pricing.h"

#include "core/catalogue/Catalogue.h"
#include "platform/Rounding.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"

#include <cmath>
#include <limits>

namespace inspections::pricing {

namespace {

const QString kBand = QStringLiteral("sqlFakturace_cena");
const QString kBase = QStringLiteral("sqlFakturace_cena_max");
const QString kSpaces = QStringLiteral("sqlRevize_prostory_podle_revize_fakturac");

}  // namespace

QString kindAsked(const QString& druh)
{
    return druh == QStringLiteral("1. Provozní revize") ? QStringLiteral("Provozní revize") : druh;
}

std::optional<qint32> lookupVolume(double volume)
{
    const double rounded = rounding::halfToEven(volume);
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

std::optional<double> bandPrice(const PriceBand& band, std::optional<double> base, double volume)
{
    if (band.koruny)
        return band.cena;
    if (!base)
        return std::nullopt;
    const double k = std::floor((volume - band.objemMin) / 10000.0) + 1.0;
    return band.cena * (k * band.cenaProcenta / 100.0) + *base;
}

double roundedTotal(double sum) { return rounding::halfToEven(sum, 1); }

std::optional<Quote> quote(qint32 operatorId, const QString& druh, double volume)
{
    const QString kind = kindAsked(druh);
    // The lookup matches the act's beginning: an empty kind would match every item.
    if (kind.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<qint32> lookup = lookupVolume(volume);
    if (!lookup)
        return std::nullopt;
    Zavri_recordset(kBand);
    const auto band = DE1().run(kBand, {*lookup, operatorId, kind});
    if (!data::isOpenWithRows(band))
        return std::nullopt;
    band->MoveFirst();
    const auto field = [&](const char* name) { return band->field(QString::fromLatin1(name)); };
    if (field("cena").isNull() || field("objem_min").isNull())
        return std::nullopt;
    PriceBand b{field("kod").toString(), field("ukon").toString(), field("cena").toDouble(),
                field("objem_min").toDouble(), field("cena_procenta").toDouble(), field("koruny").toInt() != 0};
    std::optional<double> base;
    if (!b.koruny) {
        Zavri_recordset(kBase);
        const auto max = DE1().run(kBase, {operatorId, kind});
        if (data::isOpenWithRows(max)) {
            max->MoveFirst();
            const QVariant amount = max->field(QStringLiteral("cena"));
            if (!amount.isNull())
                base = amount.toDouble();
        }
    }
    const std::optional<double> price = bandPrice(b, base, volume);
    if (!price)
        return std::nullopt;
    return Quote{*price, b.kod, b.ukon};
}

std::optional<double> largestSpaceVolume(qint32 report)
{
    Zavri_recordset(kSpaces);
    const auto spaces = DE1().run(kSpaces, {report});
    std::optional<double> largest;
    if (!spaces || !spaces->isOpen())
        return largest;
    const int column = spaces->columnIndex(QStringLiteral("tns_objem"));
    for (int row = 0; column >= 0 && row < spaces->RecordCount(); ++row) {
        const QVariant v = spaces->valueAt(row, column);
        if (!v.isNull() && (!largest || v.toDouble() > *largest))
            largest = v.toDouble();
    }
    return largest;
}

}  // namespace inspections::pricing
