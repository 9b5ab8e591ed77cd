// Times the inspection preparation on the embedded engine:
//  - "Tisk závad" for a vessel of 3 spaces x 100 reports x 10 defect lines, from the command
//    to the finished PDF, against the floor of a plain QPdfWriter drawing the same texts on
//    the same number of pages;
//  - the printed list of a centre of 1,000 vessels, from the command to the PDF;
//  - one vessel change of the window (centre, spaces, reports).
//   revize-bench-preparation FILE     (builds FILE first when it does not exist)
#include "BenchDatabase.h"
#include "vessels/frmTNS_pruvodce.h"
#include "vessels/rptRevize_priprava_zavady.h"
#include "vessels/rptTNS_seznam.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/faces/MasterdataFaces.h"
#include "database/engine/Connection.h"
#include "database/schema/Schema.h"
#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/data/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportRenderer.h"

#include <QApplication>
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

using benchdb::prepared;
using benchdb::run;

constexpr int kVessels = 1000;
constexpr int kSpaces = 3;
constexpr int kReportsPerSpace = 100;
constexpr int kLines = 10;
constexpr int kCentre = 1;

// A centre of 1,000 vessels; vessel 1 has three spaces with 100 reports of 10 lines each.
void create(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(file);
    if (!db.open())
        throw RuntimeError(1, db.lastError().text());
    dbengine::prepareSqliteConnection(db);
    schema::createSchema(db);
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery fixed = prepared(db, "INSERT INTO provozovatel (id, nazev) VALUES (1, 'Teplárna')");
    run(fixed, {});
    fixed = prepared(db, "INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (1, 1, 'Sever')");
    run(fixed, {});
    fixed = prepared(db, "INSERT INTO revizaci (id, prijmeni, jmeno) VALUES (1, 'Kovář', 'Jan')");
    run(fixed, {});
    QSqlQuery vessel = prepared(db, "INSERT INTO tns_specifikace (id, id_strediska, tns_evidencni_cislo, tns_nazev, "
                                    "umisteni, tns_vyr_cislo) VALUES (?, 1, ?, 'Vzdušník', 'kotelna', ?)");
    QSqlQuery space = prepared(db, "INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_vyr_cislo, tns_objem) "
                                   "VALUES (?, ?, 'plášť', 'P-1', 250)");
    QSqlQuery report = prepared(db, "INSERT INTO revize (id, cislo, dne, druh, provedl, id_tns) "
                                    "VALUES (?, ?, ?, 'Provozní revize', 1, ?)");
    QSqlQuery covered = prepared(db, "INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)");
    QSqlQuery line = prepared(db, "INSERT INTO revize_stav (id_revize, cislo, stav) VALUES (?, ?, ?)");
    int spaceId = 0;
    int reportId = 0;
    for (int v = 1; v <= kVessels; ++v) {
        run(vessel, {v, QStringLiteral("EV-%1").arg(v), QStringLiteral("V%1").arg(v)});
        for (int s = 0; s < (v == 1 ? kSpaces : 1); ++s) {
            run(space, {++spaceId, v});
            for (int r = 0; v == 1 && r < kReportsPerSpace; ++r) {
                run(report, {++reportId, QStringLiteral("R-%1").arg(reportId, 5, 10, QLatin1Char('0')),
                             QDate(2000, 1, 1).addDays(reportId * 10), spaceId});
                run(covered, {reportId, spaceId});
                for (int l = 1; l <= kLines; ++l)
                    run(line, {reportId, l, QStringLiteral("Zjištěná závada číslo %1 na tlakovém prostoru.").arg(l)});
            }
        }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    db.close();
}

// The floor: a plain QPdfWriter drawing the same texts, lines and boxes of the same pages.
double plainPdfMs(const report::PageLayout& pages, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    writer.setPageLayout(report::paperLayout(pages.setup));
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
                painter.drawLine(item.rect.topLeft(), item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
            } else {
                painter.drawRect(item.rect);
            }
        }
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    czech::applyRegionalSettings();
    QTextStream out(stdout);
    const QString file = app.arguments().value(1);
    if (file.isEmpty()) {
        out << "usage: revize-bench-preparation FILE\n";
        return 2;
    }
    try {
        if (!QFileInfo::exists(file))
            create(file);
        DE1().open({QStringLiteral("(local)"), QString(), QString(), file});
        const QString pdf = QDir::temp().filePath(QStringLiteral("revize-bench-preparation.pdf"));

        QElapsedTimer timer;
        timer.start();
        const auto overview = DE1().run(QStringLiteral("sqlRevize_priprava"), {1});
        const double runMs = timer.nsecsElapsed() / 1e6;
        report::DataReport defects = vessels::rptRevize_priprava_zavady();
        defects.setData(report::snapshotOf(overview.get()));
        const double readMs = timer.nsecsElapsed() / 1e6;

        const report::PageLayout pages = defects.layOut();
        const double layoutMs = timer.nsecsElapsed() / 1e6 - readMs;
        // Fonts and the PDF machinery warmed up once, so that neither side pays for it.
        plainPdfMs(pages, pdf + QStringLiteral(".plain.pdf"));
        timer.restart();
        report::writePdf(pages, pdf);
        const double drawMs = timer.nsecsElapsed() / 1e6;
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
        auto* w = new frmTNS_pruvodce(nullptr);
        w->Form_Load();
        w->Timer1_Timer();
        const int changes = 20;
        timer.restart();
        for (int i = 1; i <= changes; ++i) {
            const auto vessels = w->grdTNS()->recordset();
            // Every other change lands on the vessel with 300 reports.
            vessels->setBookmark(vessels->bookmarkAt(i % 2 == 0 ? 0 : i * 37 % kVessels));
            w->grdTNS_zmena();
        }
        out << "vessel change (three commands), mean of " << changes << ": " << timer.nsecsElapsed() / 1e6 / changes
            << " ms\n";
        delete w;
        DE1().close();
    } catch (const RuntimeError& e) {
        out << "failed: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
