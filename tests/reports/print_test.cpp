/*
 * Tests the printing of an inspection report against each database engine from bothEngines(). The
 * fixture seeds a company, an inspector, an operator, a centre and a vessel, and each test adds
 * spaces, items and an inspection before calling Tisk_revizni_zpravy. The tests then check the
 * ReportPreview windows left open, the row written to revize_archiv, the scripted dialog messages
 * and the error log. Previews are found among the application's top-level widgets and are deleted
 * in TearDown, so each test starts with none open.
 */
#include "../masterdata/MasterdataFixture.h"

#include "core/Module1.h"
#include "core/faces/ReportFaces.h"
#include "reports/ReportRecord.h"
#include "reports/Tisk_revizni_zpravy.h"

#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "report/ReportTestKit.h"

#include <QApplication>
#include <QPointer>
#include <QSqlQuery>

using namespace reports;

namespace {

// Prefix of every refusal message; ReportRefusal expects exactly this text followed by the case's
// reason.
const QString kRefused = QStringLiteral("Revizní zprávu nelze vytisknout: ");

class ReportPrint : public MasterdataTest {
protected:
    // Runs the base set-up first and stops if it skipped or failed, so no data is written into a
    // database that is not ready.
    void SetUp() override
    {
        MasterdataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The UPDATE has no WHERE clause, so every firma row gets these values; later tests expect
        // them joined, as in "IČO: 12345678 DIČ: CZ12345678" and "Nádražní 12, 602 00 Brno".
        execute(QStringLiteral("UPDATE firma SET nazev = ?, adresa = ?, psc = ?, mesto = ?, ico = ?, dic = ?"),
                {QStringLiteral("Revize TNS s.r.o."), QStringLiteral("Nádražní 12"), QStringLiteral("602 00"),
                 QStringLiteral("Brno"), QStringLiteral("12345678"), QStringLiteral("CZ12345678")});
        // The printed inspector name is given name then surname ("Karel Dvořák"), and cis_opr_tns
        // is what is expected as lblRevizeOsvedceni.
        inspector = add(QStringLiteral("revizaci"), {{QStringLiteral("prijmeni"), QStringLiteral("Dvořák")},
                                                     {QStringLiteral("jmeno"), QStringLiteral("Karel")},
                                                     {QStringLiteral("cis_opr_tns"), QStringLiteral("1234/7/16/TNS-R")},
                                                     {QStringLiteral("cis_opr_kotle"), QStringLiteral("K-99")}});
        // Operator, centre and vessel form a chain of ids; each space made by addSpace hangs on
        // this vessel.
        operatorId = addOperator(QStringLiteral("Teplárna Jih"));
        centre = addCentre(operatorId, QStringLiteral("Výtopna Sever"));
        vessel = addVessel(centre, QStringLiteral("Vzdušník"));
    }

    // The previews are first collected as QPointers, so a preview destroyed while another is
    // deleted reads as null, and deleting null does nothing; they are deleted before the base
    // tear-down.
    void TearDown() override
    {
        QList<QPointer<report::ReportPreview>> open;
        for (report::ReportPreview* p : previews())
            open << p;
        qDeleteAll(open);
        MasterdataTest::TearDown();
    }

    // Adds a space of the fixture vessel and returns its id. Passing QVariant() as the volume
    // stores Null. The serial number is the name plus "-1", so "A" gives "A-1".
    qint32 addSpace(const QString& name, const QVariant& volume = 500.0)
    {
        return add(QStringLiteral("tns_prostory"), {{QStringLiteral("id_tns"), vessel},
                                                    {QStringLiteral("tns_nazev"), name},
                                                    {QStringLiteral("tns_vyr_cislo"), name + QStringLiteral("-1")},
                                                    {QStringLiteral("tns_rok_vyroby"), QStringLiteral("1998")},
                                                    {QStringLiteral("tns_objem"), volume},
                                                    {QStringLiteral("tns_max_prac_pretlak"), 0.8},
                                                    {QStringLiteral("tns_zkusebni_pretlak"), 1.2},
                                                    {QStringLiteral("tns_prac_latka"), QStringLiteral("vzduch")},
                                                    {QStringLiteral("tns_max_prac_teplota"), QStringLiteral("60")}});
    }

