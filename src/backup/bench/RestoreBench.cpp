// Times the restore of an embedded file from the program's own backup of 300,000 rows.
//   revize-bench-restore FOLDER
// The first run fills FOLDER/zdroj.sdf (100,000 reports, 100,000 archive rows, 100,000 texts)
// and backs it up into FOLDER/revize.dat; every run restores that backup into FOLDER/revize.sdf
// and prints the time of the restore.
#include "backup/BackupEngine.h"
#include "database/bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// There are 100,000 rows in each of three tables, 300,000 in all.
constexpr int kRows = 100000;

// Throws on the first statement that fails, with the driver's text.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw RuntimeError(1, q.lastError().text());
}

// Puts a recursive counter n(g) from 1 to kRows in front of the given statement, which reads it
// FROM n. kRows is substituted first, so the %06d inside the inserted text is never taken as a
// placeholder.
QString series(const QString& select)
{
    return QStringLiteral("WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < %1) %2")
        .arg(kRows)
        .arg(select);
}

void fillRows(QSqlDatabase& db)
{
    // The date modifier moves each report g % 1800 days past 2020-01-01. fakturovano alternates 0
    // and 1 with g.
    exec(db, series(QStringLiteral("INSERT INTO revize (id, cislo, dne, druh, provedl, fakturovano, vytistena, ukon, vyjadreni, firma) "
                                   "SELECT g, printf('RZ%06d', g), date('2020-01-01', '+' || (g % 1800) || ' days'), "
                                   "CASE WHEN g % 2 = 0 THEN 'Provozní revize' ELSE 'Vnitřní revize' END, 1, g % 2, 1, "
                                   "'revize TNS', 'Nádoba je schopna dalšího provozu.', 'Revize Kotle s.r.o.' FROM n")));
    exec(db, series(QStringLiteral("INSERT INTO revize_archiv (prmidtns, druhrevize, lblnazevtns, lbltnsvyrcis, lblfirmanazev, "
                                   "lblrevizecislo, lblrevizedne, lblzjistenystav, lblvyjadreni) "
                                   "SELECT g, 'Provozní revize', 'Vzdušník', 'VČ-' || g, 'Revize Kotle s.r.o.', "
                                   "printf('RZ%06d', g), '05.03.2024', 'Bez závad, nádoba je čistá, svary bez koroze.', "
                                   "'Nádoba je schopna dalšího provozu.' FROM n")));
    // Text ids run from 1,000,001 to 1,100,000.
    exec(db, series(QStringLiteral("INSERT INTO texty (id, text) SELECT 1000000 + g, 'Poznámka k revizi ' || g FROM n")));
}

void prepare(const QString& folder)
{
    // The source file is kept in FOLDER beside the backup.
    const QString source = QDir(folder).filePath(QStringLiteral("zdroj.sdf"));
    {
        QSqlDatabase db = benchdatabase::openTarget(source);
        benchdatabase::fill(db, [&] { fillRows(db); });
        db.close();
    }
    // The handle is gone by now, so the connection can be removed by name.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    backup::backupDatabase(backup::targetOf(benchdatabase::catalogueSettings(source)), folder);
}

}  // namespace

int main(int argc, char** argv)
{
    return benchdatabase::start<QCoreApplication>(argc, argv, [](QCoreApplication& app, QTextStream& out) {
        const QString folder = app.arguments().value(1);
        if (!QFileInfo(folder).isDir()) {
            out << "usage: revize-bench-restore FOLDER\n";
            return 2;
        }
        // Only a missing backup file makes this run fill and back up, so later runs time the
        // restore of the same backup.
        if (!QFileInfo::exists(backup::backupFilePath(folder)))
            prepare(folder);
        const QString live = QDir(folder).filePath(QStringLiteral("revize.sdf"));
        // When revize.sdf is missing it is created with the schema, so the restore has a database
        // to replace.
        if (!QFileInfo::exists(live)) {
            {
                QSqlDatabase db = benchdatabase::openTarget(live);
                schema::createSchema(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        }
        QElapsedTimer timer;
        // Only the restore is timed, not the preparation.
        timer.start();
        const QString safetyCopy = backup::restoreDatabase(backup::targetOf(benchdatabase::catalogueSettings(live)), folder);
        out << "restore: " << timer.elapsed() << " ms\n";
        // Removes the safety copy the restore hands back, so repeated runs leave none behind in
        // FOLDER.
        QFile::remove(safetyCopy);
        return 0;
    });
}
