/*
 * Tests the schema module on SQLite and PostgreSQL. The tests cover creating and recognising the
 * schema, refusing foreign or already used databases, rolling back a failed creation, and the
 * seeded rows, column defaults, date storage and wide keys that the new tables carry. Two helpers
 * serve every test: tableNames lists the user tables of a connection, and exec runs one statement
 * that must succeed. The kTables list spells each table and its columns the way the program's
 * commands do. That list drives a column check per engine and table, and a check that the created
 * table set matches the list exactly.
 */
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"
#include "SharedDatabase.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>

using schema::Engine;

namespace {

// Returns the user tables of the connection's own schema, asked in the engine's own catalogue; on
// SQLite the filter drops internal tables whose names start with sqlite, such as the one
// AUTOINCREMENT keeps.
QSet<QString> tableNames(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    const bool ok = schema::engineOf(db) == Engine::SQLite
        ? query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))
        : query.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"));
    // EXPECT rather than ASSERT, since gtest allows ASSERT only in functions returning void; a
    // failed query yields an empty set, which then fails the caller's comparison.
    EXPECT_TRUE(ok) << query.lastError().text().toStdString();
    QSet<QString> names;
    while (query.next())
        names.insert(query.value(0).toString());
    return names;
}

// Runs one statement that must succeed; the failure message carries the SQL and the driver's error
// text.
void exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    // An ASSERT failure here only leaves this helper, so the calling test goes on after a failed
    // statement, with the failure already recorded.
    ASSERT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

// ---- schema creation and recognition, on each engine

class SchemaOnEngine : public ::testing::TestWithParam<Engine> {};

// A fresh empty database is not recognised; after createSchema it is, and it stores the program's
// current version.
TEST_P(SchemaOnEngine, CreatesAndRecognisesItsSchema)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    QSqlDatabase db = t.db();
    EXPECT_FALSE(schema::hasOurSchema(db));
    schema::createSchema(db);
    EXPECT_TRUE(schema::hasOurSchema(db));
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
    // A version of at least 1 keeps 0, which an empty database reports, apart from any real
    // schema.
    EXPECT_GE(schema::schemaVersion(), 1);
}

// The SQLite file header carries the program's identity in application_id and the schema version
// in user_version; the test relies on a database opened with true already holding the schema.
TEST(SqliteHeader, CarriesApplicationIdAndVersion)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    QSqlQuery query(t.db());
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA application_id")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), schema::kSqliteApplicationId);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), schema::schemaVersion());
}

// On SQLite a marker row alone is not enough: the same row is recognised only once the header's
// application_id matches as well.
TEST(SqliteHeader, MarkerRowWithoutApplicationIdIsNotOurs)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, false);
    exec(t.db(), QStringLiteral("CREATE TABLE schema_info (id INTEGER PRIMARY KEY, application TEXT, version INTEGER)"));
    exec(t.db(), QStringLiteral("INSERT INTO schema_info VALUES (1, 'revize', 1)"));
    EXPECT_FALSE(schema::hasOurSchema(t.db()));
    exec(t.db(), QStringLiteral("PRAGMA application_id = %1").arg(schema::kSqliteApplicationId));
    EXPECT_TRUE(schema::hasOurSchema(t.db()));
}

// With no schema, storedSchemaVersion reads 0 rather than failing.
TEST_P(SchemaOnEngine, EmptyDatabaseIsNotOurs)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    EXPECT_FALSE(schema::hasOurSchema(t.db()));
    EXPECT_EQ(schema::storedSchemaVersion(t.db()), 0);
}

// Any table that is not the program's marks the database as foreign.
TEST_P(SchemaOnEngine, ForeignDatabaseIsNotOurs)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    exec(t.db(), QStringLiteral("CREATE TABLE zakaznici (id INTEGER PRIMARY KEY, jmeno TEXT)"));
    EXPECT_FALSE(schema::hasOurSchema(t.db()));
}