    // Adds one row to the given item table with a single value column, linked to the space by
    // id_tns.
    void addItem(const QString& table, qint32 space, const QString& column, const QString& value)
    {
        add(table, {{QStringLiteral("id_tns"), space}, {column, value}});
    }

    // Every inspection gets number R-17, date 5.3.2026 and the manometer check date 1.3.2026. Its
    // id_tns is the first space, so spaces must not be empty. Each space is linked through
    // revize_prostory, and the inspection gets one recommendation and one statement.
    qint32 addInspection(const QString& kind, const QList<qint32>& spaces, int findings = 2)
    {
        const qint32 id = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R-17")},
                                                         {QStringLiteral("dne"), QDate(2026, 3, 5)},
                                                         {QStringLiteral("druh"), kind},
                                                         {QStringLiteral("provedl"), inspector},
                                                         {QStringLiteral("id_tns"), spaces.first()},
                                                         {QStringLiteral("kontrola_manometru"), QDate(2026, 3, 1)}});
        for (qint32 s : spaces)
            add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("id_tns"), s}});
        // Findings are numbered from 1, so findings = 2 gives rows 1 and 2, printed as " 1) …" and
        // " 2) ….".
        for (int i = 1; i <= findings; ++i)
            add(QStringLiteral("revize_stav"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), i},
                                                {QStringLiteral("stav"), QStringLiteral("Závada číslo %1 zjištěná při revizi nádoby.").arg(i)}});
        // The consistency test hooks the command named sqlRevizeDoporuceni, which is issued for
        // these recommendation rows.
        add(QStringLiteral("revize_doporuceni"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), 1},
                                                  {QStringLiteral("doporuceni"), QStringLiteral("Vyměnit těsnění.")}});
        add(QStringLiteral("revize_vyjadreni"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), 1},
                                                 {QStringLiteral("vyjadreni"), QStringLiteral("Schopna provozu.")}});
        return id;
    }

    // Returns the given column of the row-th archive row, ordered by id. Column and row are
    // formatted straight into the SQL text, so only test-chosen names belong here. A Null value
    // comes back as an empty string.
    QString archived(const QString& column, int row = 0)
    {
        return valueOf(QStringLiteral("SELECT %1 FROM revize_archiv ORDER BY id LIMIT 1 OFFSET %2").arg(column).arg(row)).toString();
    }

    // Collects every top-level widget that is a report::ReportPreview.
    QList<report::ReportPreview*> previews() const
    {
        QList<report::ReportPreview*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w))
                out << p;
        return out;
    }

    // Ids of the rows made in SetUp; they stay 0 until SetUp runs.
    qint32 inspector = 0, operatorId = 0, centre = 0, vessel = 0;
};

