/*
 * Registers the vessel register's procedures. The read-only lists, one id each, are built with
 * selectWithId from fixed statements. The two writing procedures move a vessel to another centre
 * or copy it there. kParts drives both the per-part list commands and the per-space part copies,
 * so a table added there is both listed and copied. A copy goes level by level: the vessel, then
 * each of its spaces, then each space's parts. At each level the new id that RETURNING gives
 * becomes the parent id for the next level's inserts.
 */
#include "Registry.h"

// Procedures of the vessel register: a centre's vessels, a vessel's pressure spaces, a
// space's safety equipment and accessories, and moving or copying a vessel to a centre.
namespace procedures {

namespace {

// In the order they were entered, so that a new vessel is the last row; the centre's
// responsible person rides on every row.
const QString kSpecifikace = QStringLiteral(
    "SELECT tns_specifikace.id, tns_specifikace.id_strediska, tns_specifikace.tns_evidencni_cislo, "
    "tns_specifikace.tns_nazev, tns_specifikace.umisteni, tns_specifikace.tns_vyr_cislo, tns_specifikace.vyrobce, "
    "strediska.prijmeni AS zodp_prijmeni, strediska.jmeno AS zodp_jmeno, strediska.rc AS zodp_rodcislo, "
    "tns_specifikace.vyrazena, tns_specifikace.mimo_provoz, tns_specifikace.poznamka "
    "FROM tns_specifikace LEFT JOIN strediska ON strediska.id = tns_specifikace.id_strediska "
    "WHERE tns_specifikace.id_strediska = ? ORDER BY tns_specifikace.id");

// Shared by the kProstory select and the kCopySpace insert, so a copied space carries exactly
// these columns; id and id_tns are not among them.
const QString kSpaceColumns = QStringLiteral(
    "tns_nazev, vyhrazeny, tns_vyr_cislo, tns_rok_vyroby, tns_objem, tns_max_prac_pretlak, tns_zkusebni_pretlak, "
    "tns_prac_latka, tns_max_prac_teplota, datum_vychozi, datum_1_tz, datum_provozni, datum_vnitrni, "
    "datum_zkouska_tesnosti, datum_tlakova_zkouska, perioda_provoz, perioda_vnitrni, perioda_tesnost, perioda_tlak");

// Listed in entry order, which puts a new space last.
const QString kProstory =
    QStringLiteral("SELECT id, id_tns, ") + kSpaceColumns + QStringLiteral(" FROM tns_prostory WHERE id_tns = ? ORDER BY id");

// The reports that cover any space of a vessel, each once, newest first; the operator and
// centre are those of the report's own space.
const QString kRevizePodleSpecifikace = QStringLiteral(
    "SELECT revize.id AS ID, revize.cislo, revize.dne, "
    "CASE WHEN revizaci.id IS NULL THEN '' "
    "ELSE COALESCE(revizaci.prijmeni, '') || ' ' || COALESCE(revizaci.jmeno, '') END AS provedl, "
    "revize.druh, provozovatel.nazev AS provozovatel_nazev, strediska.nazev AS nazev_strediska, "
    "revize.vytistena, revize.fakturovano, revize.cislo_zjist_prot "
    "FROM revize "
    "LEFT JOIN revizaci ON revizaci.id = revize.provedl "
    "LEFT JOIN tns_prostory ON tns_prostory.id = revize.id_tns "
    "LEFT JOIN tns_specifikace ON tns_specifikace.id = tns_prostory.id_tns "
    "LEFT JOIN strediska ON strediska.id = tns_specifikace.id_strediska "
    "LEFT JOIN provozovatel ON provozovatel.id = strediska.id_provozovatele "
    "WHERE revize.id IN (SELECT revize_prostory.id_revize FROM revize_prostory "
    "JOIN tns_prostory covered ON covered.id = revize_prostory.id_tns WHERE covered.id_tns = ?) "
    "ORDER BY revize.dne DESC NULLS LAST, revize.cislo DESC NULLS LAST, revize.id DESC");

// The parts of a space, by table: the command that lists them and the columns besides
// id and id_tns.
struct PartTable {
    // The procedure name under which partList's statement is registered.
    const char* command;
    // Spliced into the SQL text as it stands, as are the columns.
    const char* table;
    // A comma-separated column list, used unchanged both in the select list and in the insert's
    // column list.
    const char* columns;
};

// Seven tables, each giving one list command and one copy statement per space.
const PartTable kParts[] = {
    {"sqlTNS_bezp_vystroj_manometr", "manometr",
     "man_vyr_cislo, man_umisteni, man_trida_presnosti, man_rozsah, man_prumer_pouzdra, man_min_hodnota, "
     "man_max_hodnota"},
    {"sqlTNS_bezp_vystroj_teplomer", "teplomer", "tepl_vyr_cislo_typ, tepl_umisteni, tepl_rozsah, tepl_max_hodnota, typ"},
    {"sqlTNS_bezp_vystroj_pojventil", "pojventil",
     "pojvent_vyr_cislo, pojvent_umisteni, pojvent_otev_tlak, pojvent_dn, pojvent_pn, pojvent_typ"},
    {"sqlTNS_bezp_vystroj_hladinomer", "hladinomer",
     "hladmer_vyr_cis_typ, hladmer_umisteni, hladmer_min_hlad, hladmer_max_hlad, typ"},
    {"sqlTNS_bezp_vystroj_uzavarm", "uzavarm", "uzavarm_umisteni, uzavarm_dn, uzavarm_pn"},
    {"sqlTNS_bezp_vystroj_odkalarm", "odkalarm", "odkalarm_dn, odkalarm_pn"},
    {"sqlTNS_prislusenstvi", "tns_prislusenstvi", "nazev, popis"},
};

// For the uzavarm entry this gives "SELECT id, id_tns, uzavarm_umisteni, uzavarm_dn, uzavarm_pn
// FROM uzavarm WHERE id_tns = ? ORDER BY id".
QString partList(const PartTable& part)
{
    return QStringLiteral("SELECT id, id_tns, %1 FROM %2 WHERE id_tns = ? ORDER BY id")
        .arg(QLatin1String(part.columns), QLatin1String(part.table));
}

// The first placeholder is the new space's id and the second is the original's, so odkalarm gives
// "INSERT INTO odkalarm (id_tns, odkalarm_dn, odkalarm_pn) SELECT ?, odkalarm_dn, odkalarm_pn FROM
// odkalarm WHERE id_tns = ? ORDER BY id". The rows are inserted in the original's id order.
QString partCopy(const PartTable& part)
{
    return QStringLiteral("INSERT INTO %2 (id_tns, %1) SELECT ?, %1 FROM %2 WHERE id_tns = ? ORDER BY id")
        .arg(QLatin1String(part.columns), QLatin1String(part.table));
}

// id_strediska is not listed because the copy takes the target centre instead.
const QString kVesselColumns = QStringLiteral(
    "tns_nazev, tns_vyr_cislo, tns_evidencni_cislo, umisteni, vyrobce, vyrazena, mimo_provoz, poznamka");

const QString kVesselExists = QStringLiteral("SELECT COUNT(*) FROM tns_specifikace WHERE id = ?");
const QString kCentreExists = QStringLiteral("SELECT COUNT(*) FROM strediska WHERE id = ?");
// Binds the centre first and then the vessel.
const QString kMove = QStringLiteral("UPDATE tns_specifikace SET id_strediska = ? WHERE id = ?");
// RETURNING id gives the new vessel's id as the scalar that the space copies need.
const QString kCopyVessel = QStringLiteral("INSERT INTO tns_specifikace (id_strediska, %1) SELECT ?, %1 "
                                           "FROM tns_specifikace WHERE id = ? RETURNING id")
                                .arg(kVesselColumns);
// The original vessel's spaces, in entry order.
const QString kSpacesOf = QStringLiteral("SELECT id FROM tns_prostory WHERE id_tns = ? ORDER BY id");
// Like kCopyVessel, one level down: it binds the new vessel's id and then the original space's id,
// and returns the new space's id.
const QString kCopySpace = QStringLiteral("INSERT INTO tns_prostory (id_tns, %1) SELECT ?, %1 "
                                          "FROM tns_prostory WHERE id = ? RETURNING id")
                               .arg(kSpaceColumns);

// A vessel and a target centre that both exist; anything else changes nothing.
bool vesselAndCentreExist(Context& c, qint32 vessel, qint32 centre)
{
    // The && means the centre is only looked up when the vessel exists. Both checks count rows, so
    // a missing id gives 0 and false.
    return c.scalar(kVesselExists, {vessel}).toInt() > 0 && c.scalar(kCentreExists, {centre}).toInt() > 0;
}

}  // namespace

void registerVesselProcedures()
{
    // The argument is the centre whose vessels are listed.
    registerProcedure(QStringLiteral("sqlTNS_Specifikace"), Access::ReadOnly, selectWithId(kSpecifikace));
    // The argument is the vessel whose spaces are listed.
    registerProcedure(QStringLiteral("sqlTNS_prostory"), Access::ReadOnly, selectWithId(kProstory));
    registerProcedure(QStringLiteral("sqlRevize_podle_specifikace"), Access::ReadOnly,
                      selectWithId(kRevizePodleSpecifikace));
    for (const PartTable& part : kParts)
        registerProcedure(QLatin1String(part.command), Access::ReadOnly, selectWithId(partList(part)));

    // Returns no rows. A vessel or centre that does not exist leaves the data unchanged and raises
    // nothing.
    registerProcedure(QStringLiteral("spTNS_presunout"), Access::Writes, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        const qint32 vessel = intArg(a, 0);
        const qint32 centre = intArg(a, 1);
        if (vesselAndCentreExist(c, vessel, centre))
            c.execute(kMove, {centre, vessel});
        return std::nullopt;
    });

