// Times pricing on either engine: the pricing window opened on 10,000 and on 50,000 selected
// reports priced from a 50-item price list, and "Tisk" storing the protocol and laying out the
// findings protocol of each.
//   revize-bench-invoicing --create DB   builds the database (a file, or pg:HOST:PORT:USER:DATABASE)
//   revize-bench-invoicing DB [DIR]      opens, stores and prints the times; with DIR it also
//                                        writes a window grab and both protocols of 50 items
#include "inspections/FindingsProtocol.h"
#include "inspections/frmRevize_fakturace.h"
#include "inspections/rptZjistovaci_protokol_report.h"
#include "inspections/rptZjistovaci_protokol_report_predavaci.h"
#include "core/bench/WindowBench.h"
#include "database/schema/Schema.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/widgets/DataGrid.h"
#include "platform/report/DataReport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {

using windowbench::prepared;
using windowbench::runBound;

constexpr int kReports = 50000;
// The price list has 25 bands, each with a fixed item and a percentage item, making 50 items in
// all; the window is opened 3 times per count.
constexpr int kBands = 25;   // each a fixed and a percentage band: 50 items
constexpr int kOpenings = 3;

void create(QSqlDatabase& db)
{
    windowbench::fill(db, [&] {
        // The firma row is upserted with excluded.*, so it holds these values even if a row with
        // id 1 exists already.
        for (const char* sql :
             {"INSERT INTO provozovatel (id, nazev) VALUES (1, 'Teplárna Brno')",
              "INSERT INTO strediska (id, id_provozovatele, nazev, prijmeni, jmeno) VALUES (1, 1, 'Kotelna Jih', 'Novák', 'Jan')",
              "INSERT INTO revizaci (id, prijmeni, jmeno) VALUES (1, 'Dvořák', 'Karel')",
              "INSERT INTO firma (id, nazev, adresa, psc, mesto, ico, c_zjist_prot_pre1, c_zjist_prot_post1) "
              "VALUES (1, 'Revize Servis s.r.o.', 'Dlouhá 5', '602 00', 'Brno', '12345678', 'ZP', '00017') "
              "ON CONFLICT (id) DO UPDATE SET nazev = excluded.nazev, adresa = excluded.adresa, "
              "psc = excluded.psc, mesto = excluded.mesto, ico = excluded.ico, "
              "c_zjist_prot_pre1 = excluded.c_zjist_prot_pre1, c_zjist_prot_post1 = excluded.c_zjist_prot_post1"}) {
            QSqlQuery q = prepared(db, sql);
            runBound(q, {});
        }
        QSqlQuery item = prepared(db, "INSERT INTO cenik (id_provozovatel, kod, ukon, objem_min, objem_max, cena, koruny, "
                                      "cena_procenta) VALUES (1, ?, ?, ?, ?, ?, ?, ?)");
        for (int b = 0; b < kBands; ++b) {
            // Fixed item b covers volumes b·1000 to b·1000+999 at 1500+100b. Example: b = 2 covers
            // 2,000–2,999 at 2,200. Percentage item b covers 100000(b+1) to 100000(b+1)+99999 with
            // cena_procenta 10.
            runBound(item, {QStringLiteral("F%1").arg(b), QStringLiteral("Provozní revize do %1 L").arg((b + 1) * 1000),
                            b * 1000, b * 1000 + 999, 1500 + 100 * b, 1, 0});
            runBound(item, {QStringLiteral("P%1").arg(b), QStringLiteral("Provozní revize nad %1 L").arg(100000 * (b + 1)),
                            100000 * (b + 1), 100000 * (b + 1) + 99999, 1000, 0, 10});
        }
        QSqlQuery vessel = prepared(db, "INSERT INTO tns_specifikace (id, id_strediska, tns_nazev, tns_evidencni_cislo, "
                                        "tns_vyr_cislo) VALUES (?, 1, ?, ?, ?)");
        QSqlQuery space = prepared(db, "INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_vyr_cislo, tns_objem) "
                                       "VALUES (?, ?, ?, ?, ?)");
        QSqlQuery report = prepared(db, "INSERT INTO revize (id, cislo, dne, druh, provedl, id_tns) "
                                        "VALUES (?, ?, '2026-03-01', ?, 1, ?)");
        QSqlQuery covers = prepared(db, "INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)");
        for (int r = 1; r <= kReports; ++r) {
            runBound(vessel, {r, QStringLiteral("Vzdušník %1").arg(r), QStringLiteral("EV-%1").arg(kReports - r),
                              QStringLiteral("S-%1").arg(r)});
            // Small, large and one volume between the bands.
            const double volume = r % 7 == 0 ? 99999.5 : r % 2 ? 137 * (r % 180) : 100000 + 9000 * (r % 250);
            runBound(space, {r, r, QStringLiteral("Prostor %1").arg(r), QStringLiteral("SP-%1").arg(r), volume});
            // Numbers are zero-padded to five digits, from RZ00001 upward. Every tenth report is
            // "Vnitřní revize", a kind that no price item names.
            runBound(report, {r, QStringLiteral("RZ%1").arg(r, 5, 10, QLatin1Char('0')),
                              r % 10 == 0 ? QStringLiteral("Vnitřní revize") : QStringLiteral("Provozní revize"), r});
            runBound(covers, {r, r});
        }
    });
}

