#pragma once
#include "database/procedures/InvoicingProcedures.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// The price of an inspection from its operator's price list.
namespace inspections::pricing {

// A band of the price list as the lookup returns it.
struct PriceBand {
    QString kod;
    QString ukon;
    double cena = 0;
    double objemMin = 0;
    double cenaProcenta = 0;
    bool koruny = false;   // the band's price is a fixed amount in crowns
};

// A priced report: the price and the band's code and act.
struct Quote {
    double price = 0;
    QString kod;
    QString ukon;
};

// The kind a report is priced under: "1. Provozní revize" as "Provozní revize".
QString kindAsked(const QString& druh);

// The volume the band is looked up for: the nearest whole number, halves to even; none
// outside 32 bits (such a volume is not priced).
std::optional<qint32> lookupVolume(double volume);

// The band's price for a volume: a fixed band its amount; a percentage band the base amount
// plus cena × k × cena_procenta / 100, k counting every started 10,000 L above objem_min.
// A percentage band without a base amount gives nothing.
std::optional<double> bandPrice(const PriceBand& band, std::optional<double> base, double volume);

// The total as shown and stored: one decimal place, halves to even.
double roundedTotal(double sum);

// The price lists of the operators of a selection, read once and asked for every report.
class PriceLists {
public:
    static PriceLists of(const QList<qint32>& operators);

    // The band and base amount of the operator's price list; nothing when the report has no kind,
    // no band serves the kind and volume or a needed amount is missing.
    std::optional<Quote> quote(qint32 operatorId, const QString& druh, double volume) const;

private:
    // What prices one kind of one operator: the items serving it and their base amount.
    struct KindPrices {
        QList<procedures::PriceItem> serving;
        std::optional<double> base;
    };
    // Found at the kind's first quote.
    const KindPrices& pricesOf(qint32 operatorId, const QString& kind) const;

    QHash<qint32, QList<procedures::PriceItem>> items_;
    mutable QHash<QPair<qint32, QString>, KindPrices> byKind_;
};

// The largest volume among the spaces of each of the reports; a report without a space with a
// volume is missing.
QHash<qint32, double> largestSpaceVolumes(const QList<qint32>& reports);

}  // namespace inspections::pricing