TEST_P(ReportPrint, PrintsTheKindsLayoutAndArchivesOneRow)
{
    const qint32 a = addSpace(QStringLiteral("Plášť"));
    addItem(QStringLiteral("manometr"), a, QStringLiteral("man_vyr_cislo"), QStringLiteral("M1"));
    add(QStringLiteral("tns_prislusenstvi"), {{QStringLiteral("id_tns"), a}, {QStringLiteral("nazev"), QStringLiteral("Žebřík")},
                                              {QStringLiteral("popis"), QStringLiteral("ocelový")}});
    const qint32 id = addInspection(QStringLiteral("Výchozí revize"), {a});
    // A stale IČO is put into Module1, yet the archived IČO below is the one stored in firma.
    Module1().ico_firmy = QStringLiteral("stará hodnota");
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(id));
    // A successful print asks the user nothing.
    EXPECT_TRUE(dialogs.asked().isEmpty());
    ASSERT_EQ(previews().size(), 1);
    // The window title is derived from the kind: "Výchozí revize" gives "VÝCHOZÍ REVIZI".
    EXPECT_EQ(previews().first()->windowTitle(), QStringLiteral("ZPRÁVA O VÝCHOZÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ"));
    ASSERT_EQ(count(QStringLiteral("revize_archiv")), 1);
    EXPECT_EQ(archived(QStringLiteral("prmIDTNS")).toInt(), a);
    EXPECT_EQ(archived(QStringLiteral("DruhRevize")), QStringLiteral("Výchozí revize"));
    // Dates are written without leading zeros: 2026-03-05 becomes "5.3.2026".
    EXPECT_EQ(archived(QStringLiteral("lblRevizeDne")), QStringLiteral("5.3.2026"));
    EXPECT_EQ(archived(QStringLiteral("lblRevizeCislo")), QStringLiteral("R-17"));
    EXPECT_EQ(archived(QStringLiteral("lblRevizeRevizak")), QStringLiteral("Karel Dvořák"));
    EXPECT_EQ(archived(QStringLiteral("lblRevizeOsvedceni")), QStringLiteral("1234/7/16/TNS-R"));
    EXPECT_EQ(archived(QStringLiteral("lblFirmaICODIC")), QStringLiteral("IČO: 12345678 DIČ: CZ12345678"));
    EXPECT_EQ(archived(QStringLiteral("lblFirmaPSCMesto")), QStringLiteral("Nádražní 12, 602 00 Brno"));
    EXPECT_EQ(archived(QStringLiteral("lblProvozovatelNazev")), QStringLiteral("Teplárna Jih"));
    // Operator and centre values that SetUp does not set come from the rows made by addOperator
    // and addCentre.
    EXPECT_EQ(archived(QStringLiteral("lblProvozovatelPSCMesto")), QStringLiteral("60200 Brno"));
    EXPECT_EQ(archived(QStringLiteral("lblStrediskoOsobaZodpovedna")), QStringLiteral("Jana Nováková"));
    // Numbers are printed without trailing decimals and with a decimal comma: 500.0 gives "500"
    // and 0.8 gives "0,8".
    EXPECT_EQ(archived(QStringLiteral("lblTNSObjem")), QStringLiteral("500"));
    EXPECT_EQ(archived(QStringLiteral("lblTNSMaxPracPretlak")), QStringLiteral("0,8"));
    EXPECT_EQ(archived(QStringLiteral("lblDatumKontrolyMM")), QStringLiteral("1.3.2026"));
    // No thermometer check date was stored, so the field is an empty text.
    EXPECT_EQ(archived(QStringLiteral("lblDatumKontrolyTM")), QString());
    // Each finding is preceded by CRLF, a space and its number with ")".
    EXPECT_EQ(archived(QStringLiteral("lblZjistenyStav")),
              QStringLiteral("\r\n 1) Závada číslo 1 zjištěná při revizi nádoby.\r\n 2) Závada číslo 2 zjištěná při revizi nádoby."));
    EXPECT_EQ(archived(QStringLiteral("lblPrislusenstvi")), QStringLiteral("\r\nŽebřík, ocelový"));
    EXPECT_EQ(archived(QStringLiteral("BezpVystroj")), QStringLiteral("1000001"));
    // Archiving fills the archive timestamp.
    EXPECT_FALSE(valueOf(QStringLiteral("SELECT datum_cas_archivace FROM revize_archiv")).isNull());
    EXPECT_EQ(errorLog(), QString());
}

