// Times the archive with many printed reports: the window's opening, the marks of every row
// (collecting, setting, painting, a header sort and a re-read that keep them, switching windows)
// and the text and workbook exports of every row.
//   revize-bench-archive --create DB [ROWS]  builds the database (50,000 rows unless given)
//   revize-bench-archive DB [open|marks|text|workbook|append|all]
//                                            opens the window and marks every row; marks times
//                                            what the marks cost, text and workbook run that
//                                            export from its button (default all); the exports are
//                                            written beside DB (the working folder for a server);
//                                            append adds every row to the workbook the workbook
//                                            export wrote
// DB is an embedded file or pg:HOST:PORT:USER:DATABASE.
#include "archive/ArchiveExport.h"
#include "archive/ArchiveWorkbook.h"
#include "archive/frmTiskRevizniZpravyzArchivu.h"
#include "core/bench/WindowBench.h"
#include "core/mainwindow/frmMain.h"
#include "database/engine/SqlNames.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/widgets/FormActivation.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridKeys.h"
#include "platform/data/Recordset.h"
#include "reports/ReportRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTableView>

namespace {

constexpr int kDefaultRows = 50000;

void create(QSqlDatabase& db)
{
    const int rowCount = QCoreApplication::arguments().value(3, QString::number(kDefaultRows)).toInt();
    windowbench::fill(db, [&] {
        QStringList columns;
        for (int c = 0; c < reports::columnCount; ++c)
            columns << reports::columnName(reports::Column(c)).toLower();   // as the table's columns are named
        columns << QStringLiteral("datum_cas_archivace");
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("INSERT INTO revize_archiv (%1) VALUES (%2)")
                           .arg(dbengine::quotedIdentifiers(columns), dbengine::placeholders(columns.size()))))
            throw RuntimeError(1, q.lastError().text());
        const QString findings = QStringLiteral("\r\n 1) Koroze na plášti nádoby u spodního hrdla, nutno sledovat.").repeated(6);
        const QDateTime start(QDate(2010, 1, 1), QTime(8, 0));
        for (int r = 1; r <= rowCount; ++r) {
            for (int c = 0; c < reports::columnCount; ++c)
                q.bindValue(c, QStringLiteral("%1 %2").arg(reports::columnName(reports::Column(c)).mid(3)).arg(r % 977));
            q.bindValue(reports::prmIDTNS, r);
            q.bindValue(reports::DruhRevize, QStringLiteral("Provozní revize"));
            q.bindValue(reports::lblRevizeCislo, QString::number(r));
            q.bindValue(reports::lblRevizeDne, czech::formatDate(start.date().addDays(r % 5000)));
            q.bindValue(reports::lblTNSObjem, QString::number(r % 2000));
            q.bindValue(reports::lblMMPrumPouzdra, QStringLiteral(" 100"));
            q.bindValue(reports::lblZjistenyStav, findings);
            q.bindValue(reports::lblDoporuceni, findings.left(200));
            q.bindValue(reports::lblDatumKontrolyMM, QStringLiteral("1.3.2026"));
            q.bindValue(reports::BezpVystroj, QStringLiteral("1101001"));
            q.bindValue(reports::columnCount, start.addSecs(qint64(r) * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (!q.exec())
                throw RuntimeError(1, q.lastError().text());
        }
    });
}

// Runs step and prints its time, then how many rows are marked and in how many ranges.
void timed(QTextStream& out, const char* what, frmTiskRevizniZpravyzArchivu& w, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qsizetype marked = 0;
    const QItemSelection ranges = w.grdSeznam()->view()->selectionModel()->selection();
    for (const QItemSelectionRange& range : ranges)
        marked += range.height();
    out << what << ": " << ms << " ms (" << marked << " rows marked in " << ranges.size() << " ranges)\n";
    out.flush();
}

// Switches to another child window and back, as the user does, and lets the screen catch up.
void switchAway(frmMain& main, frmTiskRevizniZpravyzArchivu& w, QMdiSubWindow* other)
{
    auto* archive = qobject_cast<QMdiSubWindow*>(w.parentWidget());
    main.mdiArea()->setActiveSubWindow(other);
    QCoreApplication::processEvents();
    main.mdiArea()->setActiveSubWindow(archive);
    QCoreApplication::processEvents();
}

// What the marks of every row cost; each step leaves every row marked.
void timeMarks(QTextStream& out, frmMain& main, frmTiskRevizniZpravyzArchivu& w)
{
    data::DataGrid* grid = w.grdSeznam();
    QList<qint64> keys;
    timed(out, "collecting the marks", w, [&] { keys = data::gridkeys::marked(*grid, QStringLiteral("id")); });
    timed(out, "setting the marks", w, [&] { data::gridkeys::mark(*grid, keys, QStringLiteral("id")); });
    timed(out, "painting the grid", w, [&] { grid->grab(); });
    timed(out, "header sort keeping the marks", w, [&] { w.grdSeznam_HeadClick(4); });
    timed(out, "painting the sorted grid", w, [&] { grid->grab(); });
    timed(out, "re-read keeping the marks", w, [&] { w.Form_Activate(); });
    auto* other = main.mdiArea()->addSubWindow(new QWidget());
    other->show();
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w.parentWidget()));
    QCoreApplication::processEvents();
    timed(out, "another window and back", w, [&] { switchAway(main, w, other); });
    const auto rs = grid->recordset();
    const qint32 last = rs->valueAt(rs->RecordCount() - 1, rs->columnIndex(QStringLiteral("id"))).toInt();
    timed(out, "current row to the last, keeping the marks", w, [&] { w.moveTo(last); });
}