// The marker table exists with a well-formed row, but its application text differs from the one
// the other marker test uses, so recognition fails on both engines.
TEST_P(SchemaOnEngine, MarkerOfAnotherApplicationIsNotOurs)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    exec(t.db(), QStringLiteral("CREATE TABLE schema_info (id INTEGER PRIMARY KEY, application TEXT, version INTEGER)"));
    exec(t.db(), QStringLiteral("INSERT INTO schema_info VALUES (1, 'jina', 1)"));
    EXPECT_FALSE(schema::hasOurSchema(t.db()));
}

// After the test's connections are closed, recognition answers false instead of throwing.
TEST_P(SchemaOnEngine, ClosedConnectionIsNotOurs)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    t.closeConnections();
    EXPECT_FALSE(schema::hasOurSchema(t.db()));
}

// createSchema must refuse a database holding any table, with the schema error number, and must
// add nothing to it.
TEST_P(SchemaOnEngine, RefusesANonEmptyDatabaseAndLeavesItAlone)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    exec(t.db(), QStringLiteral("CREATE TABLE zakaznici (id INTEGER PRIMARY KEY)"));
    QSqlDatabase db = t.db();
    try {
        schema::createSchema(db);
        // Reached only when createSchema returns normally, which counts as a failure here.
        FAIL() << "createSchema accepted a database that holds a table";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), schema::kSchemaError);
    }
    // The table set is exactly the one pre-made table, so the refusal created nothing.
    EXPECT_EQ(tableNames(db), QSet<QString>{QStringLiteral("zakaznici")});
}

// A database that already holds the schema refuses a second creation and is still recognised
// afterwards.
TEST_P(SchemaOnEngine, SecondCreationIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlDatabase db = t.db();
    EXPECT_THROW(schema::createSchema(db), RuntimeError);
    EXPECT_TRUE(schema::hasOurSchema(db));
}

// Each engine gets an object that the emptiness check passes over but a later statement collides
// with. On PostgreSQL, creating a table also creates a row type of the same name, so the pre-made
// type blocks a table named revize_stav.
TEST_P(SchemaOnEngine, FailureHalfwayLeavesNoTable)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    QSqlDatabase db = t.db();
    // An object the emptiness check does not see makes a later statement of the script fail.
    if (GetParam() == Engine::SQLite)
        exec(db, QStringLiteral("CREATE TEMP TABLE revize (x INTEGER)"));
    else
        exec(db, QStringLiteral("CREATE TYPE revize_stav AS (x INTEGER)"));
    // The throw must come after some tables were already created, so the empty table set checked
    // below proves a rollback.
    EXPECT_THROW(schema::createSchema(db), RuntimeError);
    if (GetParam() == Engine::SQLite)
        exec(db, QStringLiteral("DROP TABLE temp.revize"));
    EXPECT_TRUE(tableNames(db).isEmpty()) << "a failed creation must roll back every table";
    EXPECT_FALSE(schema::hasOurSchema(db));
}

// The seed writes exactly one company row whose texts are empty and whose *_post counters start at
// five zeros.
TEST_P(SchemaOnEngine, SeedsTheCompanyRowWithEmptyTextsAndZeroCounters)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlQuery query(t.db());
    ASSERT_TRUE(query.exec(QStringLiteral(
        "SELECT nazev, adresa, mesto, psc, ico, dic, telefon, fax, email, banka, odp_zastupce, "
        "cr_firma_pre, cr_firma_post, c_vyskoleni_pre, c_vyskoleni_post, c_zjist_prot_pre1, c_zjist_prot_post1 "
        "FROM firma")));
    ASSERT_TRUE(query.next());
    // Indices 0 to 11 run from nazev through cr_firma_pre, so the first _pre column is also
    // expected empty.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(query.value(i), QVariant(QString())) << "column " << i;
    // Counters alternate: cr_firma_post (12), c_vyskoleni_post (14) and c_zjist_prot_post1 (16)
    // hold "00000"; the _pre columns between them (13, 15) are empty.
    EXPECT_EQ(query.value(12).toString(), QStringLiteral("00000"));
    EXPECT_EQ(query.value(13).toString(), QString());
    EXPECT_EQ(query.value(14).toString(), QStringLiteral("00000"));
    EXPECT_EQ(query.value(15).toString(), QString());
    EXPECT_EQ(query.value(16).toString(), QStringLiteral("00000"));
    EXPECT_FALSE(query.next()) << "exactly one company row";
}

