/*
 * Tests that reports export to PDF, open preview windows and print correctly. Each test builds a
 * report with the kit's `vesselList` and `numberedRows`, or with `customerReport` below. It then
 * exports into a `TempFolder` and reads the file back with the `pdfText`, `pdfPageCount` and
 * `pdfPageSize` helpers. Preview tests count the visible top-level `ReportPreview` windows before
 * and after `Show`. Printing tests answer the print and save dialogs through `ScriptedDialogs`, or
 * replace `dialogs::hooks().print` to inspect the printer and send it to a PDF file.
 */
#include "support/RaisedError.h"
#include "ReportTestKit.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include "platform/RuntimeError.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

using namespace report;
using reporttest::numberedRows;
using reporttest::pdfPageCount;
using reporttest::pdfPageSize;
using reporttest::pdfText;
using reporttest::vesselList;

namespace {

// Mixes lowercase and uppercase Czech letters with diacritics and an en dash, so getting it back
// from the PDF checks both the glyphs and text extraction beyond Latin-1.
const QString czechSample = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy – ŘŠČŽÝÁÍÉŮÚĚŤĎŇ");

// Keeps only visible previews, so a hidden preview is not counted; the tests compare against a
// count taken first, so windows already open do not change the result.
QList<ReportPreview*> openPreviews()
{
    QList<ReportPreview*> previews;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible())
            previews.append(p);
    }
    return previews;
}

// A solid colour of a given pixel size; the image controls below are given rectangles far larger
// than these pixels, so drawing them must scale the image.
QImage picture(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The customer band: a frame, two pictures parted by vertical rules, centred lines; 9120 wide.
DataReport customerReport()
{
    DataReport r(QStringLiteral("rptRevizeVychozi4_Harvel"));
    r.setCaption(QStringLiteral("ZPRÁVA O VÝCHOZÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ"));
    r.setReportWidth(9120);
    r.setUpPage(QPageLayout::Portrait);
    auto& header = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2200);
    header.addRectangle(QStringLiteral("shpRamec"), QRect(0, 300, 8955, 1740)).setDoubleBorder(true);
    header.addImage(QStringLiteral("imgLevy"), QRect(60, 585, 1065, 1170), picture(59, 67, QColor(0, 90, 160)));
    header.addLine(QStringLiteral("linLeva"), QPoint(1200, 300), QPoint(1200, 2040));
    header.addLine(QStringLiteral("linPrava"), QPoint(7700, 300), QPoint(7700, 2040));
    header.addImage(QStringLiteral("imgPravy"), QRect(7740, 620, 1185, 1095), picture(72, 69, QColor(200, 30, 30)));
    header.addLabel(QStringLiteral("lblOrgan"), QRect(1250, 400, 6400, 240), QStringLiteral("Inspekční orgán pro technická zařízení"))
        .setAlignment(Qt::AlignHCenter);
    // Overrides the default font with a larger bold face, so this band mixes font sizes.
    header.addLabel(QStringLiteral("lblTitul"), QRect(1250, 900, 6400, 345), QStringLiteral("ZPRÁVA O VÝCHOZÍ REVIZI"))
        .setFont(ReportFont{QStringLiteral("Arial"), 14.25, true})
        .setAlignment(Qt::AlignHCenter);
    header.addLabel(QStringLiteral("lblProvozovatelNazev"), QRect(190, 2050, 1890, 225), czechSample);
    // A zero-height detail band adds nothing per row; this report has no data source and the test
    // expects a single page.
    r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 0);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 600)
        .addLabel(QStringLiteral("lblPodpis"), QRect(6275, 300, 1935, 240), QStringLiteral("Podpis revizního technika"))
        .setAlignment(Qt::AlignHCenter);
    return r;
}

// --- PDF ----------------------------------------------------------------------------

TEST(reportPdf, CzechTextComesBackExactly)
{
    TempFolder folder;
    DataReport r = vesselList(numberedRows(1));
    r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblTitul")).setCaption(czechSample);
    const QString path = folder.file(QStringLiteral("czech.pdf"));
    r.exportPdf(path);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(czechSample)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Název TNS")));
}

// One paper case: its name becomes the test name, and the expected page size is in PDF points.
struct PaperCase {
    const char* name;
    QPageLayout::Orientation orientation;
    int width;
    int height;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class PdfPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PdfPaper, IsA4InTheReportsOrientation)
{
    TempFolder folder;
    DataReport r = vesselList(numberedRows(2));
    r.setUpPage(GetParam().orientation);
    const QString path = folder.file(QStringLiteral("paper.pdf"));
    r.exportPdf(path);
    const QSizeF size = pdfPageSize(path);
    EXPECT_EQ(qRound(size.width()), GetParam().width);
    EXPECT_EQ(qRound(size.height()), GetParam().height);
}

