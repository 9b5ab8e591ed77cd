// Times the inspection preparation on the embedded engine:
//  - "Tisk závad" for a vessel of 3 spaces x 100 reports x 10 defect lines, from the command
//    to the finished PDF, against the floor of a plain QPdfWriter drawing the same texts on
//    the same number of pages;
//  - the printed list of a centre of 1,000 vessels, from the command to the PDF;
//  - one vessel change of the window (centre, spaces, reports).
//   revize-bench-preparation FILE     (builds FILE first when it does not exist)
// One step alone, to time a whole process:
//   revize-bench-preparation FILE defects        "Tisk závad" from the command to the PDF
//   revize-bench-preparation FILE defects-floor  its floor: one plain query drawn by a plain
//                                                QPdfWriter as the same text lines and rules
//   revize-bench-preparation FILE list           the printed list of the 1,000 vessels
#include "FirstCentreChooser.h"
#include "vessels/frmTNS_pruvodce.h"
#include "vessels/rptRevize_priprava_zavady.h"
#include "vessels/rptTNS_seznam.h"
#include "core/Module1.h"
#include "core/bench/WindowBench.h"
#include "core/catalogue/Catalogue.h"
#include "core/faces/MasterdataFaces.h"
#include "database/connection/Connection.h"
#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ValueFormat.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

using windowbench::prepared;
using windowbench::runBound;

// Only vessel 1 gets kSpaces spaces with reports. Every other vessel gets one space and no
// reports, so the file holds 3 x 100 = 300 reports and 3,000 defect lines.
constexpr int kVessels = 1000;
constexpr int kSpaces = 3;
constexpr int kReportsPerSpace = 100;
constexpr int kLines = 10;
constexpr int kCentre = 1;

// A centre of 1,000 vessels; vessel 1 has three spaces with 100 reports of 10 lines each.
void create(const QString& file)
{
    // create runs only when the file does not exist yet, so changing these counts needs a new
    // file.
    QSqlDatabase db = windowbench::openEmbedded(file);
    windowbench::fill(db, [&] {
        QSqlQuery fixed = prepared(db, "INSERT INTO provozovatel (id, nazev) VALUES (1, 'Teplárna')");
        runBound(fixed, {});
        fixed = prepared(db, "INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (1, 1, 'Sever')");
        runBound(fixed, {});
        fixed = prepared(db, "INSERT INTO revizaci (id, prijmeni, jmeno) VALUES (1, 'Kovář', 'Jan')");
        runBound(fixed, {});
        QSqlQuery vessel = prepared(db, "INSERT INTO tns_specifikace (id, id_strediska, tns_evidencni_cislo, tns_nazev, "
                                        "umisteni, tns_vyr_cislo) VALUES (?, 1, ?, 'Vzdušník', 'kotelna', ?)");
        QSqlQuery space = prepared(db, "INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_vyr_cislo, tns_objem) "
                                       "VALUES (?, ?, 'plášť', 'P-1', 250)");
        QSqlQuery report = prepared(db, "INSERT INTO revize (id, cislo, dne, druh, provedl, id_tns) "
                                        "VALUES (?, ?, ?, 'Provozní revize', 1, ?)");
        QSqlQuery covered = prepared(db, "INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)");
        QSqlQuery line = prepared(db, "INSERT INTO revize_stav (id_revize, cislo, stav) VALUES (?, ?, ?)");
        // Ids count across all vessels: vessel 1's spaces take ids 1 to 3, vessel 2's space takes
        // 4, and so on.
        int spaceId = 0;
        int reportId = 0;
        for (int v = 1; v <= kVessels; ++v) {
            runBound(vessel, {v, QStringLiteral("EV-%1").arg(v), QStringLiteral("V%1").arg(v)});
            // The loop bound gives vessel 1 three spaces and every other vessel one.
            for (int s = 0; s < (v == 1 ? kSpaces : 1); ++s) {
                runBound(space, {++spaceId, v});
                // The v == 1 test in the loop condition skips reports for every other vessel.
                for (int r = 0; v == 1 && r < kReportsPerSpace; ++r) {
                    // Report numbers are padded with zeros to five digits, so report 7 becomes
                    // R-00007. Each report is dated ten days per id after 1 January 2000, so
                    // report 300 falls 3,000 days later.
                    runBound(report, {++reportId, QStringLiteral("R-%1").arg(reportId, 5, 10, QLatin1Char('0')),
                                      QDate(2000, 1, 1).addDays(reportId * 10), spaceId});
                    // Links each report to its space; the floor query joins spaces to reports
                    // through this table.
                    runBound(covered, {reportId, spaceId});
                    for (int l = 1; l <= kLines; ++l) {
                        const QString finding = QStringLiteral("Zjištěná závada číslo %1 na tlakovém prostoru.").arg(l);
                        runBound(line, {reportId, l, finding});
                    }
                }
            }
        }
    });
    db.close();
}