// The inspection kinds must come back in id order with exactly these texts, so any reordering or
// change in the seed's UTF-8 spelling fails.
TEST_P(SchemaOnEngine, SeedsTheSevenKindsOfInspectionByteForByte)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlQuery query(t.db());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT nazev FROM revize_druh ORDER BY id_revize_druh")));
    QStringList kinds;
    while (query.next())
        kinds.append(query.value(0).toString());
    const QStringList expected = {
        QString::fromUtf8("Výchozí revize"), QString::fromUtf8("Provozní revize"),
        QString::fromUtf8("1. Provozní revize"), QString::fromUtf8("Vnitřní revize"),
        QString::fromUtf8("Zkouška těsnosti"), QString::fromUtf8("Tlaková zkouška"),
        QString::fromUtf8("Stavební zkouška")};
    EXPECT_EQ(kinds, expected);
}

// Only dne is written, so every other column read here shows its default: 1900-01-01 for the four
// check dates and 0 for the two flags.
TEST_P(SchemaOnEngine, AnUnwrittenCheckDateReadsAs1900)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlQuery query(t.db());
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO revize (dne) VALUES (?)")));
    query.addBindValue(QDate(2004, 3, 15));
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    ASSERT_TRUE(query.exec(QStringLiteral(
        "SELECT dne, kontrola_manometru, kontrola_teploměru, kontrola_pojventilu, kontrola_hladinoměru, "
        "fakturovano, vytistena FROM revize")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toDate(), QDate(2004, 3, 15));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(query.value(i).toDate(), QDate(1900, 1, 1)) << "column " << i;
    EXPECT_EQ(query.value(5).toInt(), 0);
    EXPECT_EQ(query.value(6).toInt(), 0);
}

// Builds the parent chain provozovatel, strediska and obsluhy with INSERT … SELECT, so each child
// takes its parent's generated id without the test knowing it.
TEST_P(SchemaOnEngine, DatesAreStoredAsIsoDates)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlQuery query(t.db());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO provozovatel (nazev) VALUES ('P')")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO strediska (id_provozovatele, nazev) SELECT id, 'S' FROM provozovatel")));
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO obsluhy (id_strediska, posl_skoleni) SELECT id, ? FROM strediska")));
    query.addBindValue(QDate(2004, 3, 5));
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    // Comparing with an ISO literal works only when the value is stored as an ISO date.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT posl_skoleni FROM obsluhy WHERE posl_skoleni < '2004-03-06' "
                                          "AND posl_skoleni > '2004-03-04'")));
    // The bounds 2004-03-04 and 2004-03-06 bracket the stored 2004-03-05, so a row comes back only
    // if the comparison works on dates or ISO text.
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toDate(), QDate(2004, 3, 5));
    // On SQLite the raw stored value must itself be the ISO text, since there a date is kept as
    // text.
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("2004-03-05"));
    }
}

// The archive time is never written by the insert, so its value must come from the column's
// default.
TEST_P(SchemaOnEngine, ArchiveRowGetsItsMomentOfArchiving)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlQuery query(t.db());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO revize_archiv (prmIDTNS, DruhRevize) VALUES (1, 'Provozní revize')")));
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT datum_cas_archivace FROM revize_archiv")));
    ASSERT_TRUE(query.next());
    const QDateTime stamp = query.value(0).toDateTime();
    ASSERT_TRUE(stamp.isValid()) << query.value(0).toString().toStdString();
    // A day of slack allows for a time zone offset between where the default is computed and local
    // time.
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 24 * 3600);
    // Zero milliseconds shows the default stores whole seconds.
    EXPECT_EQ(stamp.time().msec(), 0);
}