// The company's IČO is read at each print, not kept from start-up.
TEST_P(ReportPrint, EachPrintReadsTheCompanyIcoAndAddsItsOwnRow)
{
    // Printing the same inspection twice adds a second archive row rather than replacing the
    // first.
    const qint32 id = addInspection(QStringLiteral("Vnitřní revize"), {addSpace(QStringLiteral("A"))});
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(id));
    // The IČO changes between the prints, and the second row (offset 1) carries the new value.
    execute(QStringLiteral("UPDATE firma SET ico = ?"), {QStringLiteral("87654321")});
    EXPECT_TRUE(Tisk_revizni_zpravy(id));
    ASSERT_EQ(count(QStringLiteral("revize_archiv")), 2);
    EXPECT_EQ(archived(QStringLiteral("lblFirmaICODIC"), 1), QStringLiteral("IČO: 87654321 DIČ: CZ12345678"));
    EXPECT_EQ(archived(QStringLiteral("lblNazevTNS"), 0), archived(QStringLiteral("lblNazevTNS"), 1));
}

// Another workstation adds a finding and changes the company's IČO after the report's row was
// read: the printout and its archived copy mixed the report of one moment with the findings
// and the IČO of another.
TEST_P(ReportPrint, TheReportItsListsAndTheCompanyAreOfOneMoment)
{
    const qint32 id = addInspection(QStringLiteral("Vnitřní revize"), {addSpace(QStringLiteral("A"))});
    // A second connection commits its changes while the print is running, as another workstation
    // would.
    QSqlDatabase other = database().openAnotherConnection();
    // The hook fires when the recommendation command runs. At that point the inspection row has
    // been read but the list commands and the company may not have been.
    DE1().setCommandHook([&](const QString& command) {
        if (command != QStringLiteral("sqlRevizeDoporuceni"))
            return;
        executeOn(other, QStringLiteral("UPDATE firma SET ico = ?"), {QStringLiteral("87654321")});
        executeOn(other, QStringLiteral("INSERT INTO revize_stav (id_revize, cislo, stav) VALUES (?, 3, ?)"),
                  {id, QStringLiteral("Závada dopsaná jinde.")});
    });
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(id));
    // Clears the hook so that later prints are not changed.
    DE1().setCommandHook({});
    EXPECT_EQ(archived(QStringLiteral("lblFirmaICODIC")), QStringLiteral("IČO: 12345678 DIČ: CZ12345678"));
    EXPECT_FALSE(archived(QStringLiteral("lblZjistenyStav")).contains(QStringLiteral("dopsaná")));
    ASSERT_EQ(previews().size(), 1);
    const QString pdf = folder.file(QStringLiteral("zprava.pdf"));
    // Renders the preview's pages to PDF and reads the text back, so the printout itself is
    // checked, not only the archive.
    report::writePdf(previews().first()->pages(), pdf);
    const QString text = reporttest::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("12345678"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("87654321"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dopsaná"))) << text.toStdString();
    // The other connection's insert did take effect, giving three findings, so the print excluded
    // it by reading one moment, not because the insert failed.
    EXPECT_EQ(count(QStringLiteral("revize_stav"), QStringLiteral("id_revize = ?"), {id}), 3);
}

// Each item of each space once: two manometers of A, one of B, a thermometer of A.
TEST_P(ReportPrint, ItemsOfSeveralSpacesAreListedOnce)
{
    const qint32 a = addSpace(QStringLiteral("A"));
    const qint32 b = addSpace(QStringLiteral("B"));
    addItem(QStringLiteral("manometr"), a, QStringLiteral("man_vyr_cislo"), QStringLiteral("M1"));
    addItem(QStringLiteral("manometr"), a, QStringLiteral("man_vyr_cislo"), QStringLiteral("M2"));
    addItem(QStringLiteral("manometr"), b, QStringLiteral("man_vyr_cislo"), QStringLiteral("M3"));
    addItem(QStringLiteral("teplomer"), a, QStringLiteral("tepl_vyr_cislo_typ"), QStringLiteral("T1"));
    addItem(QStringLiteral("teplomer"), a, QStringLiteral("tepl_vyr_cislo_typ"), QStringLiteral("T2"));
    addItem(QStringLiteral("hladinomer"), b, QStringLiteral("hladmer_vyr_cis_typ"), QStringLiteral("H1"));
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(addInspection(QStringLiteral("Provozní revize"), {a, b})));
    // The vessel name is followed by the space names joined by "/" in brackets.
    EXPECT_EQ(archived(QStringLiteral("lblNazevTNS")), QStringLiteral("Vzdušník (A/B)"));
    EXPECT_EQ(archived(QStringLiteral("lblTNSVyrCis")), QStringLiteral("A-1/B-1"));
    EXPECT_EQ(archived(QStringLiteral("lblMMVyrCis")), QStringLiteral("M1/M2/M3"));
    EXPECT_EQ(archived(QStringLiteral("lblTMVyrCis")), QStringLiteral("T1/T2"));
    // Space A has no level gauge and shows as "-" before B's H1, while both thermometers belong to
    // A and are listed as "T1/T2".
    EXPECT_EQ(archived(QStringLiteral("lblHMVyrCis")), QStringLiteral("-/H1"));
    EXPECT_EQ(archived(QStringLiteral("lblTNSUmisteni")), QStringLiteral("kotelna"));
}

