/*
 * Prepares and runs each SQL text from kCommands on the schema of every engine that bothEngines()
 * yields. Each engine's database comes from SharedDatabaseTest, which opens it once for the suite
 * and drops it when the suite ends. Every '?' is bound to a null string, so the INSERTs add rows
 * of nulls and the DELETEs empty their tables in that shared database. When an engine cannot be
 * opened, its cases are skipped, or they fail if that engine is required.
 */
#include "SharedDatabase.h"
#include "database/schema/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

using schema::Engine;

namespace {

// The catalogue's SQL texts and the child queries of its shape commands, in the portable
// spelling both engines run: names in brackets unbracketed, "1tz" in double quotes.
struct TextCommand {
    const char* name;
    // UTF-8 text; some table names are not ASCII, such as Testy_zkoušení.
    const char* sql;
};

void PrintTo(const TextCommand& c, std::ostream* os)
{
    *os << c.name;
}

// Each name becomes part of a test's name, so names must be unique and use only letters, digits
// and underscores, even where the SQL names tables with accents.
const TextCommand kCommands[] = {
    {"updVelunlog", "INSERT INTO velunlog (ico, nazev_pc, uzivatel_pc, win_info, volume_sn, cislo_chyby, nazev_chyby, "
                    "cislo_radku, objekt_chyba, fronta, datum_chyby) VALUES (?,?,?,?,?,?,?,?,?,?,?)"},
    {"texty", "SELECT * FROM Texty"},
    {"sqlZavady_nastaveni", "SELECT id, id_skupiny, text  FROM zavady ORDER BY id_skupiny, text"},
    {"sqlCenik", "SELECT kod, ukon, mer_jed, cena, objem, id, id_provozovatel FROM cenik"},
    {"updRevize_Archiv",
     "INSERT INTO revize_archiv(prmIDTNS, DruhRevize, lblNazevTNS, lblTNSVyrCis, lblTNSRokVyr, lblTNSObjem, "
     "lblTNSMaxPracPretlak, lblTNSMaxZkusPretlak, lblTNSPracLatka, lblTNSNejPracTeplota, lblMMVyrCis, lblMMUmisteni, "
     "lblMMTridaPresnosti, lblMMRozsah, lblMMPrumPouzdra, lblMMMinMaxHodn, lblTMVyrCis, lblTMUmisteni, lblTMRozsah, "
     "lblTMOznMaxHodnota, lblPVVyrCis, lblPVUmisteni, lblPVRozsah, lblPVOznMaxHodnota, lblHMVyrCis, lblHMUmisteni, "
     "lblHMMinMaxHodnota, lblHMTyp, lblUAUmisteni, lblUADNPN, lblOADNPN, lblFirmaNazev, lblFirmaPSCMesto, "
     "lblFirmaICODIC, lblRevizeCislo, lblRevizeDne, lblRevizeRevizak, lblRevizeOsvedceni, lblProvozovatelNazev, "
     "lblProvozovatelAdresa, lblProvozovatelPSCMesto, lblProvozovatelICO, lblStrediskoNazev, lblStrediskoMesto, "
     "lblStrediskoOsobaZodpovedna, lblStrediskoObsluha, lblZjistenyStav, lblDoporuceni, lblPrislusenstvi, "
     "lblVyjadreni, lblPoznamka, lblDatumKontrolyMM, lblDatumKontrolyTM, lblDatumKontrolyPV, lblDatumKontrolyHM, "
     "BezpVystroj,lblTNSUmisteni) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?)"},
    {"revize_archiv", "SELECT revize_archiv.* FROM revize_archiv ORDER BY lblRevizeCislo, id"},
    {"JeRevize_v_archivu", "SELECT lblRevizeCislo AS EXPR1, revize_archiv.* FROM revize_archiv WHERE (id = ?)"},
    {"initRevizePlan", "DELETE FROM Revize_plan"},
    {"Revize_plan", "SELECT * FROM Revize_plan"},
    {"updRevizePlan",
     "INSERT INTO Revize_plan (r1p, r1v, r1zt, r1tz, r2p, r2v, r2zt, r2tz, r3p, r3v, r3zt, r3tz, r4p, r4v, r4zt, r4tz, "
     "r5p, r5v, r5zt, r5tz, r6p, r6v, r6zt, r6tz, r7p, r7v, r7zt, r7tz, r8p, r8v, r8zt, r8tz, r9p, r9v, r9zt, r9tz, "
     "r10p, r10v, r10zt, r10tz, r11p, r11v, r11zt, r11tz, porcis, umisteni, nazev, vyr_cis, rok_vyr, tlak, objem, "
     "teplota, vychozi, \"1tz\", prostory_nazev, snazev, pnazev, pid, revizak_jmeno, tns_evidencni_cislo) VALUES (?, "
     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?)"},
    {"initRevizeNeprovedene", "DELETE FROM RevizeNeprovedene"},
    {"RevizeNeprovedene", "SELECT * FROM RevizeNeprovedene ORDER BY pristi_revize"},
    {"updRevizeNeprovedene", "INSERT INTO RevizeNeprovedene (druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, "
                             "strediska_nazev, tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) VALUES (?, ?, ?, ?, "
                             "?, ?, ?, ?, ?)"},
    {"Testy_zarazeni", "SELECT * FROM Testy_zařazení"},
    {"sqlTesty_otazky", "SELECT Testy_otázky.* FROM Testy_otázky, Testy_okruhy WHERE Testy_otázky.okruh = Testy_okruhy.ID"},
    {"Testy_zkouseni", "SELECT * FROM Testy_zkoušení"},
    {"updTesty_zkouseni", "INSERT INTO Testy_zkoušení (cislo, odpoved1, odpoved2, odpoved3, otazka, spravna, okruh) "
                          "VALUES (?, ?, ?, ?, ?, ?,?)"},
    {"sqlInitTesty_zkouseni", "DELETE FROM Testy_zkoušení"},
    {"sqlVyberTestOtazek", "select * from Testy_otázky WHERE obsluha=0"},
    {"sqlVyberTestOtazek_staff_circuit", "SELECT * From Testy_otázky WHERE  obsluha= 1  AND o4= 1"},
    {"cmdNormy_popis", "SELECT popis FROM normy_predcisli WHERE pre_cislo=? "},
    {"shape_revize_stav", "SELECT cislo, stav, id_revize, id FROM revize_stav order by cislo asc"},
    {"shape_cisla_revizi", "SELECT revize_prostory.id_tns, revize.cislo, revize.dne, revize.id FROM revize_prostory "
                           "LEFT OUTER JOIN revize ON revize_prostory.id_revize = revize.id ORDER BY cislo DESC"},
    {"shape_protokol_revize", "SELECT zjistovaci_protokol_revize.* FROM zjistovaci_protokol_revize ORDER BY evid_cislo_tns"},
};

// Each parameter pairs one engine with one command, and Combine below builds every pairing.
class CommandTexts : public SharedDatabaseTest<std::tuple<Engine, TextCommand>> {};

TEST_P(CommandTexts, RunOnTheSchema)
{
    const auto [engine, c] = GetParam();
    // Sets t, or ends the case: it returns when the engine is required (the failure has already
    // been added) and skips otherwise.
    REVIZE_SHARED_DATABASE(t, engine);
    // fromUtf8 keeps non-ASCII table names such as Testy_otázky intact.
    const QString sql = QString::fromUtf8(c.sql);
    QSqlQuery query(t->db());
    ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
    // Binds one value for each '?' in the text, so updVelunlog gets eleven. The texts use '?' only
    // as placeholders, so the count matches the statement.
    for (qsizetype i = sql.count(u'?'); i > 0; --i)
        query.addBindValue(QVariant(QMetaType::fromType<QString>()));
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTexts, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kCommands)),
    [](const ::testing::TestParamInfo<std::tuple<Engine, TextCommand>>& info) {
        // Gives test names of the form <engine name>_texty: engine first, then the command's name.
        return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