// The ids go past what 16 bits hold: 40000 and 70000 exceed 32767, and 2147483000 sits just below
// the 32-bit limit of 2147483647.
TEST_P(SchemaOnEngine, IdsAbove32767WorkInKeysAndReferences)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlDatabase db = t.db();
    const int operatorId = 40000, centreId = 70000, vesselId = 2147483000;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (?, 'P')"));
    query.addBindValue(operatorId);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    query.prepare(QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (?, ?, 'S')"));
    query.addBindValue(centreId);
    query.addBindValue(operatorId);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    query.prepare(QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska) VALUES (?, ?)"));
    query.addBindValue(vesselId);
    query.addBindValue(centreId);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    // The join follows both references back up, so the foreign key columns must hold the wide
    // values too, not only the keys.
    query.prepare(QStringLiteral(
        "SELECT p.id, s.id, v.id FROM tns_specifikace v JOIN strediska s ON v.id_strediska = s.id "
        "JOIN provozovatel p ON s.id_provozovatele = p.id WHERE v.id = ?"));
    query.addBindValue(vesselId);
    ASSERT_TRUE(query.exec() && query.next()) << query.lastError().text().toStdString();
    EXPECT_EQ(query.value(0).toInt(), operatorId);
    EXPECT_EQ(query.value(1).toInt(), centreId);
    EXPECT_EQ(query.value(2).toInt(), vesselId);
}

// Builds one row at each level above the equipment tables, each child taking its parent's id, so
// every equipment insert has a tns_prostory row to point at.
TEST_P(SchemaOnEngine, NewEquipmentRowHasNoNullColumn)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    QSqlDatabase db = t.db();
    exec(db, QStringLiteral("INSERT INTO provozovatel (nazev) VALUES ('P')"));
    exec(db, QStringLiteral("INSERT INTO strediska (id_provozovatele) SELECT id FROM provozovatel"));
    exec(db, QStringLiteral("INSERT INTO tns_specifikace (id_strediska) SELECT id FROM strediska"));
    exec(db, QStringLiteral("INSERT INTO tns_prostory (id_tns) SELECT id FROM tns_specifikace"));
    // The equipment dialogs read every column as text and cannot open a row holding NULL.
    for (const char* table : {"manometr", "teplomer", "pojventil", "hladinomer", "uzavarm", "odkalarm", "tns_prislusenstvi"}) {
        // Only id_tns is given; every other column must be filled by a default.
        exec(db, QStringLiteral("INSERT INTO %1 (id_tns) SELECT id FROM tns_prostory").arg(QLatin1String(table)));
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))) && query.next()) << table;
        // SELECT * covers columns added later too, so a new column without a non-null default
        // fails here.
        for (int i = 0; i < query.record().count(); ++i)
            EXPECT_FALSE(query.isNull(i)) << table << "." << query.record().fieldName(i).toStdString();
    }
}

// Each file in the seed resource folder must be listed by seedTables, and each listed table must
// exist.
TEST_P(SchemaOnEngine, EverySeedFileIsApplied)
{
    schema::seedStatements(QStringLiteral("firma"));  // registers the resources
    // Files come sorted by name, and the listed names are sorted before comparing, so order does
    // not matter.
    const QStringList files = QDir(QStringLiteral(":/schema/sql/seed")).entryList(QDir::Files, QDir::Name);
    QStringList tables;
    for (const QString& file : files)
        tables.append(QFileInfo(file).completeBaseName());
    QStringList listed = schema::seedTables();
    listed.sort();
    EXPECT_EQ(tables, listed) << "a seed file that is not listed is never applied";

    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    const QSet<QString> existing = tableNames(t.db());
    for (const QString& table : schema::seedTables())
        EXPECT_TRUE(existing.contains(table)) << table.toStdString();
}

// Runs every SchemaOnEngine test once per engine that bothEngines supplies, named by
// engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaOnEngine, bothEngines(), engineTestName);

// ---- engine of a connection

TEST(EngineOf, TellsTheEngineByDriver)
{
    {
        // The handles live in an inner scope so they are destroyed before removeDatabase; removing
        // a connection that is still held leaves it in use.
        QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine_of_lite"));
        QSqlDatabase pg = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("engine_of_pg"));
        EXPECT_EQ(schema::engineOf(lite), Engine::SQLite);
        EXPECT_EQ(schema::engineOf(pg), Engine::PostgreSQL);
        // A default-constructed QSqlDatabase has no driver, so engineOf throws.
        EXPECT_THROW(schema::engineOf(QSqlDatabase()), RuntimeError);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("engine_of_lite"));
    QSqlDatabase::removeDatabase(QStringLiteral("engine_of_pg"));
}