// A Null address or volume prints and is archived as an empty text, never failing the print
// silently.
TEST_P(ReportPrint, NullsPrintAndArchiveAsEmptyTexts)
{
    // Nulls the operator's address and IČO, the placement and, below, the volume and the maximum
    // working pressure.
    execute(QStringLiteral("UPDATE provozovatel SET adresa = NULL, ico = NULL"));
    execute(QStringLiteral("UPDATE tns_specifikace SET umisteni = NULL"));
    const qint32 a = addSpace(QStringLiteral("A"), QVariant());
    execute(QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = NULL"));
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(addInspection(QStringLiteral("Tlaková zkouška"), {a})));
    ASSERT_EQ(count(QStringLiteral("revize_archiv")), 1);
    EXPECT_EQ(archived(QStringLiteral("lblProvozovatelAdresa")), QString());
    EXPECT_EQ(archived(QStringLiteral("lblProvozovatelICO")), QString());
    EXPECT_EQ(archived(QStringLiteral("lblTNSObjem")), QString());
    EXPECT_EQ(archived(QStringLiteral("lblTNSMaxPracPretlak")), QString());
    EXPECT_EQ(archived(QStringLiteral("lblTNSUmisteni")), QString());
    // Stored as empty texts, not Null.
    QStringList nullTexts;
    // Checks every column of revize_archiv in the current schema version, except id and the
    // timestamp, for any Null value.
    for (const QString& column : schema::tablesOfVersion(schema::schemaVersion()).value(QStringLiteral("revize_archiv")))
        if (column != QLatin1String("id") && column != QLatin1String("datum_cas_archivace")
            && valueOf(QStringLiteral("SELECT count(*) FROM revize_archiv WHERE %1 IS NULL").arg(column)).toInt() != 0)
            nullTexts << column;
    EXPECT_TRUE(nullTexts.isEmpty()) << nullTexts.join(u' ').toStdString();
}

// One refusal case: a trace name, the kind to create an inspection with, and the reason expected
// after kRefused.
struct Refusal {
    const char* name;
    // An inspection of kind nullptr uses id 4711, for which no rows were added.
    const char* kind;   // nullptr: an inspection id without data
    const char* reason;
};

// A suite of its own, so the refusal cases get their own instantiation per engine.
class ReportRefusal : public ReportPrint {};

