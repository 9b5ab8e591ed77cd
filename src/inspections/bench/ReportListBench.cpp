// Times the report list on the embedded engine with 50,000 reports: its opening (the query,
// the snapshot and the grid, the load's run and the activation's run again), "Fakturace" on the
// open list (the unbilled filter and the sort by operator), one refresh of the detail panel,
// and with every report marked: collecting the marks and an activation that keeps them.
//   revize-bench-report-list --create FILE   builds the database
//   revize-bench-report-list FILE            opens the list and prints the times
#include "core/bench/WindowBench.h"
#include "core/mainwindow/frmMain.h"
#include "inspections/InspectionCommands.h"
#include "inspections/ReportList.h"
#include "inspections/frmRevizeTNS_form_new.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "vessels/bench/FirstCentreChooser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using windowbench::prepared;
using windowbench::runBound;
using windowbench::report;

// There are 50 operators with 4 centres each, making 200 centres, and 1,000 vessels; each
// measurement is repeated 10 times.
constexpr int kReports = 50000;
constexpr int kOperators = 50;
constexpr int kCentresPerOperator = 4;
constexpr int kVessels = 1000;
constexpr int kRuns = 10;

void create(QSqlDatabase& db)
{
    windowbench::fill(db, [&] {
        QSqlQuery op = prepared(db, "INSERT INTO provozovatel (id, nazev) VALUES (?, ?)");
        QSqlQuery centre = prepared(db, "INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (?, ?, ?)");
        for (int o = 1; o <= kOperators; ++o) {
            // Names in another order than the ids, so that the sort has work to do.
            runBound(op, {o, QStringLiteral("Provozovatel %1").arg((o * 37) % kOperators, 3, 10, QLatin1Char('0'))});
            for (int c = 1; c <= kCentresPerOperator; ++c) {
                // Centre ids run consecutively per operator. Example: operator 2's first centre is
                // 5.
                const int id = (o - 1) * kCentresPerOperator + c;
                runBound(centre, {id, o, QStringLiteral("Středisko %1").arg(id)});
            }
        }
        QSqlQuery inspector = prepared(db, "INSERT INTO revizaci (id, prijmeni, jmeno) VALUES (1, 'Dvořák', 'Karel')");
        runBound(inspector, {});
        QSqlQuery vessel = prepared(db, "INSERT INTO tns_specifikace (id, id_strediska, tns_nazev, tns_evidencni_cislo, "
                                        "tns_vyr_cislo, vyrobce, umisteni) VALUES (?, ?, ?, ?, ?, 'Kovo', 'kotelna')");
        QSqlQuery space = prepared(db, "INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_vyr_cislo, tns_objem) "
                                       "VALUES (?, ?, ?, ?, 250)");
        for (int v = 1; v <= kVessels; ++v) {
            // Vessel v goes to centre v mod 200 + 1, so the vessels cycle through all 200 centres.
            runBound(vessel, {v, (v % (kOperators * kCentresPerOperator)) + 1, QStringLiteral("Nádoba %1").arg(v),
                              QStringLiteral("EV-%1").arg(v), QStringLiteral("V%1").arg(v)});
            for (int s = 0; s < 3; ++s)
                runBound(space,
                         {3 * (v - 1) + s + 1, v, QStringLiteral("Prostor %1").arg(s + 1), QStringLiteral("S%1").arg(s)});
        }
        QSqlQuery report = prepared(db, "INSERT INTO revize (id, cislo, dne, druh, provedl, id_tns, fakturovano, vytistena) "
                                        "VALUES (?, ?, '2025-06-01', 'Provozní revize', 1, ?, ?, ?)");
        QSqlQuery link = prepared(db, "INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)");
        for (int r = 1; r <= kReports; ++r) {
            // Example: r = 1,000 starts at space 1, and r = 999 at space 2,998. Each report links
            // 1 + r mod 3 spaces, which stay within its vessel's three.
            const int firstSpace = 3 * (r % kVessels) + 1;
            // Only multiples of 3 are unbilled, which is 16,666 reports and equals kReports / 3 in
            // integer division. vytistena alternates with r.
            runBound(report, {r, QStringLiteral("RZ%1").arg(r, 5, 10, QLatin1Char('0')), firstSpace, r % 3 == 0 ? 0 : 1,
                              r % 2});
            for (int s = 0; s < 1 + r % 3; ++s)
                runBound(link, {r, firstSpace + s});
        }
    });
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void measure(QTextStream& out)
{
    QTemporaryDir settings;
    // User settings are redirected to a temporary directory, so window state saved between runs
    // stays there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    frmMain main;
    registerInspections(main);
    main.resize(1200, 820);
    main.show();
    QList<double> opening, billing, detail, collecting, activation;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        frmRevizeTNS_form_new& window = frmRevizeTNS_form_new::open(main);
        // Pending events are processed inside the timing, so work the opening posts is counted
        // too.
        QCoreApplication::processEvents();
        opening << ms(t);
        if (window.list()->RecordCount() != kReports)
            throw RuntimeError(1, QStringLiteral("the list shows %1 reports").arg(window.list()->RecordCount()));

        t.restart();
        main.mnuFakturace_Click();
        QCoreApplication::processEvents();
        billing << ms(t);
        if (window.list()->RecordCount() != kReports / 3)
            throw RuntimeError(1, QStringLiteral("Fakturace shows %1 reports").arg(window.list()->RecordCount()));

        // Rows 1, 1,001, … 9,001 all fall within the 16,666 rows of the unbilled view.
        window.list()->setAbsolutePosition(1 + i * 1000);
        t.restart();
        window.runPendingRowChange();
        detail << ms(t);

        // Every row in view is selected, so collecting the marks and the activation both handle
        // all 16,666 reports.
        window.grdRevize()->view()->selectAll();
        t.restart();
        const QList<qint64> marked = window.selectedReportIds();
        collecting << ms(t);
        t.restart();
        window.Form_Activate();
        activation << ms(t);
        // The activation must leave exactly the same ids marked, otherwise the run fails.
        if (marked.size() != kReports / 3 || window.selectedReportIds() != marked)
            throw RuntimeError(1, QStringLiteral("%1 reports marked, kept after the activation: %2")
                                      .arg(marked.size()).arg(window.selectedReportIds().size()));

        // The filter and sort are cleared so that the next opening shows all 50,000 reports again.
        window.list()->setFilter(QString());
        window.list()->setSort(QString());
        window.close();
        // Delivers the deferred deletions, so whatever the close scheduled for deletion is gone
        // before the next run opens the list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    out << "reports: " << kReports << ", runs: " << kRuns << "\n";
    report(out, "list opening (query, snapshot, grid)", opening);
    report(out, "\"Fakturace\" on the open list (filter, sort)", billing);
    report(out, "detail panel refresh", detail);
    report(out, "collecting the marks of every report in view", collecting);
    report(out, "activation keeping every mark", activation);
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(argc, argv, "revize-bench-report-list", create, measure);
}
