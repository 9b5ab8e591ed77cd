/*
 * Tests the reprint of archived inspection reports. PrintThenReprint builds one vessel with
 * company data, an inspector, a space and its equipment. It prints inspections through the normal
 * printing, which adds an archive row, and compares the reprint's layout with the printed one
 * using differenceOf. ReprintFlags and Reprint work instead on hand-made rows from addArchiveRow.
 * They check how stored fitted flags, Null columns, unknown kinds, deleted rows and non-numeric
 * ids turn into layouts, previews and error-log entries.
 */
#include "ArchiveFixture.h"

#include "archive/ArchiveReprint.h"
#include "core/Module1.h"
#include "platform/report/ReportPreview.h"
#include "reports/ReportFill.h"
#include "reports/Tisk_revizni_zpravy.h"

#include <QDir>
#include <QProcess>

using namespace reports;

namespace {

// The name under which the reprint logs its errors; the non-numeric id test expects it in the
// error log.
const QString kIdentity = QStringLiteral("Module1.Tisk_revizni_zpravy_z_archivu(ByVal lblRevizeCislo As String)");

// Scans the pages in order and returns the first item with the name, or nullptr if no page has
// one.
const report::PageItem* itemOf(const report::PageLayout& pages, const QString& name)
{
    for (const report::Page& p : pages.pages)
        if (const report::PageItem* item = p.find(name))
            return item;
    return nullptr;
}

// An inspection of one vessel, printed through the printing itself.
class PrintThenReprint : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The firma table's rows all get fixed company data, so printed and reprinted headers
        // carry known texts.
        execute(QStringLiteral("UPDATE firma SET nazev = ?, mesto = ?, ico = ?, dic = ?"),
                {QStringLiteral("Revize TNS s.r.o."), QStringLiteral("Brno"), QStringLiteral("12345678"),
                 QStringLiteral("CZ12345678")});
        inspector = addInspector(QStringLiteral("Dvořák"), QStringLiteral("Karel"));
        const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna Jih")), QStringLiteral("Výtopna Sever"));
        const qint32 vessel = addVessel(centre, QStringLiteral("Vzdušník"));
        // The equipment below hangs on the space's id, not on the vessel's.
        space = add(QStringLiteral("tns_prostory"), {{QStringLiteral("id_tns"), vessel},
                                                     {QStringLiteral("tns_nazev"), QStringLiteral("Plášť")},
                                                     {QStringLiteral("tns_vyr_cislo"), QStringLiteral("P-1")},
                                                     {QStringLiteral("tns_objem"), 500.0},
                                                     {QStringLiteral("tns_max_prac_pretlak"), 0.8}});
        add(QStringLiteral("manometr"), {{QStringLiteral("id_tns"), space}, {QStringLiteral("man_vyr_cislo"), QStringLiteral("M1")}});
        add(QStringLiteral("hladinomer"), {{QStringLiteral("id_tns"), space}, {QStringLiteral("hladmer_vyr_cis_typ"), QStringLiteral("H1")}});
        add(QStringLiteral("tns_prislusenstvi"), {{QStringLiteral("id_tns"), space}, {QStringLiteral("nazev"), QStringLiteral("Žebřík")},
                                                  {QStringLiteral("popis"), QStringLiteral("ocelový")}});
    }

    qint32 addInspection(const QString& kind)
    {
        // Each inspection has number R-17, is dated 5.3.2026, and has three state lines, one
        // recommendation and one statement. It covers the one space.
        const qint32 id = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R-17")},
                                                         {QStringLiteral("dne"), QDate(2026, 3, 5)},
                                                         {QStringLiteral("druh"), kind},
                                                         {QStringLiteral("provedl"), inspector},
                                                         {QStringLiteral("id_tns"), space},
                                                         {QStringLiteral("kontrola_manometru"), QDate(2026, 3, 1)},
                                                         {QStringLiteral("kontrola_hladinoměru"), QDate(2026, 2, 1)}});
        add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("id_tns"), space}});
        for (int i = 1; i <= 3; ++i)
            add(QStringLiteral("revize_stav"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), i},
                                                {QStringLiteral("stav"), QStringLiteral("Závada %1; zjištěná při revizi.").arg(i)}});
        add(QStringLiteral("revize_doporuceni"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), 1},
                                                  {QStringLiteral("doporuceni"), QStringLiteral("Vyměnit těsnění.")}});
        add(QStringLiteral("revize_vyjadreni"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), 1},
                                                 {QStringLiteral("vyjadreni"), QStringLiteral("Schopna provozu.")}});
        return id;
    }

    // Prints the inspection and returns the pages of its preview and the id of its archive row.
    std::pair<report::PageLayout, qint32> print(qint32 inspection)
    {
        // Closing first makes the print's preview the only open one, so previews().first() is that
        // preview.
        closePreviews();
        EXPECT_TRUE(Tisk_revizni_zpravy(inspection));
        EXPECT_EQ(previews().size(), 1);
        // If no preview opened, an empty layout comes back, so later comparisons fail instead of
        // dereferencing null.
        const report::PageLayout pages = previews().value(0) ? previews().first()->pages() : report::PageLayout();
        closePreviews();
        // The highest archive id is taken as the row this print added.
        return {pages, valueOf(QStringLiteral("SELECT MAX(id) FROM revize_archiv")).toInt()};
    }

    qint32 inspector = 0, space = 0;
};

