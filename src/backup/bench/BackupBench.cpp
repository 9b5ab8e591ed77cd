// Times a backup and a restore on the server and reports the program's own peak memory of each
// (pg_dump and pg_restore run as programs of their own).
//   revize-bench-backup pg:HOST:PORT:USER:DATABASE vessels|large FOLDER
// fills the empty DATABASE with 50,000 vessels with their spaces, parts, reports and archive rows
// ("large": also archive rows with about 1 GB of text), then backs it up into FOLDER and restores it.
#include "backup/BackupEngine.h"
#include "database/bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

constexpr int kOperators = 2000;
// The register is spread evenly: centre g goes to operator (g - 1) % 2000 + 1, so operators 1 to
// 1000 get three centres each and operators 1001 to 2000 get two.
constexpr int kCentres = 5000;
// Vessel g goes to centre (g - 1) % 5000 + 1, so each of the 5000 centres gets exactly ten
// vessels.
constexpr int kVessels = 50000;
// 250,000 rows of about 4 KB each come to roughly 1 GB of text.
constexpr int kLargeArchiveRows = 250000;   // about 4 KB of text each

// Runs one statement and throws RuntimeError with the driver's text when it fails, so the fill
// stops at the first insert that fails.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw RuntimeError(1, q.lastError().text());
}

// The register of a firm: operators, centres, vessels with two spaces each, three safety parts
// and an accessory per space, two reports per space with findings, and an archive row per vessel.
void fillVessels(QSqlDatabase& db)
{
    // Every id comes from generate_series, so later tables can point at these rows by arithmetic
    // on g instead of looking them up.
    exec(db, QStringLiteral("INSERT INTO provozovatel (id, nazev, adresa, psc, mesto, ico, telefon, email) "
                            "SELECT g, 'Teplárna Hradec Králové ' || g || ' s.r.o.', 'Na Kotelně ' || g, '500 02', "
                            "'Hradec Králové', lpad(g::text, 8, '0'), '+420 495 ' || lpad(g::text, 6, '0'), "
                            "'provoz' || g || '@teplarna.cz' FROM generate_series(1, %1) g").arg(kOperators));
    exec(db, QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev, adresa, mesto, prijmeni, jmeno, rc) "
                            "SELECT g, (g - 1) % %1 + 1, 'Výtopna ' || g, 'Průmyslová ' || g, 'Pardubice', "
                            "'Nováková', 'Jana', 'energetička' FROM generate_series(1, %2) g").arg(kOperators).arg(kCentres));
    exec(db, QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_nazev, tns_vyr_cislo, tns_evidencni_cislo, "
                            "umisteni, vyrobce, poznamka) SELECT g, (g - 1) % %1 + 1, 'Vzdušník V' || (g % 7 + 1), "
                            "'VČ-' || g, 'EV/' || g || '/2019', 'kotelna, 1. podlaží', 'ŽĎAS a.s.', "
                            "'Nádoba na stlačený vzduch se samostatným odkalením' FROM generate_series(1, %2) g")
                             .arg(kCentres)
                             .arg(kVessels));
    // There are 100,000 spaces, and space g belongs to vessel (g + 1) / 2 by integer division:
    // spaces 1 and 2 go to vessel 1, and spaces 3 and 4 go to vessel 2. Even g gets one name and
    // odd g the other.
    exec(db, QStringLiteral("INSERT INTO tns_prostory (id, id_tns, tns_nazev, tns_vyr_cislo, tns_rok_vyroby, tns_objem, "
                            "tns_max_prac_pretlak, tns_zkusebni_pretlak, tns_prac_latka, tns_max_prac_teplota, "
                            "datum_vychozi, datum_provozni, datum_vnitrni, datum_tlakova_zkouska, perioda_provoz, "
                            "perioda_vnitrni, perioda_tesnost, perioda_tlak) "
                            "SELECT g, (g + 1) / 2, CASE WHEN g % 2 = 0 THEN 'plášť' ELSE 'trubkový prostor' END, "
                            "'P-' || g, '2019', 250, 1.6, 2.4, 'vzduch', '60 °C', '2019-05-14', '2024-03-05', "
                            "'2022-06-01', '2019-05-14', 1, 5, 5, 9 FROM generate_series(1, %1) g")
                             .arg(2 * kVessels));
    // One of each per space.
    for (const char* perSpace :
         {"INSERT INTO manometr (id_tns, man_vyr_cislo, man_umisteni, man_trida_presnosti, man_rozsah) "
          "SELECT g, 'M-' || g, 'na víku', 1.6, '0–2,5 MPa' FROM generate_series(1, %1) g",
          "INSERT INTO teplomer (id_tns, tepl_vyr_cislo_typ, tepl_umisteni, tepl_rozsah) "
          "SELECT g, 'T-' || g, 'výtlak', '0–120 °C' FROM generate_series(1, %1) g",
          "INSERT INTO pojventil (id_tns, pojvent_vyr_cislo, pojvent_umisteni, pojvent_otev_tlak, pojvent_dn, pojvent_pn) "
          "SELECT g, 'PV-' || g, 'víko', 1.6, 'DN 25', 'PN 16' FROM generate_series(1, %1) g",
          "INSERT INTO tns_prislusenstvi (id_tns, nazev, popis) SELECT g, 'Odkalovací ventil', 'ruční, DN 15' "
          "FROM generate_series(1, %1) g"})
        exec(db, QString::fromUtf8(perSpace).arg(2 * kVessels));
    // There are 200,000 reports, and report g points at (g + 1) / 2, so reports 1 and 2 share the
    // first target. Dates repeat every 1800 days: g = 1800 gives 2020-01-01 again.
    exec(db, QStringLiteral("INSERT INTO revize (id, cislo, dne, druh, provedl, id_tns, ukon, vyjadreni, firma) "
                            "SELECT g, 'RZ' || lpad(g::text, 6, '0'), DATE '2020-01-01' + g % 1800, "
                            "CASE WHEN g % 2 = 0 THEN 'Provozní revize' ELSE 'Vnitřní revize' END, 1, (g + 1) / 2, "
                            "'revize TNS', 'Nádoba je schopna dalšího provozu.', 'Revize Kotle s.r.o.' "
                            "FROM generate_series(1, %1) g")
                             .arg(4 * kVessels));
    // Links report g to the same (g + 1) / 2 that the report row itself names.
    exec(db, QStringLiteral("INSERT INTO revize_prostory (id_revize, id_tns) SELECT g, (g + 1) / 2 "
                            "FROM generate_series(1, %1) g")
                             .arg(4 * kVessels));
    // Each of the 200,000 reports gets one finding, and every finding has cislo 1.
    exec(db, QStringLiteral("INSERT INTO revize_stav (id_revize, cislo, stav) SELECT g, 1, "
                            "'Bez závad, nádoba je čistá, svary bez koroze.' FROM generate_series(1, %1) g")
                             .arg(4 * kVessels));
    // Adds one archive row per vessel, with prmidtns running from 1 to 50,000.
    exec(db, QStringLiteral("INSERT INTO revize_archiv (prmidtns, druhrevize, lblnazevtns, lbltnsvyrcis, lblfirmanazev, "
                            "lblrevizecislo, lblrevizedne, lblprovozovatelnazev, lblprovozovateladresa, "
                            "lblstrediskonazev, lblzjistenystav, lblvyjadreni) "
                            "SELECT g, 'Provozní revize', 'Vzdušník', 'VČ-' || g, 'Revize Kotle s.r.o.', "
                            "'RZ' || lpad(g::text, 6, '0'), '05.03.2024', 'Teplárna Hradec Králové s.r.o.', "
                            "'Na Kotelně 1, 500 02 Hradec Králové', 'Výtopna', "
                            "'Bez závad, nádoba je čistá, svary bez koroze.', 'Nádoba je schopna dalšího provozu.' "
                            "FROM generate_series(1, %1) g")
                             .arg(kVessels));
}

