// Times the archive on the embedded engine with 50,000 printed reports: the window's first
// read and sort, and the text and workbook exports of every row.
//   revize-bench-archive --create FILE       builds the database
//   revize-bench-archive FILE [open|text|workbook|append|all]
//                                            opens the window and runs that export (default all);
//                                            the exports are written beside FILE; append adds
//                                            every row to the workbook the workbook export wrote
#include "archive/ArchiveExport.h"
#include "archive/ArchiveWorkbook.h"
#include "archive/frmTiskRevizniZpravyzArchivu.h"
#include "core/bench/WindowBench.h"
#include "platform/data/DataGrid.h"
#include "platform/data/Recordset.h"
#include "reports/ReportRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableView>

namespace {

constexpr int kRows = 50000;

void create(QSqlDatabase& db)
{
    windowbench::fill(db, [&] {
        QStringList columns, marks;
        for (int c = 0; c < reports::columnCount; ++c) {
            columns << reports::columnName(reports::Column(c));
            marks << QStringLiteral("?");
        }
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("INSERT INTO revize_archiv (%1, datum_cas_archivace) VALUES (%2, ?)")
                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            throw RuntimeError(1, q.lastError().text());
        const QString findings = QStringLiteral("\r\n 1) Koroze na plášti nádoby u spodního hrdla, nutno sledovat.").repeated(6);
        const QDateTime start(QDate(2010, 1, 1), QTime(8, 0));
        for (int r = 1; r <= kRows; ++r) {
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

// Runs one export of ids to FILE's folder and prints its time.
void timeExport(QTextStream& out, const char* name, const QString& target,
                const std::function<archive::ExportCount(const QString&)>& write)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    const archive::ExportCount done = write(target);
    out << name << " (" << done.rows << " rows): " << timer.nsecsElapsed() / 1e6 << " ms\n";
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(argc, argv, "revize-bench-archive", create, [](QTextStream& out) {
        const QStringList args = QCoreApplication::arguments();
        const QString what = args.value(2, QStringLiteral("all"));
        const QString folder = QFileInfo(args.value(1)).absolutePath();
        auto* w = new frmTiskRevizniZpravyzArchivu();
        QElapsedTimer timer;
        timer.start();
        w->Form_Load();
        out << "window's first read and sort (" << w->grdSeznam()->recordset()->RecordCount()
            << " rows): " << timer.nsecsElapsed() / 1e6 << " ms\n";
        w->grdSeznam()->view()->selectAll();
        timer.restart();
        const QList<qint32> ids = w->selectedIds();
        out << "selection of every row: " << timer.nsecsElapsed() / 1e6 << " ms\n";
        if (what == QLatin1String("text") || what == QLatin1String("all"))
            timeExport(out, "text export", folder + QStringLiteral("/archive.txt"),
                       [&](const QString& target) { return archive::writeTextExport(target, ids); });
        if (what == QLatin1String("workbook") || what == QLatin1String("all"))
            timeExport(out, "workbook export", folder + QStringLiteral("/archive.xlsx"),
                       [&](const QString& target) { return archive::writeWorkbookExport(target, ids); });
        if (what == QLatin1String("append")) {
            QElapsedTimer appending;
            appending.start();
            const archive::ExportCount done = archive::writeWorkbookExport(folder + QStringLiteral("/archive.xlsx"), ids);
            out << "workbook append (" << done.rows << " rows): " << appending.nsecsElapsed() / 1e6 << " ms\n";
        }
        delete w;
    });
}
