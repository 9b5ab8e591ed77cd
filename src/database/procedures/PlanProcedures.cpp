/*
 * Builds the plan procedures' SQL from shared fragments: one column list, one FROM/WHERE that
 * picks spaces by centre or by inspector, and one ordering. The four named procedures run their
 * query at once through Context::select and are registered read-only. The three Statement builders
 * return SQL and values for the caller to run. They reuse the spaces filter as an IN subquery, so
 * performed and latest inspections cover the same spaces that tnsPlan lists. Every statement with
 * the filter takes its first five values from selectionArgs, and any later values follow in the
 * order their placeholders appear.
 */
#include "PlanProcedures.h"

#include <QDate>

namespace procedures {

namespace {

// The CASE on r.id gives "" for a centre without an inspector; plain concatenation of two empty
// COALESCEs would give " ".
const QString kPlanColumns = QStringLiteral(
    "p.id AS id, COALESCE(s.tns_evidencni_cislo, '') AS tns_evidencni_cislo, COALESCE(s.umisteni, '') AS umisteni, "
    "COALESCE(s.tns_nazev, '') AS tns_nazev, COALESCE(s.tns_vyr_cislo, '') AS tns_vyr_cislo, "
    "COALESCE(p.tns_rok_vyroby, '') AS tns_rok_vyroby, p.tns_max_prac_pretlak, p.tns_objem, "
    "COALESCE(p.tns_max_prac_teplota, '') AS tns_max_prac_teplota, "
    "p.datum_vychozi, p.datum_1_tz, COALESCE(p.tns_nazev, '') AS prostory_nazev, COALESCE(st.nazev, '') AS snazev, "
    "COALESCE(pv.nazev, '') AS pnazev, pv.id AS pid, "
    "CASE WHEN r.id IS NULL THEN '' ELSE COALESCE(r.prijmeni, '') || ' ' || COALESCE(r.jmeno, '') END AS revizak_jmeno, "
    "p.vyhrazeny, s.mimo_provoz, s.vyrazena");

// Starts with a comma so it can follow kPlanColumns directly; only planSpacesStatement appends it.
const QString kRegisterColumns = QStringLiteral(
    ", p.datum_provozni, p.perioda_provoz, p.datum_vnitrni, p.perioda_vnitrni, "
    "p.datum_zkouska_tesnosti, p.perioda_tesnost, p.datum_tlakova_zkouska, p.perioda_tlak");

// A centre's spaces, or those of the inspector's centres; retired vessels left out.
const QString kSpacesFromWhere = QStringLiteral(
    " FROM tns_prostory p"
    " JOIN tns_specifikace s ON s.id = p.id_tns"
    " JOIN strediska st ON st.id = s.id_strediska"
    " JOIN provozovatel pv ON pv.id = st.id_provozovatele"
    " LEFT JOIN revizaci r ON r.id = st.id_revizaka"
    " WHERE COALESCE(s.vyrazena, 0) = 0"
    " AND ((? <> 0 AND st.id = ?) OR (? = 0 AND ? <> 0 AND st.id_revizaka = ?))");

// p.id breaks ties between equal or empty evidence numbers, so the order is the same on every run.
const QString kSpacesOrder = QStringLiteral(" ORDER BY COALESCE(s.tns_evidencni_cislo, ''), p.id");

// Ends inside an open subquery: kSpacesFromWhere completes it and the caller must close the
// parenthesis.
const QString kPerformed = QStringLiteral(
    "SELECT rp.id_tns, rv.dne, rv.vytistena AS Vytistena, rv.fakturovano, rv.druh"
    " FROM revize rv JOIN revize_prostory rp ON rp.id_revize = rv.id"
    " WHERE rp.id_tns IN (SELECT p.id");

// Values in the order of the five placeholders in kSpacesFromWhere. With stredisko 7 and revizak
// 3, the first branch selects centre 7 and the second fails on 7 = 0. With stredisko 0 and revizak
// 3, the centres whose inspector is 3 are selected. With both 0, no row matches.
QVariantList selectionArgs(qint32 stredisko, qint32 revizak)
{
    return {stredisko, stredisko, stredisko, revizak, revizak};
}

// Removes only one leading 'X', so "XX..." keeps one X.
QString stripLeadingX(const QString& druh)
{
    return druh.startsWith(QLatin1Char('X')) ? druh.mid(1) : druh;
}

}  // namespace

Result tnsPlan(Context& context, qint32 stredisko, qint32 revizak)
{
    return context.select(QStringLiteral("SELECT ") + kPlanColumns + kSpacesFromWhere + kSpacesOrder,
                          selectionArgs(stredisko, revizak));
}

Result bylaRevize(Context& context, qint32 prostor, int rok)
{
    // The range is half-open. For rok N it runs from 1 January of N up to, but not including, 1
    // January of N+1, so any time on the year's last day still counts.
    return context.select(
        QStringLiteral("SELECT rv.dne, rv.vytistena AS Vytistena, rv.fakturovano, rv.druh"
                       " FROM revize rv JOIN revize_prostory rp ON rp.id_revize = rv.id"
                       " WHERE rp.id_tns = ? AND rv.dne >= ? AND rv.dne < ? ORDER BY rv.dne, rv.id"),
        {prostor, QDate(rok, 1, 1), QDate(rok + 1, 1, 1)});
}

Result posledniRevize(Context& context, qint32 prostor, const QString& druh)
{
    // The stripped kind is used both for the lookup and as the bound rv.druh, so prefixed and
    // unprefixed kinds match the same rows.
    const QString kind = stripLeadingX(druh);
    const std::optional<KindColumns> columns = kindColumns(kind);
    // An unknown kind returns the two column names with no rows, without a query.
    if (!columns)
        return Result{{QStringLiteral("Dne"), QStringLiteral("perioda")}, {}};
    // The period column comes from the fixed table of kinds, never from the caller's text.
    return context.select(QStringLiteral("SELECT rv.dne AS Dne, p.%1 AS perioda"
                                         " FROM revize rv JOIN revize_prostory rp ON rp.id_revize = rv.id"
                                         " JOIN tns_prostory p ON p.id = rp.id_tns"
                                         " WHERE rp.id_tns = ? AND rv.druh = ? AND rv.dne IS NOT NULL"
                                         " ORDER BY rv.dne DESC, rv.id DESC")
                              .arg(columns->period),
                          {prostor, kind});
}

Result provozovatelStrediska(Context& context, qint32 stredisko, qint32 provozovatel)
{
    // The one-row derived table x guarantees exactly one row even when neither id exists; the LEFT
    // JOINs then yield NULLs that COALESCE turns into "". provozovatel is bound twice, once for
    // the test and once for the value.
    return context.select(
        QStringLiteral("SELECT COALESCE(pv.nazev, '') AS pnazev, COALESCE(pv.adresa, '') AS padresa,"
                       " COALESCE(pv.psc, '') AS ppsc, COALESCE(pv.mesto, '') AS pmesto,"
                       " COALESCE(st.nazev, '') AS snazev, COALESCE(st.adresa, '') AS sadresa,"
                       " COALESCE(st.psc, '') AS spsc, COALESCE(st.mesto, '') AS smesto"
                       " FROM (SELECT 1 AS jeden) x"
                       " LEFT JOIN strediska st ON st.id = ?"
                       " LEFT JOIN provozovatel pv ON pv.id = CASE WHEN ? <> 0 THEN ? ELSE st.id_provozovatele END"),
        {stredisko, provozovatel, provozovatel});
}

Statement planSpacesStatement(qint32 stredisko, qint32 revizak)
{
    // Same filter and order as tnsPlan, so its rows line up with that procedure's.
    return {QStringLiteral("SELECT ") + kPlanColumns + kRegisterColumns + kSpacesFromWhere + kSpacesOrder,
            selectionArgs(stredisko, revizak)};
}

Statement planPerformedStatement(qint32 stredisko, qint32 revizak, int fromYear, int toYear)
{
    QVariantList values = selectionArgs(stredisko, revizak);
    // The dates follow the five filter values because their placeholders come after the subquery.
    // toYear + 1 makes the end exclusive: fromYear 2020 and toYear 2022 cover the years 2020 to
    // 2022.
    values << QDate(fromYear, 1, 1) << QDate(toYear + 1, 1, 1);
    return {kPerformed + kSpacesFromWhere +
                QStringLiteral(") AND rv.dne >= ? AND rv.dne < ? ORDER BY rp.id_tns, rv.dne, rv.id"),
            values};
}

Statement planLatestStatement(qint32 stredisko, qint32 revizak)
{
    // Ordering by dne DESC within each space and kind makes the first row of each (id_tns, druh)
    // group the latest one. The four kind texts bind to IN (?, ?, ?, ?) after the filter values.
    return {QStringLiteral("SELECT rp.id_tns, rv.druh, rv.dne AS Dne"
                           " FROM revize rv JOIN revize_prostory rp ON rp.id_revize = rv.id"
                           " WHERE rp.id_tns IN (SELECT p.id") +
                kSpacesFromWhere +
                QStringLiteral(") AND rv.dne IS NOT NULL AND rv.druh IN (?, ?, ?, ?)"
                               " ORDER BY rp.id_tns, rv.druh, rv.dne DESC, rv.id DESC"),
            selectionArgs(stredisko, revizak) +
                QVariantList{QStringLiteral("Provozní revize"), QStringLiteral("Vnitřní revize"),
                             QStringLiteral("Zkouška těsnosti"), QStringLiteral("Tlaková zkouška")}};
}

void registerPlanProcedures()
{
    // intArg turns missing arguments into 0, so a call without arguments matches no space.
    registerProcedure(QStringLiteral("sqlTNS_plan"), Access::ReadOnly, [](Context& context, const QVariantList& args) -> std::optional<Result> {
        return tnsPlan(context, intArg(args, 0), intArg(args, 1));
    });
    registerProcedure(QStringLiteral("sqlBylaRevize"), Access::ReadOnly,
                      [](Context& context, const QVariantList& args) -> std::optional<Result> {
                          return bylaRevize(context, intArg(args, 0), intArg(args, 1));
                      });
    registerProcedure(QStringLiteral("sqlPosledniRevize"), Access::ReadOnly,
                      [](Context& context, const QVariantList& args) -> std::optional<Result> {
                          return posledniRevize(context, intArg(args, 0), textArg(args, 1));
                      });
    registerProcedure(QStringLiteral("sqlProvozovatelStrediska"), Access::ReadOnly,
                      [](Context& context, const QVariantList& args) -> std::optional<Result> {
                          return provozovatelStrediska(context, intArg(args, 0), intArg(args, 1));
                      });
}

}  // namespace procedures