// The lambda turns each case's name into the test's name suffix, giving `portrait` and
// `landscape`.
INSTANTIATE_TEST_SUITE_P(report, PdfPaper,
    ::testing::Values(PaperCase{"portrait", QPageLayout::Portrait, 595, 842},
                      PaperCase{"landscape", QPageLayout::Landscape, 842, 595}),
    [](const auto& info) { return std::string(info.param.name); });

// Sixty rows fill two pages. The second page must repeat the page header (the column caption),
// carry the last row, and end with the report footer's text. The page-number caption must show
// both the page and the total on each page.
TEST(reportPdf, PageNumbersPrintOnEveryPage)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("list.pdf"));
    vesselList(numberedRows(60)).exportPdf(path);
    ASSERT_EQ(pdfPageCount(path), 2);
    EXPECT_TRUE(pdfText(path, 1).contains(QStringLiteral("Strana: 1 z 2")));
    const QString second = pdfText(path, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Strana: 2 z 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Název TNS")));
    EXPECT_TRUE(second.contains(QStringLiteral("TNS 60")));
    EXPECT_TRUE(second.contains(QStringLiteral("Konec seznamu")));
}

// A fill's caption prints as typed ("únik 5%P", not "únik 52"): only the captions the layout
// declares number pages.
TEST(reportPdf, PlaceholdersInAFillsCaptionPrintAsTyped)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("list.pdf"));
    report::DataReport r = vesselList(numberedRows(60));
    r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblTitul")).setCaption(QStringLiteral("únik 5%P na %p"));
    r.section(QStringLiteral("ReportFooter"))
        .addLabel(QStringLiteral("lblPopis"), QRect(0, 0, 3000, 240), QStringLiteral("%i"));   // no page-number caption: printed as typed
    r.exportPdf(path);
    ASSERT_EQ(pdfPageCount(path), 2);
    const QString first = pdfText(path, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("únik 5%P na %p"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Strana: 1 z 2")));
    const QString second = pdfText(path, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Strana: 2 z 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("%i"))) << second.toStdString();
}

// Text below a fixed label's height must not print over the next row.
TEST(reportPdf, FixedLabelPrintsOnlyWhatFits)
{
    TempFolder folder;
    DataReport r = vesselList(numberedRows(1));
    r.control(QStringLiteral("PageHeader"), QStringLiteral("lblNazevTNS")).setCaption(QStringLiteral("viditelný\nskrytý"));
    const QString path = folder.file(QStringLiteral("clip.pdf"));
    r.exportPdf(path);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("viditelný")));
    EXPECT_FALSE(text.contains(QStringLiteral("skrytý")));
}

TEST(reportPdf, CustomerWidthPortraitRenders)
{
    TempFolder folder;
    DataReport r = customerReport();
    // 1393 equals (11906 − 9120) / 2, the 9120-wide report centred across a page width of 11906
    // units.
    EXPECT_EQ(r.pageSetup().leftMargin, 1393);
    const QString path = folder.file(QStringLiteral("customer.pdf"));
    // `raisedNumber` gives the number raised inside the lambda, and 0 when nothing is raised.
    ASSERT_EQ(raisedNumber([&] { r.exportPdf(path); }), 0);
    EXPECT_EQ(pdfPageCount(path), 1);
    EXPECT_EQ(qRound(pdfPageSize(path).width()), 595);
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("ZPRÁVA O VÝCHOZÍ REVIZI")));
}

// The folder does not exist, so the export must raise `errCannotWrite` and not fail silently.
TEST(reportPdf, UnwritablePathRaises)
{
    EXPECT_EQ(raisedNumber([] { vesselList(numberedRows(1)).exportPdf(QStringLiteral("/nonexistent-folder/x.pdf")); }),
              errCannotWrite);
}

// --- preview ------------------------------------------------------------------------

TEST(reportPreviewWindow, ShowReturnsATitledNonModalPreview)
{
    const DataReport r = vesselList(numberedRows(60));
    // `Show` returns a new window that the caller owns; the `unique_ptr` closes it when the test
    // ends.
    std::unique_ptr<ReportPreview> preview(r.Show());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->isWindow());
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(preview->windowModality(), Qt::NonModal);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Seznam TNS ve středisku"));
    // Sixty rows give two pages here, the same count as the PDF export.
    EXPECT_EQ(preview->pages().pageCount(), 2);
    preview->setZoom(2.0);
    // Zoom 2 enlarges every page, and `grab` forces a paint of what is visible at that size.
    preview->grab();  // draws every visible page without failing
}

