// Times the desktop's rebuild of the due list, on the embedded engine or a PostgreSQL server.
//   revize-bench-duelist --create DB [SPACES]   fills an empty database with SPACES (10,000) pressure spaces
//   revize-bench-duelist DB                     rebuilds the due list once and prints the time
//   revize-bench-duelist --floor DB             the floor: one transaction that deletes the list and
//                                               inserts the very rows the rebuild wrote, copied aside
// DB is a file, or pg:HOST:PORT:USER:DATABASE. Time whole processes, the rebuild paired with its floor.
#include "DueRegister.h"
#include "planning/DueListRebuild.h"
#include "core/bench/WindowBench.h"
#include "platform/RuntimeError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <sys/resource.h>

namespace {

const QString kColumns = QStringLiteral("id, druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, "
                                        "tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize");
const QDate kToday = duebench::kToday;

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw RuntimeError(1, q.lastError().text() + QStringLiteral("\n") + sql);
}

// What the rebuild cannot do faster: replace the list by the same rows in one locked transaction.
int replaceWithSameRows(QSqlDatabase& db, bool server)
{
    QSqlQuery exists(db);
    if (!exists.exec(QStringLiteral("SELECT COUNT(*) FROM bench_floor_rows"))) {
        exec(db, QStringLiteral("CREATE TABLE bench_floor_rows AS SELECT ") + kColumns +
                     QStringLiteral(" FROM revizeneprovedene ORDER BY id"));
    }
    db.transaction();
    if (server)
        exec(db, QStringLiteral("LOCK TABLE revizeneprovedene IN EXCLUSIVE MODE"));
    exec(db, QStringLiteral("DELETE FROM revizeneprovedene"));
    QSqlQuery insert(db);
    if (!insert.exec(QStringLiteral("INSERT INTO revizeneprovedene (") + kColumns + QStringLiteral(") SELECT ") +
                     kColumns + QStringLiteral(" FROM bench_floor_rows")))
        throw RuntimeError(1, insert.lastError().text());
    const int rows = insert.numRowsAffected();
    db.commit();
    return rows;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::start<QCoreApplication>(argc, argv, [](QCoreApplication& app, QTextStream& out) {
        QStringList args = app.arguments().mid(1);
        const bool creating = args.value(0) == QLatin1String("--create");
        const bool flooring = args.value(0) == QLatin1String("--floor");
        if (creating || flooring)
            args.removeFirst();
        const QString target = args.value(0);
        if (target.isEmpty()) {
            out << "usage: revize-bench-duelist [--create DB [SPACES] | --floor DB | DB]\n";
            return 2;
        }
        const bool server = target.startsWith(QLatin1String("pg:"));
        if (creating && !server && QFileInfo::exists(target)) {
            out << target << " exists\n";
            return 2;
        }
        QSqlDatabase db = windowbench::openTarget(target);
        if (creating) {
            duebench::createRegister(db, args.value(1, QStringLiteral("10000")).toInt());
            out << "created " << target << "\n";
            return 0;
        }
        QElapsedTimer timer;
        timer.start();
        int rows = 0;
        if (flooring) {
            rows = replaceWithSameRows(db, server);
        } else {
            planning::RebuildRequest request;
            request.horizon = kToday.addDays(30);
            rows = planning::rebuildDueList(db, request);
        }
        out << (flooring ? "floor: " : "rebuild: ") << rows << " rows in " << timer.nsecsElapsed() / 1e6
            << " ms, peak resident " << peakResidentKiB() / 1024 << " MiB\n";
        return 0;
    });
}
