// Times the desktop's rebuild of the due list on the embedded engine.
//   revize-bench-duelist --create FILE   builds a database with 10,000 pressure spaces
//   revize-bench-duelist FILE            rebuilds the due list once and prints the time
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

namespace {

constexpr int kOperators = 25;
constexpr int kCentresPerOperator = 4;
constexpr int kVesselsPerCentre = 50;
constexpr int kSpacesPerVessel = 2;   // 25 * 4 * 50 * 2 = 10,000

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

void create(QSqlDatabase& db)
{
    schema::createSchema(db);
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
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
            for (int v = 0; v < kVesselsPerCentre; ++v) {
                run(vessel, {++vesselId, centreId, QStringLiteral("EV-%1").arg(vesselId, 6, 10, QLatin1Char('0')),
                             QStringLiteral("Vzdušník"), QStringLiteral("V%1").arg(vesselId), 0});
                for (int s = 0; s < kSpacesPerVessel; ++s) {
                    run(space, {vesselId, s == 0 ? QStringLiteral("plášť") : QStringLiteral("svazek"),
                                lastDate(random), 1, lastDate(random), 5, lastDate(random), 5, lastDate(random), 9});
                }
            }
        }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const bool creating = args.value(0) == QLatin1String("--create");
    const QString file = creating ? args.value(1) : args.value(0);
    if (file.isEmpty()) {
        out << "usage: revize-bench-duelist [--create] FILE\n";
        return 2;
    }
    if (creating && QFileInfo::exists(file)) {
        out << file << " exists\n";
        return 2;
    }
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        if (!db.open())
            throw RuntimeError(1, db.lastError().text());
        dbengine::prepareSqliteConnection(db);
        if (creating) {
            create(db);
            out << "created " << file << "\n";
            return 0;
        }
        planning::RebuildRequest request;
        request.horizon = kToday.addDays(30);
        QElapsedTimer timer;
        timer.start();
        const int rows = planning::rebuildDueList(db, request);
        out << "rebuild: " << rows << " rows in " << timer.nsecsElapsed() / 1e6 << " ms\n";
    } catch (const RuntimeError& e) {
        out << "failed: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
