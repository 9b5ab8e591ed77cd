// Times the inspection editor on the embedded engine with 50,000 reports: the opening of a
// report in edit mode (the report list standing on it, as its caller leaves it) and "Přidat"
// of a new report covering three spaces.
//   revize-bench-inspections FILE   builds a fresh database in FILE and prints the times
#include "inspections/frmRevizeTNS_form_edit.h"
#include "core/Module1.h"
#include "core/bench/WindowBench.h"
#include "core/catalogue/Catalogue.h"
#include "database/connection/Connection.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataCombo.h"
#include "platform/data/Recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// There are 1,000 vessels with three spaces each, so space ids run from 1 to 3,000. Each mode is
// timed 20 times.
constexpr int kReports = 50000;
constexpr int kVessels = 1000;
constexpr int kRuns = 20;

// Prepares the statement, binds the values by position and raises error 1 with the driver's
// message when either prepare or exec fails.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw RuntimeError(1, q.lastError().text());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw RuntimeError(1, q.lastError().text());
}

void create(const QString& file)
{
    QSqlDatabase db = windowbench::openEmbedded(file);
    windowbench::fill(db, [&] {
        exec(db, QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (1, 'Teplárna')"));
        exec(db, QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (1, 1, 'Sever')"));
        exec(db, QStringLiteral("INSERT INTO revizaci (id, prijmeni, jmeno) VALUES (1, 'Dvořák', 'Karel')"));
        // Upserts, so the row with id 1 holds these numbering values whether or not it already
        // existed.
        exec(db, QStringLiteral("INSERT INTO firma (id, cr_firma_pre, cr_firma_post) VALUES (1, 'RZ', '00001') "
                                "ON CONFLICT (id) DO UPDATE SET cr_firma_pre = 'RZ', cr_firma_post = '00001'"));
        for (int v = 1; v <= kVessels; ++v) {
            exec(db, QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_nazev) VALUES (?, 1, ?)"),
                 {v, QStringLiteral("Nádoba %1").arg(v)});
            for (int s = 0; s < 3; ++s)
                exec(db, QStringLiteral("INSERT INTO tns_prostory (id, id_tns, tns_nazev) VALUES (?, ?, ?)"),
                     {3 * (v - 1) + s + 1, v, QStringLiteral("Prostor %1").arg(s + 1)});
        }
        for (int r = 1; r <= kReports; ++r) {
            // This cycles through space ids 1 to 3,000. Example: r = 2,999 gives 3,000, and r =
            // 3,000 gives 1.
            const int space = (r % (3 * kVessels)) + 1;
            exec(db, QStringLiteral("INSERT INTO revize (id, cislo, dne, druh, provedl, id_tns) "
                                    "VALUES (?, ?, '2025-06-01', 'Provozní revize', 1, ?)"),
                 {r, QStringLiteral("R%1").arg(r), space});
            exec(db, QStringLiteral("INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)"), {r, space});
            exec(db, QStringLiteral("INSERT INTO revize_stav (id_revize, cislo, stav) VALUES (?, 1, 'Bez závad')"), {r});
        }
    });
    db.close();
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::start(argc, argv, [](QApplication& app, QTextStream& out) {
        const QString file = app.arguments().value(1);
        // An existing file is refused with exit code 2, so every run starts from a newly built
        // database.
        if (file.isEmpty() || QFileInfo::exists(file)) {
            out << "usage: revize-bench-inspections NEW_FILE\n";
            return 2;
        }
        {
            create(file);
            DE1().open({QStringLiteral("(local)"), QString(), QString(), file});
            // Dialogs return 0 and messages return 1 immediately, so no modal window stops the
            // timed code.
            dialogs::hooks().exec = [](QDialog*) { return 0; };
            dialogs::hooks().message = [](const dialogs::MessageRequest&) { return 1; };
            // The list is run once and then positioned for each opening, because edit mode opens
            // on the report the list stands on.
            const auto list = DE1().run(QStringLiteral("sqlRevize_SQL"));
            QList<double> opening, adding;
            for (int i = 0; i < kRuns; ++i) {
                // The ids run 1,000, 3,000, … 39,000, all within the 50,000 reports.
                const qint32 id = 1000 + 2000 * i;
                list->MoveFirst();
                list->Find(QStringLiteral("id = %1").arg(id));
                // The list's position and Module1().aktualni_revize are set together, so both
                // point at the same report.
                Module1().aktualni_revize = id;
                QElapsedTimer t;
                // Only the editor's construction and Form_Load are timed; positioning the list is
                // not.
                t.start();
                frmRevizeTNS_form_edit editor(frmRevizeTNS_form_edit::Mode::Edit);
                editor.Form_Load();
                opening << t.nsecsElapsed() / 1e6;
            }
            for (int i = 0; i < kRuns; ++i) {
                frmRevizeTNS_form_edit editor(frmRevizeTNS_form_edit::Mode::Add);
                editor.Form_Load();
                editor.cmbProvozovatel()->setText(QStringLiteral("Teplárna"));
                editor.cmbStredisko()->setText(QStringLiteral("Sever"));
                editor.cmbRevize_druh()->setText(QStringLiteral("Provozní revize"));
                const auto vessels = DE1().recordset(QStringLiteral("sqlTNS_specifikace"));
                vessels->MoveFirst();
                // Each run moves to the i-th vessel of the vessel recordset, so successive new
                // reports cover different vessels.
                vessels->Move(i);
                editor.setVesselBoxes(QStringLiteral("Nádoba"), QString(), QString(), QString());
                editor.aktualizuj_specifikaci_tns();
                editor.aktualizuj_prostory_tns();
                QElapsedTimer t;
                t.start();
                // Only the click is timed; filling in the fields beforehand is not.
                editor.Command1(0)->click();
                adding << t.nsecsElapsed() / 1e6;
                // A run counts only when the editor ended as SavedAndNext; any other ending aborts
                // the benchmark.
                if (editor.ending() != frmRevizeTNS_form_edit::Ending::SavedAndNext)
                    throw RuntimeError(1, QStringLiteral("the report was not saved"));
            }
            out << "reports: " << kReports << ", runs: " << kRuns << "\n";
            windowbench::report(out, "edit-mode opening", opening);
            windowbench::report(out, "\"Přidat\" of a three-space report", adding);
        }
        // The list and every editor are released before the connection closes, since they all live
        // inside the braces above.
        DE1().close();
        return 0;
    });
}