// ---- the tables and columns the program's commands name, spelled as the commands spell them

struct TableCase {
    // Must stay ASCII letters, digits and underscores, since gtest builds the parameter's test
    // name from it.
    const char* name;     // test name
    // Mixed case and non-ASCII spellings are kept, so the test proves that the commands' spelling
    // reaches the created table.
    const char* table;    // as the commands write it
    // Only the comma count matters to the check, so pieces without a space after the comma still
    // count right.
    const char* columns;  // as the commands write them
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

// Also serves as the complete table list: EveryTableIsListedAndNoOtherExists fails when a created
// table has no entry here, or an entry names a table not created.
const TableCase kTables[] = {
    {"schema_info", "schema_info", "id, application, version"},
    {"velunlog", "velunlog", "id, ico, nazev_pc, uzivatel_pc, win_info, volume_sn, cislo_chyby, nazev_chyby, "
                             "cislo_radku, objekt_chyba, fronta, datum_chyby"},
    {"texty", "Texty", "id, text"},
    {"popisky", "popisky", "tlacitko, popis"},
    {"firma", "firma", "ID, nazev, adresa, mesto, psc, ico, dic, telefon, fax, email, banka, odp_zastupce, "
                       "cr_firma_pre, cr_firma_post, c_vyskoleni_pre, c_vyskoleni_post, c_zjist_prot_pre1, "
                       "c_zjist_prot_post1"},
    {"revizaci", "revizaci", "id, Prijmeni, Jmeno, Titul, rc, cis_opr_kotle, cis_opr_kotle_zkousky, cis_opr_tns, "
                             "cis_opr_tns_zkousky, cis_opr_plyn"},
    {"provozovatel", "provozovatel", "id, nazev, adresa, psc, mesto, ico, dic, telefon, fax, email, banka, "
                                     "smlouva_cislo, poznamka"},
    {"strediska", "strediska", "id, id_provozovatele, nazev, adresa, psc, mesto, Prijmeni, Jmeno, rc, id_revizaka"},
    {"strediska_kontakty", "strediska_kontakty", "id, id_strediska, Jmeno, funkce, telefon, email"},
    {"obsluhy", "obsluhy", "id, id_strediska, prijmeni, jmeno, rc, prac_zaraz, vyskolen_pro, posl_skoleni, "
                           "pristi_skoleni, posl_lek_prohl, pristi_lek_prohl, protokol"},
    {"cenik", "cenik", "id, id_provozovatel, kod, ukon, objem_min, objem_max, cena, koruny, cena_procenta, "
                       "mer_jed, objem"},
    {"tns_specifikace", "tns_specifikace", "id, id_strediska, tns_nazev, tns_vyr_cislo, tns_evidencni_cislo, "
                                           "umisteni, vyrobce, vyrazena, mimo_provoz, poznamka"},
    {"tns_prostory", "tns_prostory", "id, id_tns, tns_nazev, vyhrazeny, tns_vyr_cislo, tns_rok_vyroby, tns_objem, "
                                     "tns_max_prac_pretlak, tns_zkusebni_pretlak, tns_prac_latka, "
                                     "tns_max_prac_teplota, datum_vychozi, datum_1_tz, datum_provozni, datum_vnitrni, "
                                     "datum_zkouska_tesnosti, datum_tlakova_zkouska, perioda_provoz, perioda_vnitrni, "
                                     "perioda_tesnost, perioda_tlak"},
    {"manometr", "manometr", "id, id_tns, man_vyr_cislo, man_umisteni, man_trida_presnosti, man_rozsah, "
                             "man_prumer_pouzdra, man_min_hodnota, man_max_hodnota"},
    {"teplomer", "teplomer", "id, id_tns, tepl_vyr_cislo_typ, tepl_umisteni, tepl_rozsah, tepl_max_hodnota, typ"},
    {"pojventil", "pojventil", "id, id_tns, pojvent_vyr_cislo, pojvent_umisteni, pojvent_otev_tlak, pojvent_dn, "
                               "pojvent_pn, pojvent_typ"},
    {"hladinomer", "hladinomer", "id, id_tns, hladmer_vyr_cis_typ, hladmer_umisteni, hladmer_min_hlad, "
                                 "hladmer_max_hlad, typ"},
    {"uzavarm", "uzavarm", "id, id_tns, uzavarm_umisteni, uzavarm_dn, uzavarm_pn"},
    {"odkalarm", "odkalarm", "id, id_tns, odkalarm_dn, odkalarm_pn"},
    {"tns_prislusenstvi", "tns_prislusenstvi", "id, id_tns, nazev, popis"},
    {"revize_druh", "revize_druh", "id_revize_druh, nazev"},
    {"revize", "revize", "id, cislo, dne, druh, Provedl, id_tns, fakturovano, vytistena, kontrola_manometru, "
                         "kontrola_teploměru, kontrola_pojventilu, kontrola_hladinoměru, fakturacni_cena, cenik_kod, "
                         "ukon, cislo_zjist_prot, vyjadreni, firma"},
    {"revize_prostory", "revize_prostory", "id, ID_revize, id_tns"},
    {"revize_stav", "revize_stav", "id, ID_revize, cislo, stav"},
    {"revize_vyjadreni", "revize_vyjadreni", "id, ID_revize, cislo, vyjadreni"},
    {"revize_doporuceni", "revize_doporuceni", "id, ID_revize, cislo, doporuceni"},
    {"revize_fotodokumentace", "revize_fotodokumentace", "id, ID_revize, popis"},
    {"zavady", "zavady", "id, id_skupiny, text, pridat"},
    {"doporuceni", "doporuceni", "id, text, pridat"},
    {"vyjadreni", "vyjadreni", "id, text, pridat"},
    {"zjistovaci_protokol", "zjistovaci_protokol", "id, cislo, datum_vystaveni, objednavka, prac_prikaz, konto, "
                                                   "cena_celkem, provozovatel, stredisko, osoba_zodp"},
    {"zjistovaci_protokol_revize", "zjistovaci_protokol_revize",
     "id, cislo_zjist_prot, cenik_kod, ukon, evid_cislo_tns, nazev_tns, cena, vyr_cislo_tns, cislo_rev_zpravy"},
    {"revize_archiv", "revize_archiv",
     "id, prmIDTNS, DruhRevize, lblNazevTNS, lblTNSVyrCis, lblTNSRokVyr, lblTNSObjem, lblTNSMaxPracPretlak, "
     "lblTNSMaxZkusPretlak, lblTNSPracLatka, lblTNSNejPracTeplota, lblMMVyrCis, lblMMUmisteni, lblMMTridaPresnosti, "
     "lblMMRozsah, lblMMPrumPouzdra, lblMMMinMaxHodn, lblTMVyrCis, lblTMUmisteni, lblTMRozsah, lblTMOznMaxHodnota, "
     "lblPVVyrCis, lblPVUmisteni, lblPVRozsah, lblPVOznMaxHodnota, lblHMVyrCis, lblHMUmisteni, lblHMMinMaxHodnota, "
     "lblHMTyp, lblUAUmisteni, lblUADNPN, lblOADNPN, lblFirmaNazev, lblFirmaPSCMesto, lblFirmaICODIC, "
     "lblRevizeCislo, lblRevizeDne, lblRevizeRevizak, lblRevizeOsvedceni, lblProvozovatelNazev, "
     "lblProvozovatelAdresa, lblProvozovatelPSCMesto, lblProvozovatelICO, lblStrediskoNazev, lblStrediskoMesto, "
     "lblStrediskoOsobaZodpovedna, lblStrediskoObsluha, lblZjistenyStav, lblDoporuceni, lblPrislusenstvi, "
     "lblVyjadreni, lblPoznamka, lblDatumKontrolyMM, lblDatumKontrolyTM, lblDatumKontrolyPV, lblDatumKontrolyHM, "
     "BezpVystroj,lblTNSUmisteni, datum_cas_archivace"},
    {"revizeneprovedene", "RevizeNeprovedene", "id, druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, "
                                               "strediska_nazev, tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize"},
    {"revizeneprovedene_vypocet", "revizeneprovedene_vypocet", "id, datum, id_provozovatele, id_strediska"},
    {"revize_plan", "Revize_plan",
     "id, r1p, r1v, r1zt, r1tz, r2p, r2v, r2zt, r2tz, r3p, r3v, r3zt, r3tz, r4p, r4v, r4zt, r4tz, r5p, r5v, r5zt, "
     "r5tz, r6p, r6v, r6zt, r6tz, r7p, r7v, r7zt, r7tz, r8p, r8v, r8zt, r8tz, r9p, r9v, r9zt, r9tz, r10p, r10v, "
     "r10zt, r10tz, r11p, r11v, r11zt, r11tz, porcis, umisteni, nazev, vyr_cis, rok_vyr, tlak, objem, teplota, "
     "vychozi, \"1tz\", prostory_nazev, snazev, pnazev, pid, revizak_jmeno, tns_evidencni_cislo"},
    {"testy_okruhy", "Testy_okruhy", "ID, popis, pro_revizaky, pro_obsluhy"},
    {"testy_otazky", "Testy_otázky", "id, otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o1, o2, o3, "
                                     "o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15, o16, o17, o18, o19, o20"},
    {"testy_zkouseni", "Testy_zkoušení", "id, cislo, odpoved1, odpoved2, odpoved3, otazka, spravna, okruh, vybrana"},
    {"testy_zarazeni", "Testy_zařazení", "id, popis"},
    {"zakony", "zakony", "id_zakon, rozcleneni, Nadpis, zakon_plne_zneni"},
    {"normy_predcisli", "normy_predcisli", "pre_cislo, csn_predcisli, popis"},
    {"normy_csn", "normy_csn", "id_norma_csn, pre_cislo, cislo_eu_cele, cislo_csn_cele, nazev, ucinnost_cela, komentare"},
    {"normy_harmonizace", "normy_harmonizace", "id, id_norma_csn, cislo_narizeni, rok, nazev_narizeni"},
    {"normy_zmeny", "normy_zmeny", "id, id_norma_csn, zmena"},
    {"clanky", "clanky", "id, rubrika, nadpis, text"},
};

// Each case is an engine paired with a table, and the case reaches its database through
// REVIZE_SHARED_DATABASE.
class TableColumns : public SharedDatabaseTest<std::tuple<Engine, TableCase>> {};

TEST_P(TableColumns, ExistUnderTheNamesTheCommandsUse)
{
    const auto [engine, c] = GetParam();
    REVIZE_SHARED_DATABASE(shared, engine);
    const QString columns = QString::fromUtf8(c.columns);
    const QString table = QString::fromUtf8(c.table);
    QSqlQuery query(shared->db());
    // WHERE 1 = 0 returns no rows but still makes the engine resolve every name, so a missing
    // table or column fails the exec; "1tz" is quoted in kTables because an identifier starting
    // with a digit must be.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns, table);
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    // The record's field count must equal the number of listed names, one field per
    // comma-separated entry.
    EXPECT_EQ(query.record().count(), columns.split(u',').size());
}

// Compared in lower case: the created table names must equal the lowered kTables spellings
// exactly.
TEST(TableSet, EveryTableIsListedAndNoOtherExists)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::SQLite, true);
    QSet<QString> listed;
    for (const TableCase& c : kTables)
        listed.insert(QString::fromUtf8(c.table).toLower());
    EXPECT_EQ(tableNames(t.db()), listed);
}

// Both engines must create the same set of table names, so a table added on one engine only fails
// here.
TEST(TableSet, PostgreSQLHasTheSameTablesAsSQLite)
{
    REVIZE_OPEN_TEST_DATABASE(lite, Engine::SQLite, true);
    REVIZE_OPEN_TEST_DATABASE(pg, Engine::PostgreSQL, true);
    EXPECT_EQ(tableNames(pg.db()), tableNames(lite.db()));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableColumns, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kTables)),
    [](const ::testing::TestParamInfo<std::tuple<Engine, TableCase>>& info) {
        // The test name is engineName followed by an underscore and the case's ASCII name, which
        // keeps it within gtest's allowed characters.
        return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