class ReprintOfEachKind : public PrintThenReprint {};

TEST_P(ReprintOfEachKind, ReprintsEveryKindExactlyAsItWasPrinted)
{
    // When REVIZE_SHOTS is set, it names a folder where each kind's reprint is also saved as PDF
    // and rendered to PNG at 60 dpi with pdftoppm, on SQLite only.
    const QString shots = qEnvironmentVariable("REVIZE_SHOTS");
    for (const QString& kind : reportKinds()) {
        ScriptedDialogs dialogs;
        const auto [printed, row] = print(addInspection(kind));
        // The rows are counted after printing, so the check below sees only what the reprint
        // itself adds.
        const int rows = count(QStringLiteral("revize_archiv"));
        // The reprint is requested by the archive row's id passed as text.
        report::ReportPreview* shown = archive::Tisk_revizni_zpravy_z_archivu(QString::number(row));
        ASSERT_NE(shown, nullptr) << kind.toStdString();
        EXPECT_EQ(differenceOf(shown->pages(), printed), QString()) << kind.toStdString();
        EXPECT_EQ(count(QStringLiteral("revize_archiv")), rows) << "a reprint adds no row";
        // Neither the print nor the reprint may ask any dialog.
        EXPECT_TRUE(dialogs.asked().isEmpty());
        if (!shots.isEmpty() && GetParam() == schema::Engine::SQLite) {
            QDir().mkpath(shots);
            // Files are numbered by the kind's position in reportKinds(), so the first kind gives
            // reprint_0.pdf; pdftoppm writes its PNGs next to it under the name without ".pdf".
            const QString pdf = shots + QStringLiteral("/reprint_%1.pdf").arg(reportKinds().indexOf(kind));
            archive::archivedReport(row)->exportPdf(pdf);
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                            pdf, pdf.chopped(4)});
        }
    }
    // Checked once, after all kinds have printed and reprinted.
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReprintOfEachKind, ARowPrintedInTheCustomerVariantReprintsInTheStandardLayout)
{
    const qint32 inspection = addInspection(QStringLiteral("Výchozí revize"));
    const auto [standard, first] = print(inspection);
    // A non-empty operator name makes the second print differ from the standard one, as the next
    // expectation requires.
    Module1().nazev_provozovatele = QStringLiteral("Teplárna HARVEL");
    const auto [customer, row] = print(inspection);
    EXPECT_NE(differenceOf(customer, standard), QString());
    // The name is cleared again before the reprint, and the reprint of the customer-variant row
    // must still match the standard print.
    Module1().nazev_provozovatele = QString();
    report::ReportPreview* shown = archive::Tisk_revizni_zpravy_z_archivu(QString::number(row));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(differenceOf(shown->pages(), standard), QString());
    // Each print adds exactly one archive row, so the customer print's row directly follows the
    // standard one.
    EXPECT_EQ(first + 1, row);
}

// The name of a vessel of several spaces is not cut at its label's end: print and reprint show it
// whole, wrapped, and stay equal.
TEST_P(ReprintOfEachKind, TheWholeNameOfAVesselOfSeveralSpacesPrintsAndReprintsAlike)
{
    const qint32 inspection = addInspection(QStringLiteral("Provozní revize"));
    // Two more spaces of the same vessel join the inspection, which makes the vessel's name long
    // enough to wrap.
    for (const char* name : {"Topný had", "Výměník tepla"}) {
        const qint32 other = add(QStringLiteral("tns_prostory"),
                                 {{QStringLiteral("id_tns"), valueOf(QStringLiteral("SELECT id_tns FROM tns_prostory WHERE id = %1")
                                                                         .arg(space))},
                                  {QStringLiteral("tns_nazev"), QString::fromUtf8(name)}});
        add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), inspection}, {QStringLiteral("id_tns"), other}});
    }
    ScriptedDialogs dialogs;
    const auto [printed, row] = print(inspection);
    const report::PageItem* name = itemOf(printed, QStringLiteral("lblNazevTNS"));
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->lines.size(), 1);
    // Spaces are stripped before comparing, because wrapping may break the text at various points.
    // The expected text is the vessel name followed by its spaces' names in brackets, joined by
    // '/', in the order they were added.
    EXPECT_EQ(name->lines.join(QLatin1Char(' ')).simplified().remove(QLatin1Char(' ')),
              QStringLiteral("Vzdušník(Plášť/Topnýhad/Výměníktepla)"));
    report::ReportPreview* shown = archive::Tisk_revizni_zpravy_z_archivu(QString::number(row));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(differenceOf(shown->pages(), printed), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, ReprintOfEachKind, bothEngines(), engineTestName);

