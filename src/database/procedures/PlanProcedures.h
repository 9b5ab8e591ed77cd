#pragma once
#include "DueProcedures.h"
#include "Registry.h"

// Bodies of the procedures that feed the inspection plan, callable inside a caller's own
// transaction as well as by name, and the set-based statements the plan reads instead of
// calling them space by space.
namespace procedures {

// sqlTNS_plan: the pressure spaces of a centre (stredisko not 0), or else of the centres whose
// inspector is revizak; retired vessels left out, as in the due list. Texts are never Null
// ("" instead), numbers 0; datum_vychozi and datum_1_tz may be Null. pid is the operator's
// id, revizak_jmeno the centre's inspector ("" without one). Ordered by evidence number and
// space id. Columns: id, tns_evidencni_cislo, umisteni, tns_nazev, tns_vyr_cislo,
// tns_rok_vyroby, tns_max_prac_pretlak, tns_objem, tns_max_prac_teplota, datum_vychozi,
// datum_1_tz, prostory_nazev, snazev, pnazev, pid, revizak_jmeno, vyhrazeny, mimo_provoz,
// vyrazena.
Result tnsPlan(Context& context, qint32 stredisko, qint32 revizak);

// sqlBylaRevize: the space's inspections performed in a year (through revize_prostory), by
// date ascending, then by id. Columns dne, Vytistena, fakturovano, druh.
Result bylaRevize(Context& context, qint32 prostor, int rok);

// sqlPosledniRevize: the dated inspections of a kind covering the space ("X" in front of the
// kind is stripped), latest first, each with the register's period of the kind. Columns Dne,
// perioda; no row for a kind without a register period column.
Result posledniRevize(Context& context, qint32 prostor, const QString& druh);

// sqlProvozovatelStrediska: always exactly one row: the operator (provozovatel not 0, else the
// centre's operator) and the centre, texts never Null. Columns pnazev, padresa, ppsc, pmesto,
// snazev, sadresa, spsc, smesto.
Result provozovatelStrediska(Context& context, qint32 stredisko, qint32 provozovatel);

// The same spaces as tnsPlan with their four kinds' register dates and periods (columns as
// kindColumns names them) after the tnsPlan columns.
Statement planSpacesStatement(qint32 stredisko, qint32 revizak);
// The performed inspections of those spaces from the first day of fromYear to the last of
// toYear: id_tns, dne, Vytistena, fakturovano, druh; by space, then as bylaRevize orders.
Statement planPerformedStatement(qint32 stredisko, qint32 revizak, int fromYear, int toYear);
// The dated inspections of the four periodic kinds covering those spaces: id_tns, druh, Dne;
// by space, kind, then as posledniRevize orders.
Statement planLatestStatement(qint32 stredisko, qint32 revizak);

void registerPlanProcedures();

}  // namespace procedures
