// Times the long-term plan of one centre of 10,000 pressure spaces with five years of
// inspections: the computation and the write of Revize_plan.
//   revize-bench-plan FILE                        SQLite file (built first when missing)
//   revize-bench-plan --postgres HOST:PORT DB     an empty PostgreSQL database (built first)
#include "planning/PlanComputation.h"
#include "core/bench/WindowBench.h"
#include "database/connection/Connection.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Five thousand vessels of two spaces each give the 10,000 spaces; with five inspections per space
// the build writes 50,000 revize rows and as many revize_prostory links.
constexpr int kVessels = 5000;
constexpr int kSpacesPerVessel = 2;   // 10,000 spaces
constexpr int kFirstYear = 2004;
const QStringList kKinds{QStringLiteral("Provozní revize"), QStringLiteral("Vnitřní revize"),
                         QStringLiteral("Zkouška těsnosti"), QStringLiteral("Tlaková zkouška")};

using windowbench::runBound;

// One operator, one centre; each space inspected once a year for five years, each
// inspection of a random periodic kind.
void create(QSqlDatabase& db)
{
    // All rows go through the prepared statements below; the operator and the centre get the fixed
    // id 1, which the vessels and the plan request in main refer to.
    windowbench::fill(db, [&] {
        QSqlQuery op(db), centre(db), vessel(db), space(db), revize(db), link(db);
        op.prepare(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (1, 'Provozovatel')"));
        runBound(op, {});
        centre.prepare(QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (1, 1, 'Středisko')"));
        runBound(centre, {});
        vessel.prepare(QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_evidencni_cislo, tns_nazev, "
                                      "tns_vyr_cislo) VALUES (?, 1, ?, 'Vzdušník', ?)"));
        // Each space starts with one last date per kind, and the period literals 1, 5, 5 and 9
        // follow those dates.
        space.prepare(QStringLiteral("INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_max_prac_pretlak, tns_objem, "
                                     "datum_provozni, perioda_provoz, datum_vnitrni, perioda_vnitrni, "
                                     "datum_zkouska_tesnosti, perioda_tesnost, datum_tlakova_zkouska, perioda_tlak) "
                                     "VALUES (?, ?, ?, 1.6, 250, ?, 1, ?, 5, ?, 5, ?, 9)"));
        revize.prepare(QStringLiteral("INSERT INTO revize (id, dne, druh, vytistena, fakturovano, id_tns) "
                                      "VALUES (?, ?, ?, 1, 0, ?)"));
        link.prepare(QStringLiteral("INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)"));
        // A fixed seed makes every build draw the same dates and kinds, so timings of separate
        // builds compare like with like.
        QRandomGenerator random(2004);
        // A random day of the given year: 1 January plus 0 to 364 days, e.g. 40 gives 10 February.
        const auto someDate = [&](int year) { return QDate(year, 1, 1).addDays(int(random.bounded(365))); };
        int spaceId = 0, revizeId = 0;
        for (int v = 1; v <= kVessels; ++v) {
            // Zero-padded to six digits, e.g. vessel 42 gets the number EV-000042.
            const QString number = QStringLiteral("EV-%1").arg(v, 6, 10, QLatin1Char('0'));
            runBound(vessel, {v, number, QStringLiteral("V%1").arg(v)});
            for (int s = 0; s < kSpacesPerVessel; ++s) {
                const QString name = s == 0 ? QStringLiteral("plášť") : QStringLiteral("svazek");
                runBound(space, {++spaceId, v, name, someDate(2000), someDate(1999), someDate(2001), someDate(1996)});
                // Years 2002 to 2006, two before kFirstYear to two after it; each space gets one
                // inspection per year, linked back to that space.
                for (int y = kFirstYear - 2; y < kFirstYear + 3; ++y) {
                    runBound(revize, {++revizeId, someDate(y), kKinds.at(int(random.bounded(4))), spaceId});
                    runBound(link, {revizeId, spaceId});
                }
            }
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::start<QCoreApplication>(argc, argv, [](QCoreApplication& app, QTextStream& out) {
        // The first argument is the program itself, so it is dropped; a missing database argument,
        // or a --postgres without both host and database, ends with status 2.
        const QStringList args = app.arguments().mid(1);
        const bool postgres = args.value(0) == QLatin1String("--postgres");
        if (args.isEmpty() || (postgres && args.size() < 3)) {
            out << "usage: revize-bench-plan FILE | --postgres HOST:PORT DATABASE\n";
            return 2;
        }
        dbengine::ConnectionSettings settings;
        bool fresh = false;
        if (postgres) {
            settings.serverName = args.at(1);
            settings.database = args.at(2);
        } else {
            settings.embeddedFile = args.at(0);
            // Only a missing SQLite file is built: it is filled over its own connection and closed
            // before the timed connection opens, and an existing file is used as it is.
            fresh = !QFileInfo::exists(settings.embeddedFile);
            if (fresh) {
                QSqlDatabase make = windowbench::openEmbedded(settings.embeddedFile);
                create(make);
                make.close();
            }
        }
        QSqlDatabase db = dbengine::openConnection(QStringLiteral("bench"), settings, !postgres);
        // A PostgreSQL database counts as built once a query on revize_plan succeeds; when the
        // query fails, the data is created over the same connection.
        if (postgres && !QSqlQuery(db).exec(QStringLiteral("SELECT 1 FROM revize_plan LIMIT 1")))
            create(db);
        planning::PlanRequest request;
        request.mode = planning::PlanMode::CentreLongTerm;
        request.stredisko = 1;
        request.firstYear = kFirstYear;
        QElapsedTimer timer;
        timer.start();
        // Only the computed rows are counted here and nothing is written, so this time is the
        // computation alone.
        const int computed = int(planning::computePlan(db, request).size());
        out << "computation alone: " << computed << " rows in " << timer.nsecsElapsed() / 1e6 << " ms\n";
        timer.restart();
        // This run computes again and also writes, so its time minus the first one approximates
        // the cost of writing Revize_plan.
        const int rows = planning::rebuildPlan(db, request);
        out << "long-term plan: " << rows << " rows computed and written in " << timer.nsecsElapsed() / 1e6
            << " ms\n";
        return 0;
    });
}