// The fitted flags as the stored characters give them.
struct FlagsCase {
    const char* name;
    const char* stored;
    bool mm, tm, pv, hm;
    bool accessoriesListed;
};

// Characters 1 to 4 of the stored text stand for mm, tm, pv and hm, and character 7 for the
// accessories list. Only '1' counts, so "2" sets nothing and " 1" sets only tm. A text too short
// for a position leaves it off, as "1111" shows for the accessories.
const FlagsCase kFlags[] = {
    {"Empty", "", false, false, false, false, false},
    {"FourOnes", "1111", true, true, true, true, false},
    {"MixedWithAccessories", "1010001", true, false, true, false, true},
    {"DigitTwo", "2", false, false, false, false, false},
    {"Blank", " 1", false, true, false, false, false},
};

class ReprintFlags : public ArchiveBase, public ::testing::WithParamInterface<std::tuple<schema::Engine, FlagsCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

TEST_P(ReprintFlags, OnlyTheCharacterOneMarksEquipmentFitted)
{
    const FlagsCase& k = std::get<1>(GetParam());
    // Every other column keeps plainRecord's text, so a fitted group's value reads, for example,
    // "MMVyrCis ř".
    const qint32 row = addArchiveRow({{QStringLiteral("BezpVystroj"), QString::fromLatin1(k.stored)}});
    const auto report = archive::archivedReport(row);
    ASSERT_TRUE(report);
    const report::PageLayout pages = report->layOut();
    const struct {
        const char* fitted;
        const char* value;
        const char* stored;
        bool on;
    } groups[] = {{"lblMMJeOsazen", "lblMMVyrCis", "MMVyrCis ř", k.mm},
                  {"lblTMJeOsazen", "lblTMVyrCis", "TMVyrCis ř", k.tm},
                  {"lblPVJeOsazen", "lblPVVyrCis", "PVVyrCis ř", k.pv},
                  {"lblHMJeOsazen", "lblHMVyrCis", "HMVyrCis ř", k.hm}};
    for (const auto& g : groups) {
        const report::PageItem* fitted = itemOf(pages, QString::fromLatin1(g.fitted));
        const report::PageItem* value = itemOf(pages, QString::fromLatin1(g.value));
        // A fitted group shows its value label and no "neosazen" label; an unfitted group shows
        // the reverse.
        if (g.on) {
            EXPECT_EQ(fitted, nullptr) << g.fitted;
            ASSERT_NE(value, nullptr) << g.value;
            EXPECT_EQ(value->text(), QString::fromUtf8(g.stored));
        } else {
            ASSERT_NE(fitted, nullptr) << g.fitted;
            EXPECT_EQ(fitted->text(), QStringLiteral("  neosazen"));
            EXPECT_EQ(value, nullptr) << g.value;
        }
    }
    const report::PageItem* none = itemOf(pages, QStringLiteral("lblPrislusenstviNeosazeno"));
    // When accessories are listed, the "neosazeno" label must be absent or hold some other text;
    // otherwise it must be present with that text.
    EXPECT_EQ(none && none->text().trimmed() == QStringLiteral("neosazeno"), !k.accessoriesListed)
        << (none ? none->text().toStdString() : "none");
    // The fittings and the vessel's year show whatever the flags say.
    ASSERT_NE(itemOf(pages, QStringLiteral("lblUADNPN")), nullptr);
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblUAJeOsazen")), nullptr);
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblTNSRokVyr"))->text(), QStringLiteral("TNSRokVyr ř"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReprintFlags, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kFlags)),
                         [](const auto& info) {
                             // Test names join the engine's name and the case's name with '_'.
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class Reprint : public ArchiveTest {};

TEST_P(Reprint, TheStoredNumberAndDateGetTheirPrefixesAndANullPrintsEmpty)
{
    // The four invalid QVariants store Null in these columns.
    const qint32 row = addArchiveRow({{QStringLiteral("lblRevizeDne"), QVariant()},
                                      {QStringLiteral("lblTNSMaxPracPretlak"), QVariant()},
                                      {QStringLiteral("lblStrediskoObsluha"), QVariant()},
                                      {QStringLiteral("lblNazevTNS"), QVariant()}});
    const auto report = archive::archivedReport(row);
    ASSERT_TRUE(report);
    const report::PageLayout pages = report->layOut();
    // The stored "R-17" appears with its "Číslo revize: " prefix.
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblRevizeCislo"))->text(), QStringLiteral("Číslo revize: R-17"));
    const report::PageItem* date = itemOf(pages, QStringLiteral("lblRevizeDne"));
    // A Null column may either leave its item out or print it empty; both pass.
    EXPECT_TRUE(!date || date->text().isEmpty());
    const report::PageItem* pressure = itemOf(pages, QStringLiteral("lblTNSMaxPracPretlak"));
    EXPECT_TRUE(!pressure || pressure->text().isEmpty());
    // A column without a prefix shows the stored text unchanged.
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblFirmaICODIC"))->text(), QStringLiteral("FirmaICODIC ř"));
}

TEST_P(Reprint, AGaugeFittedShowsItsCheckDateOnTheOperationalLayout)
{
    // "0001000" marks only the fourth position, hm, as fitted.
    const qint32 row = addArchiveRow({{QStringLiteral("DruhRevize"), QStringLiteral("Provozní revize")},
                                      {QStringLiteral("BezpVystroj"), QStringLiteral("0001000")},
                                      {QStringLiteral("lblDatumKontrolyHM"), QStringLiteral("2.2.2026")}});
    const report::PageLayout pages = archive::archivedReport(row)->layOut();
    ASSERT_NE(itemOf(pages, QStringLiteral("lblDatumKontrolyHM")), nullptr);
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblDatumKontrolyHM"))->text(), QStringLiteral("2.2.2026"));
    // plainRecord stores an MM check date, but with mm unfitted that item is left out.
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblDatumKontrolyMM")), nullptr);
}

TEST_P(Reprint, AGoneRowOrAnUnknownKindShowsAndLogsNothing)
{
    // Kinds must match exactly: a lower-case first letter and a trailing space both make an
    // unknown kind.
    const qint32 row = addArchiveRow({{QStringLiteral("DruhRevize"), QStringLiteral("výchozí revize")}});
    const qint32 trailing = addArchiveRow({{QStringLiteral("DruhRevize"), QStringLiteral("Výchozí revize ")}});
    const qint32 gone = addArchiveRow();
    // Deleting this row leaves an id that no longer exists.
    execute(QStringLiteral("DELETE FROM revize_archiv WHERE id = ?"), {gone});
    ScriptedDialogs dialogs;
    for (qint32 id : {row, trailing, gone})
        EXPECT_EQ(archive::Tisk_revizni_zpravy_z_archivu(QString::number(id)), nullptr) << id;
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // Unknown kinds and missing rows return nullptr without writing to the error log.
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(Reprint, AnIdThatIsNoNumberIsLoggedUnderTheReprintsNameAndNothingShown)
{
    ScriptedDialogs dialogs;
    // "99999999999" lies outside the 32-bit range and "" holds no number; each of the three texts
    // logs one "Type mismatch" under kIdentity.
    for (const char* text : {"abc", "99999999999", ""})
        EXPECT_EQ(archive::Tisk_revizni_zpravy_z_archivu(QString::fromLatin1(text)), nullptr) << text;
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(errorLog().contains(kIdentity));
    EXPECT_EQ(errorLog().count(QStringLiteral("Type mismatch")), 3);
}

TEST_P(Reprint, ReprintingTwiceGivesTwoPreviewsOfTheSamePages)
{
    // All seven positions are '0', so nothing is fitted.
    const qint32 row = addArchiveRow({{QStringLiteral("BezpVystroj"), QStringLiteral("0000000")}});
    report::ReportPreview* first = archive::Tisk_revizni_zpravy_z_archivu(QString::number(row));
    report::ReportPreview* second = archive::Tisk_revizni_zpravy_z_archivu(QString::number(row));
    ASSERT_TRUE(first && second);
    // Each call opens a preview of its own.
    EXPECT_NE(first, second);
    EXPECT_EQ(differenceOf(first->pages(), second->pages()), QString());
    // The reprints add nothing to the single hand-made row.
    EXPECT_EQ(count(QStringLiteral("revize_archiv")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Reprint, bothEngines(), engineTestName);

}  // namespace