// Runs an export: first the file alone, then from its button into the same file, the dialog
// answering with target and the questions with yes; the difference is the window's own work.
void timeExport(QTextStream& out, const char* name, frmTiskRevizniZpravyzArchivu& w, const QString& target,
                const std::function<archive::ExportCount(const QString&, const QList<qint32>&)>& write,
                void (frmTiskRevizniZpravyzArchivu::*click)())
{
    const QList<qint32> ids = w.selectedIds();
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    const archive::ExportCount done = write(target, ids);
    out << name << ", the file alone (" << done.rows << " rows): " << double(timer.nsecsElapsed()) / 1e6 << " ms\n";
    QFile::remove(target);
    double untilDialog = 0;
    dialogs::hooks().saveFile = [&](const dialogs::FileRequest&) {
        untilDialog = double(timer.nsecsElapsed()) / 1e6;
        return target;
    };
    dialogs::hooks().message = [](const dialogs::MessageRequest&) { return int(dialogs::vbYes); };
    timer.restart();
    timed(out, (QByteArray(name) + " from its button").constData(), w, [&] { (w.*click)(); });
    out << "  of which until the save dialog: " << untilDialog << " ms\n";
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(argc, argv, "revize-bench-archive", create, [](QTextStream& out) {
        const QStringList args = QCoreApplication::arguments();
        const QString what = args.value(2, QStringLiteral("all"));
        const QString target = args.value(1);
        const QString folder = target.startsWith(QLatin1String("pg:")) ? QDir::currentPath()
                                                                       : QFileInfo(target).absolutePath();
        frmMain main;
        main.resize(1280, 900);
        main.show();
        frmTiskRevizniZpravyzArchivu* w = nullptr;
        QElapsedTimer timer;
        timer.start();
        w = frmTiskRevizniZpravyzArchivu::open(main);
        QCoreApplication::processEvents();
        out << "opening the window (" << w->grdSeznam()->recordset()->RecordCount()
            << " rows): " << double(timer.nsecsElapsed()) / 1e6 << " ms\n";
        timed(out, "marking every row", *w, [&] { w->grdSeznam()->view()->selectAll(); });
        if (what == QLatin1String("marks") || what == QLatin1String("all"))
            timeMarks(out, main, *w);
        if (what == QLatin1String("text") || what == QLatin1String("all"))
            timeExport(out, "text export", *w, folder + QStringLiteral("/archive.txt"), archive::writeTextExport,
                       &frmTiskRevizniZpravyzArchivu::cmdExportExcel_Click);
        if (what == QLatin1String("workbook") || what == QLatin1String("all"))
            timeExport(out, "workbook export", *w, folder + QStringLiteral("/archive.xlsx"),
                       archive::writeWorkbookExport, &frmTiskRevizniZpravyzArchivu::Command1_Click);
        if (what == QLatin1String("append")) {
            const QList<qint32> ids = w->selectedIds();
            QElapsedTimer appending;
            appending.start();
            const archive::ExportCount done = archive::writeWorkbookExport(folder + QStringLiteral("/archive.xlsx"), ids);
            out << "workbook append (" << done.rows << " rows): " << double(appending.nsecsElapsed()) / 1e6 << " ms\n";
        }
        dialogs::restoreDefaultHooks();
        forms::closeWindow(w);
        QCoreApplication::processEvents();
    });
}
