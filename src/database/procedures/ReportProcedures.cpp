/*
 * Registers five read-only procedures for the inspection report. Each binds its first argument as
 * an integer id into one fixed statement run through Context::select. The main statement numbers
 * each equipment table's rows within their pressure space and joins them on that number. The other
 * four list a report's numbered lines and a space's accessories in the order they were entered.
 * None of them is available until registerReportProcedures has run.
 */
#include "Registry.h"

// Procedures of the inspection report: its data rows and its lists.
namespace procedures {

namespace {

// One row per covered pressure space and item slot: the k-th item of each kind of equipment
// of a space stands beside the k-th of every other kind, so each item comes in one run of
// rows. The space the inspection names comes first. revizak_opravneni is the inspector's
// cis_opr_tns (his certificate for pressure vessels).
const QString kRevizniZprava = QStringLiteral(
    "WITH prostory AS ("
    "  SELECT rp.id_tns, CASE WHEN rp.id_tns = r.id_tns THEN 0 ELSE 1 END AS poradi "
    "  FROM revize_prostory rp JOIN revize r ON r.id = rp.id_revize WHERE rp.id_revize = ? "
    "  UNION "
    "  SELECT r.id_tns, 0 FROM revize r WHERE r.id = ? AND r.id_tns IS NOT NULL "
    "    AND NOT EXISTS (SELECT 1 FROM revize_prostory x WHERE x.id_revize = r.id)), "
    "man AS (SELECT m.*, ROW_NUMBER() OVER (PARTITION BY m.id_tns ORDER BY m.id) AS k FROM manometr m "
    "  WHERE m.id_tns IN (SELECT id_tns FROM prostory)), "
    "tep AS (SELECT t.*, ROW_NUMBER() OVER (PARTITION BY t.id_tns ORDER BY t.id) AS k FROM teplomer t "
    "  WHERE t.id_tns IN (SELECT id_tns FROM prostory)), "
    "pv AS (SELECT v.*, ROW_NUMBER() OVER (PARTITION BY v.id_tns ORDER BY v.id) AS k FROM pojventil v "
    "  WHERE v.id_tns IN (SELECT id_tns FROM prostory)), "
    "hm AS (SELECT h.*, ROW_NUMBER() OVER (PARTITION BY h.id_tns ORDER BY h.id) AS k FROM hladinomer h "
    "  WHERE h.id_tns IN (SELECT id_tns FROM prostory)), "
    "ua AS (SELECT u.*, ROW_NUMBER() OVER (PARTITION BY u.id_tns ORDER BY u.id) AS k FROM uzavarm u "
    "  WHERE u.id_tns IN (SELECT id_tns FROM prostory)), "
    "oa AS (SELECT o.*, ROW_NUMBER() OVER (PARTITION BY o.id_tns ORDER BY o.id) AS k FROM odkalarm o "
    "  WHERE o.id_tns IN (SELECT id_tns FROM prostory)), "
    "mista AS ("
    "  SELECT id_tns, 1 AS k FROM prostory "
    "  UNION SELECT id_tns, k FROM man UNION SELECT id_tns, k FROM tep UNION SELECT id_tns, k FROM pv "
    "  UNION SELECT id_tns, k FROM hm UNION SELECT id_tns, k FROM ua UNION SELECT id_tns, k FROM oa) "
    "SELECT mista.id_tns, r.druh AS druh_revize, r.cislo, r.dne, "
    "  TRIM(COALESCE(rv.jmeno, '') || ' ' || COALESCE(rv.prijmeni, '')) AS revizak_jmeno, "
    "  rv.cis_opr_tns AS revizak_opravneni, "
    "  f.nazev AS fnazev, f.adresa AS fadresa, f.psc AS fpsc, f.mesto AS fmesto, f.dic AS fdic, "
    "  pr.nazev AS pnazev, pr.adresa AS padresa, "
    "  TRIM(COALESCE(pr.psc, '') || ' ' || COALESCE(pr.mesto, '')) AS ppsc_mesto, pr.ico AS pico, "
    "  st.nazev AS snazev, st.mesto AS smesto, "
    "  TRIM(COALESCE(st.jmeno, '') || ' ' || COALESCE(st.prijmeni, '')) AS sosoba_zodpovedna, "
    "  ts.tns_nazev AS tns_specifikace_nazev, ts.umisteni AS tns_specifikace_umisteni, "
    "  tp.tns_nazev AS tns_prostory_nazev, tp.tns_vyr_cislo, tp.tns_rok_vyroby, tp.tns_objem, "
    "  tp.tns_max_prac_pretlak, tp.tns_zkusebni_pretlak, tp.tns_prac_latka, tp.tns_max_prac_teplota, "
    "  r.kontrola_manometru, r.kontrola_teploměru, r.kontrola_pojventilu, r.kontrola_hladinoměru, "
    "  man.id AS id_manometr, tep.id AS id_teplomer, pv.id AS id_pojventil, hm.id AS id_hladinomer, "
    "  ua.id AS id_uzavarm, oa.id AS id_odkalarm, "
    "  man.man_vyr_cislo, man.man_umisteni, man.man_trida_presnosti, man.man_rozsah, man.man_prumer_pouzdra, "
    "  man.man_min_hodnota, man.man_max_hodnota, "
    "  tep.tepl_vyr_cislo_typ, tep.tepl_umisteni, tep.tepl_rozsah, tep.tepl_max_hodnota, "
    "  pv.pojvent_vyr_cislo, pv.pojvent_umisteni, pv.pojvent_otev_tlak, pv.pojvent_dn, pv.pojvent_pn, "
    "  hm.hladmer_vyr_cis_typ, hm.hladmer_umisteni, hm.hladmer_min_hlad, hm.hladmer_max_hlad, "
    "  hm.typ AS hladinomer_typ, "
    "  ua.uzavarm_umisteni, ua.uzavarm_dn, ua.uzavarm_pn, oa.odkalarm_dn, oa.odkalarm_pn "
    "FROM mista "
    "JOIN prostory ON prostory.id_tns = mista.id_tns "
    "JOIN revize r ON r.id = ? "
    "JOIN tns_prostory tp ON tp.id = mista.id_tns "
    "LEFT JOIN tns_specifikace ts ON ts.id = tp.id_tns "
    "LEFT JOIN strediska st ON st.id = ts.id_strediska "
    "LEFT JOIN provozovatel pr ON pr.id = st.id_provozovatele "
    "LEFT JOIN revizaci rv ON rv.id = r.provedl "
    "LEFT JOIN firma f ON f.id = (SELECT MIN(id) FROM firma) "
    "LEFT JOIN man ON man.id_tns = mista.id_tns AND man.k = mista.k "
    "LEFT JOIN tep ON tep.id_tns = mista.id_tns AND tep.k = mista.k "
    "LEFT JOIN pv ON pv.id_tns = mista.id_tns AND pv.k = mista.k "
    "LEFT JOIN hm ON hm.id_tns = mista.id_tns AND hm.k = mista.k "
    "LEFT JOIN ua ON ua.id_tns = mista.id_tns AND ua.k = mista.k "
    "LEFT JOIN oa ON oa.id_tns = mista.id_tns AND oa.k = mista.k "
    "ORDER BY prostory.poradi, mista.id_tns, mista.k");

// Rows that share a cislo come out in the order they were entered, because id breaks the tie.
const QString kRevizeStav = QStringLiteral(
    "SELECT cislo, stav FROM revize_stav WHERE id_revize = ? ORDER BY cislo, id");
// Same ordering as kRevizeStav: by cislo, then by id.
const QString kRevizeDoporuceni = QStringLiteral(
    "SELECT cislo, doporuceni FROM revize_doporuceni WHERE id_revize = ? ORDER BY cislo, id");
// Same ordering as kRevizeStav: by cislo, then by id.
const QString kRevizeVyjadreni = QStringLiteral(
    "SELECT cislo, vyjadreni FROM revize_vyjadreni WHERE id_revize = ? ORDER BY cislo, id");
// Filtered by id_tns, as the accessories listed among a space's parts in the vessel register are.
const QString kTNSPrislusenstvi = QStringLiteral(
    "SELECT id, id_tns, nazev, popis FROM tns_prislusenstvi WHERE id_tns = ? ORDER BY id");

}  // namespace

// Nothing in this file runs on its own; the procedures exist only after this call.
void registerReportProcedures()
{
    // Slot k=1 comes from prostory for every covered space, so a space with no equipment still
    // gives one row with null equipment columns. For example, a space with two manometers and one
    // thermometer yields slots 1 and 2 in mista. It gives two rows: row 1 carries both items, and
    // row 2 carries the second manometer with every tep column null.
    registerProcedure(QStringLiteral("sqlRevizniZprava"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        // The same value fills all three placeholders.
        const qint32 id = intArg(a, 0);
        // In order of appearance the three placeholders are: rp.id_revize in prostory, r.id in the
        // fallback that uses the report's own id_tns when revize_prostory has no rows for it, and
        // the join with revize that supplies the header columns.
        return c.select(kRevizniZprava, {id, id, id});
    });
    // Returns the report's rows that kRevizeStav selects.
    registerProcedure(QStringLiteral("sqlRevizeStav"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kRevizeStav, {intArg(a, 0)});
    });
    // Returns the report's rows that kRevizeDoporuceni selects.
    registerProcedure(QStringLiteral("sqlRevizeDoporuceni"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kRevizeDoporuceni, {intArg(a, 0)});
    });
    // Returns the report's rows that kRevizeVyjadreni selects.
    registerProcedure(QStringLiteral("sqlRevizeVyjadreni"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kRevizeVyjadreni, {intArg(a, 0)});
    });
    // The argument is the id_tns whose accessories are listed.
    registerProcedure(QStringLiteral("sqlTNSPrislusenstvi"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kTNSPrislusenstvi, {intArg(a, 0)});
    });
}

}  // namespace procedures
