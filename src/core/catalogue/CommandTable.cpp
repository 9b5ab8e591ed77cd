/*
 * Holds the fixed catalogue of named database commands and the shape definitions that nest child
 * rows under some of them, and finds either by name. Each command entry names the command, says
 * whether it calls a procedure, runs an SQL text or reads a table, gives the text or object it
 * runs, and lists its parameters with their SQL types in binding order, followed by a flag, a
 * recordset mode and further text fields. Three commands carry the "SHAPE" marker instead of a
 * text; their parent and child queries sit in the shape list under the same command name, which
 * findShape returns. Both lookups use a case-insensitive hash that is built on the first call and
 * holds pointers into the constant lists. The two Revize_hromadna texts are also handed out as
 * design texts.
 */
#include "CommandTable.h"

#include <QHash>

namespace catalogue {

namespace {

using K = CommandKind;
using M = RecordsetMode;

// The marker put in the text slot of the three shape commands (sqlRevize_priprava,
// sqlZjistovaci_protokol_report, sqlRevizeHromadna). isShape compares against it exactly and
// case-sensitively, so a text of "shape" would not count. The structure of those commands is then
// read through findShape under the same command name, not from this string.
const QString kShape = QStringLiteral("SHAPE");

// Positional INSERT for updVelunlog: 11 columns, 11 placeholders, and 11 declared parameters
// Param1 to Param11 in the same order. Values land by position, so Param6 (varchar(10)) goes into
// cislo_chyby and Param11 (datetime) into datum_chyby. A new column needs a placeholder and a
// parameter at the same position, or every later value shifts one column.
const QString kUpdVelunlog = QStringLiteral(
    "INSERT INTO velunlog (ico, nazev_pc, uzivatel_pc, win_info, volume_sn, cislo_chyby, nazev_chyby, cislo_radku, objekt_chyba, fronta, datum_chyby) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
// INSERT for updRevize_Archiv with 57 columns, matched by position to Param1 to Param57 of that
// entry. Param1 (int) fills prmIDTNS, Param47 to Param51 (varchar(5000)) fill the five long texts
// from lblZjistenyStav to lblPoznamka, Param56 (varchar(7)) fills BezpVystroj and Param57 fills
// lblTNSUmisteni. The column list and the parameter list have to change together.
const QString kUpdRevizeArchiv = QStringLiteral(
    "INSERT INTO revize_archiv(prmIDTNS, DruhRevize, lblNazevTNS, lblTNSVyrCis, lblTNSRokVyr, lblTNSObjem, lblTNSMaxPracPretlak, lblTNSMaxZkusPretlak, lblTNSPracLatka, lblTNSNejPracTeplota, lblMMVyrCis, lblMMUmisteni, lblMMTridaPresnosti, lblMMRozsah, lblMMPrumPouzdra, lblMMMinMaxHodn, lblTMVyrCis, lblTMUmisteni, lblTMRozsah, lblTMOznMaxHodnota, lblPVVyrCis, lblPVUmisteni, lblPVRozsah, lblPVOznMaxHodnota, lblHMVyrCis, lblHMUmisteni, lblHMMinMaxHodnota, lblHMTyp, lblUAUmisteni, lblUADNPN, lblOADNPN, lblFirmaNazev, lblFirmaPSCMesto, lblFirmaICODIC, lblRevizeCislo, lblRevizeDne, lblRevizeRevizak, lblRevizeOsvedceni, lblProvozovatelNazev, lblProvozovatelAdresa, lblProvozovatelPSCMesto, lblProvozovatelICO, lblStrediskoNazev, lblStrediskoMesto, lblStrediskoOsobaZodpovedna, lblStrediskoObsluha, lblZjistenyStav, lblDoporuceni, lblPrislusenstvi, lblVyjadreni, lblPoznamka, lblDatumKontrolyMM, lblDatumKontrolyTM, lblDatumKontrolyPV, lblDatumKontrolyHM, BezpVystroj,lblTNSUmisteni) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?)");
// INSERT for updRevizePlan with 60 columns: eleven groups r1 to r11 of four columns each (44),
// matched by Param1 to Param44 of type varchar(7), then 16 descriptive columns for Param45 to
// Param60. The column "1tz" is double-quoted because an SQL identifier that begins with a digit
// must be quoted to be read as a name.
const QString kUpdRevizePlan = QStringLiteral(
    "INSERT INTO Revize_plan (r1p, r1v, r1zt, r1tz, r2p, r2v, r2zt, r2tz, r3p, r3v, r3zt, r3tz, r4p, r4v, r4zt, r4tz, r5p, r5v, r5zt, r5tz, r6p, r6v, r6zt, r6tz, r7p, r7v, r7zt, r7tz, r8p, r8v, r8zt, r8tz, r9p, r9v, r9zt, r9tz, r10p, r10v, r10zt, r10tz, r11p, r11v, r11zt, r11tz, porcis, umisteni, nazev, vyr_cis, rok_vyr, tlak, objem, teplota, vychozi, \"1tz\", prostory_nazev, snazev, pnazev, pid, revizak_jmeno, tns_evidencni_cislo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?)");
// INSERT for updRevizeNeprovedene with 9 columns and 9 placeholders, bound by position to Param1
// to Param9. Param7 (varchar(30)) fills tns_vyr_cislo and Param9 (datetime) fills pristi_revize,
// so the order of the columns here decides which declared type meets which column.
const QString kUpdRevizeNeprovedene = QStringLiteral(
    "INSERT INTO RevizeNeprovedene (druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The joins of the two run-time restricted commands: every inspection with its pressure
// space, inspector, vessel, centre and operator.
const QString kRevizeHromadnaFrom = QStringLiteral(
    "FROM revize\r\n"
    "    LEFT OUTER JOIN tns_prostory ON revize.id_tns = tns_prostory.id\r\n"
    "    LEFT OUTER JOIN revizaci ON revize.provedl = revizaci.id\r\n"
    "    LEFT OUTER JOIN tns_specifikace ON tns_prostory.id_tns = tns_specifikace.id\r\n"
    "    LEFT OUTER JOIN strediska ON tns_specifikace.id_strediska = strediska.id\r\n"
    "    LEFT OUTER JOIN provozovatel ON provozovatel.id = strediska.id_provozovatele");

const QString kRevizeHromadna = QStringLiteral(
    "SELECT revize.id, revize.cislo, revize.dne,\r\n"
    "    revizaci.prijmeni || ' ' || revizaci.jmeno AS provedl, revize.druh,\r\n"
    "    provozovatel.nazev AS provozovatel_nazev,\r\n"
    "    strediska.nazev AS nazev_strediska, strediska.prijmeni || ' ' || strediska.jmeno AS osoba_zodp, revize.vytistena,\r\n"
    "    revize.fakturovano, revize.vyjadreni, revize.firma,\r\n"
    "    tns_prostory.tns_nazev AS nazev_prostor,\r\n"
    "    tns_prostory.tns_vyr_cislo AS vyr_c_prostor,\r\n"
    "    tns_prostory.tns_rok_vyroby, tns_prostory.tns_objem,\r\n"
    "    tns_prostory.tns_max_prac_pretlak,\r\n"
    "    tns_prostory.tns_zkusebni_pretlak,\r\n"
    "    tns_prostory.tns_prac_latka,\r\n"
    "    tns_prostory.tns_max_prac_teplota, tns_prostory.vyhrazeny,\r\n"
    "    tns_specifikace.tns_nazev AS nazev_specifikace,\r\n"
    "    tns_specifikace.tns_evidencni_cislo AS ev_c_specifikace,\r\n"
    "    tns_specifikace.tns_vyr_cislo AS vyr_c_specifikace,\r\n"
    "    tns_specifikace.vyrobce, tns_specifikace.umisteni,\r\n"
    "    tns_specifikace.vyrazena, tns_specifikace.poznamka,\r\n"
    "    revize.kontrola_manometru, revize.kontrola_teploměru,\r\n"
    "    revize.kontrola_pojventilu,\r\n"
    "    revize.kontrola_hladinoměru,\r\n"
    "    revize.provedl AS revizak,\r\n"
    "    revize.id_tns,\r\n"
    "    provozovatel.id AS provozovatel_id,\r\n"
    "    revize.fakturacni_cena, revize.cenik_kod, revize.ukon, revize.cislo_zjist_prot\r\n")
    + kRevizeHromadnaFrom;

// The total shares kRevizeHromadnaFrom, so it adds up fakturacni_cena over the same joined rows
// that Revize_hromadna lists. SUM skips NULLs: prices 100, NULL and 50 give 150. Over no rows at
// all it gives NULL rather than 0, so a reader of cena must handle a NULL total.
const QString kRevizeHromadnaCena = QStringLiteral("SELECT SUM(revize.fakturacni_cena) AS cena\r\n") + kRevizeHromadnaFrom;

// Each entry gives the command name, its kind, the text it runs, its parameters in binding order,
// a flag, a recordset mode and further text fields. In this table the flag is set for every SELECT
// text and table entry and cleared for every INSERT and DELETE text, and each entry with the flag
// cleared has mode None. Names are matched ignoring case and must stay unique that way. A name may
// differ from what it runs: Firma and sqlFirma both run sqlFirma, and sqlRevize_SQL runs
// sqlRevize_SQL2. Some procedures carry a "dbo." prefix and others do not.
const QList<CommandDecl> kCommands = {
    {"sqlTexty", K::Procedure, QStringLiteral("sqlTexty"),
     {{"@id", "int"}},
     true, M::ReadOnly, "1 (documents viewer)", ""},
    {"sqlPopisky_hot_key", K::Procedure, QStringLiteral("sqlPopisky_hot_key"),
     {{"@tlacitko", "int"}},
     true, M::Editable, "1 (desktop)", "popisky", "tlacitko"},
    {"sqlObsluhy_nevyskolene", K::Procedure, QStringLiteral("sqlObsluhy_nevyskolene"),
     {},
     true, M::ReadOnly, "1 (desktop)", ""},
    {"updVelunlog", K::Sql, kUpdVelunlog,
     {{"Param1", "varchar(50)"}, {"Param2", "varchar(50)"}, {"Param3", "varchar(50)"}, {"Param4", "text"}, {"Param5", "varchar(50)"}, {"Param6", "varchar(10)"}, {"Param7", "varchar(50)"}, {"Param8", "varchar(10)"}, {"Param9", "varchar(50)"}, {"Param10", "text"}, {"Param11", "datetime"}},
     false, M::None, "1 (error log)", "velunlog"},
    {"texty", K::Table, QStringLiteral("Texty"),
     {},
     true, M::Editable, "none", ""},
    {"sqlProvozovatele", K::Procedure, QStringLiteral("dbo.sqlprovozovatele"),
     {},
     true, M::Editable, "2", "provozovatel"},
    {"sqlStredisko_vyber", K::Procedure, QStringLiteral("dbo.sqlStredisko_vyber"),
     {{"provozovatel", "int"}},
     true, M::Editable, "2; 4; 7", "strediska"},
    {"sqlStredisko_vyber_id", K::Procedure, QStringLiteral("dbo.sqlStredisko_vyber_id"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "2; 3", "strediska"},
    {"sqlRevizaci", K::Procedure, QStringLiteral("sqlRevizaci"),
     {},
     true, M::ReadOnly, "2; 4", ""},
    {"sqlRevizaci_SQL", K::Procedure, QStringLiteral("sqlRevizaci"),
     {},
     true, M::Editable, "2", "revizaci"},
    {"Firma", K::Procedure, QStringLiteral("sqlFirma"),
     {},
     true, M::Editable, "2; 4", "firma"},
    {"spFirma_update", K::Procedure, QStringLiteral("spFirma_update"),
     {{"@id_1", "int"}, {"@nazev_2", "nvarchar(50)"}, {"@adresa_3", "nvarchar(30)"}, {"@psc_4", "nvarchar(5)"}, {"@mesto_5", "nvarchar(30)"}, {"@ico_6", "nvarchar(10)"}, {"@dic_7", "nvarchar(15)"}, {"@telefon_8", "nvarchar(50)"}, {"@fax_9", "nvarchar(20)"}, {"@email_10", "nvarchar(30)"}, {"@banka_11", "nvarchar(30)"}, {"@odp_zastupce_12", "nvarchar(30)"}, {"@cr_firma_pre_13", "nvarchar(10)"}, {"@cr_firma_post_14", "nvarchar(5)"}, {"@c_vyskoleni_pre_15", "nvarchar(10)"}, {"@c_vyskoleni_post_16", "nvarchar(5)"}, {"@c_zjist_prot_pre1_17", "nvarchar(10)"}, {"@c_zjist_prot_post1_18", "nvarchar(5)"}},
     false, M::None, "2", ""},
    {"sqlStrediska_kontakty", K::Procedure, QStringLiteral("sqlStrediska_kontakty"),
     {{"@stredisko", "int"}},
     true, M::Editable, "2", "strediska_kontakty"},
    {"sqlObsluhy_podle_strediska", K::Procedure, QStringLiteral("dbo.sqlObsluhy_podle_strediska"),
     {{"@stredisko", "int"}},
     true, M::Editable, "2; 3", "obsluhy"},
    {"sqlObsluhy_podle_id", K::Procedure, QStringLiteral("sqlObsluhy_podle_id"),
     {{"id", "int"}},
     true, M::Editable, "2; 3", "obsluhy"},
    {"spObsluhy_protokol_update", K::Procedure, QStringLiteral("spObsluhy_protokol_update"),
     {{"@id_1", "int"}},
     false, M::None, "2", ""},
    {"sqlSkoleni_inkrementuj", K::Procedure, QStringLiteral("sqlSkoleni_inkrementuj"),
     {{"cislo", "int"}},
     false, M::None, "3", ""},
    {"sqlCenik_vzor", K::Procedure, QStringLiteral("sqlCenik_vzor"),
     {},
     true, M::Editable, "2", "cenik"},
    {"sqlCenik_podle_provozovatele", K::Procedure, QStringLiteral("sqlCenik_podle_provozovatele"),
     {{"provozovatel", "int"}},
     true, M::Editable, "2", "cenik"},
    {"sqlCenik_novy", K::Procedure, QStringLiteral("sqlCenik_novy"),
     {{"@provozovatel", "int"}},
     false, M::None, "2", ""},
    {"spCenik_kopirovat", K::Procedure, QStringLiteral("spCenik_kopirovat"),
     {{"id_cil", "int"}, {"id_zdroj", "int"}},
     false, M::None, "2", ""},
    {"sqlPocet_TNS_provozovatele", K::Procedure, QStringLiteral("dbo.sqlPocet_tns_provozovatele"),
     {{"@hodnota_provozovatele", "int"}},
     true, M::ReadOnly, "2", ""},
    {"spTNS_kopirovat", K::Procedure, QStringLiteral("spTNS_kopirovat"),
     {{"@id_specifikace", "int"}, {"@id_ciloveho_strediska", "int"}},
     false, M::None, "2", ""},
    {"spTNS_presunout", K::Procedure, QStringLiteral("spTNS_presunout"),
     {{"@id_specifikace", "int"}, {"@id_ciloveho_strediska", "int"}},
     false, M::None, "2", ""},
    {"sqlZavady_nastaveni", K::Sql, QStringLiteral("SELECT id, id_skupiny, text  FROM zavady ORDER BY id_skupiny, text"),
     {},
     true, M::Editable, "2 (company window grid)", "zavady"},
    {"sqlCenikzdroj", K::Sql, QStringLiteral("SELECT kod, ukon, mer_jed, cena, objem, id, id_provozovatel FROM cenik"),
     {{"objem", "nvarchar(510)"}},
     true, M::ReadOnly, "none", ""},
    {"sqlCenik", K::Sql, QStringLiteral("SELECT kod, ukon, mer_jed, cena, objem, id, id_provozovatel FROM cenik"),
     {{"objem", "nvarchar(510)"}},
     true, M::ReadOnly, "none", ""},
    {"sqlTNS_specifikace", K::Procedure, QStringLiteral("dbo.sqlTNS_Specifikace"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3; 2; 4", "tns_specifikace"},
    {"sqlTNS_prostory", K::Procedure, QStringLiteral("dbo.sqlTNS_Prostory"),
     {{"@hodnota_tns", "int"}},
     true, M::Editable, "3", "tns_prostory"},
    {"sqlTNS_bezp_vystroj_manometr", K::Procedure, QStringLiteral("sqlTNS_bezp_vystroj_manometr"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "manometr"},
    {"sqlTNS_bezp_vystroj_teplomer", K::Procedure, QStringLiteral("sqlTNS_bezp_vystroj_teplomer"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "teplomer"},
    {"sqlTNS_bezp_vystroj_pojventil", K::Procedure, QStringLiteral("sqlTNS_bezp_vystroj_pojventil"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "pojventil"},
    {"sqlTNS_bezp_vystroj_hladinomer", K::Procedure, QStringLiteral("sqlTNS_bezp_vystroj_hladinomer"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "hladinomer"},
    {"sqlTNS_bezp_vystroj_uzavarm", K::Procedure, QStringLiteral("sqlTNS_bezp_vystroj_uzavarm"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "uzavarm"},
    {"sqlTNS_bezp_vystroj_odkalarm", K::Procedure, QStringLiteral("sqlTNS_bezp_vystroj_odkalarm"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "odkalarm"},
    {"sqlTNS_prislusenstvi", K::Procedure, QStringLiteral("sqlTNS_prislusenstvi"),
     {{"@hodnota_id", "int"}},
     true, M::Editable, "3", "tns_prislusenstvi"},
    {"sqlTNS_prostory_podle_specifikace", K::Procedure, QStringLiteral("sqlTNS_prostory_podle_specifikace"),
     {{"@specifikace", "int"}},
     true, M::ReadOnly, "4", ""},
    {"sqlTNS_specifikace_podle_osoby_zodp", K::Procedure, QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp"),
     {{"stredisko", "int"}},
     true, M::ReadOnly, "2; 3", ""},
    {"sqlRevize_podle_specifikace", K::Procedure, QStringLiteral("sqlRevize_podle_specifikace"),
     {{"specifikace", "int"}},
     true, M::ReadOnly, "3", ""},
    {"sqlRevize_priprava", K::Procedure, kShape,
     {{"@specifikace", "int"}},
     true, M::ReadOnly, "3", ""},
    {"sqlTNS_vyber", K::Procedure, QStringLiteral("dbo.sqlTNS_vyber"),
     {{"@hodnota_strediska", "int"}},
     true, M::Editable, "4 (bound in the inspection editor); 5", "tns_specifikace"},
    {"sqlTNS_specifikace_add_new", K::Sql, QStringLiteral("INSERT INTO tns_specifikace ( id_strediska ) VALUES (?); "),
     {{"stredisko", "nvarchar(510)"}},
     false, M::None, "none", "tns_specifikace"},
    {"sqlRevize_stav_podle_idtns", K::Procedure, QStringLiteral("dbo.sqlRevize_stav_podle_idtns"),
     {{"@cislo_tns", "int"}},
     true, M::Editable, "none", "revize_stav"},
    {"sqlRevize_SQL", K::Procedure, QStringLiteral("sqlRevize_SQL2"),
     {},
     true, M::ReadOnly, "4; 1 (desktop)", ""},
    {"sqlRevize_kratka", K::Procedure, QStringLiteral("sqlRevize_kratka"),
     {},
     true, M::Editable, "4", "revize"},
    {"sqlRevize_kratka_podle_id", K::Procedure, QStringLiteral("sqlRevize_kratka_podle_id"),
     {{"@id", "int"}},
     true, M::Editable, "4", "revize"},
    {"sqlRevize_prostory_podle_revize", K::Procedure, QStringLiteral("sqlRevize_prostory_podle_revize"),
     {{"@revize", "int"}},
     true, M::Editable, "4", "revize_prostory"},
    {"sqlRevize_prostory_podle_revize_kratke", K::Procedure, QStringLiteral("sqlRevize_prostory_podle_revize_kratke"),
     {{"@revize", "int"}},
     true, M::Editable, "4", "revize_prostory"},
    {"sqlRevize_stav", K::Procedure, QStringLiteral("dbo.sqlRevize_stav"),
     {{"id_revize", "int"}},
     true, M::Editable, "4", "revize_stav"},
    {"sqlRevize_doporuceni", K::Procedure, QStringLiteral("dbo.sqlRevize_doporuceni"),
     {{"@id_revize", "int"}},
     true, M::Editable, "4", "revize_doporuceni"},
    {"sqlRevize_vyjadreni", K::Procedure, QStringLiteral("sqlRevize_vyjadreni"),
     {{"@id_revize", "int"}},
     true, M::Editable, "4", "revize_vyjadreni"},
    {"sqlRevize_fotodokumentace", K::Procedure, QStringLiteral("sqlRevize_fotodokumentace"),
     {{"@id_revize", "int"}},
     true, M::Editable, "4", "revize_fotodokumentace"},
    {"sqlRevize_druh", K::Procedure, QStringLiteral("sqlRevize_druh"),
     {},
     true, M::Editable, "4 (bound in the inspection editor)", "revize_druh", "id_revize_druh"},
    {"sqlRevize_posledni", K::Procedure, QStringLiteral("sqlRevize_posledni"),
     {},
     true, M::ReadOnly, "4", ""},
    {"spRevize_insert_copy", K::Procedure, QStringLiteral("spRevize_insert_copy"),
     {{"@zaznam", "int"}},
     false, M::None, "4", ""},
    {"spRevize_prostory_insert_copy", K::Procedure, QStringLiteral("spRevize_prostory_insert_copy"),
     {{"revize_old", "int"}, {"revize_new", "int"}},
     false, M::None, "4", ""},
    {"spRevize_stav_insert_copy", K::Procedure, QStringLiteral("spRevize_stav_insert_copy"),
     {{"@revize_old", "int"}, {"@revize_new", "int"}},
     false, M::None, "4", ""},
    {"spRevize_doporuceni_insert_copy", K::Procedure, QStringLiteral("spRevize_doporuceni_insert_copy"),
     {{"@revize_old", "int"}, {"@revize_new", "int"}},
     false, M::None, "4", ""},
    {"spRevize_vyjadreni_insert_copy", K::Procedure, QStringLiteral("spRevize_vyjadreni_insert_copy"),
     {{"@revize_old", "int"}, {"@revize_new", "int"}},
     false, M::None, "4", ""},
    {"spRevize_prostory_delete", K::Procedure, QStringLiteral("spRevize_prostory_delete"),
     {{"@id_revize_1", "int"}},
     false, M::None, "4", ""},
    {"spRevize_vytistena_update", K::Procedure, QStringLiteral("spRevize_vytistena_update"),
     {{"@id_1", "int"}, {"@vytistena_2", "bit"}},
     false, M::None, "4", ""},
    {"spTNS_prostory_datum_posledni", K::Procedure, QStringLiteral("spTNS_prostory_datum_posledni"),
     {{"@id", "int"}, {"datum", "datetime"}, {"@druh", "varchar(30)"}},
     false, M::None, "4", ""},
    {"sqlZavady_zdroj_podle_skupin", K::Procedure, QStringLiteral("sqlZavady_zdroj_podle_skupin"),
     {},
     true, M::Editable, "4", "zavady"},
    {"sqlDoporuceni_zdroj", K::Procedure, QStringLiteral("sqlDoporuceni_zdroj"),
     {},
     true, M::Editable, "4; 2 (company window grid)", "doporuceni"},
    {"sqlVyjadreni", K::Procedure, QStringLiteral("sqlVyjadreni"),
     {},
     true, M::Editable, "4; 2 (company window grid)", "vyjadreni"},
    {"spZavady_false", K::Procedure, QStringLiteral("spZavady_false"),
     {},
     false, M::None, "4", ""},
    {"sqlFirma", K::Procedure, QStringLiteral("sqlFirma"),
     {},
     true, M::Editable, "4; 1 (start-up)", "firma"},
    {"sqlFakturace_cena", K::Procedure, QStringLiteral("sqlFakturace_cena"),
     {{"objem", "int"}, {"provozovatel", "int"}, {"druh", "varchar(30)"}},
     true, M::ReadOnly, "4", ""},
    {"sqlFakturace_cena_max", K::Procedure, QStringLiteral("sqlFakturace_cena_max"),
     {{"@provozovatel", "int"}, {"@druh", "varchar(30)"}},
     true, M::ReadOnly, "4", ""},
    {"spRevize_cena_update", K::Procedure, QStringLiteral("spRevize_cena_update"),
     {{"@id_1", "int"}, {"@fakturacni_cena_2", "real"}, {"@cenik_kod", "nvarchar(10)"}, {"@ukon", "nvarchar(50)"}, {"@cislo", "nvarchar(15)"}},
     false, M::None, "4", ""},
    {"sqlRevize_prostory_podle_revize_fakturac", K::Procedure, QStringLiteral("sqlRevize_prostory_podle_revize_fakturace"),
     {{"@revize", "int"}},
     true, M::ReadOnly, "4", ""},
    {"spZjistovaci_protokol_insert", K::Procedure, QStringLiteral("spZjistovaci_protokol_insert"),
     {{"@cislo_1", "varchar(15)"}, {"@datum_vystaveni_2", "datetime"}, {"@objednavka_3", "varchar(50)"}, {"@prac_prikaz_4", "varchar(50)"}, {"@konto_5", "varchar(50)"}, {"@cena_celkem_6", "real"}, {"@provozovatel_7", "varchar(50)"}, {"@stredisko_8", "varchar(50)"}, {"@osoba_zodp_9", "varchar(50)"}},
     false, M::None, "4", ""},
    {"spZjistovaci_protokol_revize_insert", K::Procedure, QStringLiteral("dbo.spZjistovaci_protokol_revize_insert"),
     {{"@cislo_zjist_prot_1", "nvarchar(15)"}, {"@cenik_kod_2", "nvarchar(10)"}, {"@ukon_3", "nvarchar(50)"}, {"@evid_cislo_tns_4", "nvarchar(20)"}, {"@nazev_tns_5", "nvarchar(50)"}, {"@cena_6", "real"}, {"@vyr_cislo_tns", "nvarchar(30)"}, {"@cislo_rev_zpravy", "varchar(15)"}},
     false, M::None, "4", ""},
    {"sqlZjistovaci_protokol_last_1", K::Procedure, QStringLiteral("sqlZjistovaci_protokol_last_1"),
     {{"@id", "int"}},
     true, M::ReadOnly, "none", ""},
    {"sqlZjistovaci_protokol_report", K::Procedure, kShape,
     {{"@id", "int"}},
     true, M::ReadOnly, "4", ""},
    {"sqlRevizeHromadna", K::Procedure, kShape,
     {{"id1", "int"}, {"id2", "int"}, {"id3", "int"}, {"id4", "int"}, {"id5", "int"}, {"id6", "int"}, {"id7", "int"}, {"id8", "int"}, {"id9", "int"}, {"id10", "int"}, {"id11", "int"}, {"id12", "int"}, {"id13", "int"}, {"id14", "int"}, {"id15", "int"}, {"id16", "int"}, {"id17", "int"}, {"id18", "int"}, {"id19", "int"}, {"id20", "int"}},
     true, M::ReadOnly, "4", ""},
    {"Revize_hromadna", K::Sql, kRevizeHromadna,
     {},
     true, M::ReadOnly, "4; 1 (start-up)", ""},
    {"Revize_hromadna_cena", K::Sql, kRevizeHromadnaCena,
     {},
     true, M::ReadOnly, "4; 1 (desktop)", ""},
    {"sqlRevize_vytistena", K::Procedure, QStringLiteral("sqlRevize_vytistena"),
     {},
     false, M::None, "none", ""},
    {"sqlZavady_zdroj", K::Procedure, QStringLiteral("sqlZavady_zdroj"),
     {},
     false, M::None, "none", ""},
    {"sqlDoporuceni", K::Procedure, QStringLiteral("dbo.sqlDoporuceni"),
     {},
     true, M::Editable, "none", "doporuceni"},
    {"sqlRevizniZprava", K::Procedure, QStringLiteral("sqlRevizniZprava"),
     {{"@prmid_revize", "int"}},
     true, M::ReadOnly, "5; 6", ""},
    {"sqlRevizeStav", K::Procedure, QStringLiteral("sqlRevizeStav"),
     {{"@prmIDRevize", "int"}},
     true, M::ReadOnly, "5", ""},
    {"sqlRevizeDoporuceni", K::Procedure, QStringLiteral("sqlRevizeDoporuceni"),
     {{"@prmIDRevize", "int"}},
     true, M::ReadOnly, "5", ""},
    {"sqlRevizeVyjadreni", K::Procedure, QStringLiteral("sqlRevizeVyjadreni"),
     {{"@prmIDRevize", "int"}},
     true, M::ReadOnly, "5", ""},
    {"sqlTNSPrislusenstvi", K::Procedure, QStringLiteral("sqlTNSPrislusenstvi"),
     {{"@prmIDTNS", "int"}},
     true, M::ReadOnly, "5", ""},
    {"updRevize_Archiv", K::Sql, kUpdRevizeArchiv,
     {{"Param1", "int"}, {"Param2", "varchar(50)"}, {"Param3", "varchar(50)"}, {"Param4", "varchar(50)"}, {"Param5", "varchar(50)"}, {"Param6", "varchar(50)"}, {"Param7", "varchar(50)"}, {"Param8", "varchar(50)"}, {"Param9", "varchar(50)"}, {"Param10", "varchar(50)"}, {"Param11", "varchar(50)"}, {"Param12", "varchar(50)"}, {"Param13", "varchar(50)"}, {"Param14", "varchar(50)"}, {"Param15", "varchar(50)"}, {"Param16", "varchar(50)"}, {"Param17", "varchar(50)"}, {"Param18", "varchar(50)"}, {"Param19", "varchar(50)"}, {"Param20", "varchar(50)"}, {"Param21", "varchar(50)"}, {"Param22", "varchar(50)"}, {"Param23", "varchar(50)"}, {"Param24", "varchar(50)"}, {"Param25", "varchar(50)"}, {"Param26", "varchar(50)"}, {"Param27", "varchar(50)"}, {"Param28", "varchar(50)"}, {"Param29", "varchar(50)"}, {"Param30", "varchar(50)"}, {"Param31", "varchar(50)"}, {"Param32", "varchar(50)"}, {"Param33", "varchar(50)"}, {"Param34", "varchar(50)"}, {"Param35", "varchar(50)"}, {"Param36", "varchar(50)"}, {"Param37", "varchar(50)"}, {"Param38", "varchar(50)"}, {"Param39", "varchar(50)"}, {"Param40", "varchar(50)"}, {"Param41", "varchar(50)"}, {"Param42", "varchar(50)"}, {"Param43", "varchar(50)"}, {"Param44", "varchar(50)"}, {"Param45", "varchar(50)"}, {"Param46", "varchar(50)"}, {"Param47", "varchar(5000)"}, {"Param48", "varchar(5000)"}, {"Param49", "varchar(5000)"}, {"Param50", "varchar(5000)"}, {"Param51", "varchar(5000)"}, {"Param52", "varchar(50)"}, {"Param53", "varchar(50)"}, {"Param54", "varchar(50)"}, {"Param55", "varchar(50)"}, {"Param56", "varchar(7)"}, {"Param57", "varchar(50)"}},
     false, M::None, "5", "revize_archiv"},
    {"revize_archiv", K::Sql, QStringLiteral("SELECT revize_archiv.* FROM revize_archiv ORDER BY lblRevizeCislo, id"),
     {},
     true, M::ReadOnly, "6", ""},
    {"JeRevize_v_archivu", K::Sql, QStringLiteral("SELECT lblRevizeCislo AS EXPR1, revize_archiv.* FROM revize_archiv WHERE (id = ?)"),
     {{"Param1", "int"}},
     true, M::ReadOnly, "6", ""},
    {"sqlTNS_plan", K::Procedure, QStringLiteral("sqlTNS_plan"),
     {{"@prmStredisko", "int"}, {"@prmRevizak", "int"}},
     true, M::ReadOnly, "7", ""},
    {"sqlBylaRevize", K::Procedure, QStringLiteral("dbo.sqlBylaRevize"),
     {{"@prmID_TNS", "int"}, {"@prmRok", "int"}},
     true, M::ReadOnly, "7", ""},
    {"sqlPosledniRevize", K::Procedure, QStringLiteral("dbo.sqlPosledniRevize"),
     {{"@prmID_TNS", "int"}, {"@prmDruhRevize", "varchar(255)"}},
     true, M::ReadOnly, "7", ""},
    {"sql_zjisti_revizi_v_prostorech", K::Procedure, QStringLiteral("dbo.sql_zjisti_revizi_v_prostorech"),
     {{"@prmID_TNS", "int"}, {"@prmDruhRevize", "varchar(50)"}},
     true, M::ReadOnly, "7", ""},
    {"sqlVyberTNSRevizeNeprovedene", K::Procedure, QStringLiteral("dbo.sqlVyberTNSRevizeNeprovedene"),
     {{"@prmProvozovatel", "int"}, {"@prmStredisko", "int"}},
     true, M::ReadOnly, "7", ""},
    {"sqlProvozovatelStrediska", K::Procedure, QStringLiteral("dbo.sqlProvozovatelStrediska"),
     {{"@prmIDStrediska", "int"}, {"@prmIDProvoz", "int"}},
     true, M::ReadOnly, "7", ""},
    {"sqlRevizeNeprovedene", K::Procedure, QStringLiteral("dbo.sqlRevizeNeprovedene"),
     {{"@prmProvozovatel", "int"}, {"@prmStredisko", "int"}, {"@prmDatum", "datetime"}},
     true, M::EditableServerCursor, "7", "revizeneprovedene"},
    {"initRevizePlan", K::Sql, QStringLiteral("DELETE FROM Revize_plan"),
     {},
     false, M::None, "7", ""},
    {"Revize_plan", K::Table, QStringLiteral("Revize_plan"),
     {},
     true, M::ReadOnly, "7 (bound in the plan reports)", ""},
    {"updRevizePlan", K::Sql, kUpdRevizePlan,
     {{"Param1", "varchar(7)"}, {"Param2", "varchar(7)"}, {"Param3", "varchar(7)"}, {"Param4", "varchar(7)"}, {"Param5", "varchar(7)"}, {"Param6", "varchar(7)"}, {"Param7", "varchar(7)"}, {"Param8", "varchar(7)"}, {"Param9", "varchar(7)"}, {"Param10", "varchar(7)"}, {"Param11", "varchar(7)"}, {"Param12", "varchar(7)"}, {"Param13", "varchar(7)"}, {"Param14", "varchar(7)"}, {"Param15", "varchar(7)"}, {"Param16", "varchar(7)"}, {"Param17", "varchar(7)"}, {"Param18", "varchar(7)"}, {"Param19", "varchar(7)"}, {"Param20", "varchar(7)"}, {"Param21", "varchar(7)"}, {"Param22", "varchar(7)"}, {"Param23", "varchar(7)"}, {"Param24", "varchar(7)"}, {"Param25", "varchar(7)"}, {"Param26", "varchar(7)"}, {"Param27", "varchar(7)"}, {"Param28", "varchar(7)"}, {"Param29", "varchar(7)"}, {"Param30", "varchar(7)"}, {"Param31", "varchar(7)"}, {"Param32", "varchar(7)"}, {"Param33", "varchar(7)"}, {"Param34", "varchar(7)"}, {"Param35", "varchar(7)"}, {"Param36", "varchar(7)"}, {"Param37", "varchar(7)"}, {"Param38", "varchar(7)"}, {"Param39", "varchar(7)"}, {"Param40", "varchar(7)"}, {"Param41", "varchar(7)"}, {"Param42", "varchar(7)"}, {"Param43", "varchar(7)"}, {"Param44", "varchar(7)"}, {"Param45", "varchar(50)"}, {"Param46", "varchar(50)"}, {"Param47", "varchar(50)"}, {"Param48", "varchar(50)"}, {"Param49", "varchar(50)"}, {"Param50", "varchar(50)"}, {"Param51", "varchar(50)"}, {"Param52", "varchar(50)"}, {"Param53", "varchar(50)"}, {"Param54", "varchar(50)"}, {"Param55", "varchar(50)"}, {"Param56", "varchar(50)"}, {"Param57", "varchar(50)"}, {"Param58", "varchar(50)"}, {"Param59", "varchar(50)"}, {"Param60", "varchar(50)"}},
     false, M::None, "7", "revize_plan"},
    {"initRevizeNeprovedene", K::Sql, QStringLiteral("DELETE FROM RevizeNeprovedene"),
     {},
     false, M::None, "7", ""},
    {"RevizeNeprovedene", K::Table, QStringLiteral("RevizeNeprovedene"),
     {},
     true, M::EditableServerCursor, "7; 1 (desktop)", ""},
    {"updRevizeNeprovedene", K::Sql, kUpdRevizeNeprovedene,
     {{"Param1", "varchar(50)"}, {"Param2", "varchar(50)"}, {"Param3", "varchar(50)"}, {"Param4", "varchar(50)"}, {"Param5", "varchar(50)"}, {"Param6", "varchar(50)"}, {"Param7", "varchar(30)"}, {"Param8", "varchar(50)"}, {"Param9", "datetime"}},
     false, M::None, "7", ""},
    {"sqlTestyOkruhy_vyber", K::Procedure, QStringLiteral("dbo.sqlTestyOkruhy_vyber"),
     {{"prmOkruhy", "int"}},
     true, M::ReadOnly, "8", ""},
    {"Testy_zařazení", K::Table, QStringLiteral("Testy_zařazení"),
     {},
     true, M::ReadOnly, "none", ""},
    {"sqlTesty_otázky", K::Sql, QStringLiteral("SELECT Testy_otázky.* FROM Testy_otázky, Testy_okruhy WHERE Testy_otázky.okruh = Testy_okruhy.ID"),
     {},
     true, M::ReadOnly, "8", ""},
    {"Testy_otázky", K::Table, QStringLiteral("Testy_otázky"),
     {},
     true, M::EditableServerCursor, "none", ""},
    {"Testy_zkoušení", K::Table, QStringLiteral("Testy_zkoušení"),
     {},
     true, M::EditableServerCursor, "8", ""},
    {"updTesty_zkoušení", K::Sql, QStringLiteral("INSERT INTO Testy_zkoušení (cislo, odpoved1, odpoved2, odpoved3, otazka, spravna, okruh) VALUES (?, ?, ?, ?, ?, ?,?)"),
     {{"Param1", "smallint"}, {"Param2", "text"}, {"Param3", "text"}, {"Param4", "text"}, {"Param5", "text"}, {"Param6", "varchar(1)"}, {"Param7", "int"}},
     false, M::None, "8", "testy_zkoušení"},
    {"sqlInitTesty_zkoušení", K::Sql, QStringLiteral("DELETE FROM Testy_zkoušení"),
     {},
     false, M::None, "8", ""},
    {"sqlVyberTestOtazek", K::Sql, QStringLiteral("select * from Testy_otázky WHERE obsluha=0"),
     {},
     true, M::ReadOnly, "8", ""},
    {"sqlNormy_Harmonizace", K::Procedure, QStringLiteral("sqlNormy_Harmonizace"),
     {{"@prmId_norma_csn", "int"}},
     true, M::ReadOnly, "8", ""},
    {"sqlNormy_podle_predcisli", K::Procedure, QStringLiteral("dbo.sqlNormy_podle_predcisli"),
     {{"@prmPredcisli", "varchar(2)"}, {"@prmNazev", "varchar(250)"}},
     true, M::ReadOnly, "8", ""},
    {"sqlNormy_Zmeny", K::Procedure, QStringLiteral("dbo.sqlNormy_Zmeny"),
     {{"@prmId_norma_csn", "int"}},
     true, M::ReadOnly, "8", ""},
    {"sqlNormy_predcisli", K::Procedure, QStringLiteral("dbo.sqlNormy_predcisli"),
     {},
     true, M::ReadOnly, "8", ""},
    {"cmdNormy_popis", K::Sql, QStringLiteral("SELECT popis FROM normy_predcisli WHERE pre_cislo=? "),
     {{"", "nvarchar(510)"}},
     true, M::ReadOnly, "8", ""},
    {"sqlZakony_rozcleneni", K::Procedure, QStringLiteral("dbo.sqlZakony_rozcleneni"),
     {},
     true, M::ReadOnly, "8 (bound)", ""},
    {"sqlZakony_vyber_podle_rozcleneni", K::Procedure, QStringLiteral("dbo.sqlZakony_vyber_podle_rozcleneni"),
     {{"@prmRozcleneni", "varchar(255)"}, {"@prmNazev", "varchar(255)"}},
     true, M::ReadOnly, "8", ""},
    {"sqlZakon_plne_zneni_vyber", K::Procedure, QStringLiteral("dbo.sqlZakon_plne_zneni_vyber"),
     {{"@prmId_zakon", "int"}},
     true, M::ReadOnly, "8", ""},
    {"sqlClanky_rozcleneni", K::Procedure, QStringLiteral("sqlClanky_rozcleneni"),
     {},
     true, M::ReadOnly, "8 (bound)", ""},
    {"sqlClanky_vyber_podle_rubriky", K::Procedure, QStringLiteral("sqlClanky_vyber_podle_rubriky"),
     {{"@prmRubrika", "varchar(255)"}, {"@prmNazev", "varchar(255)"}},
     true, M::ReadOnly, "8", ""},
};

// One entry per SHAPE command, keyed by the command name. The second field names the command whose
// rows form the parent; sqlRevizeHromadna names itself. Each child gives a name, its SELECT, three
// column names that link its rows to the parent (for example revize_prostory.id_tns, id and
// id_tns: the child's id_tns against the parent's id), an ORDER BY text and its own children.
// sqlRevize_priprava nests two levels, with Command3 under sqlRevize_priprava_cisla_revizi. "DESC
// NULLS LAST" puts unnumbered inspections after numbered ones, and the trailing id breaks ties so
// the order stays the same from run to run.
const QList<ShapeDecl> kShapes = {
    {QStringLiteral("sqlRevize_priprava"), QStringLiteral("sqlTNS_prostory_podle_specifikace"),
     {{QStringLiteral("sqlRevize_priprava_cisla_revizi"),
       QStringLiteral("SELECT revize_prostory.id_tns, revize.cislo, revize.dne, revize.id "
                      "FROM revize_prostory LEFT OUTER JOIN revize ON revize_prostory.id_revize = revize.id"),
       QStringLiteral("revize_prostory.id_tns"), QStringLiteral("id"), QStringLiteral("id_tns"),
       QStringLiteral("revize.cislo DESC NULLS LAST, revize.id"),
       {{QStringLiteral("Command3"), QStringLiteral("SELECT cislo, stav, id_revize, id FROM revize_stav"),
         QStringLiteral("id_revize"), QStringLiteral("id"), QStringLiteral("id_revize"),
         QStringLiteral("cislo NULLS FIRST, id"), {}}}}}},
    {QStringLiteral("sqlRevizeHromadna"), QStringLiteral("sqlRevizeHromadna"),
     {{QStringLiteral("revize_stav"), QStringLiteral("SELECT cislo, stav, id_revize, id FROM revize_stav"),
       QStringLiteral("id_revize"), QStringLiteral("id"), QStringLiteral("id_revize"),
       QStringLiteral("cislo NULLS FIRST, id"), {}}}},
    {QStringLiteral("sqlZjistovaci_protokol_report"), QStringLiteral("sqlZjistovaci_protokol_last_1"),
     {{QStringLiteral("sqlZjistovaci_protokol_revize"),
       QStringLiteral("SELECT zjistovaci_protokol_revize.* FROM zjistovaci_protokol_revize"),
       QStringLiteral("cislo_zjist_prot"), QStringLiteral("cislo"), QStringLiteral("cislo_zjist_prot"),
       QStringLiteral("evid_cislo_tns NULLS FIRST, id"), {}}}},
};

// Generic lookup for both lists. Key is a pointer to a QString member (CommandDecl::name or
// ShapeDecl::command), and each (T, Key) pair gets its own instantiation and therefore its own
// index.
template <typename T, typename Key>
const T* findIn(const QList<T>& list, const QString& name, Key key)
{
    // A function-local static, so the lambda runs only on the first call; C++ initialises such a
    // static exactly once, even when threads race. Later calls reuse it and never look at list
    // again, so the index holds pointers into the list given on that first call. Those pointers
    // stay valid because kCommands and kShapes are const globals that are never resized.
    static QHash<QString, const T*> index = [&] {
        QHash<QString, const T*> h;
        // Keys are lower-cased here but not trimmed. If two entries had the same name ignoring
        // case, QHash::insert would replace the earlier one, and only the later entry could be
        // found.
        for (const T& item : list)
            h.insert((item.*key).toLower(), &item);
        // The finished map is moved into the static index; from then on it is only read.
        return h;
    }();
    // Only the requested name is trimmed and lower-cased, which makes lookup case-insensitive and
    // tolerant of surrounding blanks. " SQLFIRMA" becomes "sqlfirma" and finds the sqlFirma entry,
    // not Firma, which is a separate entry that runs the same procedure. toLower handles non-ASCII
    // letters, so "TESTY_ZAŘAZENÍ" finds Testy_zařazení. An unknown name gives nullptr, which
    // every caller has to check.
    return index.value(name.trimmed().toLower(), nullptr);
}

}  // namespace

// True only when the text slot holds exactly the marker, which in this table is the case for three
// entries. Such a command has no SQL text of its own; its queries come from the matching kShapes
// entry.
bool CommandDecl::isShape() const { return runs == kShape; }

// Returns the constant list itself in declaration order. References and pointers into it stay
// valid for the life of the program.
const QList<CommandDecl>& commandTable() { return kCommands; }

// Matches the command name, not the text it runs: findCommand("sqlRevize_SQL2") gives nullptr even
// though sqlRevize_SQL runs that procedure.
const CommandDecl* findCommand(const QString& name) { return findIn(kCommands, name, &CommandDecl::name); }

// Returns the constant shape list itself in declaration order; pointers into it stay valid for the
// life of the program.
const QList<ShapeDecl>& shapeTable() { return kShapes; }

// Indexed by the shape's command name only. findShape("sqlRevize_priprava") gives the first entry,
// while findShape("sqlTNS_prostory_podle_specifikace") gives nullptr, because parent command names
// are not indexed. Any command without the SHAPE marker also gives nullptr.
const ShapeDecl* findShape(const QString& command) { return findIn(kShapes, command, &ShapeDecl::command); }

// Returns the same text the Revize_hromadna entry carries, with the shared FROM and no WHERE or
// ORDER BY, so it matches that entry's design text character for character.
QString designTextRevizeHromadna() { return kRevizeHromadna; }
// Returns the same text the Revize_hromadna_cena entry carries, so it matches that entry's design
// text exactly and sums over the same joins as designTextRevizeHromadna.
QString designTextRevizeHromadnaCena() { return kRevizeHromadnaCena; }

}  // namespace catalogue
