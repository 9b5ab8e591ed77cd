/*
 * Prices one report from its operator's price list. The kind is normalised, the volume is rounded
 * to a whole lookup volume, and the band serving that volume is found. A percentage band is added
 * to the kind's base amount. PriceLists::of reads the items of all operators once. quote fills
 * byKind_ on the first ask for each operator and kind, then reuses that entry.
 */
#include "Pricing.h"

#include "core/catalogue/Catalogue.h"
#include "platform/Rounding.h"

#include <cmath>
#include <limits>

namespace inspections::pricing {

QString kindAsked(const QString& druh)
{
    return druh == QStringLiteral("1. Provozní revize") ? QStringLiteral("Provozní revize") : druh;
}

std::optional<qint32> lookupVolume(double volume)
{
    // Halves go to even. For example, 2.5 looks up 2 and 3.5 looks up 4.
    const double rounded = rounding::halfToEven(volume);
    // The negated test also refuses NaN, which fails both comparisons.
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
    // The unrounded volume counts here. For example, volume 25000 with objemMin 0 gives k =
    // floor(2.5) + 1 = 3. With cena 1000 and 5 % that is 1000 × 0.15 = 150 plus the base.
    const double k = std::floor((volume - band.objemMin) / 10000.0) + 1.0;
    return band.cena * (k * band.cenaProcenta / 100.0) + *base;
}

double roundedTotal(double sum) { return rounding::halfToEven(sum, 1); }

PriceLists PriceLists::of(const QList<qint32>& operators)
{
    procedures::Context context(DE1().connection());
    PriceLists lists;
    lists.items_ = procedures::priceItemsOf(context, operators);
    return lists;
}

std::optional<Quote> PriceLists::quote(qint32 operatorId, const QString& druh, double volume) const
{
    const QString kind = kindAsked(druh);
    // The lookup matches the act's beginning: an empty kind would match every item.
    if (kind.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<qint32> lookup = lookupVolume(volume);
    if (!lookup)
        return std::nullopt;
    const KindPrices& prices = pricesOf(operatorId, kind);
    // The band is found with the rounded lookup volume, while bandPrice counts k from the exact
    // volume.
    const procedures::PriceItem* band = procedures::bandAt(prices.serving, *lookup);
    if (!band || band->cena.isNull())
        return std::nullopt;
    const PriceBand b{band->kod.toString(), band->ukon.toString(), band->cena.toDouble(), *band->objemMin,
                      band->cenaProcenta.toDouble(), band->koruny.toInt() != 0};
    // A fixed band needs no base amount, so none is passed to it.
    const std::optional<double> base = b.koruny ? std::nullopt : prices.base;
    const std::optional<double> price = bandPrice(b, base, volume);
    if (!price)
        return std::nullopt;
    return Quote{*price, b.kod, b.ukon};
}

const PriceLists::KindPrices& PriceLists::pricesOf(qint32 operatorId, const QString& kind) const
{
    // The key uses the normalised kind, so "1. Provozní revize" and "Provozní revize" share one
    // entry. An operator with no read items gets an empty list, and quote then gives nothing.
    const QPair<qint32, QString> key(operatorId, kind);
    auto found = byKind_.find(key);
    if (found == byKind_.end()) {
        KindPrices prices{procedures::itemsServing(items_.value(operatorId), kind), std::nullopt};
        // The base stays empty when the base item is missing or has no price. Percentage bands of
        // that kind then give nothing.
        if (const procedures::PriceItem* base = procedures::baseOf(prices.serving); base && !base->cena.isNull())
            prices.base = base->cena.toDouble();
        found = byKind_.insert(key, prices);
    }
    return *found;
}

QHash<qint32, double> largestSpaceVolumes(const QList<qint32>& reports)
{
    procedures::Context context(DE1().connection());
    return procedures::largestVolumes(context, reports);
}

}  // namespace inspections::pricing