// The floor: a plain QPdfWriter drawing the same texts, lines and boxes of the same pages.
double plainPdfMs(const report::PageLayout& pages, const QString& path)
{
    // The timer also covers creating the writer and setting up the page.
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    writer.setPageLayout(report::paperLayout(pages.setup));
    // One device unit is 1/1440 inch, and the layout's rects are drawn at that resolution.
    writer.setResolution(1440);
    QPainter painter(&writer);
    for (int p = 0; p < pages.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const report::PageItem& item : pages.pages[p].items) {
            if (item.kind == report::ItemKind::Text) {
                painter.setFont(item.font.toQFont());
                for (int i = 0; i < item.lines.size(); ++i)
                    painter.drawText(QPointF(item.rect.x(), item.top() + (i + 1) * item.lineHeight), item.lines.at(i));
            } else if (item.kind == report::ItemKind::Line) {
                // Drawn from the top-left corner to that corner plus width and height, so a rect
                // of zero height gives a horizontal rule.
                painter.drawLine(item.rect.topLeft(), item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
            } else {
                // Any other kind of item is drawn as the outline of its rect.
                painter.drawRect(item.rect);
            }
        }
    }
    painter.end();
    // Nanoseconds converted to milliseconds.
    return timer.nsecsElapsed() / 1e6;
}

// The floor of "Tisk závad": the vessel's spaces, reports and lines in one plain query, drawn
// where the report puts them (same texts, rules and page breaks), without the report engine.
class PlainDefects {
public:
    explicit PlainDefects(const QString& path) : writer_(path)
    {
        // A4 portrait with no margins, so positions count from the paper's corner; kLeft and kTop
        // supply the margins.
        writer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer_.setResolution(1440);
        painter_.begin(&writer_);
    }

