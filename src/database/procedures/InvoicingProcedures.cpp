/*
 * Reads operators' price lists into PriceItem values sorted by id, narrows them to the items whose
 * act begins with an inspection kind, and then picks either the item whose volume band holds a
 * volume (bandAt) or the fixed-amount base item (baseOf). Batch callers fill a temporary id table
 * and read every operator or report in one statement, while the reading procedures bind a single
 * operator instead. The registered procedures also stamp a price on a report, store a findings
 * protocol header under a number not yet stored, with its items, and read a protocol back with the
 * company's address.
 */
#include "InvoicingProcedures.h"

#include "database/engine/PreparedQuery.h"
#include "database/engine/TempRows.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <algorithm>

// Procedures of invoicing: the price of an inspection from its operator's price list, the
// price stamped on a report, and the findings protocol with its items.
namespace procedures {

namespace {

// Order matters: itemsByOperator and rowOf read these by position, and both price queries append
// id_provozovatel as the ninth column, index 8.
const QString kItemColumns = QStringLiteral("id, kod, ukon, cena, objem_min, objem_max, cena_procenta, koruny");
const QString kCenik = QStringLiteral("SELECT %1, id_provozovatel FROM cenik WHERE id_provozovatel IN (SELECT id FROM %2)");
const QString kCenikOne = QStringLiteral("SELECT %1, id_provozovatel FROM cenik WHERE id_provozovatel = ?");
// Filled by priceItemsOf with the operator ids that the subquery of kCenik reads.
const dbengine::TempTable kOperators{QStringLiteral("ids_price_operators"), {QStringLiteral("id INTEGER PRIMARY KEY")}};

// MAX skips Null volumes, so a report gets Null only when all its spaces lack a volume; a report
// with no rows in revize_prostory forms no group and yields no row.
const QString kLargestVolumes = QStringLiteral(
    "SELECT rp.id_revize, MAX(p.tns_objem) FROM revize_prostory rp JOIN tns_prostory p ON p.id = rp.id_tns "
    "WHERE rp.id_revize IN (SELECT id FROM %1) GROUP BY rp.id_revize");
// Filled by largestVolumes with the report ids that the subquery of kLargestVolumes reads.
const dbengine::TempTable kReports{QStringLiteral("ids_priced_reports"), {QStringLiteral("id INTEGER PRIMARY KEY")}};

// The spaces a report covers, with their volumes.
const QString kProstory = QStringLiteral(
    "SELECT p.tns_nazev, p.vyhrazeny, p.tns_vyr_cislo, p.tns_rok_vyroby, p.tns_objem, p.tns_max_prac_pretlak, "
    "p.tns_zkusebni_pretlak, p.tns_prac_latka, p.id "
    "FROM revize_prostory rp JOIN tns_prostory p ON p.id = rp.id_tns WHERE rp.id_revize = ? ORDER BY rp.id");

// Binds price, code, act and protocol number, with the report id last, in the order
// spRevize_cena_update passes them.
const QString kCenaUpdate = QStringLiteral(
    "UPDATE revize SET fakturacni_cena = ?, cenik_kod = ?, ukon = ?, cislo_zjist_prot = ? WHERE id = ?");

const QString kProtocolExists = QStringLiteral("SELECT COUNT(*) FROM zjistovaci_protokol WHERE cislo = ?");
// RETURNING id makes this insert yield a one-row result, so the procedure runs it through select
// rather than execute.
const QString kProtocolInsert = QStringLiteral(
    "INSERT INTO zjistovaci_protokol (cislo, datum_vystaveni, objednavka, prac_prikaz, konto, cena_celkem, "
    "provozovatel, stredisko, osoba_zodp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
const QString kItemInsert = QStringLiteral(
    "INSERT INTO zjistovaci_protokol_revize (cislo_zjist_prot, cenik_kod, ukon, evid_cislo_tns, nazev_tns, cena, "
    "vyr_cislo_tns, cislo_rev_zpravy) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

// One stored protocol with the company's name, address and postcode with town.
const QString kProtocol = QStringLiteral(
    "SELECT z.id, z.cislo, z.datum_vystaveni, z.objednavka, z.prac_prikaz, z.konto, z.cena_celkem, "
    "z.provozovatel, z.stredisko, z.osoba_zodp, f.nazev, f.adresa, "
    "TRIM(COALESCE(f.psc, '') || ' ' || COALESCE(f.mesto, '')) AS psc_mesto "
    "FROM zjistovaci_protokol z LEFT JOIN firma f ON f.id = 1 WHERE z.id = ?");

// Keeps Null apart from zero: a Null bound becomes nullopt, which bandAt and baseOf treat as no
// bound.
std::optional<double> number(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()); }

QVariant stored(std::optional<double> v) { return v ? QVariant(*v) : QVariant(); }

// The items read, by operator, each operator's first by id.
QHash<qint32, QList<PriceItem>> itemsByOperator(const Result& result)
{
    QHash<qint32, QList<PriceItem>> items;
    // kCenik and kCenikOne have no ORDER BY, so each operator's list is sorted by id below; bandAt
    // and baseOf break ties by that order.
    for (const QVariantList& r : result.rows)
        items[r.value(8).toInt()].append(PriceItem{r.value(0).toInt(), r.value(1), r.value(2), r.value(3), r.value(6),
                                                   r.value(7), number(r.value(4)), number(r.value(5))});
    for (QList<PriceItem>& list : items)
        std::sort(list.begin(), list.end(), [](const PriceItem& a, const PriceItem& b) { return a.id < b.id; });
    return items;
}

// The items of one operator, in a reading procedure (which writes no table, not even a temporary one).
QList<PriceItem> itemsOf(Context& context, qint32 operatorId)
{
    // An operator with no items gives an empty list.
    return itemsByOperator(context.select(kCenikOne.arg(kItemColumns), {operatorId})).value(operatorId);
}

// The items of the operator (argument operatorAt) serving the kind (argument kindAt); none for a
// Null kind, which no act begins with.
QList<PriceItem> servingOf(Context& context, const QVariantList& args, int operatorAt, int kindAt)
{
    const QVariant kind = args.value(kindAt);
    // A kind that binds as Null yields no items without querying the price list.
    if (dbengine::bindsAsNull(kind))
        return {};
    return itemsServing(itemsOf(context, intArg(args, operatorAt)), kind.toString());
}

Result rowOf(const PriceItem* item)
{
    Result r;
    // The eight column names are set even when no item is given, so a caller gets an empty row set
    // rather than no result.
    r.columns = kItemColumns.split(QStringLiteral(", "));
    if (item)
        r.rows << QVariantList{item->id, item->kod, item->ukon, item->cena, stored(item->objemMin), stored(item->objemMax),
                               item->cenaProcenta, item->koruny};
    return r;
}

QVariant dateArg(const QVariantList& args, int index)
{
    const QVariant v = args.value(index);
    // An index past the end gives an invalid QVariant, which is stored as Null like a Null
    // argument.
    return v.isNull() || !v.isValid() ? QVariant() : QVariant(v.toDate());
}

QVariant numberArg(const QVariantList& args, int index)
{
    const QVariant v = args.value(index);
    return v.isNull() || !v.isValid() ? QVariant() : QVariant(v.toDouble());
}

}  // namespace

bool protocolNumberExists(Context& context, const QString& number)
{
    return context.scalar(kProtocolExists, {number}).toInt() > 0;
}

QHash<qint32, QList<PriceItem>> priceItemsOf(Context& context, const QList<qint32>& operators)
{
    dbengine::fillTempIds(context.db(), kOperators, operators, QStringLiteral("cenik"));
    return itemsByOperator(context.select(kCenik.arg(kItemColumns, kOperators.name)));
}

QList<PriceItem> itemsServing(const QList<PriceItem>& items, const QString& kind)
{
    QList<PriceItem> serving;
    // An item with a Null act never serves; the match is a case-sensitive prefix of the act's
    // text.
    for (const PriceItem& item : items)
        if (!item.ukon.isNull() && item.ukon.toString().startsWith(kind))
            serving << item;
    return serving;
}

const PriceItem* bandAt(const QList<PriceItem>& serving, qint32 volume)
{
    const PriceItem* best = nullptr;
    for (const PriceItem& item : serving) {
        // Both bounds must be present and the band is inclusive: with bands 0–100 (id 1) and
        // 50–200 (id 2), volume 100 lies in both and id 1 stays, since 50 is not below 0; volume
        // 150 picks id 2.
        if (!item.objemMin || !item.objemMax || !(*item.objemMin <= volume && *item.objemMax >= volume))
            continue;
        // Items come by id: a later one wins only with a lower bound below the best's.
        if (!best || *item.objemMin < *best->objemMin)
            best = &item;
    }
    return best;
}

const PriceItem* baseOf(const QList<PriceItem>& serving)
{
    const PriceItem* best = nullptr;
    for (const PriceItem& item : serving) {
        // Items whose koruny is Null or zero are not fixed-amount items and never become the base.
        if (item.koruny.isNull() || item.koruny.toInt() == 0)
            continue;
        // The first candidate is taken whatever its bound; an unbounded item never replaces a
        // best, and a bounded one replaces an unbounded best or a smaller bound. With A (max 100),
        // B (no max), C (max 500) in id order, C wins; with B before A, A wins.
        if (!best || (item.objemMax && (!best->objemMax || *item.objemMax > *best->objemMax)))
            best = &item;
    }
    return best;
}

QHash<qint32, double> largestVolumes(Context& context, const QList<qint32>& reports)
{
    dbengine::fillTempIds(context.db(), kReports, reports, QStringLiteral("revize_prostory"));
    QHash<qint32, double> largest;
    // Reports whose largest volume is Null are left out of the hash, so callers must treat a
    // missing key as no volume.
    for (const QVariantList& r : context.select(kLargestVolumes.arg(kReports.name)).rows)
        if (!r.value(1).isNull())
            largest.insert(r.value(0).toInt(), r.value(1).toDouble());
    return largest;
}

void registerInvoicingProcedures()
{
    registerProcedure(QStringLiteral("sqlFakturace_cena"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          // Arguments: volume, operator, kind; returns the matching band's item or
                          // no row.
                          return rowOf(bandAt(servingOf(c, a, 1, 2), intArg(a, 0)));
                      });
    // Arguments: operator, kind; the result has one cena row when a base item exists, otherwise
    // none.
    registerProcedure(QStringLiteral("sqlFakturace_cena_max"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          Result r;
                          r.columns << QStringLiteral("cena");
                          const QList<PriceItem> serving = servingOf(c, a, 0, 1);
                          if (const PriceItem* base = baseOf(serving))
                              r.rows << QVariantList{base->cena};
                          return r;
                      });
    registerProcedure(QStringLiteral("sqlRevize_prostory_podle_revize_fakturace"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          // Argument 0 is the report id; spaces come in the order they were linked
                          // to the report.
                          return c.select(kProstory, {intArg(a, 0)});
                      });
    registerProcedure(QStringLiteral("spRevize_cena_update"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          // Argument 0 is the report id and argument 1 the price as a number; the
                          // code, act and protocol number are bound as passed.
                          c.execute(kCenaUpdate, {numberArg(a, 1), a.value(2), a.value(3), a.value(4), intArg(a, 0)});
                          return std::nullopt;
                      });
    // Numbers are unique: a number already stored is refused. Returns the new header's id.
    registerProcedure(QStringLiteral("spZjistovaci_protokol_insert"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          const QString number = textArg(a, 0);
                          // The check runs as its own statement before the insert; the error
                          // number kProtocolNumberTaken lets callers tell this refusal apart from
                          // other failures.
                          if (protocolNumberExists(c, number))
                              throw RuntimeError(kProtocolNumberTaken, QStringLiteral("Protokol s tímto číslem již existuje."),
                                                 QStringLiteral("spZjistovaci_protokol_insert"));
                          return c.select(kProtocolInsert, {number, dateArg(a, 1), textArg(a, 2), textArg(a, 3),
                                                            textArg(a, 4), numberArg(a, 5), textArg(a, 6),
                                                            textArg(a, 7), textArg(a, 8)},
                                          QStringLiteral("zjistovaci_protokol"));
                      });
    registerProcedure(QStringLiteral("spZjistovaci_protokol_revize_insert"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          // Argument 5, the price, is stored as a number; the other seven are
                          // bound as text.
                          c.execute(kItemInsert, {textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3),
                                                  textArg(a, 4), numberArg(a, 5), textArg(a, 6), textArg(a, 7)},
                                    QStringLiteral("zjistovaci_protokol_revize"));
                          return std::nullopt;
                      });
    registerProcedure(QStringLiteral("sqlZjistovaci_protokol_last_1"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          // The LEFT JOIN on company row 1 keeps the protocol when that row is
                          // missing, with its company columns then Null.
                          return c.select(kProtocol, {intArg(a, 0)});
                      });
}

}  // namespace procedures
