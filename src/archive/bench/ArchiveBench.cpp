// Times the archive on the embedded engine with 50,000 printed reports: the window's first
// read and sort, and the text and workbook exports of every row.
//   revize-bench-archive FOLDER   builds FOLDER/archive.db (when missing) and writes the exports there
#include "archive/ArchiveExport.h"
#include "archive/ArchiveWorkbook.h"
#include "archive/frmTiskRevizniZpravyzArchivu.h"
#include "core/catalogue/Catalogue.h"
#include "database/engine/Connection.h"
#include "database/schema/Schema.h"
#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/data/DataGrid.h"
#include "platform/data/Recordset.h"
#include "reports/ReportRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextStream>

namespace {

constexpr int kRows = 50000;

void create(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(file);
    if (!db.open())
        throw RuntimeError(1, db.lastError().text());
    dbengine::prepareSqliteConnection(db);
    schema::createSchema(db);
    QStringList columns, marks;
    for (int c = 0; c < reports::columnCount; ++c) {
        columns << reports::columnName(reports::Column(c));
        marks << QStringLiteral("?");
    }
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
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
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    db.close();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    czech::applyRegionalSettings();
    QTextStream out(stdout);
    const QString folder = app.arguments().value(1);
    if (folder.isEmpty()) {
        out << "usage: revize-bench-archive FOLDER\n";
        return 2;
    }
    try {
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/archive.db");
        if (!QFileInfo::exists(file)) {
            create(file);
            out << "created " << file << " (" << kRows << " rows)\n";
        }
        DE1().open({QStringLiteral("(local)"), QString(), QString(), file});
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
        timer.restart();
        QFile::remove(folder + QStringLiteral("/archive.txt"));
        archive::ExportCount done = archive::writeTextExport(folder + QStringLiteral("/archive.txt"), ids);
        out << "text export (" << done.rows << " rows): " << timer.nsecsElapsed() / 1e6 << " ms\n";
        QFile::remove(folder + QStringLiteral("/archive.xlsx"));
        timer.restart();
        done = archive::writeWorkbookExport(folder + QStringLiteral("/archive.xlsx"), ids);
        out << "workbook export (" << done.rows << " rows): " << timer.nsecsElapsed() / 1e6 << " ms\n";
        delete w;
        DE1().close();
    } catch (const RuntimeError& e) {
        out << "failed: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