    int draw(QSqlDatabase db, int vessel)
    {
        // The LEFT JOINs keep a space without reports, and a report without lines, as rows with
        // null columns. Rows come grouped by space, reports by number descending, and a report's
        // null line comes first.
        QSqlQuery q = prepared(db, "SELECT p.id, p.tns_nazev, p.tns_vyr_cislo, p.tns_objem, r.id, r.cislo, r.dne, s.cislo, s.stav "
                                   "FROM tns_prostory p LEFT JOIN revize_prostory rp ON rp.id_tns = p.id "
                                   "LEFT JOIN revize r ON r.id = rp.id_revize LEFT JOIN revize_stav s ON s.id_revize = r.id "
                                   "WHERE p.id_tns = ? ORDER BY p.id, r.cislo DESC NULLS LAST, r.id, s.cislo NULLS FIRST, s.id");
        runBound(q, {vessel});
        // The header box is drawn at the top of the first page before any row is read.
        painter_.drawRect(QRect(kLeft, y_, 9600, 1380));
        put(120, 90, QStringLiteral("Závady na TNS:"), title_);
        put(120, 510, QStringLiteral("Výr. č.:"), body_);
        put(4800, 510, QStringLiteral("Evid. č.:"), body_);
        put(120, 900, QStringLiteral("Provozovatel:"), body_);
        // The first space band starts 1,500 twips down, 120 below the 1,380 box.
        y_ += 1500;
        QVariant space;
        QVariant report;
        while (q.next()) {
            // A new space id starts a space band and forgets the report, so a report that covers
            // two spaces heads again under the second one.
            if (q.value(0) != space) {
                space = q.value(0);
                report = QVariant();
                band(600);
                put(0, 180, QStringLiteral("Prostor:"), bold_);
                put(850, 180, q.value(1).toString(), bold_);
                put(3800, 180, QStringLiteral("Výr.č.:"), body_);
                put(4550, 180, q.value(2).toString(), body_);
                put(6900, 180, QStringLiteral("Objem [L]:"), body_);
                put(8000, 180, report::formatValue(q.value(3)), body_);
                painter_.drawLine(kLeft, y_ + 495, kLeft + 9600, y_ + 495);
                y_ += 600;
            }
            // A space without reports gives one row with a null report id, so only its band is
            // drawn.
            if (q.value(4).isNull())
                continue;
            if (q.value(4) != report) {
                report = q.value(4);
                band(375);
                put(300, 75, QStringLiteral("Revizní zpráva č.:"), body_);
                put(2100, 75, q.value(5).toString(), bold_);
                put(4400, 75, QStringLiteral("Revize dne:"), body_);
                put(5550, 75, q.value(6).toDate().toString(QStringLiteral("d.M.yyyy")), bold_);
                y_ += 375;
            }
            // A report without lines has both line columns null and draws only its report band.
            if (q.value(7).isNull() && q.value(8).isNull())
                continue;
            band(285);
            const QString number = q.value(7).toString();
            // Right-aligns the number at x 1050 by subtracting its advance: an advance of 200
            // starts it at 850.
            put(1050 - int(bodyMetrics_.horizontalAdvance(number)), 0, number, body_);
            put(1150, 0, q.value(8).toString(), body_);
            y_ += 285;
        }
        painter_.end();
        return pages_;
    }

private:
    static constexpr int kLeft = 1153;
    static constexpr int kTop = 1440;
    // 16838 is the height of A4 at 1440 dots per inch. The limit keeps a bottom margin of 1440,
    // which gives 15398.
    static constexpr int kBodyLimit = 16838 - 1440;

    static QFont fontOf(int pixels, bool bold)
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(pixels);
        font.setBold(bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        return font;
    }

    void band(int height)
    {
        // A band that fits stays on the current page; otherwise a new page starts at kTop.
        // Example: y_ 15100 plus a line band of 285 gives 15385, which fits; y_ 15200 gives 15485,
        // which breaks.
        if (y_ + height <= kBodyLimit)
            return;
        writer_.newPage();
        ++pages_;
        y_ = kTop;
    }

    void put(int x, int top, const QString& text, const QFont& font)
    {
        painter_.setFont(font);
        // top is the top of the text box. Adding the font's ascent gives the baseline that
        // drawText expects.
        painter_.drawText(QPointF(kLeft + x, y_ + top + QFontMetricsF(font).ascent()), text);
    }

    QPdfWriter writer_;
    QPainter painter_;
    const QFont title_ = fontOf(240, true);
    const QFont bold_ = fontOf(200, true);
    const QFont body_ = fontOf(200, false);
    const QFontMetricsF bodyMetrics_{body_};
    // Counts the first page, plus one for every break band makes.
    int pages_ = 1;
    int y_ = kTop;
};