TEST_P(ReportRefusal, NothingToShowIsSaidAndNothingStored)
{
    // The unknown kind differs from the known "Výchozí revize" only in its first letter's case, so
    // the kind must match exactly.
    const Refusal cases[] = {{"no_data", nullptr, "revize nemá žádná data pro zprávu."},
                             {"unknown_kind", "výchozí revize", "neznámý druh revize \"výchozí revize\"."}};
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = c.kind ? addInspection(QString::fromUtf8(c.kind), {addSpace(QStringLiteral("A"))}) : 4711;
        ScriptedDialogs dialogs;
        // Scripts the answer to the message box the refusal shows.
        dialogs.answer(1);
        EXPECT_FALSE(Tisk_revizni_zpravy(id));
        // Exactly one message is shown, and it is the prefix plus this case's reason.
        EXPECT_EQ(dialogs.messages(), QStringList{kRefused + QString::fromUtf8(c.reason)});
        EXPECT_EQ(count(QStringLiteral("revize_archiv")), 0);
        EXPECT_TRUE(previews().isEmpty());
    }
}

// A statement taller than a page cannot be printed: the user is told, nothing is stored.
TEST_P(ReportPrint, AReportTooLongToLayOutKeepsItsOwnMessage)
{
    const qint32 id = addInspection(QStringLiteral("Výchozí revize"), {addSpace(QStringLiteral("A"))});
    QStringList sentences;
    // 400 sentences joined by spaces make a statement too tall for one page.
    for (int i = 1; i <= 400; ++i)
        sentences << QStringLiteral("Věta %1 vyjádření, které se na stránku nevejde.").arg(i);
    execute(QStringLiteral("UPDATE revize_vyjadreni SET vyjadreni = ? WHERE id_revize = ?"),
            {sentences.join(QLatin1Char(' ')), id});
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    EXPECT_FALSE(Tisk_revizni_zpravy(id));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Revizní zpráva je příliš dlouhá, nelze ji vytisknout")});
    EXPECT_EQ(count(QStringLiteral("revize_archiv")), 0);
    EXPECT_TRUE(previews().isEmpty());
    // The failure is also logged under the printing routine's name.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Module1.Tisk_revizni_zpravy")));
}

// Eighty accessories print over pages and are archived, not refused as "too long".
TEST_P(ReportPrint, ALongAccessoryListPrintsOverPagesAndIsArchived)
{
    const qint32 a = addSpace(QStringLiteral("A"));
    // Accessories with only a name; 80 of them take at least three pages.
    for (int i = 1; i <= 80; ++i)
        add(QStringLiteral("tns_prislusenstvi"), {{QStringLiteral("id_tns"), a}, {QStringLiteral("nazev"), QStringLiteral("Díl %1").arg(i)}});
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(addInspection(QStringLiteral("Výchozí revize"), {a})));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    ASSERT_EQ(previews().size(), 1);
    const report::PageLayout& pages = previews().first()->pages();
    EXPECT_GE(pages.pageCount(), 3);
    QStringList printed;
    // Gathers the lines of every lblPrislusenstvi item on every page, then drops empty lines, so
    // each accessory must appear exactly once across the pages.
    for (const report::Page& page : pages.pages)
        for (const report::PageItem* item : page.findAll(QStringLiteral("lblPrislusenstvi")))
            printed += item->lines;
    printed.removeAll(QString());
    EXPECT_EQ(printed.size(), 80);
    EXPECT_EQ(count(QStringLiteral("revize_archiv")), 1);
    EXPECT_EQ(archived(QStringLiteral("lblPrislusenstvi")).count(QStringLiteral("Díl ")), 80);
}

// Findings flow over the pages, not repeated on every page; long texts are stored whole.
TEST_P(ReportPrint, TwentyFiveFindingsPrintOverTwoPagesAndAreStoredWhole)
{
    // A name longer than 50 characters shows that the archive stores it uncut.
    const qint32 a = addSpace(QStringLiteral("Prostor s dlouhým názvem, který přesahuje padesát znaků"));
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Tisk_revizni_zpravy(addInspection(QStringLiteral("Výchozí revize"), {a}, 25)));
    ASSERT_EQ(previews().size(), 1);
    // 25 findings take exactly two pages, which shows they flow on rather than being repeated on
    // each page.
    EXPECT_EQ(previews().first()->pages().pageCount(), 2);
    const QString stored = archived(QStringLiteral("lblZjistenyStav"));
    EXPECT_TRUE(stored.endsWith(QStringLiteral("\r\n 25) Závada číslo 25 zjištěná při revizi nádoby.")));
    EXPECT_GT(archived(QStringLiteral("lblNazevTNS")).size(), 50);
}