TEST(reportPreviewWindow, SeveralPreviewsStayOpenTheLastInFront)
{
    const int before = int(openPreviews().size());
    std::unique_ptr<ReportPreview> first(vesselList(numberedRows(3)).Show());
    std::unique_ptr<ReportPreview> second(customerReport().Show());
    // Lets window activation events run before the checks on the active window.
    QApplication::processEvents();
    EXPECT_EQ(int(openPreviews().size()), before + 2);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("ZPRÁVA O VÝCHOZÍ REVIZI TLAKOVÉ NÁDOBY STABILNÍ"));
    EXPECT_EQ(QApplication::activeWindow(), second.get());
}

// A 20000-high detail band cannot fit on a page. `Show` must raise `errSectionDoesNotFit`, leave
// the pointer null and add no visible window.
TEST(reportPreviewWindow, OversizedSectionRaisesAndOpensNoWindow)
{
    DataReport r = vesselList(numberedRows(3));
    r.section(QStringLiteral("Detail")).setHeight(20000);
    const int before = int(openPreviews().size());
    ReportPreview* preview = nullptr;
    EXPECT_EQ(raisedNumber([&] { preview = r.Show(); }), errSectionDoesNotFit);
    EXPECT_EQ(preview, nullptr);
    EXPECT_EQ(int(openPreviews().size()), before);
}

TEST(reportPreviewWindow, KeepsItsRowsWhenTheSourceIsRunAgain)
{
    // The data source reads through a shared pointer to a pointer, so the test can swap the rows
    // between the two `Show` calls.
    auto current = std::make_shared<std::shared_ptr<TableData>>(numberedRows(2));
    DataReport r = vesselList(nullptr);
    r.setDataSource([current] { return std::shared_ptr<const ReportData>(*current); });
    std::unique_ptr<ReportPreview> before(r.Show());
    *current = numberedRows(5);  // the shared recordset is re-run
    std::unique_ptr<ReportPreview> after(r.Show());
    // The first preview keeps the pages built from the 2 rows it saw, even after the source now
    // yields 5.
    EXPECT_EQ(before->pages().pages[0].findAll(QStringLiteral("txtNazev")).size(), 2);
    EXPECT_EQ(after->pages().pages[0].findAll(QStringLiteral("txtNazev")).size(), 5);
}

TEST(reportPreviewWindow, ProgressIsToldOfEveryPageBeforeThePreviewOpens)
{
    DataReport r = vesselList(numberedRows(60));
    QList<std::pair<int, int>> told;
    int previewsWhenTold = -1;
    // Records each (page, total) pair and how many previews were open at that moment. This shows
    // that progress arrives before the window appears.
    r.setProgressHandler([&](int page, int pages) {
        told.append({page, pages});
        previewsWhenTold = int(openPreviews().size());
    });
    const int before = int(openPreviews().size());
    std::unique_ptr<ReportPreview> preview(r.Show());
    // Sixty rows give two pages, reported in order as (1, 2) and then (2, 2).
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(previewsWhenTold, before);
}

// --- printing -----------------------------------------------------------------------

TEST(reportPrinting, CancelledDialogPrintsNothing)
{
    // The scripted answer `false` cancels the print dialog, so `PrintReport` returns false after
    // asking exactly once.
    ScriptedDialogs dialogs;
    dialogs.answer(false);
    EXPECT_FALSE(vesselList(numberedRows(3)).PrintReport());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].kind, QStringLiteral("print"));
}

TEST(reportPrinting, PrintsOntoThePrinterTheDialogChose)
{
    ScriptedDialogs scripted;
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("printed.pdf"));
    int asked = 0;
    // Replaces the print hook directly. The printer already carries the report's landscape
    // orientation when the dialog is asked. The hook then sends the output to a PDF file and
    // returns true, as if the dialog had been accepted.
    dialogs::hooks().print = [&](QPrinter* printer, QWidget*) {
        ++asked;
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return true;
    };
    DataReport r = vesselList(numberedRows(60));
    r.setUpPage(QPageLayout::Landscape);
    EXPECT_TRUE(r.PrintReport());
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QFileInfo::exists(path));
    // 842 points wide confirms that the landscape A4 page reached the printer.
    EXPECT_EQ(qRound(pdfPageSize(path).width()), 842);
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("TNS 1")));
}

TEST(reportPrinting, PreviewPrintsAndSavesThroughTheHooks)
{
    ScriptedDialogs dialogs;
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("saved.pdf"));
    // Answers are used in order: `false` cancels the preview's print, and the path answers its
    // save dialog.
    dialogs.answer(false);
    dialogs.answer(path);
    std::unique_ptr<ReportPreview> preview(vesselList(numberedRows(3)).Show());
    EXPECT_FALSE(preview->print());
    EXPECT_TRUE(preview->saveAsPdf());
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked()[0].kind, QStringLiteral("print"));
    EXPECT_EQ(dialogs.asked()[1].kind, QStringLiteral("save"));
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("TNS 3")));
}

}  // namespace