// One step in its own process; returns the pages printed.
int runStep(const QString& step, const QString& pdf)
{
    // The floor needs no report engine: vessel 1 is drawn straight from the database connection.
    if (step == QLatin1String("defects-floor"))
        return PlainDefects(pdf).draw(DE1().connection(), 1);
    const bool defects = step == QLatin1String("defects");
    // The defects step runs sqlRevize_priprava for vessel 1; the list step runs the list of centre
    // kCentre.
    const auto rows = defects ? DE1().run(QStringLiteral("sqlRevize_priprava"), {1})
                              : DE1().run(QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp"), {kCentre});
    report::DataReport r = defects ? vessels::rptRevize_priprava_zavady() : vessels::rptTNS_seznam();
    r.setData(report::snapshotOf(rows.get()));
    const report::PageLayout pages = r.layOut();
    report::writePdf(pages, pdf);
    return pages.pageCount();
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::start(argc, argv, [](QApplication& app, QTextStream& out) {
        const QString file = app.arguments().value(1);
        if (file.isEmpty()) {
            out << "usage: revize-bench-preparation FILE [defects | defects-floor | list]\n";
            return 2;
        }
        {
            if (!QFileInfo::exists(file))
                create(file);
            // Opening the file builds nothing: create above has already run when the file was
            // missing.
            DE1().open({QStringLiteral("(local)"), QString(), QString(), file});
            const QString step = app.arguments().value(2);
            // The step name goes into the PDF's file name, so each step writes its own file; the
            // full run writes the name without a suffix.
            const QString pdf = QDir::temp().filePath(QStringLiteral("revize-bench-preparation%1.pdf").arg(step));
            if (!step.isEmpty()) {
                out << step << ": " << runStep(step, pdf) << " pages\n";
                DE1().close();
                return 0;
            }

            QElapsedTimer timer;
            timer.start();
            // runMs covers only running the command.
            const auto overview = DE1().run(QStringLiteral("sqlRevize_priprava"), {1});
            const double runMs = timer.nsecsElapsed() / 1e6;
            report::DataReport defects = vessels::rptRevize_priprava_zavady();
            defects.setData(report::snapshotOf(overview.get()));
            // readMs is cumulative: command plus snapshot. The copy time printed is readMs -
            // runMs.
            const double readMs = timer.nsecsElapsed() / 1e6;

            const report::PageLayout pages = defects.layOut();
            // The layout time is the elapsed total less readMs, because the timer was not
            // restarted.
            const double layoutMs = timer.nsecsElapsed() / 1e6 - readMs;
            // Fonts and the PDF machinery warmed up once, so that neither side pays for it.
            plainPdfMs(pages, pdf + QStringLiteral(".plain.pdf"));
            timer.restart();
            report::writePdf(pages, pdf);
            const double drawMs = timer.nsecsElapsed() / 1e6;
            // The engine time sums the command, copy, layout and drawing, but not the warm-up.
            const double engineMs = readMs + layoutMs + drawMs;
            const double plainMs = plainPdfMs(pages, pdf + QStringLiteral(".plain.pdf"));
            out << "  command " << runMs << " ms, copy " << readMs - runMs << " ms, lay out " << layoutMs << " ms, draw "
                << drawMs << " ms\n";
            out << "Tisk závad (" << kSpaces * kReportsPerSpace << " reports, " << kSpaces * kReportsPerSpace * kLines
                << " lines): " << pages.pageCount() << " pages, " << engineMs << " ms (" << engineMs / pages.pageCount()
                << " ms a page); plain QPdfWriter " << plainMs << " ms (" << plainMs / pages.pageCount()
                << " ms a page); ratio " << engineMs / plainMs << "\n";

            timer.restart();
            const auto list = DE1().run(QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp"), {kCentre});
            report::DataReport vesselList = vessels::rptTNS_seznam();
            vesselList.setData(report::snapshotOf(list.get()));
            const report::PageLayout listPages = vesselList.layOut();
            report::writePdf(listPages, pdf);
            out << "vessel list (" << kVessels << " vessels): " << listPages.pageCount() << " pages, "
                << timer.nsecsElapsed() / 1e6 << " ms\n";

            benchdb::FirstCentreChooser chooser;
            faces::setCentreChooser(&chooser);
            // The window has no parent; it is deleted explicitly after the timing loop.
            auto* w = new frmTNS_pruvodce(nullptr);
            w->Form_Load();
            w->Timer1_Timer();
            const int changes = 20;
            timer.restart();
            for (int i = 1; i <= changes; ++i) {
                const auto vessels = w->grdTNS()->recordset();
                // Every other change lands on the vessel with 300 reports.
                vessels->setBookmark(vessels->bookmarkAt(i % 2 == 0 ? 0 : i * 37 % kVessels));
                // The change handler is called directly after each bookmark move. The total is
                // divided by the 20 changes for the mean.
                w->grdTNS_zmena();
            }
            out << "vessel change (three commands), mean of " << changes << ": " << timer.nsecsElapsed() / 1e6 / changes
                << " ms\n";
            delete w;
            DE1().close();
        }
        return 0;
    });
}
