/*
 * Prints a centre's vessel list through the main window's menu handler and checks the report it
 * shows, once for each engine. print stores the centre in the module and then calls the handler.
 * previews collects the visible report windows, and pdfPages writes the one preview's pages to a
 * PDF in the test folder and reads the text back page by page. The tests cover paging and repeated
 * column titles, an empty centre, an unknown centre, the register's F9 key, footer spacing
 * measured from font metrics, and data changed on another connection while the list is being read.
 */
#include "RegisterFixture.h"

#include "report/ReportTestKit.h"
#include "support/TempFolder.h"

#include "platform/report/ReportRenderer.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace {

// The fixture is parameterised by schema engine; engine() passes the parameter to the register
// fixture, so each test runs once for each instantiated engine.
class VesselListPrint : public RegisterWindowTest, public ::testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }

    // Only visible previews count, so a hidden preview left over from an earlier step is not
    // picked up.
    QList<report::ReportPreview*> previews() const
    {
        QList<report::ReportPreview*> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible())
                out << p;
        }
        return out;
    }

    // The one preview's pages as a PDF read back, page by page, blanks folded.
    QStringList pdfPages()
    {
        const QList<report::ReportPreview*> shown = previews();
        // On any count other than one, the failure is recorded and an empty list returned, so the
        // caller's ASSERT on the page count stops the test instead of using a missing preview.
        EXPECT_EQ(shown.size(), 1);
        if (shown.size() != 1)
            return {};
        const QString path = folder.file(QStringLiteral("seznam.pdf"));
        report::writePdf(shown.first()->pages(), path);
        QStringList pages;
        // The PDF helper numbers pages from 1, so the loop runs up to and including the page
        // count.
        for (int page = 1; page <= reporttest::pdfPageCount(path); ++page)
            pages << reporttest::pdfLayoutText(path, page);
        return pages;
    }

    // The centre is set in the module first because the menu handler takes no argument.
    void print(qint32 centreId)
    {
        Module1().aktualni_stredisko = centreId;
        main->mnuTNS_seznam_tisk_Click();
    }
};

// 110 vessels fill two pages and end on a third. The zero-padded three-digit names run from Nádoba
// 001 to Nádoba 110, so the first and last rows can be found on the first and last pages.
TEST_P(VesselListPrint, ThreePagesRepeatTheColumnTitlesAndCountThePages)
{
    const qint32 big = addCentre(op, QStringLiteral("Výtopna"));
    for (int i = 1; i <= 110; ++i)
        addVessel(big, QStringLiteral("Nádoba %1").arg(i, 3, 10, QLatin1Char('0')));
    print(big);
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(previews().first()->windowTitle(), QStringLiteral("Seznam TNS ve středisku"));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Seznam TNS Teplárna - Výtopna"))) << pages[0].toStdString();
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Název TNS Umístění Výrobní / evidenční číslo"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Strana %1 z 3").arg(p + 1))) << pages[p].toStdString();
    }
    // The list title stands on the first page only, while the column titles repeat on every page.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Seznam TNS ")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nádoba 001")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Nádoba 110")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Konec seznamu")));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(VesselListPrint, CentreWithoutVesselsPrintsHeadersAndTheEnd)
{
    const qint32 empty = addCentre(op, QStringLiteral("Sklad"));
    print(empty);
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 1);
    // With no rows, the single page holds only the title, the column titles, the end line and the
    // page count, in that order.
    EXPECT_EQ(pages[0].toStdString(), QStringLiteral("Seznam TNS Teplárna - Sklad Název TNS Umístění Výrobní / evidenční číslo "
                                       "Konec seznamu Strana 1 z 1").toStdString());
}

// The header names the centre of the rows, not whatever centre another window read last into the
// centre record.
TEST_P(VesselListPrint, HeaderAndRowsAreOfOneCentre)
{
    // Loads the other centre into the shared centre record before printing, so a header taken from
    // that record would carry the wrong name.
    DE1().run(QStringLiteral("sqlStredisko_vyber_id"), {other});
    print(centre);
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Seznam TNS Teplárna - Sever "))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Boiler")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Vzdušník")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Mlékárna")));
}

TEST_P(VesselListPrint, RegisterKeyF9PrintsTheRegistersCentre)
{
    frmTNS_new* w = openRegister();
    // Set after the register opened, so a print that followed the module's current centre would
    // head the list with the other centre instead of the register's own.
    Module1().aktualni_stredisko = other;
    pressKey(w->grdTNS(), Qt::Key_F9);
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Seznam TNS Teplárna - Sever "))) << pages[0].toStdString();
}

