/*
 * Registers the procedures of the inspection reports. Read-only procedures list reports, their
 * spaces, their numbered lines of status, statements and recommendations, their photo records, the
 * report kinds and the frequent defects. Writing procedures set a report's printed flag and stamp
 * an inspection date onto a space. stampColumn maps an inspection kind to the space column that
 * records it, adding two kinds of its own to kindColumns. appendNumberedLines adds lines to a
 * report, numbered after its highest number so far.
 */
#include "InspectionProcedures.h"

#include "DueProcedures.h"

#include "database/engine/SqlNames.h"

#include <QDate>

#include <algorithm>

namespace procedures {

namespace {

// The short column set is shared by the full list and the lookup by id, so both return the same
// columns.
const QString kRevizeColumns = QStringLiteral(
    "id, cislo, dne, druh, provedl, id_tns, fakturovano, vytistena, kontrola_manometru, kontrola_teploměru, "
    "kontrola_pojventilu, kontrola_hladinoměru");

// Every report in id order, with the short columns only.
const QString kRevizeKratka = QStringLiteral("SELECT ") + kRevizeColumns + QStringLiteral(" FROM revize ORDER BY id");
const QString kRevizeKratkaPodleId =
    QStringLiteral("SELECT ") + kRevizeColumns + QStringLiteral(" FROM revize WHERE id = ?");

// The links carry the space under both names: tns as the editor reads it, id_tns as stored.
const QString kProstoryPodleRevize = QStringLiteral(
    "SELECT rp.id, rp.id_revize AS ID_revize, rp.id_tns, rp.id_tns AS tns, p.tns_nazev, p.vyhrazeny, "
    "p.tns_vyr_cislo, p.tns_rok_vyroby, p.tns_objem, p.tns_max_prac_pretlak, p.tns_zkusebni_pretlak, "
    "p.tns_prac_latka, p.tns_max_prac_teplota, p.datum_vychozi, p.datum_1_tz, p.perioda_provoz, "
    "p.perioda_vnitrni, p.perioda_tesnost, p.perioda_tlak "
    "FROM revize_prostory rp JOIN tns_prostory p ON p.id = rp.id_tns WHERE rp.id_revize = ? ORDER BY rp.id");
// The same links as the query above, without the joined space columns; the space id is again given
// both names.
const QString kProstoryPodleRevizeKratke = QStringLiteral(
    "SELECT id, id_revize AS ID_revize, id_tns, id_tns AS tns FROM revize_prostory WHERE id_revize = ? ORDER BY id");

// A line without a number comes first on both engines; equal numbers keep their entry order.
QString listOf(const char* table, const char* text)
{
    // NULL numbers are replaced by -2147483647, so they sort ahead of any real number from
    // -2147483646 upward. Lines numbered null, 2 and 1 come back as null, 1, 2. Ties are broken by
    // id, which is the entry order.
    return QStringLiteral("SELECT id, id_revize AS ID_revize, cislo, %2 FROM %1 WHERE id_revize = ? "
                          "ORDER BY COALESCE(cislo, -2147483647), id")
        .arg(QLatin1String(table), QLatin1String(text));
}

// Photo records of one report in id order; the report's id is bound by selectWithId.
const QString kFotodokumentace =
    QStringLiteral("SELECT id, id_revize AS ID_revize, popis FROM revize_fotodokumentace WHERE id_revize = ? ORDER BY id");

const QString kDruh = QStringLiteral("SELECT id_revize_druh, nazev FROM revize_druh ORDER BY id_revize_druh");

// Binds the flag first and the report's id second, in the order of the placeholders.
const QString kVytistena = QStringLiteral("UPDATE revize SET vytistena = ? WHERE id = ?");

// The frequent defects by group; cislo_zavady is the row's key.
const QString kZavadyZdroj = QStringLiteral(
    "SELECT text, id AS cislo_zavady, pridat FROM zavady ORDER BY COALESCE(id_skupiny, 0), id");

// One row per report with its space, vessel, centre, operator and inspector.
const QString kRevizeSQL2 = QStringLiteral(
    "SELECT r.id, r.cislo, r.dne, "
    "CASE WHEN rv.id IS NULL THEN NULL ELSE COALESCE(rv.prijmeni, '') || ' ' || COALESCE(rv.jmeno, '') END AS provedl, "
    "r.druh, pv.nazev AS provozovatel_nazev, st.nazev AS nazev_strediska, r.vytistena, r.fakturovano, "
    "r.cislo_zjist_prot, s.tns_nazev AS nazev_specifikace, s.tns_evidencni_cislo AS ev_c_specifikace, "
    "s.tns_vyr_cislo AS vyr_c_specifikace, s.vyrobce, s.umisteni, p.tns_nazev AS nazev_prostor, "
    "p.tns_vyr_cislo AS vyr_c_prostor, p.tns_rok_vyroby, p.tns_objem, p.tns_max_prac_pretlak, "
    "p.tns_zkusebni_pretlak, p.tns_prac_latka, p.tns_max_prac_teplota, r.vyjadreni, r.firma, p.vyhrazeny, "
    "s.vyrazena, s.poznamka, r.kontrola_manometru, r.kontrola_teploměru, r.kontrola_pojventilu, "
    "r.kontrola_hladinoměru, r.provedl AS revizak, r.id_tns, pv.id AS provozovatel_id, s.id AS specifikace_id "
    "FROM revize r "
    "LEFT JOIN tns_prostory p ON p.id = r.id_tns "
    "LEFT JOIN tns_specifikace s ON s.id = p.id_tns "
    "LEFT JOIN strediska st ON st.id = s.id_strediska "
    "LEFT JOIN provozovatel pv ON pv.id = st.id_provozovatele "
    "LEFT JOIN revizaci rv ON rv.id = r.provedl "
    "ORDER BY r.id");

// The lambda keeps its own copy of sql, so the returned procedure does not depend on the caller's
// string staying alive.
Procedure selectAll(const QString& sql)
{
    return [sql](Context& c, const QVariantList&) -> std::optional<Result> { return c.select(sql); };
}

// The stamp records the inspection on the space; it never moves a later date back.
void stampSpace(Context& c, qint32 space, const QVariant& date, const QString& kind)
{
    // Nothing is written for a kind with no column, for a value that is not a valid date, or for a
    // day on or before the cut-off day in the code.
    const std::optional<QString> column = stampColumn(kind);
    const QDate day = date.toDate();
    if (!column || !day.isValid() || day <= QDate(1900, 1, 1))
        return;
    // The column comes from the fixed table of stampColumn, never from the caller's text.
    c.execute(QStringLiteral("UPDATE tns_prostory SET %1 = ? WHERE id = ? AND (%1 IS NULL OR %1 < ?)").arg(*column),
              {day, space, day});
}

}  // namespace

// Two kinds have columns of their own; all others go through kindColumns, which returns only a
// date column here.
std::optional<QString> stampColumn(const QString& kind)
{
    if (kind == QStringLiteral("Výchozí revize"))
        return QStringLiteral("datum_vychozi");
    // The construction test is the vessel's first pressure test.
    if (kind == QStringLiteral("Stavební zkouška"))
        return QStringLiteral("datum_1_tz");
    if (const std::optional<KindColumns> columns = kindColumns(kind))
        return columns->date;
    return std::nullopt;
}

void appendNumberedLines(Context& context, const QString& table, const QString& textColumn, qint32 report,
                         const QStringList& texts)
{
    // holdRow on the report is called before the highest number is read.
    context.holdRow(QStringLiteral("revize"), report);
    // Both the table and the text column go through quotedIdentifier before they are put into the
    // SQL.
    const QString name = dbengine::quotedIdentifier(table);
    // After the highest number: numbering by the count repeated a number after a deletion.
    int number = std::max(0, context.scalar(QStringLiteral("SELECT MAX(cislo) FROM %1 WHERE id_revize = ?").arg(name),
                                            {report}).toInt());
    // number starts at the highest stored number, or at 0 when the report has no lines, since MAX
    // over no rows is NULL and reads as 0. With lines numbered 1, 2 and 5, three new texts get 6,
    // 7 and 8.
    const QString insert = QStringLiteral("INSERT INTO %1 (id_revize, cislo, %2) VALUES (?, ?, ?)")
                               .arg(name, dbengine::quotedIdentifier(textColumn));
    // Each text is one insert, in list order, with the next number; the table name is passed as
    // the third argument of each execute.
    for (const QString& text : texts)
        context.execute(insert, {report, ++number, text}, table);
}

void registerInspectionProcedures()
{
    // selectAll binds nothing; the selectWithId registrations below take the id that their SQL
    // needs.
    registerProcedure(QStringLiteral("sqlRevize_kratka"), Access::ReadOnly, selectAll(kRevizeKratka));
    registerProcedure(QStringLiteral("sqlRevize_kratka_podle_id"), Access::ReadOnly, selectWithId(kRevizeKratkaPodleId));
    registerProcedure(QStringLiteral("sqlRevize_prostory_podle_revize"), Access::ReadOnly, selectWithId(kProstoryPodleRevize));
    registerProcedure(QStringLiteral("sqlRevize_prostory_podle_revize_kratke"), Access::ReadOnly,
                      selectWithId(kProstoryPodleRevizeKratke));
    registerProcedure(QStringLiteral("sqlRevize_stav"), Access::ReadOnly, selectWithId(listOf("revize_stav", "stav")));
    registerProcedure(QStringLiteral("sqlRevize_vyjadreni"), Access::ReadOnly,
                      selectWithId(listOf("revize_vyjadreni", "vyjadreni")));
    registerProcedure(QStringLiteral("sqlRevize_doporuceni"), Access::ReadOnly,
                      selectWithId(listOf("revize_doporuceni", "doporuceni")));
    registerProcedure(QStringLiteral("sqlRevize_fotodokumentace"), Access::ReadOnly, selectWithId(kFotodokumentace));
    registerProcedure(QStringLiteral("sqlRevize_druh"), Access::ReadOnly, selectAll(kDruh));
    registerProcedure(QStringLiteral("sqlZavady_zdroj_podle_skupin"), Access::ReadOnly, selectAll(kZavadyZdroj));
    registerProcedure(QStringLiteral("sqlRevize_SQL2"), Access::ReadOnly, selectAll(kRevizeSQL2));

    // Argument 0 is the report's id and argument 1 the flag, which is stored as 1 for any nonzero
    // value and 0 otherwise.
    registerProcedure(QStringLiteral("spRevize_vytistena_update"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          c.execute(kVytistena, {intArg(a, 1) != 0 ? 1 : 0, intArg(a, 0)});
                          return std::nullopt;
                      });
    // Argument 0 is the space, argument 1 the inspection date, and argument 2 the kind, which
    // chooses the column through stampColumn.
    registerProcedure(QStringLiteral("spTNS_prostory_datum_posledni"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          stampSpace(c, intArg(a, 0), a.value(1), textArg(a, 2));
                          return std::nullopt;
                      });
}

}  // namespace procedures
