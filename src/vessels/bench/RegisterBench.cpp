// Times the register window on the embedded engine: its opening on a centre of 1,000
// vessels, and one vessel change (the centre, the spaces and the seven part lists).
//   revize-bench-register --create FILE   builds the database
//   revize-bench-register FILE            opens the register and prints the times
#include "FirstCentreChooser.h"
#include "vessels/frmTNS_new.h"
#include "core/Module1.h"
#include "core/bench/WindowBench.h"
#include "core/catalogue/Catalogue.h"
#include "core/faces/MasterdataFaces.h"
#include "database/connection/Connection.h"
#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>

namespace {

using windowbench::prepared;
using windowbench::runBound;

// One centre with 1,000 vessels, each with three spaces, gives 3,000 spaces; each space gets one
// row in each of the seven part tables, 21,000 rows in all.
constexpr int kVessels = 1000;
constexpr int kSpacesPerVessel = 3;

// Every vessel goes into centre 1 of operator 1, so one chosen centre lists all 1,000.
void create(QSqlDatabase& db)
{
    windowbench::fill(db, [&] {
        QSqlQuery op = prepared(db, "INSERT INTO provozovatel (id, nazev) VALUES (1, 'Teplárna')");
        runBound(op, {});
        QSqlQuery centre = prepared(db, "INSERT INTO strediska (id, id_provozovatele, nazev, prijmeni, jmeno, rc) "
                                        "VALUES (1, 1, 'Sever', 'Nováková', 'Jana', 'energetička')");
        runBound(centre, {});
        QSqlQuery vessel = prepared(db, "INSERT INTO tns_specifikace (id, id_strediska, tns_evidencni_cislo, tns_nazev, "
                                        "umisteni, tns_vyr_cislo) VALUES (?, 1, ?, 'Vzdušník', 'kotelna', ?)");
        // Only the space id and its vessel vary; the name, volume, date and periods are the same
        // for every space.
        QSqlQuery space = prepared(db, "INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_objem, datum_provozni, "
                                       "perioda_provoz, perioda_vnitrni, perioda_tesnost, perioda_tlak) "
                                       "VALUES (?, ?, 'plášť', 250, '2024-03-05', 1, 5, 5, 9)");
        // Each part row's id_tns is bound to a space id, not a vessel id, because the register
        // runs the part lists per space.
        QSqlQuery parts[] = {
            prepared(db, "INSERT INTO manometr (id_tns, man_vyr_cislo, man_trida_presnosti) VALUES (?, 'M', 1.6)"),
            prepared(db, "INSERT INTO teplomer (id_tns, tepl_vyr_cislo_typ) VALUES (?, 'T')"),
            prepared(db, "INSERT INTO pojventil (id_tns, pojvent_vyr_cislo) VALUES (?, 'P')"),
            prepared(db, "INSERT INTO hladinomer (id_tns, hladmer_vyr_cis_typ) VALUES (?, 'H')"),
            prepared(db, "INSERT INTO uzavarm (id_tns, uzavarm_dn) VALUES (?, '50')"),
            prepared(db, "INSERT INTO odkalarm (id_tns, odkalarm_dn) VALUES (?, '15')"),
            prepared(db, "INSERT INTO tns_prislusenstvi (id_tns, nazev) VALUES (?, 'Plošina')"),
        };
        // Space ids run on across vessels: vessel v owns spaces 3v-2 to 3v, e.g. vessel 2 gets
        // spaces 4, 5 and 6.
        int spaceId = 0;
        for (int v = 1; v <= kVessels; ++v) {
            // Vessel 7, for example, gets evidence number "EV-7" and serial "V7".
            runBound(vessel, {v, QStringLiteral("EV-%1").arg(v), QStringLiteral("V%1").arg(v)});
            for (int s = 0; s < kSpacesPerVessel; ++s) {
                runBound(space, {++spaceId, v});
                for (QSqlQuery& part : parts)
                    runBound(part, {spaceId});
            }
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(argc, argv, "revize-bench-register", create, [](QTextStream& out) {
        // The chooser must be installed before Form_Load. Without a chooser in the register role
        // the centre becomes 0 and every list stays empty.
        benchdb::FirstCentreChooser chooser;
        faces::setCentreChooser(&chooser);
        auto* w = new frmTNS_new(nullptr);
        QElapsedTimer timer;
        timer.start();
        // Form_Load ends by starting the 150 ms debounce timer. Calling Timer1_Timer directly runs
        // the pending vessel load at once, so the opening time includes it without waiting on an
        // event loop.
        w->Form_Load();
        w->Timer1_Timer();
        out << "opening (1,000 vessels, first vessel's spaces and parts): " << timer.nsecsElapsed() / 1e6 << " ms\n";
        const int changes = 20;
        timer.restart();
        for (int i = 1; i <= changes; ++i) {
            const auto vessels = w->grdTNS()->recordset();
            // Row i*37 % 1000 gives rows 37, 74, up to 740 for the twentieth change: twenty
            // scattered, distinct rows. Moving the bookmark may start the debounce timer, but
            // grdTNS_zmena stops it and loads at once.
            vessels->setBookmark(vessels->bookmarkAt(i * 37 % kVessels));
            w->grdTNS_zmena();
        }
        out << "vessel change (nine commands), mean of " << changes << ": " << timer.nsecsElapsed() / 1e6 / changes
            << " ms\n";
        // With the built database every vessel has three spaces, so this count shows that the last
        // change really loaded its list.
        out << "spaces of the last vessel: " << w->grdTNS_prostory()->recordset()->RecordCount() << "\n";
        delete w;
    });
}
