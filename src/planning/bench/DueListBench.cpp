// Times the desktop's rebuild of the due list, on the embedded engine or a PostgreSQL server.
//   revize-bench-duelist --create DB [SPACES]   fills an empty database with SPACES (10,000) pressure spaces
//   revize-bench-duelist DB                     rebuilds the due list once and prints the time
//   revize-bench-duelist --floor DB             the floor: one transaction that deletes the list and
//                                               inserts the very rows the rebuild wrote, copied aside
// DB is a file, or pg:HOST:PORT:USER:DATABASE. Time whole processes, the rebuild paired with its floor.
#include "planning/DueListRebuild.h"
#include "database/engine/Connection.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <sys/resource.h>

namespace {

constexpr int kOperators = 25;
constexpr int kCentresPerOperator = 4;
constexpr int kSpacesPerVessel = 2;   // 25 operators * 4 centres * vessels * 2
const QString kColumns = QStringLiteral("druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, "
                                        "tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize");

const QDate kToday(2024, 6, 15);

void run(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw RuntimeError(1, q.lastError().text());
}

QVariant lastDate(QRandomGenerator& random)
{
    if (random.bounded(10) == 0)
        return QVariant(QMetaType::fromType<QDate>());
    return kToday.addDays(-int(random.bounded(4000)));
}

void create(QSqlDatabase& db, int spaces)
{
    const int vesselsPerCentre = qMax(1, spaces / (kOperators * kCentresPerOperator * kSpacesPerVessel));
    schema::createSchema(db);
    db.transaction();
    QSqlQuery op(db), centre(db), vessel(db), space(db);
    op.prepare(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (?, ?)"));
    centre.prepare(QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (?, ?, ?)"));
    vessel.prepare(QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_evidencni_cislo, tns_nazev, "
                                  "tns_vyr_cislo, vyrazena) VALUES (?, ?, ?, ?, ?, ?)"));
    space.prepare(QStringLiteral("INSERT INTO tns_prostory (id_tns, tns_nazev, datum_provozni, perioda_provoz, "
                                 "datum_vnitrni, perioda_vnitrni, datum_zkouska_tesnosti, perioda_tesnost, "
                                 "datum_tlakova_zkouska, perioda_tlak) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QRandomGenerator random(20240615);
    int centreId = 0, vesselId = 0;
    for (int o = 1; o <= kOperators; ++o) {
        run(op, {o, QStringLiteral("Provozovatel %1").arg(o)});
        for (int c = 0; c < kCentresPerOperator; ++c) {
            run(centre, {++centreId, o, QStringLiteral("Středisko %1").arg(centreId)});
            for (int v = 0; v < vesselsPerCentre; ++v) {
                run(vessel, {++vesselId, centreId, QStringLiteral("EV-%1").arg(vesselId, 6, 10, QLatin1Char('0')),
                             QStringLiteral("Vzdušník"), QStringLiteral("V%1").arg(vesselId), 0});
                for (int s = 0; s < kSpacesPerVessel; ++s) {
                    run(space, {vesselId, s == 0 ? QStringLiteral("plášť") : QStringLiteral("svazek"),
                                lastDate(random), 1, lastDate(random), 5, lastDate(random), 5, lastDate(random), 9});
                }
            }
        }
    }
    db.commit();
}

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

QSqlDatabase open(const QString& target)
{
    const bool server = target.startsWith(QLatin1String("pg:"));
    QSqlDatabase db = QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                QStringLiteral("bench"));
    if (server) {
        const QStringList parts = target.mid(3).split(QLatin1Char(':'));
        db.setHostName(parts.value(0));
        db.setPort(parts.value(1).toInt());
        db.setUserName(parts.value(2));
        db.setDatabaseName(parts.value(3));
    } else {
        db.setDatabaseName(target);
    }
    if (!db.open())
        throw RuntimeError(1, db.lastError().text());
    if (!server)
        dbengine::prepareSqliteConnection(db);
    return db;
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
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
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
    try {
        QSqlDatabase db = open(target);
        if (creating) {
            create(db, args.value(1, QStringLiteral("10000")).toInt());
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
    } catch (const RuntimeError& e) {
        out << "failed: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
