/*
 * Checks the five masterdata report layouts made by the decree and staff-record factories, from
 * their fixed geometry to PDFs read back. Two parameterised suites run every factory through
 * shared checks: width, portrait orientation, centred margins, a one-page layout and label text
 * that fits its rectangle. A second table pins single controls to fixed twip positions. The
 * remaining tests give a report realistic rows, then inspect the laid-out PageLayout page by page
 * or export a PDF through DocumentPdf::write and read its text back. Each test builds a fresh
 * DataReport from its factory and calls setData before layOut or exportPdf.
 */
#include "masterdata/DecreeReports.h"
#include "masterdata/StaffRecordReports.h"
#include "report/ReportTestKit.h"
#include "support/TempFolder.h"

#include "platform/report/PageLayout.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <functional>

using namespace report;

namespace {

using Factory = std::function<DataReport()>;

// One report layout under test: a display name, a factory giving a fresh report, and the width in
// twips that reportWidth must return.
struct LayoutCase {
    const char* name;
    // Called once per test, so no test sees changes another made to a report.
    Factory make;
    // Also feeds the expected left margin, which centres this width on the short side of A4.
    int width;
};

// One row holding a value for every field the layout binds.
std::shared_ptr<TableData> sampleRow(const DataReport& r)
{
    // Columns and values grow together, one value per distinct bound field, so the single row
    // always matches the column count.
    QStringList columns;
    QVariantList values;
    for (const ReportSection& s : r.sections()) {
        for (const ReportControl& c : s.controls()) {
            // Fields are matched case-insensitively, so two controls binding "Jmeno" and "jmeno"
            // share one column; every field gets the same text "Hodnota".
            if (c.kind == ControlKind::Field && !columns.contains(c.dataField, Qt::CaseInsensitive)) {
                columns << c.dataField;
                values << QStringLiteral("Hodnota");
            }
        }
    }
    // A layout that binds no field still gets a table with one row, of a lone "id" column holding
    // 1.
    if (columns.isEmpty())
        columns << QStringLiteral("id"), values << 1;
    // The table holds exactly one row.
    return std::make_shared<TableData>(columns, QList<QVariantList>{values});
}

QString flat(QString text)
{
    // Line breaks become spaces and runs of whitespace collapse, so a caption "a\nb" and a
    // laid-out text "a  b" both become "a b".
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// Fixture with no state, only to carry LayoutCase parameters.
class ReportLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReportLayout, A4PortraitCentredAndOnOnePage)
{
    DataReport r = GetParam().make();
    // The width comes from the factory, before any data is set.
    EXPECT_EQ(r.reportWidth(), GetParam().width);
    EXPECT_EQ(r.pageSetup().orientation, QPageLayout::Portrait);
    // The margin is derived from the A4 short side and this case's width, so a layout widened by
    // even one twip changes the expected margin.
    EXPECT_EQ(r.pageSetup().leftMargin, centredLeftMargin(a4ShortSide, GetParam().width));
    // The single sample row must fit on one page, which the following check requires.
    r.setData(sampleRow(r));
    const PageLayout pages = r.layOut();
    // One row on one page: any control pushed past the page height would add a page here.
    EXPECT_EQ(pages.pageCount(), 1);
}

// Every label shows its whole text on paper, none longer than its label.
TEST_P(ReportLayout, EveryLabelShowsItsWholeText)
{
    DataReport r = GetParam().make();
    r.setData(sampleRow(r));
    const PageLayout pages = r.layOut();
    // Right edge in page coordinates: laid-out item rects include the left margin, while control
    // rects are measured from the report's left edge.
    const int right = r.pageSetup().leftMargin + r.reportWidth();
    for (const ReportSection& s : r.sections()) {
        for (const ReportControl& c : s.controls()) {
            // Only labels are checked; a caption containing '%' is left out of the comparisons
            // below.
            if (c.kind != ControlKind::Label || c.caption.contains(QLatin1Char('%')))
                continue;
            // Failures name the control, since one report holds many labels.
            SCOPED_TRACE(c.name.toStdString());
            // The control's right edge, in report coordinates, must stay inside the report width.
            EXPECT_LE(c.rect.x() + c.rect.width(), r.reportWidth());
            // A line that does not wrap is cut off at the label's right edge.
            if (!c.wordWrap) {
                // A label without its own font is measured in the report's font.
                const QFontMetricsF metrics(c.font.value_or(r.font()).toQFont());
                // Every explicit line of the caption is measured on its own, as each one must fit
                // without wrapping.
                for (const QString& line : c.caption.split(QLatin1Char('\n')))
                    EXPECT_LE(metrics.horizontalAdvance(line), c.rect.width()) << line.toStdString();
            }
            // Every page is searched, because a label may be printed on several pages.
            for (const Page& page : pages.pages) {
                // findAll by name may return items of same-named controls in other sections; the
                // section check keeps only this one.
                for (const PageItem* item : page.findAll(c.name)) {
                    if (item->section.compare(s.name(), Qt::CaseInsensitive) != 0)
                        continue;
                    // Both sides are flattened, so a line break the layout added or removed does
                    // not count as a difference.
                    EXPECT_EQ(flat(item->text()).toStdString(), flat(c.caption).toStdString());
                    // On paper the item must end inside the margin-shifted right edge.
                    EXPECT_LE(item->rect.x() + item->rect.width(), right);
                }
            }
        }
    }
}

// Widths in twips, one per factory; the name becomes the test name suffix, e.g.
// ReportLayout.A4PortraitCentredAndOnOnePage/decree.
const LayoutCase kLayouts[] = {
    {"decree", masterdata::rptJmen_dekret_osoby_zodp1, 8925},
    {"annex1", masterdata::rptJmen_dekret_osoby_zodp2, 8565},
    {"annex2", masterdata::rptJmen_dekret_osoby_zodp3, 8791},
    {"training", masterdata::rptObsluhytns, 8987},
    {"reexamination", masterdata::rptObsluhytns_prezkouseni, 8987},
};

// The generator turns each case's name into its test name, so the names must stay unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Layouts, ReportLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// One control pinned to its place in the design, looked up by section and control name.
struct PlaceCase {
    const char* name;
    Factory make;
    const char* section;
    const char* control;
    QRect place;   // left, top, width (height 0: not checked)
};

// Fixture with no state, only to carry PlaceCase parameters.
class ControlPlace : public ::testing::TestWithParam<PlaceCase> {};

// Each control stands at its twips: "Konec seznamu" fits its place of 1275, not 1600.
TEST_P(ControlPlace, AtItsTwips)
{
    // Only the report's design is read here; no data is set and nothing is laid out.
    const PlaceCase& c = GetParam();
    DataReport r = c.make();
    // Section and control names are plain ASCII, so fromLatin1 gives them unchanged.
    const QRect rect = r.section(QString::fromLatin1(c.section)).control(QString::fromLatin1(c.control)).rect;
    // Left and top are compared as one point, e.g. {6917, 0} for "lblKonec".
    EXPECT_EQ(rect.topLeft(), c.place.topLeft());
    EXPECT_EQ(rect.width(), c.place.width());
    // A case height of 0 leaves the control's height unchecked.
    if (c.place.height() > 0) {
        EXPECT_EQ(rect.height(), c.place.height());
    }
}

// Places in twips from the section's top-left corner; e.g. "annex1_end" requires lblKonec to be
// 1275 wide at x 6917.
const PlaceCase kPlaces[] = {
    {"decree_title", masterdata::rptJmen_dekret_osoby_zodp1, "Detail", "lblTitul", {57, 0, 8520, 680}},
    {"decree_person", masterdata::rptJmen_dekret_osoby_zodp1, "Detail", "txtJmeno", {2835, 1360, 4650, 0}},
    {"decree_duties", masterdata::rptJmen_dekret_osoby_zodp1, "Detail", "lblZodpovednost", {283, 3798, 8295, 1335}},
    {"annex1_person", masterdata::rptJmen_dekret_osoby_zodp2, "PageHeader", "Label3", {2041, 170, 6240, 0}},
    {"annex1_function", masterdata::rptJmen_dekret_osoby_zodp2, "PageHeader", "Label7", {2041, 453, 6240, 0}},
    {"annex1_number", masterdata::rptJmen_dekret_osoby_zodp2, "Detail", "txtCislo", {5329, 0, 2865, 0}},
    {"annex1_end", masterdata::rptJmen_dekret_osoby_zodp2, "ReportFooter", "lblKonec", {6917, 0, 1275, 0}},
    {"annex2_list", masterdata::rptJmen_dekret_osoby_zodp3, "Detail", "lblLhuty", {114, 850, 8550, 0}},
    {"training_number", masterdata::rptObsluhytns, "Detail", "txtProtokol", {7335, 0, 1635, 0}},
    {"training_zapis", masterdata::rptObsluhytns, "Detail", "lblZapis", {1248, 1620, 5670, 480}},
    {"reexamination_previous_date", masterdata::rptObsluhytns_prezkouseni, "Detail", "Label26", {1, 3912, 4305, 0}},
    {"reexamination_previous_number", masterdata::rptObsluhytns_prezkouseni, "Detail", "Label1", {4535, 3912, 4305, 0}},
    {"reexamination_person", masterdata::rptObsluhytns_prezkouseni, "Detail", "obsluha_jmeno_prijmeni",
     {2098, 2891, 4605, 0}},
};

// Named by case, e.g. ControlPlace.AtItsTwips/annex1_end.
INSTANTIATE_TEST_SUITE_P(Layouts, ControlPlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// value() instead of [] gives a default-constructed Page for a page index out of range rather than
// an out-of-bounds access.
const PageItem* itemOf(const PageLayout& pages, const QString& name, int page = 0)
{
    return pages.pages.value(page).find(name);
}

TEST(DecreeLayout, TextsAtTheirTwipPositions)
{
    DataReport r = masterdata::rptJmen_dekret_osoby_zodp1();
    // The column "rc" holds a job title here; the decree prints it in txtFunkce, as the table
    // below expects.
    r.setData(std::make_shared<TableData>(QStringList{QStringLiteral("zodp_jmeno_prijmeni"), QStringLiteral("rc")},
                                          QList<QVariantList>{{QStringLiteral("Jana Nováková"), QStringLiteral("energetička")}}));
    const PageLayout pages = r.layOut();
    // Item rects are in page coordinates, so each expected design position is shifted by both
    // margins, e.g. txtJmeno at (left + 2835, top + 1360).
    const int left = r.pageSetup().leftMargin;
    const int top = r.pageSetup().topMargin;
    const struct {
        const char* name;
        int x, y;
        const char* text;
    } expected[] = {
        {"lblUkladam", 3422, 3301, "u k l á d á m"},
        {"txtJmeno", 2835, 1360, "Jana Nováková"},
        {"txtFunkce", 2835, 1701, "energetička"},
        {"lblF", 284, 7935, "f) dbát pokynů revizního technika"},
        {"lblPrevzal", 602, 11479, "Převzal dne:"},
        {"lblSeznamTNS", 5912, 12499, "Seznam TNS platný ke dni pověření"},
    };
    // Each entry checks position and flattened text together.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const PageItem* item = itemOf(pages, QString::fromLatin1(e.name));
        // ASSERT stops this iteration before a null item would be dereferenced.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->rect.topLeft(), QPoint(left + e.x, top + e.y));
        EXPECT_EQ(flat(item->text()).toStdString(), e.text);
    }
    // simplified() rather than flat keeps the check to whitespace; the expected text holds escaped
    // quote marks around the standard's title.
    EXPECT_EQ(itemOf(pages, QStringLiteral("lblNaZaklade"))->text().simplified(),
              QStringLiteral("Na základě čl.3b) přílohy ČSN 69 0012 \" Tlakové nádoby stabilní. Provozní požadavky\", Vám"));
}

TEST(AnnexOne, FortyVesselsRunOverPagesWithHeadersAndPageNumbers)
{
    // Forty rows of three columns, e.g. row 7 is {"Nádoba 7", "kotelna", "V7 / E7"}.
    QList<QVariantList> rows;
    for (int i = 1; i <= 40; ++i)
        rows.append({QStringLiteral("Nádoba %1").arg(i), QStringLiteral("kotelna"), QStringLiteral("V%1 / E%1").arg(i)});
    DataReport r = masterdata::rptJmen_dekret_osoby_zodp2();
    // The header labels take their captions straight from the report, not from the data.
    r.control(QStringLiteral("PageHeader"), QStringLiteral("Label3")).setCaption(QStringLiteral("Jana Nováková"));
    r.control(QStringLiteral("PageHeader"), QStringLiteral("Label7")).setCaption(QStringLiteral("energetička"));
    r.setData(std::make_shared<TableData>(
        QStringList{QStringLiteral("tns_nazev"), QStringLiteral("umisteni"), QStringLiteral("vyr_ev_cislo")}, rows));
    const PageLayout pages = r.layOut();
    // Forty rows must run over at least two pages for the per-page checks below to mean anything.
    ASSERT_GE(pages.pageCount(), 2);
    int vessels = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        // Traces show 1-based page numbers.
        SCOPED_TRACE(p + 1);
        const Page& page = pages.pages[p];
        // The page header repeats its captions on every page.
        EXPECT_EQ(page.find(QStringLiteral("Label3"))->text(), QStringLiteral("Jana Nováková"));
        EXPECT_EQ(page.find(QStringLiteral("Label7"))->text(), QStringLiteral("energetička"));
        EXPECT_NE(page.find(QStringLiteral("lblNazevTNS")), nullptr);
        EXPECT_EQ(page.find(QStringLiteral("lblStrana"))->text(), QStringLiteral("Strana"));
        // Page numbers count from 1, and every page states the total page count.
        EXPECT_EQ(page.find(QStringLiteral("lblCisloStrany"))->text(), QString::number(p + 1));
        EXPECT_EQ(page.find(QStringLiteral("lblPocetStran"))->text(), QString::number(pages.pageCount()));
        // The report footer, "Konec seznamu", appears only on the last page.
        EXPECT_EQ(page.find(QStringLiteral("lblKonec")) != nullptr, p == pages.pageCount() - 1);
        // Summing txtNazev items over all pages must give 40, so no row is lost or printed twice
        // at a page break.
        vessels += int(page.findAll(QStringLiteral("txtNazev")).size());
    }
    EXPECT_EQ(vessels, 40);
    // lblSeznam sits on the first page only; its caption holds two spaces before "k".
    EXPECT_EQ(pages.pages[0].find(QStringLiteral("lblSeznam"))->text(), QStringLiteral("Seznam TNS  k datu pověření"));
    EXPECT_EQ(pages.pages[1].find(QStringLiteral("lblSeznam")), nullptr);
}

