#pragma once
#include "Registry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// Procedures of invoicing: price lookup, the price stamped on a report, findings protocols.
namespace procedures {

// The error number of a protocol number that is stored already.
constexpr int kProtocolNumberTaken = 3022;

bool protocolNumberExists(Context& context, const QString& number);

// An item of an operator's price list, its values as stored (Null where empty).
struct PriceItem {
    QVariant id, kod, ukon, cena, objemMin, objemMax, cenaProcenta, koruny;
};

// The price lists of the operators, read in one statement: items by operator id.
QHash<qint32, QList<PriceItem>> priceItemsOf(Context& context, const QList<qint32>& operators);

// The item that prices a kind at a volume: its act begins with the kind and the volume lies within
// its band; the first by lower bound, then by id. nullptr when none does.
const PriceItem* bandFor(const QList<PriceItem>& items, const QString& kind, qint32 volume);

// The item whose price is the base amount of the kind's percentage bands: the kind's fixed-amount
// item with the greatest upper bound (one without a bound last), then the first by id.
const PriceItem* baseFor(const QList<PriceItem>& items, const QString& kind);

// The largest volume among the spaces of each report, read in one statement; a report without a
// space with a volume is missing.
QHash<qint32, double> largestVolumes(Context& context, const QList<qint32>& reports);

void registerInvoicingProcedures();

}  // namespace procedures
