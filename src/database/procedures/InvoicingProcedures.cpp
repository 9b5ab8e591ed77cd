#include "InvoicingProcedures.h"

#include "platform/RuntimeError.h"

#include <QDate>

// Procedures of invoicing: the price of an inspection from its operator's price list, the
// price stamped on a report, and the findings protocol with its items.
namespace procedures {

namespace {

// A price item serves a kind when its act begins with the kind's text and the volume lies
// within its band; the first by lower bound, then by id.
const QString kCena = QStringLiteral(
    "SELECT id, kod, ukon, cena, objem_min, objem_max, cena_procenta, koruny FROM cenik "
    "WHERE id_provozovatel = ? AND substr(ukon, 1, ?) = ? AND objem_min <= ? AND objem_max >= ? "
    "ORDER BY objem_min, id LIMIT 1");

// The base amount of a percentage band: the kind's fixed-amount item with the greatest upper
// bound (then the first by id).
const QString kCenaMax = QStringLiteral(
    "SELECT cena FROM cenik WHERE id_provozovatel = ? AND substr(ukon, 1, ?) = ? AND koruny <> 0 "
    "ORDER BY objem_max DESC NULLS LAST, id LIMIT 1");

// The spaces a report covers, with their volumes.
const QString kProstory = QStringLiteral(
    "SELECT p.tns_nazev, p.vyhrazeny, p.tns_vyr_cislo, p.tns_rok_vyroby, p.tns_objem, p.tns_max_prac_pretlak, "
    "p.tns_zkusebni_pretlak, p.tns_prac_latka, p.id "
    "FROM revize_prostory rp JOIN tns_prostory p ON p.id = rp.id_tns WHERE rp.id_revize = ? ORDER BY rp.id");

const QString kCenaUpdate = QStringLiteral(
    "UPDATE revize SET fakturacni_cena = ?, cenik_kod = ?, ukon = ?, cislo_zjist_prot = ? WHERE id = ?");

const QString kProtocolExists = QStringLiteral("SELECT COUNT(*) FROM zjistovaci_protokol WHERE cislo = ?");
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

QVariantList kindArgs(const QString& kind) { return {qint32(kind.size()), kind}; }

QVariant dateArg(const QVariantList& args, int index)
{
    const QVariant v = args.value(index);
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

void registerInvoicingProcedures()
{
    registerProcedure(QStringLiteral("sqlFakturace_cena"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          const qint32 volume = intArg(a, 0);
                          return c.select(kCena, QVariantList{intArg(a, 1)} + kindArgs(textArg(a, 2)) +
                                                     QVariantList{volume, volume});
                      });
    registerProcedure(QStringLiteral("sqlFakturace_cena_max"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          return c.select(kCenaMax, QVariantList{intArg(a, 0)} + kindArgs(textArg(a, 1)));
                      });
    registerProcedure(QStringLiteral("sqlRevize_prostory_podle_revize_fakturace"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          return c.select(kProstory, {intArg(a, 0)});
                      });
    registerProcedure(QStringLiteral("spRevize_cena_update"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          c.execute(kCenaUpdate, {numberArg(a, 1), a.value(2), a.value(3), a.value(4), intArg(a, 0)});
                          return std::nullopt;
                      });
    // Numbers are unique: a number already stored is refused. Returns the new header's id.
    registerProcedure(QStringLiteral("spZjistovaci_protokol_insert"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          const QString number = textArg(a, 0);
                          if (protocolNumberExists(c, number))
                              throw RuntimeError(kProtocolNumberTaken, QStringLiteral("Protokol s tímto číslem již existuje."),
                                                 QStringLiteral("spZjistovaci_protokol_insert"));
                          return c.select(kProtocolInsert, {number, dateArg(a, 1), textArg(a, 2), textArg(a, 3),
                                                            textArg(a, 4), numberArg(a, 5), textArg(a, 6),
                                                            textArg(a, 7), textArg(a, 8)});
                      });
    registerProcedure(QStringLiteral("spZjistovaci_protokol_revize_insert"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          c.execute(kItemInsert, {textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3),
                                                  textArg(a, 4), numberArg(a, 5), textArg(a, 6), textArg(a, 7)});
                          return std::nullopt;
                      });
    registerProcedure(QStringLiteral("sqlZjistovaci_protokol_last_1"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          return c.select(kProtocol, {intArg(a, 0)});
                      });
}

}  // namespace procedures
