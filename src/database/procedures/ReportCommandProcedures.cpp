#include "NumberSeries.h"
#include "Registry.h"

#include "platform/RuntimeError.h"

#include <QHash>

// Procedures of the report list's commands: copying a report with its links and lists, and
// the rows of the batch defect report.
namespace procedures {

namespace {

constexpr int kNoReport = 3021;
constexpr int kBatchSlots = 20;

// The copy takes the original's date; price, price-list code, operation and protocol number
// stay empty, and it is neither invoiced nor printed.
const QString kInsertCopy = QStringLiteral(
    "INSERT INTO revize (cislo, dne, druh, provedl, id_tns, fakturovano, vytistena, kontrola_manometru, "
    "kontrola_teploměru, kontrola_pojventilu, kontrola_hladinoměru, vyjadreni, firma) "
    "SELECT ?, dne, druh, provedl, id_tns, 0, 0, kontrola_manometru, kontrola_teploměru, kontrola_pojventilu, "
    "kontrola_hladinoměru, vyjadreni, firma FROM revize WHERE id = ? RETURNING id");

const QString kPosledni =
    QStringLiteral("SELECT id, cislo, dne, druh, provedl, id_tns, fakturovano, vytistena FROM revize WHERE id = ?");

const QString kCopyLinks = QStringLiteral(
    "INSERT INTO revize_prostory (id_revize, id_tns) SELECT ?, id_tns FROM revize_prostory WHERE id_revize = ? ORDER BY id");

// The slots in the order given; a slot of 0 names no report.
QString batchSlots()
{
    QStringList values;
    for (int slot = 1; slot <= kBatchSlots; ++slot)
        values << QStringLiteral("(%1, CAST(? AS INTEGER))").arg(slot);
    return QStringLiteral("WITH vybrane (poradi, id) AS (VALUES %1) ").arg(values.join(QStringLiteral(", ")));
}

const QString kRevizeHromadna = batchSlots() + QStringLiteral(
    "SELECT r.id, pv.nazev AS provozovatel_nazev, st.nazev AS nazev_strediska, r.cislo, r.dne, "
    "CASE WHEN rv.id IS NULL THEN NULL ELSE COALESCE(rv.prijmeni, '') || ' ' || COALESCE(rv.jmeno, '') END AS provedl, "
    "s.tns_nazev AS nazev_specifikace, "
    "CASE WHEN COALESCE(s.tns_vyr_cislo, '') = '' AND COALESCE(s.tns_evidencni_cislo, '') = '' THEN '' "
    "  ELSE COALESCE(s.tns_vyr_cislo, '') || ' / ' || COALESCE(s.tns_evidencni_cislo, '') END AS vyr_c_ev_cislo_specifikace, "
    "f.nazev AS firma_nazev, "
    "CASE WHEN f.adresa = '' THEN '' ELSE f.adresa || ', ' END || CASE WHEN f.psc = '' THEN '' ELSE f.psc || ' ' END "
    "  || f.mesto AS firma_adresa_komplet, "
    "'DIČ: ' || f.dic AS firma_dic_komplet "
    "FROM vybrane w "
    "JOIN revize r ON r.id = w.id "
    "LEFT JOIN tns_prostory p ON p.id = r.id_tns "
    "LEFT JOIN tns_specifikace s ON s.id = p.id_tns "
    "LEFT JOIN strediska st ON st.id = s.id_strediska "
    "LEFT JOIN provozovatel pv ON pv.id = st.id_provozovatele "
    "LEFT JOIN revizaci rv ON rv.id = r.provedl "
    "LEFT JOIN firma f ON f.id = 1 "
    "WHERE w.id <> 0 "
    "ORDER BY w.poradi");

// The copy each connection made last, so that sqlRevize_posledni finds its own copy and never
// another workstation's newest report.
QHash<QString, qint64>& lastCopies()
{
    static QHash<QString, qint64> copies;
    return copies;
}

// The copy's number is the next of the report series, issued first: on SQLite the write
// takes the lock before anything is read.
std::optional<Result> insertCopy(Context& c, const QVariantList& a)
{
    const qint32 original = intArg(a, 0);
    const QString number = issueNextNumber(c, NumberSeries::InspectionReport);
    const QVariant copy = c.scalar(kInsertCopy, {number, original}, QStringLiteral("revize"));
    if (copy.isNull())
        throw RuntimeError(kNoReport, QStringLiteral("Revizní zpráva (id %1) už v databázi není.").arg(original),
                           QStringLiteral("spRevize_insert_copy"));
    lastCopies().insert(c.db().connectionName(), copy.toLongLong());
    return std::nullopt;
}

// (old, new): the old report's rows of table under the new one, sql adding them.
Procedure copyRows(const QString& table, const QString& sql)
{
    return [table, sql](Context& c, const QVariantList& a) -> std::optional<Result> {
        c.execute(sql, {intArg(a, 1), intArg(a, 0)}, table);
        return std::nullopt;
    };
}

// The lines of a report: its number in the list and text.
Procedure copyLines(const QString& table, const QString& text)
{
    return copyRows(table, QStringLiteral("INSERT INTO %1 (id_revize, cislo, %2) SELECT ?, cislo, %2 FROM %1 "
                                          "WHERE id_revize = ? ORDER BY id")
                               .arg(table, text));
}

std::optional<Result> batchRows(Context& c, const QVariantList& a)
{
    QVariantList ids;
    for (int slot = 0; slot < kBatchSlots; ++slot)
        ids << intArg(a, slot);
    return c.select(kRevizeHromadna, ids);
}

}  // namespace

void registerReportCommandProcedures()
{
    registerProcedure(QStringLiteral("spRevize_insert_copy"), Access::Writes, insertCopy);
    registerProcedure(QStringLiteral("sqlRevize_posledni"), Access::ReadOnly,
                      [](Context& c, const QVariantList&) -> std::optional<Result> {
                          return c.select(kPosledni, {lastCopies().value(c.db().connectionName(), 0)});
                      });
    registerProcedure(QStringLiteral("spRevize_prostory_insert_copy"), Access::Writes,
                      copyRows(QStringLiteral("revize_prostory"), kCopyLinks));
    registerProcedure(QStringLiteral("spRevize_stav_insert_copy"), Access::Writes,
                      copyLines(QStringLiteral("revize_stav"), QStringLiteral("stav")));
    registerProcedure(QStringLiteral("spRevize_doporuceni_insert_copy"), Access::Writes,
                      copyLines(QStringLiteral("revize_doporuceni"), QStringLiteral("doporuceni")));
    registerProcedure(QStringLiteral("spRevize_vyjadreni_insert_copy"), Access::Writes,
                      copyLines(QStringLiteral("revize_vyjadreni"), QStringLiteral("vyjadreni")));
    registerProcedure(QStringLiteral("sqlRevizeHromadna"), Access::ReadOnly, batchRows);
}

}  // namespace procedures