// The two staff records each print eleven regulations, from lblPredpisa to lblPredpisk, at fixed
// places.
TEST(StaffRecords, RegulationsOneLineEachInTheirPlaces)
{
    const struct {
        Factory make;
        QStringList lines;
        // Top of the first and of the last regulation line, in twips.
        int first, last;
    } records[] = {{masterdata::rptObsluhytns, masterdata::trainingRegulations(), 6576, 8843},
                   {masterdata::rptObsluhytns_prezkouseni, masterdata::reexaminationRegulations(), 5046, 7313}};
    for (const auto& rec : records) {
        DataReport r = rec.make();
        SCOPED_TRACE(r.name().toStdString());
        // Eleven lines, lettered a) to k).
        ASSERT_EQ(rec.lines.size(), 11);
        const ReportSection& d = r.section(QStringLiteral("Detail"));
        // Both lists start at x 227; the re-examination list sits 1530 twips higher (6576 - 5046
        // and 8843 - 7313), so both lists have the same height.
        EXPECT_EQ(d.control(QStringLiteral("lblPredpisa")).rect.topLeft(), QPoint(227, rec.first));
        EXPECT_EQ(d.control(QStringLiteral("lblPredpisk")).rect.topLeft(), QPoint(227, rec.last));
        // The last label holds the fixed closing line.
        EXPECT_EQ(d.control(QStringLiteral("lblPredpisk")).caption, QStringLiteral("k) Ostatní předpisy."));
    }
    // Index 6 is the seventh line, lettered g).
    EXPECT_EQ(masterdata::reexaminationRegulations()[6],
              QStringLiteral("g) ČSN 69 0010 - Tlakové nádoby stabilní. Technická pravidla, část 1.1. až 12."));
    // The third training regulation keeps a trailing line break in its text.
    EXPECT_TRUE(masterdata::trainingRegulations()[2].endsWith(QLatin1Char('\n')));
}

