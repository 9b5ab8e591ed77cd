#include "OperatorProcedures.h"

#include "NumberSeries.h"

// Procedures of the operators window: operators, centres, contact persons, staff, the
// chooser's counts, the decree's vessel list and a new operator's price list.
namespace procedures {

namespace {

// Ordered by id, so that a new operator is the last row.
const QString kProvozovatele = QStringLiteral(
    "SELECT provozovatel.*, TRIM(COALESCE(psc, '') || ' ' || COALESCE(mesto, '')) AS provozovatel_psc_mesto "
    "FROM provozovatel ORDER BY id");

// Ordered by id, so that a new centre is the last row.
const QString kStrediskoVyber = QStringLiteral(
    "SELECT * FROM strediska WHERE id_provozovatele = ? ORDER BY id");

// One centre with its operator, its responsible person and its inspector's display name
// (the same text as prijmeni_jmeno of sqlRevizaci, Null without an inspector).
const QString kStrediskoVyberId = QStringLiteral(
    "SELECT strediska.*, "
    "COALESCE(provozovatel.nazev, '') || ' - ' || COALESCE(strediska.nazev, '') AS provozovatel_stredisko, "
    "TRIM(COALESCE(strediska.jmeno, '') || ' ' || COALESCE(strediska.prijmeni, '')) AS zodp_jmeno_prijmeni, "
    "CASE WHEN revizaci.id IS NULL THEN NULL "
    "ELSE COALESCE(revizaci.prijmeni, '') || ' ' || COALESCE(revizaci.jmeno, '') END AS revizak_prijmeni_jmeno, "
    "provozovatel.nazev AS provozovatel_nazev "
    "FROM strediska JOIN provozovatel ON provozovatel.id = strediska.id_provozovatele "
    "LEFT JOIN revizaci ON revizaci.id = strediska.id_revizaka "
    "WHERE strediska.id = ?");

// Ordered by id, so that a new contact is the last row.
const QString kStrediskaKontakty = QStringLiteral(
    "SELECT * FROM strediska_kontakty WHERE id_strediska = ? ORDER BY id");

// Ordered by id, so that a new staff member is the last row.
const QString kObsluhyPodleStrediska = QStringLiteral(
    "SELECT obsluhy.*, TRIM(COALESCE(prijmeni, '') || ' ' || COALESCE(jmeno, '')) AS prijmenijmeno "
    "FROM obsluhy WHERE id_strediska = ? ORDER BY id");

const QString kObsluhyPodleId = QStringLiteral(
    "SELECT obsluhy.id, obsluhy.id_strediska, obsluhy.prac_zaraz, obsluhy.protokol, obsluhy.posl_skoleni, "
    "obsluhy.jmeno AS obsluha_jmeno, obsluhy.prijmeni AS obsluha_prijmeni, "
    "TRIM(COALESCE(obsluhy.jmeno, '') || ' ' || COALESCE(obsluhy.prijmeni, '')) AS obsluha_jmeno_prijmeni, "
    "obsluhy.rc AS obsluha_rc, "
    "provozovatel.nazev AS provozovatel_nazev, provozovatel.adresa AS provozovatel_adresa, "
    "TRIM(COALESCE(provozovatel.psc, '') || ' ' || COALESCE(provozovatel.mesto, '')) AS provozovatel_psc_mesto, "
    "strediska.nazev AS strediska_nazev, strediska.adresa AS strediska_adresa, "
    "TRIM(COALESCE(strediska.psc, '') || ' ' || COALESCE(strediska.mesto, '')) AS stredisko_psc_mesto "
    "FROM obsluhy JOIN strediska ON strediska.id = obsluhy.id_strediska "
    "JOIN provozovatel ON provozovatel.id = strediska.id_provozovatele "
    "WHERE obsluhy.id = ?");

const QString kObsluhaLock = QStringLiteral("UPDATE obsluhy SET protokol = protokol WHERE id = ?");
const QString kObsluhaProtokol = QStringLiteral("UPDATE obsluhy SET protokol = ? WHERE id = ?");

const QString kPocetTNS = QStringLiteral(
    "SELECT COUNT(tns_specifikace.id) AS pocet_tns FROM tns_specifikace "
    "JOIN strediska ON strediska.id = tns_specifikace.id_strediska WHERE strediska.id_provozovatele = ?");

// The centre's vessels in the order they were entered, with the responsible person.
const QString kTNSPodleOsobyZodp = QStringLiteral(
    "SELECT tns_specifikace.id, tns_specifikace.tns_nazev, tns_specifikace.umisteni, "
    "COALESCE(tns_specifikace.tns_vyr_cislo, '') || ' / ' || COALESCE(tns_specifikace.tns_evidencni_cislo, '') "
    "AS vyr_ev_cislo, "
    "TRIM(COALESCE(strediska.jmeno, '') || ' ' || COALESCE(strediska.prijmeni, '')) AS jmeno_prijmeni, strediska.rc "
    "FROM tns_specifikace JOIN strediska ON strediska.id = tns_specifikace.id_strediska "
    "WHERE tns_specifikace.id_strediska = ? ORDER BY tns_specifikace.id");

// A new operator's price list is a copy of the template items (those without an operator).
const QString kCenikNovy = QStringLiteral(
    "INSERT INTO cenik (id_provozovatel, kod, ukon, objem_min, objem_max, cena, koruny, cena_procenta, mer_jed, objem) "
    "SELECT ?, kod, ukon, objem_min, objem_max, cena, koruny, cena_procenta, mer_jed, objem "
    "FROM cenik WHERE id_provozovatel IS NULL ORDER BY id");

// Ordered by id, so that a new item is the last row.
const QString kCenikPodleProvozovatele = QStringLiteral(
    "SELECT id, kod, ukon, objem_min, objem_max, cena, koruny, id_provozovatel, cena_procenta "
    "FROM cenik WHERE id_provozovatel = ? ORDER BY id");

// Commands that another part of the program owns: a body of theirs, registered before or
// after this one, is the one that stays.
void registerUnlessPresent(const QString& name, Access access, Procedure body)
{
    if (!isRegistered(name))
        registerProcedure(name, access, std::move(body));
}

}  // namespace

bool lockStaffMember(Context& context, qint32 member)
{
    return context.execute(kObsluhaLock, {member}) > 0;
}

void registerOperatorProcedures()
{
    registerProcedure(QStringLiteral("sqlProvozovatele"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kProvozovatele);
    });
    registerProcedure(QStringLiteral("sqlStredisko_vyber"), Access::ReadOnly, selectWithId(kStrediskoVyber));
    registerProcedure(QStringLiteral("sqlStredisko_vyber_id"), Access::ReadOnly, selectWithId(kStrediskoVyberId));
    registerProcedure(QStringLiteral("sqlStrediska_kontakty"), Access::ReadOnly, selectWithId(kStrediskaKontakty));
    registerProcedure(QStringLiteral("sqlObsluhy_podle_strediska"), Access::ReadOnly, selectWithId(kObsluhyPodleStrediska));
    registerProcedure(QStringLiteral("sqlObsluhy_podle_id"), Access::ReadOnly, selectWithId(kObsluhyPodleId));
    registerProcedure(QStringLiteral("sqlPocet_TNS_provozovatele"), Access::ReadOnly, selectWithId(kPocetTNS));
    registerProcedure(QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp"), Access::ReadOnly, selectWithId(kTNSPodleOsobyZodp));

    // The member's record number is the next number of the company's training-record series,
    // issued and advanced in this procedure's transaction.
    registerProcedure(QStringLiteral("spObsluhy_protokol_update"), Access::Writes,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          const qint32 id = intArg(a, 0);
                          if (!lockStaffMember(c, id))
                              return std::nullopt;
                          c.execute(kObsluhaProtokol, {issueNextNumber(c, NumberSeries::TrainingRecord), id});
                          return std::nullopt;
                      });

    registerProcedure(QStringLiteral("sqlCenik_novy"), Access::Writes, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        c.execute(kCenikNovy, {intArg(a, 0)}, QStringLiteral("cenik"));
        return std::nullopt;
    });

    registerUnlessPresent(QStringLiteral("sqlCenik_podle_provozovatele"), Access::ReadOnly, selectWithId(kCenikPodleProvozovatele));
}

}  // namespace procedures
