// Times the company window on the embedded engine: its opening with 20 inspectors, 500
// template price items and 300 texts in each list of frequent texts, and the copy of the
// 500-item template onto an operator's list of 500 items.
//   revize-bench-company --create FILE   builds the database
//   revize-bench-company FILE            opens the window, copies, prints the times
#include "masterdata/frmFirma.h"
#include "core/bench/WindowBench.h"
#include "core/catalogue/Catalogue.h"
#include "database/connection/Connection.h"
#include "database/procedures/Registry.h"
#include "database/schema/Schema.h"
#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace {

// Row counts the database is filled with; kOperator is the id of the one operator, whose own list
// receives the copy.
constexpr int kInspectors = 20;
constexpr int kItems = 500;
constexpr int kTexts = 300;
constexpr int kOperator = 1;

// Builds the schema and fills it in one transaction, so the 1000 price rows, 20 inspectors and 900
// texts are committed together.
void create(QSqlDatabase& db)
{
    schema::createSchema(db);
    procedures::Context c(db);
    c.execute(QStringLiteral("BEGIN"));
    c.execute(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (?, 'Teplárna')"), {kOperator});
    for (int i = 1; i <= kInspectors; ++i)
        c.execute(QStringLiteral("INSERT INTO revizaci (prijmeni, jmeno, titul, cis_opr_tns) VALUES (?, 'Petr', 'Ing.', ?)"),
                  {QStringLiteral("Dvořák %1").arg(i), QStringLiteral("TNS-%1").arg(i)});
    const QString item = QStringLiteral("INSERT INTO cenik (id_provozovatel, kod, ukon, objem_min, objem_max, cena, "
                                        "koruny, cena_procenta) VALUES (?, ?, ?, ?, ?, ?, 1, 0)");
    for (int i = 1; i <= kItems; ++i) {
        const QString code = QStringLiteral("K%1").arg(i);
        // Each code gets a template item with a Null operator id and an operator's item with the
        // same volume range but price i * 90. For i = 3, code K3 covers 30 to 39 at 300 in the
        // template and 270 for the operator.
        c.execute(item, {QVariant(), code, QStringLiteral("Tlaková zkouška %1").arg(i), i * 10, i * 10 + 9, i * 100});
        c.execute(item, {kOperator, code, QStringLiteral("Stará položka %1").arg(i), i * 10, i * 10 + 9, i * 90});
    }
    for (int i = 1; i <= kTexts; ++i) {
        // Defect texts fall into seven groups, 0 to 6, by i % 7.
        c.execute(QStringLiteral("INSERT INTO zavady (id_skupiny, text, pridat) VALUES (?, ?, 0)"),
                  {i % 7, QStringLiteral("Zjištění číslo %1").arg(i)});
        c.execute(QStringLiteral("INSERT INTO doporuceni (text, pridat) VALUES (?, 0)"),
                  {QStringLiteral("Doporučení číslo %1").arg(i)});
        c.execute(QStringLiteral("INSERT INTO vyjadreni (text, pridat) VALUES (?, 0)"),
                  {QStringLiteral("Vyjádření číslo %1").arg(i)});
    }
    c.execute(QStringLiteral("COMMIT"));
}

// A grid with no open recordset reports -1, so a list that failed to load stands apart from an
// empty one.
int rows(data::DataGrid* grid)
{
    const auto rs = grid->recordset();
    return rs && rs->isOpen() ? rs->RecordCount() : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(argc, argv, "revize-bench-company", create, [](QTextStream& out) {
        QElapsedTimer timer;
        timer.start();
        // The opening time covers construction, Form_Load and Form_Activate together.
        auto* w = new frmFirma(nullptr);
        w->Form_Load();
        w->Form_Activate();
        out << "opening (" << rows(w->grdRevizaci()) << " inspectors, " << rows(w->grdCenik()) << " template items, "
            << rows(w->grdZavady()) << "/" << rows(w->grdDoporuceni()) << "/" << rows(w->grdVyjadreni())
            << " texts): " << timer.nsecsElapsed() / 1e6 << " ms\n";
        // Each list again, as the window reads and binds it.
        const std::pair<data::DataGrid*, const char*> lists[] = {
            {w->grdRevizaci(), "sqlRevizaci_SQL"},   {w->grdCenik(), "sqlCenik_vzor"},
            {w->grdZavady(), "sqlZavady_nastaveni"}, {w->grdDoporuceni(), "sqlDoporuceni_zdroj"},
            {w->grdVyjadreni(), "sqlVyjadreni"}};
        for (const auto& [grid, command] : lists) {
            timer.restart();
            // Each list is closed, run again, and its grid's data member cleared and then set, so
            // each time covers both the read and the binding.
            Zavri_recordset(QString::fromLatin1(command));
            DE1().run(QString::fromLatin1(command));
            grid->setDataMember(QString());
            grid->setDataMember(QString::fromLatin1(command));
            out << "  " << command << " (" << rows(grid) << " rows): " << timer.nsecsElapsed() / 1e6 << " ms\n";
        }
        timer.restart();
        // The operator already holds an item of every template code, K1 to K500, when the copy
        // runs.
        DE1().run(QStringLiteral("spCenik_kopirovat"), {kOperator, 0});
        out << "copy of the template onto an operator's list of " << kItems << " items: " << timer.nsecsElapsed() / 1e6
            << " ms\n";
        // The window has no parent, so it is deleted here.
        delete w;
    });
}