// The PDFs of the decree and the training record, read back.
class DocumentPdf : public ::testing::Test {
protected:
    // Exports into the per-test temporary folder and returns the path that the pdf helpers read.
    QString write(const DataReport& r, const QString& file)
    {
        const QString path = folder.file(file);
        r.exportPdf(path);
        // REVIZE_KEEP_PDF names a folder that keeps a copy for looking at.
        const QString keep = qEnvironmentVariable("REVIZE_KEEP_PDF");
        if (!keep.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so an older copy is removed first.
            QFile::remove(QDir(keep).filePath(file));
            QFile::copy(path, QDir(keep).filePath(file));
        }
        return path;
    }
    // Owned by the fixture, so each test gets its own folder.
    TempFolder folder;
};

TEST_F(DocumentPdf, DecreeHoldsItsTexts)
{
    // The same two-column row as the layout test, so the PDF shows the name and the title.
    DataReport r = masterdata::rptJmen_dekret_osoby_zodp1();
    r.setData(std::make_shared<TableData>(QStringList{QStringLiteral("zodp_jmeno_prijmeni"), QStringLiteral("rc")},
                                          QList<QVariantList>{{QStringLiteral("Jana Nováková"), QStringLiteral("energetička")}}));
    const QString path = write(r, QStringLiteral("dekret.pdf"));
    // The decree with one person must stay on one page.
    EXPECT_EQ(reporttest::pdfPageCount(path), 1);
    const QString text = reporttest::pdfText(path).simplified();
    // pdftotext joins the spaced letters of "u k l á d á m".
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("ukládám")));
    // Each text is searched in the whitespace-simplified PDF text, so line breaks in the PDF do
    // not matter.
    for (const char* expected : {"Zodpovědnost za bezpečný a hospodárný provoz tlakových nádob stabilních",
                                 "Jana Nováková", "energetička",
                                 "c) hlásit všechny změny na nádobách reviznímu technikovi",
                                 "f) dbát pokynů revizního technika", "Rozdělovník:", "1x ředitel organizace",
                                 "Seznam TNS platný ke dni pověření", "Lhůty revizí"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(DocumentPdf, AnnexesHoldTheirTexts)
{
    // Annex 1 takes its person from the header caption and its vessel from the data row.
    DataReport one = masterdata::rptJmen_dekret_osoby_zodp2();
    one.control(QStringLiteral("PageHeader"), QStringLiteral("Label3")).setCaption(QStringLiteral("Jana Nováková"));
    one.setData(std::make_shared<TableData>(
        QStringList{QStringLiteral("tns_nazev"), QStringLiteral("umisteni"), QStringLiteral("vyr_ev_cislo")},
        QList<QVariantList>{{QStringLiteral("Zásobník vzduchu"), QStringLiteral("kompresorovna"), QStringLiteral("123 / E-7")}}));
    const QString text1 = reporttest::pdfText(write(one, QStringLiteral("priloha1.pdf"))).simplified();
    for (const char* expected : {"Příloha č.1", "Jana Nováková", "Zásobník vzduchu", "123 / E-7", "Konec seznamu"})
        EXPECT_TRUE(text1.contains(QString::fromUtf8(expected))) << expected;

    DataReport two = masterdata::rptJmen_dekret_osoby_zodp3();
    // One row of a lone "id" column is all annex 2 is given before it prints its fixed texts.
    two.setData(std::make_shared<TableData>(QStringList{QStringLiteral("id")}, QList<QVariantList>{{1}}));
    const QString text2 = reporttest::pdfText(write(two, QStringLiteral("priloha2.pdf"))).simplified();
    // These texts are fixed captions, not data.
    for (const char* expected : {"Příloha č. 2", "LHŮTY REVIZÍ A ZKOUŠEK TNS", "Provozní revize - ČSN 69 0012 čl.91",
                                 "Stavební a tlaková zkouška - vyhláška ČÚBP č.18/1979 Sb. § 6"})
        EXPECT_TRUE(text2.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(DocumentPdf, FortyVesselsPrintOnSeveralNumberedPages)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 40; ++i)
        rows.append({QStringLiteral("Nádoba %1").arg(i), QStringLiteral("kotelna"), QStringLiteral("V%1 / E%1").arg(i)});
    // The same forty rows as AnnexOne, this time through the PDF export.
    DataReport r = masterdata::rptJmen_dekret_osoby_zodp2();
    r.control(QStringLiteral("PageHeader"), QStringLiteral("Label3")).setCaption(QStringLiteral("Jana Nováková"));
    r.setData(std::make_shared<TableData>(
        QStringList{QStringLiteral("tns_nazev"), QStringLiteral("umisteni"), QStringLiteral("vyr_ev_cislo")}, rows));
    const QString path = write(r, QStringLiteral("priloha1_40.pdf"));
    const int pages = reporttest::pdfPageCount(path);
    // At least two pages, or the page-number check below proves nothing.
    ASSERT_GE(pages, 2);
    const QString text = reporttest::pdfText(path).simplified();
    // "Nádoba 1 " keeps its trailing space so that "Nádoba 10" to "Nádoba 19" cannot match it.
    for (const QString& expected : {QStringLiteral("Nádoba 1 "), QStringLiteral("Nádoba 40"), QStringLiteral("Konec seznamu")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // pdftotext spaces the footer's four labels unevenly.
    const QString joined = QString(text).remove(QLatin1Char(' '));
    // With spaces removed, page 2 of 3 must read "Strana2z3".
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(joined.contains(QStringLiteral("Strana%1z%2").arg(page).arg(pages))) << page;
}

// A member's row of sqlObsluhy_podle_id.
std::shared_ptr<TableData> memberRow()
{
    // Twelve columns and one member, Petr Dvořák, whose number is OB-00042.
    return std::make_shared<TableData>(
        QStringList{QStringLiteral("provozovatel_nazev"), QStringLiteral("provozovatel_adresa"),
                    QStringLiteral("provozovatel_psc_mesto"), QStringLiteral("strediska_nazev"),
                    QStringLiteral("strediska_adresa"), QStringLiteral("stredisko_psc_mesto"), QStringLiteral("protokol"),
                    QStringLiteral("obsluha_jmeno"), QStringLiteral("obsluha_prijmeni"),
                    QStringLiteral("obsluha_jmeno_prijmeni"), QStringLiteral("obsluha_rc"), QStringLiteral("prac_zaraz")},
        QList<QVariantList>{{QStringLiteral("Teplárna Brno a.s."), QStringLiteral("Hlavní 1"), QStringLiteral("60200 Brno"),
                             QStringLiteral("Kotelna Sever"), QStringLiteral("Dílenská 5"), QStringLiteral("61200 Brno"),
                             QStringLiteral("OB-00042"), QStringLiteral("Petr"), QStringLiteral("Dvořák"),
                             QStringLiteral("Petr Dvořák"), QStringLiteral("650101/1234"), QStringLiteral("topič")}});
}

TEST_F(DocumentPdf, TrainingRecordHoldsItsTexts)
{
    DataReport r = masterdata::rptObsluhytns();
    // The training record takes every field from this one row.
    r.setData(memberRow());
    const QString path = write(r, QStringLiteral("vyskoleni.pdf"));
    // The whole training record fits on one page.
    EXPECT_EQ(reporttest::pdfPageCount(path), 1);
    const QString text = reporttest::pdfText(path).simplified();
    // The texts mix data (number, operator, centre, surname) with fixed captions (title,
    // regulations, signatures).
    for (const char* expected : {"ZÁPIS", "o vyškolení a praktickém zácviku obsluhy tlakových nádob stabilních",
                                 "Evidenční číslo:", "OB-00042", "Teplárna Brno a.s.", "Kotelna Sever", "Dvořák",
                                 "a) Zákon č. 22/1997 Sb v platném znění. o technických požadavcích na výrobky",
                                 "k) Ostatní předpisy.", "Platnost tohoto vyškolení je tři roky od data vyškolení",
                                 "Zástupce provozovatele"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(DocumentPdf, ReexaminationRecordHoldsItsTexts)
{
    // The two lines naming the previous record are captions, set here as the operators window sets
    // them.
    DataReport r = masterdata::rptObsluhytns_prezkouseni();
    r.control(QStringLiteral("Detail"), QStringLiteral("Label26"))
        .setCaption(QStringLiteral("Datum předcházejího přezkoušeni: 5.3.2004"));
    r.control(QStringLiteral("Detail"), QStringLiteral("Label1"))
        .setCaption(QStringLiteral("Číslo předcházejího protokolu: OB-00041"));
    r.setData(memberRow());
    // Only the texts are checked; the page count is not.
    const QString text = reporttest::pdfText(write(r, QStringLiteral("prezkouseni.pdf"))).simplified();
    for (const char* expected : {"o opakovaném přezkoušení obsluhy", "Petr Dvořák",
                                 "Datum předcházejího přezkoušeni: 5.3.2004", "Číslo předcházejího protokolu: OB-00041",
                                 "Platnost tohoto zápisu je tři roky od data přezkoušení.", "Školení provedl"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

}  // namespace