// Returns count consecutive ids starting at from. Example: ids(1, 3) gives 1, 2 and 3.
QList<qint64> ids(int from, int count)
{
    QList<qint64> list;
    for (int i = from; i < from + count; ++i)
        list << i;
    return list;
}

void look(const QString& dir)
{
    frmRevize_fakturace w;
    // Opens on the last 50 reports, ids 49,951 to 50,000.
    w.openOn(ids(kReports - 50 + 1, 50));
    w.Text3(0)->setText(QStringLiteral("14.3.2026"));
    w.Text3(1)->setText(QStringLiteral("OBJ-2026/15"));
    w.Text3(2)->setText(QStringLiteral("PP-77"));
    w.Text3(3)->setText(QStringLiteral("K-1"));
    w.show();
    w.grab().save(dir + QStringLiteral("/frmRevize_fakturace.png"));
    // A report of a kind the price list does not know.
    w.grdRevize()->setBookmark(10);
    w.grab().save(dir + QStringLiteral("/frmRevize_fakturace_bez_ceny.png"));
    // "Tisk" stores the protocol. Both report layouts are then filled from its id and exported as
    // PDFs named after each report.
    w.Command1_Click(0);
    for (auto make : {&inspections::rptZjistovaci_protokol_report, &inspections::rptZjistovaci_protokol_report_predavaci}) {
        report::DataReport r = make();
        inspections::fillProtocol(r, w.storedProtocol());
        r.exportPdf(dir + QLatin1Char('/') + r.name() + QStringLiteral(".pdf"));
    }
}

// Opens the window on the first count reports kOpenings times, then stores the protocol of the
// last opening and lays it out.
void measure(QTextStream& out, int count)
{
    QList<double> openings;
    std::unique_ptr<frmRevize_fakturace> w;
    for (int run = 0; run < kOpenings; ++run) {
        // The new window is built before the timer starts, so destroying the previous one is not
        // timed either.
        w = std::make_unique<frmRevize_fakturace>();
        QElapsedTimer timer;
        timer.start();
        // An opening that fails aborts the benchmark rather than recording a time.
        if (!w->openOn(ids(1, count)))
            throw RuntimeError(1, QStringLiteral("the window did not open"));
        openings << timer.nsecsElapsed() / 1e6;
    }
    const QString heading = QStringLiteral("window opened priced on %1 reports, 50 price items").arg(count);
    windowbench::report(out, heading.toUtf8().constData(), openings);
    // Prints the text of the window's first Label2 under the opening times.
    out << "  " << w->Label2(0)->text() << "\n";

    QElapsedTimer timer;
    timer.start();
    w->Command1_Click(0);
    // A stored protocol id of 0 means nothing was stored.
    if (w->storedProtocol() == 0)
        throw RuntimeError(1, QStringLiteral("the protocol was not stored"));
    const double stored = timer.nsecsElapsed() / 1e6;
    report::DataReport r = inspections::rptZjistovaci_protokol_report();
    inspections::fillProtocol(r, w->storedProtocol());
    const int pages = r.layOut().pageCount();
    // The timer is not restarted after storing, so the second figure covers storing and layout
    // together.
    out << "\"Tisk\" on " << count << " reports stored in " << stored << " ms, stored and laid out (" << pages
        << " pages): " << timer.nsecsElapsed() / 1e6 << " ms\n";
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(argc, argv, "revize-bench-invoicing", create, [argc, argv](QTextStream& out) {
        // Reports stamped by the first protocol are asked about by the second: yes.
        dialogs::hooks().message = [](const dialogs::MessageRequest&) { return int(dialogs::vbYes); };
        // First 10,000 reports, then all 50,000. The second pass covers reports the first pass
        // already stamped, which is why the message hook answers yes.
        for (int count : {10000, kReports})
            measure(out, count);
        // The optional second argument is the directory for the window grabs and the PDFs.
        if (argc > 2)
            look(QString::fromLocal8Bit(argv[2]));
    });
}
