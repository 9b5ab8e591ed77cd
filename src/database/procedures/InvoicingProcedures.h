#pragma once
#include "Registry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Procedures of invoicing: price lookup, the price stamped on a report, findings protocols.
namespace procedures {

// The error number of a protocol number that is stored already.
constexpr int kProtocolNumberTaken = 3022;

bool protocolNumberExists(Context& context, const QString& number);

// An item of an operator's price list, its values as stored (Null where empty).
struct PriceItem {
    qint32 id = 0;
    QVariant kod, ukon, cena, cenaProcenta, koruny;
    std::optional<double> objemMin, objemMax;   // the band
};

// The price lists of the operators, read in one statement: items by operator id, each list by id.
QHash<qint32, QList<PriceItem>> priceItemsOf(Context& context, const QList<qint32>& operators);

// The items that serve a kind: their act begins with the kind's text.
QList<PriceItem> itemsServing(const QList<PriceItem>& items, const QString& kind);

// Of the items serving a kind, the one that prices a volume: the volume lies within its band; the
// first by lower bound, then by id. nullptr when none does.
const PriceItem* bandAt(const QList<PriceItem>& serving, qint32 volume);

// Of the items serving a kind, the one whose price is the base amount of its percentage bands: the
// fixed-amount item with the greatest upper bound (one without a bound last), then the first by id.
const PriceItem* baseOf(const QList<PriceItem>& serving);

// The largest volume among the spaces of each of the reports, read in one statement through a
// temporary table of their ids; a report without a space with a volume is missing.
QHash<qint32, double> largestVolumes(Context& context, const QList<qint32>& reports);

void registerInvoicingProcedures();

}  // namespace procedures
