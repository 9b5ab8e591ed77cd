/*
 * Builds the column sets of the vessel and space grids, and the helpers that bind a window's grids
 * to the shared lists of DE1. Each binding helper takes the window's rebinding counter and raises
 * it through a RebindGuard for its whole run. That way the row changes it causes, such as clearing
 * the data member or moving to a row, can be told from the user's. runIntoGrid closes the command,
 * runs it again and rebinds. holdOwnList runs it again only when listRunFor finds the list last
 * run for another argument. The last command window is kept in one function-local static, which
 * starts at Register.
 */
#include "VesselGrids.h"

#include "core/catalogue/Catalogue.h"
#include "platform/data/Recordset.h"

#include <QApplication>

namespace vessels {

// Qt style sheets for the caption labels: both keep white bold text and differ only in the
// background colour.
const QString kIdleCaption = QStringLiteral(
    "QLabel { background-color: rgb(128, 128, 255); color: white; font-weight: bold; }");
const QString kFocusedCaption = QStringLiteral(
    "QLabel { background-color: rgb(0, 0, 192); color: white; font-weight: bold; }");

QList<data::GridColumn> vesselColumns()
{
    // Widths are in twips, as applySpaceWidthRule's 2020 and 2250 are. A width of 0 marks a hidden
    // column, here indices 5 to 9. The two flag entries carry "Ano" and "Ne" as their last two
    // strings.
    return {{QStringLiteral("Ev. číslo"), QStringLiteral("tns_evidencni_cislo"), 1100},
            {QStringLiteral("Název"), QStringLiteral("tns_nazev"), 2200},
            {QStringLiteral("Umístění"), QStringLiteral("umisteni"), 1700},
            {QStringLiteral("Výr. číslo"), QStringLiteral("tns_vyr_cislo"), 1200},
            {QStringLiteral("Výrobce"), QStringLiteral("vyrobce"), 1600},
            {QStringLiteral("id_strediska"), QStringLiteral("id_strediska"), 0},
            {QStringLiteral("zodp_prijmeni"), QStringLiteral("zodp_prijmeni"), 0},
            {QStringLiteral("zodp_jmeno"), QStringLiteral("zodp_jmeno"), 0},
            {QStringLiteral("zodp_rodcislo"), QStringLiteral("zodp_rodcislo"), 0},
            {QStringLiteral("id"), QStringLiteral("id"), 0},
            {QStringLiteral("Vyřazena"), QStringLiteral("vyrazena"), 800, {}, QStringLiteral("Ano"), QStringLiteral("Ne")},
            {QStringLiteral("Mimo provoz"), QStringLiteral("mimo_provoz"), 1000, {}, QStringLiteral("Ano"), QStringLiteral("Ne")},
            {QStringLiteral("Poznámka"), QStringLiteral("poznamka"), 1500}};
}

QList<data::GridColumn> spaceColumns()
{
    // Index 2 is the name column that applySpaceWidthRule narrows. Its 2250 here equals that
    // rule's width for fewer than three rows.
    return {{QStringLiteral("id"), QStringLiteral("id"), 0},
            {QStringLiteral("id_tns"), QStringLiteral("id_tns"), 0},
            {QStringLiteral("Název"), QStringLiteral("tns_nazev"), 2250},
            {QStringLiteral("Vyhrazený?"), QStringLiteral("vyhrazeny"), 900, {}, QStringLiteral("Ano"), QStringLiteral("Ne")},
            {QStringLiteral("Výrobní číslo"), QStringLiteral("tns_vyr_cislo"), 1300},
            {QStringLiteral("Rok výroby"), QStringLiteral("tns_rok_vyroby"), 900},
            {QStringLiteral("Objem [L]"), QStringLiteral("tns_objem"), 900},
            {QStringLiteral("Prac. tlak [MPa]"), QStringLiteral("tns_max_prac_pretlak"), 1200},
            {QStringLiteral("Zkuš. tlak [MPa]"), QStringLiteral("tns_zkusebni_pretlak"), 1200},
            {QStringLiteral("Prac. látka"), QStringLiteral("tns_prac_latka"), 1100},
            {QStringLiteral("Teplota [°C]"), QStringLiteral("tns_max_prac_teplota"), 1000},
            {QStringLiteral("Datum VyR "), QStringLiteral("datum_vychozi"), 0},
            {QStringLiteral("Datum 1.TZ"), QStringLiteral("datum_1_tz"), 0},
            {QStringLiteral("perioda_provoz"), QStringLiteral("perioda_provoz"), 0},
            {QStringLiteral("perioda_vnitrni"), QStringLiteral("perioda_vnitrni"), 0},
            {QStringLiteral("perioda_tesnost"), QStringLiteral("perioda_tesnost"), 0},
            {QStringLiteral("perioda_tlak"), QStringLiteral("perioda_tlak"), 0}};
}

bool vesselDialogIsActive()
{
    // activeModalWidget gives null when no modal widget is up, so the test is false then. The
    // match is by object name only.
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == QLatin1String("frmTNS_specifikace");
}

void applySpaceWidthRule(data::DataGrid* spaces)
{
    const auto rs = spaces->recordset();
    // A missing or closed recordset counts as few rows. Example: 2 spaces give ScrollNone and a
    // width of 2250; 3 spaces give ScrollVertical and 2020, which leaves 230 twips for the bar.
    const bool many = rs && rs->isOpen() && rs->RecordCount() >= 3;
    spaces->setScrollBars(many ? data::DataGrid::ScrollVertical : data::DataGrid::ScrollNone);
    spaces->setColumnWidth(2, many ? 2020 : 2250);
}

void rebindGrid(data::DataGrid* grid, const QString& command, int& rebinding)
{
    RebindGuard guard(rebinding);
    // The data member is cleared first so that setting the same command again still goes through a
    // fresh binding to the re-run recordset.
    grid->setDataMember(QString());
    grid->setDataMember(command);
}

void runIntoGrid(const QString& command, qint32 argument, data::DataGrid* grid, int& rebinding)
{
    // The command's open recordset is closed before DE1 runs it with the single argument. Only
    // then is the grid bound to the new result.
    Zavri_recordset(command);
    DE1().run(command, {argument});
    rebindGrid(grid, command, rebinding);
}

void runIntoGridAt(const QString& command, qint32 argument, data::DataGrid* grid, const QVariant& id, int& rebinding)
{
    // This guard spans both the re-run and the row move, so the MoveFirst fallback is not taken
    // for the user's either.
    RebindGuard guard(rebinding);
    runIntoGrid(command, argument, grid, rebinding);
    const auto list = grid->recordset();
    // No row move happens on a closed list. The id is tried first; the first row is used only when
    // that fails and the list has rows, so an empty list is left alone.
    if (list && list->isOpen() && !moveToId(*list, id) && list->RecordCount() > 0)
        list->MoveFirst();
}

bool listRunFor(const QString& command, qint32 argument)
{
    // True only when exactly one argument was last used and it equals argument as a 64-bit
    // integer. Example: a list last run with {12} matches 12, but a run with two arguments never
    // matches.
    const auto rs = DE1().recordset(command);
    const QVariantList last = DE1().lastArguments(command);
    return rs && rs->isOpen() && last.size() == 1 && last[0].toLongLong() == argument;
}

void holdOwnList(data::DataGrid* grid, const QString& command, qint32 argument, const QVariant& id, int& rebinding)
{
    RebindGuard guard(rebinding);
    // When the list is ours it is not run again, so its current row, which other windows bound to
    // the same list also see, stays put. The grid is only rebound when it shows another command.
    const bool ours = listRunFor(command, argument);
    if (!ours)
        runIntoGrid(command, argument, grid, rebinding);
    else if (grid->DataMember() != command)
        rebindGrid(grid, command, rebinding);
    const auto list = grid->recordset();
    // The first-row fallback applies only after a re-run. On a held list a missing id leaves the
    // current row where it is.
    if (list && list->isOpen() && !moveToId(*list, id) && !ours && list->RecordCount() > 0)
        list->MoveFirst();
}

namespace {
CommandWindow& lastCommandWindow()
{
    // One value for the whole program, Register until setCommandWindow changes it.
    static CommandWindow window = CommandWindow::Register;
    return window;
}
}  // namespace

void setCommandWindow(CommandWindow window)
{
    lastCommandWindow() = window;
}

CommandWindow commandWindow()
{
    return lastCommandWindow();
}

}  // namespace vessels