// Archive rows whose notes hold about 1 GB of text.
void fillLargeArchive(QSqlDatabase& db)
{
    // Only three columns are set; the rest take their defaults. Appending g makes each note
    // different. Here prmidtns runs from 1 to 250,000, so it overlaps the vessel archive rows for
    // g up to 50,000.
    exec(db, QStringLiteral("INSERT INTO revize_archiv (prmidtns, druhrevize, lblpoznamka) "
                            "SELECT g, 'Vnitřní revize', repeat('Vnitřní povrch bez koroze, svary bez trhlin. ', 90) "
                            "|| g FROM generate_series(1, %1) g")
                             .arg(kLargeArchiveRows));
}

// The time of work and the process's peak resident memory during it.
void measure(QTextStream& out, const char* what, const std::function<void()>& work)
{
    // The reset is skipped when the file cannot be opened. VmHWM then keeps its peak since the
    // process started, so a later phase may report the peak of an earlier one.
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    if (peak.open(QIODevice::WriteOnly))
        peak.write("5");   // the peak starts again from the current size
    peak.close();
    // This is read after the reset, so it shows the memory the work starts from.
    const qint64 before = benchdatabase::statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    work();
    // The elapsed milliseconds become seconds with a fraction. KiB are cut to whole MiB, so 1535
    // KiB prints as 1 MiB.
    out << what << ": " << timer.elapsed() / 1000.0 << " s, peak memory " << benchdatabase::statusKiB("VmHWM") / 1024 << " MiB (before "
        << before / 1024 << " MiB)\n";
    out.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    return benchdatabase::start<QCoreApplication>(argc, argv, [](QCoreApplication& app, QTextStream& out) {
        // Dropping the program name leaves target, kind and folder at 0 to 2. value() gives an
        // empty string for a missing argument, so the checks below fail instead of going out of
        // range.
        const QStringList args = app.arguments().mid(1);
        const QString kind = args.value(1);
        if (!args.value(0).startsWith(QLatin1String("pg:")) || (kind != u"vessels" && kind != u"large")
            || !QFileInfo(args.value(2)).isDir()) {
            out << "usage: revize-bench-backup pg:HOST:PORT:USER:DATABASE vessels|large FOLDER\n";
            // Stops with 2 before anything is written.
            return 2;
        }
        {
            // The block ends this handle before the connection is removed by name below. Qt wants
            // no QSqlDatabase copies alive when a connection is removed.
            QSqlDatabase db = benchdatabase::openTarget(args.value(0));
            // The timing and the peak take in both fills, including the large archive when it is
            // asked for.
            measure(out, "fill", [&] {
                benchdatabase::fill(db, [&] {
                    fillVessels(db);
                    if (kind == u"large")
                        fillLargeArchive(db);
                });
            });
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        backup::Target target;
        // The backup and the restore reach the server only through the settings that come from the
        // same pg: argument.
        target.settings = benchdatabase::catalogueSettings(args.value(0));
        measure(out, "backup", [&] { backup::backupDatabase(target, args.value(2)); });
        // The size is cut to whole MiB, so a file under 1 MiB reports 0.
        out << "backup file: " << QFileInfo(backup::backupFilePath(args.value(2))).size() / (1024 * 1024) << " MiB\n";
        // Restores from the backup file just written into the same folder.
        measure(out, "restore", [&] { backup::restoreDatabase(target, args.value(2)); });
        return 0;
    });
}