    // The vessel with its spaces, their dates and periods, equipment and accessories; the
    // inspections stay with the original.
    registerProcedure(QStringLiteral("spTNS_kopirovat"), Access::Writes, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        const qint32 vessel = intArg(a, 0);
        const qint32 centre = intArg(a, 1);
        // The same existence check as in the move: without both ids, nothing is inserted.
        if (!vesselAndCentreExist(c, vessel, centre))
            return std::nullopt;
        // The table name passed as the last argument is the one this statement adds rows to.
        const QVariant copy = c.scalar(kCopyVessel, {centre, vessel}, QStringLiteral("tns_specifikace"));
        // Reads the original vessel's spaces; the copy has none yet, because its spaces are
        // inserted only in this loop.
        const Result spaces = c.select(kSpacesOf, {vessel});
        for (const QVariantList& row : spaces.rows) {
            // The first column of kSpacesOf is the space's id.
            const QVariant space = row.value(0);
            const QVariant newSpace = c.scalar(kCopySpace, {copy, space}, QStringLiteral("tns_prostory"));
            // Every kParts table is copied for each space, accessories included, each one under
            // the table it writes to.
            for (const PartTable& part : kParts)
                c.execute(partCopy(part), {newSpace, space}, QLatin1String(part.table));
        }
        return std::nullopt;
    });
}

}  // namespace procedures