TEST_P(ReportPrint, TheCustomerGetsItsVariantByTheOperatorName)
{
    const qint32 id = addInspection(QStringLiteral("Stavební zkouška"), {addSpace(QStringLiteral("A"))});
    ScriptedDialogs dialogs;
    // The customer variant is chosen by the operator name set in Module1, and it is recognised
    // here by the left margin of the page setup.
    Module1().nazev_provozovatele = QStringLiteral("Teplárna HARVEL a.s.");
    EXPECT_TRUE(Tisk_revizni_zpravy(id));
    ASSERT_EQ(previews().size(), 1);
    EXPECT_EQ(previews().first()->pages().setup.leftMargin, 1393);
    EXPECT_EQ(count(QStringLiteral("revize_archiv")), 1);
}

// The preparation window prints through the face; that print marks nothing.
TEST_P(ReportPrint, ThePrintingFaceShowsTheReportAndMarksNothing)
{
    // Registers the reports so the printing face is set; the test resets it to null at the end.
    registerReports();
    ASSERT_NE(faces::inspectionReportPrinter(), nullptr);
    const qint32 id = addInspection(QStringLiteral("Zkouška těsnosti"), {addSpace(QStringLiteral("A"))});
    ScriptedDialogs dialogs;
    EXPECT_TRUE(faces::inspectionReportPrinter()->Tisk_revizni_zpravy(id));
    // Printing through the face leaves the inspection's vytistena flag at 0, yet still archives a
    // row.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT vytistena FROM revize WHERE id = ?"), {id}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("revize_archiv")), 1);
    faces::setInspectionReportPrinter(nullptr);
}

// The archive time is the workstation's, not filled in by the server in its own zone hours away.
TEST_P(ReportPrint, TheArchiveTimeIsTheWorkstations)
{
    // On PostgreSQL the database time zone is set on the other side of UTC from the workstation:
    // Anchorage for a positive offset, otherwise Kiritimati. A time filled in by the server would
    // then be hours off. The reconnection applies the new setting.
    if (engine() == schema::Engine::PostgreSQL) {
        const QString zone = QDateTime::currentDateTime().offsetFromUtc() > 0 ? QStringLiteral("America/Anchorage")
                                                                              : QStringLiteral("Pacific/Kiritimati");
        // The database name is the test's own, never user input.
        QSqlQuery alter(db());
        ASSERT_TRUE(alter.exec(QStringLiteral("ALTER DATABASE \"%1\" SET timezone TO '%2'").arg(settings().database, zone)));
        DE1().close();
        DE1().open(settings());
    }
    const qint32 id = addInspection(QStringLiteral("Vnitřní revize"), {addSpace(QStringLiteral("A"))});
    ScriptedDialogs dialogs;
    // A two-second margin on each side of the print allows for clock and rounding differences.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    EXPECT_TRUE(Tisk_revizni_zpravy(id));
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    const QString stored = valueOf(QStringLiteral("SELECT CAST(datum_cas_archivace AS TEXT) FROM revize_archiv")).toString();
    // Keeps the first 19 characters ("yyyy-MM-dd HH:mm:ss") and replaces the space with T, so
    // fractions and any zone suffix are dropped before the ISO parse.
    const QDateTime at = QDateTime::fromString(stored.left(19).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
    EXPECT_GE(at, before) << stored.toStdString();
    EXPECT_LE(at, after) << stored.toStdString();
}

// Runs both suites once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, ReportPrint, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, ReportRefusal, bothEngines(), engineTestName);

}  // namespace