TEST_P(VesselListPrint, UnknownCentreShowsNoPreviewAndIsLogged)
{
    // An id 1000 past the other centre's is expected to match no centre; the handler then shows no
    // preview and logs the failure under its own name.
    print(other + 1000);
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("frmMain.mnuTNS_seznam_tisk_Click()"))) << errorLog().toStdString();
}

// The width of a text in a label's font, in twips.
double twipsOf(const report::PageItem& item, const QString& text)
{
    // The 1x1 image is set to 1440 dots per inch: 1440 / 0.0254 is about 56692.9 dots per metre,
    // rounded to 56693. One device pixel is then one twip, so the metrics come out in twips.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1440 / 0.0254));
    device.setDotsPerMeterY(qRound(1440 / 0.0254));
    QFont font(item.font.name);
    font.setPointSizeF(item.font.size);
    return QFontMetricsF(font, &device).horizontalAdvance(text);
}

// The ink of a footer label in twips: its left edge and its width, by its alignment.
QPair<double, double> inkOf(const report::PageItem& item)
{
    const double width = twipsOf(item, item.text());
    // A centred label's text starts half the spare width in. For a rect at x 1000 that is 600 wide
    // and a text 200 wide, the ink starts at 1000 + (600 - 200) / 2 = 1200. Any other alignment is
    // taken to start at the rect's left edge.
    const double left = item.alignment & Qt::AlignHCenter ? item.rect.x() + (item.rect.width() - width) / 2 : item.rect.x();
    return {left, width};
}

TEST_P(VesselListPrint, FooterReadsWithSingleGaps)
{
    print(centre);
    const QList<report::ReportPreview*> shown = previews();
    ASSERT_EQ(shown.size(), 1);
    const report::PageLayout& pages = shown.first()->pages();
    // The page is painted at a tenth of its size, with the painter scaled to match, and saved to
    // the temp folder for inspection; the checks below use the page items, not the pixels.
    QImage image(pages.pageSize() / 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(0.1, 0.1);
        report::paintPage(painter, pages.pages.first());
    }
    image.save(QDir::temp().filePath(QStringLiteral("revize_vessel_list.png")));

    QList<QPair<double, double>> words;
    // The footer words in reading order; each one must exist on the first page.
    for (const char* name : {"lblStrana", "lblCisloStrany", "lblZ", "lblPocetStran"}) {
        const report::PageItem* item = pages.pages.first().find(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        words << inkOf(*item);
    }
    // The width of one space in the first label's font is the unit for measuring the gaps.
    const double blank = twipsOf(*pages.pages.first().find(QStringLiteral("lblStrana")), QStringLiteral(" "));
    // The words stand a blank or so apart, not as "Strana1    z  1".
    for (int i = 1; i < words.size(); ++i) {
        // The gap runs from the end of the previous word's ink to the start of this one, and must
        // be between one and three blanks wide.
        const double gap = words[i].first - (words[i - 1].first + words[i - 1].second);
        EXPECT_GE(gap, blank) << i;
        EXPECT_LE(gap, 3 * blank) << i;
    }
}

// Another workstation renames the centre and moves a vessel in between the reads of the
// vessels and of the centre: the list stood under the new name with the rows of before.
TEST_P(VesselListPrint, TheRowsAndTheirHeaderAreOfOneMoment)
{
    // A second connection stands in for another workstation.
    QSqlDatabase another = database().openAnotherConnection();
    // The hook fires when the centre record is read, so the rename and the move of vessel B to the
    // other centre land between the read of the vessels and the read of the centre.
    DE1().setCommandHook([&](const QString& command) {
        if (command != QStringLiteral("sqlStredisko_vyber_id"))
            return;
        executeOn(another, QStringLiteral("UPDATE strediska SET nazev = ? WHERE id = ?"), {QStringLiteral("Západ"), centre});
        executeOn(another, QStringLiteral("UPDATE tns_specifikace SET id_strediska = ? WHERE id = ?"), {other, vesselB});
    });
    print(centre);
    // Cleared right after the print, so no later command runs the updates again.
    DE1().setCommandHook({});
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 1);
    // The list must show the centre's old name and both vessels, which is the state before the
    // hook ran.
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Seznam TNS Teplárna - Sever "))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Boiler"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Vzdušník"))) << pages[0].toStdString();
    // The rename did commit, so the old name above was not caused by a failed update.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM strediska WHERE id = ?"), {centre}).toString(), QStringLiteral("Západ"));
}

// Each test runs once for every engine from bothEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, VesselListPrint, bothEngines(), engineTestName);

}  // namespace
