/*
 * Opens the shared report list under its filters and runs the report commands on it, each of which
 * re-runs the list and then puts the cursor back on a definite report. currentPlace records the
 * current report's id and its row counted from 1. requeryList closes and re-runs the query,
 * carrying the grid's marks across by id. returnTo seeks the report by id and, failing that, goes
 * to the row, clamped to the rows left. Each command captures the place, acts, re-runs the list
 * and returns, in that order; popup commands first call takeShownRow so the place is read from the
 * row the user actually sees. registerReportList connects these functions to the main window's
 * items and to the desktop's button 7.
 */
#include "ReportList.h"

#include "InspectionRecord.h"
#include "ReportCommands.h"
#include "frmRevizeTNS_form_edit.h"
#include "frmRevizeTNS_form_new.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/DateBox.h"
#include "platform/MessageText.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridKeys.h"
#include "platform/data/Recordset.h"
#include "platform/data/RefusedWrite.h"

#include <QAction>

namespace inspections {

namespace {

// Marks are carried across a re-query by this column, because after the list is run again only the
// ids still match the rows that were marked.
const QString kId = QStringLiteral("id");
const QString kUnbilled = QStringLiteral("fakturovano = false");
const QString kUnprinted = QStringLiteral("vytistena = false");
// The filter of the "all reports" view: rows whose fakturovano is false or true.
const QString kAll = QStringLiteral("fakturovano = false or fakturovano = true");
const QString kUnbilledCaption = QStringLiteral("Seznam nefakturovaných revizních zpráv");

// A recordset that is missing and one that is closed both come back as nullptr, so every caller
// treats them alike as "no list".
std::shared_ptr<data::Recordset> openList()
{
    const auto rs = DE1().recordset(kReportList);
    return rs && rs->isOpen() ? rs : nullptr;
}

// A popup command acts on the row the user sees, even within the row-change delay.
void takeShownRow()
{
    // When the list window is not loaded there is no pending row change to apply.
    if (auto* window = frmRevizeTNS_form_new::instance())
        window->runPendingRowChange();
}

// The list's current row, which delete and print act on; raises when there is none.
std::shared_ptr<data::Recordset> listWithRow()
{
    // Delete and print need a report to act on, so a missing list and a list without a current row
    // both raise a noCurrentRow error instead of returning.
    const auto rs = openList();
    if (!rs || rs->currentViewRow() < 0)
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Seznam revizí nemá aktuální řádek."),
                           QStringLiteral("frmRevizeTNS_form_new"));
    return rs;
}

// The report's stored columns as the list shows them on its current row (the inspector as his id).
QVariantMap reportAsListed(const data::Recordset& rs)
{
    QVariantMap asRead;
    for (const QString& column : storedColumns()) {
        // The list shows the inspector under the column revizak, so the stored column provedl is
        // read from there. Stored columns the list does not show are left out of the map, so
        // deleteReport compares only the columns that are shown.
        const int at = rs.columnIndex(column == QLatin1String("provedl") ? QStringLiteral("revizak") : column);
        if (at >= 0)
            asRead.insert(column, rs.field(at));
    }
    return asRead;
}

}  // namespace

ListPlace currentPlace()
{
    const auto rs = openList();
    // A closed list or one with no current row gives the default place {0, 0}.
    if (!rs || rs->currentViewRow() < 0)
        return {};
    // The view row is 0-based, so adding 1 makes the first row 1 and leaves 0 meaning "none".
    return {rs->field(QStringLiteral("id")).toLongLong(), rs->currentViewRow() + 1};
}

void requeryList()
{
    auto* window = frmRevizeTNS_form_new::instance();
    // The marks are read before the recordset is closed, because the grid is rebound to the newly
    // run list afterwards.
    const QList<qint64> marked = window ? data::gridkeys::marked(*window->grdRevize(), kId) : QList<qint64>();
    Zavri_recordset(kReportList);
    DE1().run(kReportList);
    if (window) {
        window->grdRevize()->setDataMember(kReportList);
        // The marks are applied again by id, so a marked report that the new run no longer shows
        // simply stays unmarked.
        data::gridkeys::mark(*window->grdRevize(), marked, kId);
    }
}

bool returnTo(const ListPlace& place)
{
    const auto rs = openList();
    // An empty or missing list has nothing to move to, so neither the id nor the row is tried.
    if (!rs || rs->RecordCount() == 0)
        return false;
    if (place.id != 0) {
        // The search starts from the first row, so it covers the whole list wherever the cursor
        // stood. Eof after Find means the id was not found.
        rs->MoveFirst();
        rs->Find(QStringLiteral("id = %1").arg(place.id));
        if (!rs->Eof())
            return true;
    }
    // A row of 0 means no row was known, so there is no fallback position.
    if (place.row <= 0)
        return false;
    // Example: with place.row 12 and 10 records left, the cursor goes to row 10, the last one.
    rs->setAbsolutePosition(std::min(place.row, rs->RecordCount()));
    return true;
}

void openArchive(frmMain& main)
{
    frmRevizeTNS_form_new::open(main);
}

void openUnbilled(frmMain& main)
{
    frmRevizeTNS_form_new& window = frmRevizeTNS_form_new::open(main);
    // The sort by operator name is set on the list before the unbilled view is applied.
    window.list()->setSort(QStringLiteral("provozovatel_nazev ASC"));
    window.applyView(kUnbilled, kUnbilledCaption, false, 20);
}

void openUnprinted(frmMain& main)
{
    frmRevizeTNS_form_new::open(main).applyView(kUnprinted, QStringLiteral("Seznam nevytištěných revizních zpráv"),
                                                 false, 11);
}

void showUnbilled(frmMain& main)
{
    // Errors are handled under this label, which names the menu item's click handler.
    runHandled(QStringLiteral("frmMain.mnuRevize_nefakturovane_Click()"), [&main] {
        frmRevizeTNS_form_new::form(main).applyView(kUnbilled, kUnbilledCaption, false, 9);
    });
}

void showAllReports(frmMain& main)
{
    runHandled(QStringLiteral("frmMain.mnuRevize_všechny_Click()"), [&main] {
        frmRevizeTNS_form_new::form(main).applyView(kAll, QStringLiteral("Seznam revizních zpráv"), true, 20);
    });
}

void openUnfiltered(frmMain& main)
{
    // The list is about to be shown unfiltered, so "all reports" is disabled and "unbilled" is
    // enabled.
    main.action(QStringLiteral("mnuRevize_všechny"))->setEnabled(false);
    main.action(QStringLiteral("mnuRevize_nefakturovane"))->setEnabled(true);
    frmRevizeTNS_form_new& window = frmRevizeTNS_form_new::form(main);
    window.list()->setFilter(QString());
    // The filter is cleared and the recordset closed before the grid is rebound, so the grid does
    // not keep the old filtered rows.
    Zavri_recordset(kReportList);
    window.grdRevize()->setDataMember(kReportList);
    main.showChild(&window, true);
}

void newReports()
{
    // The place is taken before the editor runs. It serves as the fallback when the editor's last
    // report is not in view.
    const ListPlace before = currentPlace();
    addReports();
    // Without the list loaded, its next opening runs the query anyway.
    if (!frmRevizeTNS_form_new::instance())
        return;
    requeryList();
    // Row 0 means only the id is tried. Module1().aktualni_revize holds the report the editor last
    // set.
    if (!returnTo({Module1().aktualni_revize, 0}))
        returnTo(before);
}

void editCurrentReport()
{
    runHandled(QStringLiteral("frmMain.mnuRevize_opravit_Click()"), [] {
        takeShownRow();
        // Captured before the editor runs, because the re-query that follows moves the cursor.
        const ListPlace kept = currentPlace();
        editReport();
        requeryList();
        // Opened without a current row, the list goes to its last row.
        if (!returnTo(kept) && kept.row == 0) {
            if (const auto rs = openList(); rs && rs->RecordCount() > 0)
                rs->MoveLast();
        }
    });
}

void copyCurrentReport()
{
    runHandled(QStringLiteral("frmMain.mnuRevize_kopie_Click()"), [] {
        takeShownRow();
        const ListPlace kept = currentPlace();
        // The copy is made from Module1().aktualni_revize, not from kept.id.
        const qint64 copy = copyReport(Module1().aktualni_revize);
        requeryList();
        // The cursor lands on the copy when the view shows it; otherwise it stays on the same row
        // number as before.
        returnTo({copy, kept.row});
    });
}

void deleteCurrentReport()
{
    runHandled(QStringLiteral("frmMain.mnuRevize_smazat_Click()"), [] {
        takeShownRow();
        const auto rs = listWithRow();
        // The report number is shortened before it goes into the confirmation text.
        const QString number = messagetext::shortenedOutsideText(boxes::boxText(rs->field(QStringLiteral("cislo"))));
        if (dialogs::MsgBox(QStringLiteral("Opravdu smazat revizní zprávu číslo: ") + number + QStringLiteral("?"),
                            dialogs::vbYesNo + dialogs::vbCritical + dialogs::vbDefaultButton2,
                            QStringLiteral(" Varování")) != dialogs::vbYes)
            return;
        const ListPlace deleted = currentPlace();
        // The current row's bookmark is saved in Module1().ulozeny_radek before the delete.
        Module1().ulozeny_radek = rs->Bookmark();
        // The row before the deleted one, or the first row.
        const int row = std::max(deleted.row - 1, 1);
        // valueAt is 0-based, so the row before the deleted one is at index deleted.row - 2.
        // Example: deleting row 5 aims at row 4 and at the id at index 3. Deleting row 1 gives row
        // 1 and id 0, so only the row is tried, and it lands on the row that moved up into first
        // place.
        const qint64 before =
            deleted.row > 1 ? rs->valueAt(deleted.row - 2, rs->columnIndex(QStringLiteral("id"))).toLongLong() : 0;
        try {
            deleteReport(deleted.id, reportAsListed(*rs));
        } catch (const RuntimeError& e) {
            // Errors other than a row conflict go on to runHandled.
            if (e.number() != data::errors::rowConflict)
                throw;
            // Changed meanwhile at another workstation: it stays, shown as stored, to be deleted knowingly.
            const data::RefusedWrite refusal = data::classifyRefusal(
                e.number(), e.description(), data::WriteKind::Delete, deleted.row - 1, [&] {
                    requeryList();
                    return returnTo({deleted.id, 0});
                });
            // When the report had already been deleted elsewhere, the cursor goes to its
            // neighbour, just as after a successful delete.
            if (refusal.kind == data::RefusedWrite::Kind::DeletedMeanwhile)
                returnTo({before, row});
            // Every kind of refusal is reported, and the command ends here. The callback has
            // already re-run the list, so no second re-query follows.
            dialogs::MsgBox(data::refusalMessage(refusal), dialogs::vbExclamation);
            return;
        }
        requeryList();
        returnTo({before, row});
    });
}

void printCurrentReport()
{
    runHandled(QStringLiteral("frmMain.mnuRevize_tisk_Click()"), [] {
        takeShownRow();
        const auto rs = listWithRow();
        const ListPlace kept = currentPlace();
        // printReport's result is not used. The list is re-run whatever happens, so that a printed
        // mark shows up.
        printReport(kept.id, rs->field(QStringLiteral("provozovatel_nazev")).toString());
        Module1().ulozeny_radek = rs->Bookmark();
        requeryList();
        returnTo(kept);
    });
}

void printSelectedDefects(frmMain& main)
{
    runHandled(QStringLiteral("frmMain.mnuRevize_hromadny_zapis_Click()"), [&main] {
        takeShownRow();
        const ListPlace kept = currentPlace();
        // No re-query follows, and returnTo puts the cursor back on the report that was current
        // before the batch print.
        printBatchDefects(frmRevizeTNS_form_new::form(main).selectedReportIds());
        returnTo(kept);
    });
}

void registerReportList(frmMain& main, frmPlocha* desktop)
{
    // The handlers hold a pointer to main, so main must outlive every handler registered here.
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuTNSrevize"), [m] { openArchive(*m); });
    main.setHandler(QStringLiteral("mnuFakturace"), [m] { openUnbilled(*m); });
    main.setHandler(QStringLiteral("mnuHromadna_revize"), [m] { openUnprinted(*m); });
    main.setHandler(QStringLiteral("mnuRevize_nefakturovane"), [m] { showUnbilled(*m); });
    main.setHandler(QStringLiteral("mnuRevize_všechny"), [m] { showAllReports(*m); });
    main.setHandler(QStringLiteral("mnuRevize_nova"), [] { newReports(); });
    main.setHandler(QStringLiteral("mnuRevize_opravit"), [] { editCurrentReport(); });
    main.setHandler(QStringLiteral("mnuRevize_kopie"), [] { copyCurrentReport(); });
    main.setHandler(QStringLiteral("mnuRevize_smazat"), [] { deleteCurrentReport(); });
    main.setHandler(QStringLiteral("mnuRevize_tisk"), [] { printCurrentReport(); });
    main.setHandler(QStringLiteral("mnuRevize_hromadny_zapis"), [m] { printSelectedDefects(*m); });
    // The desktop is optional. Without it, only the main window's items are connected.
    if (desktop)
        desktop->setButtonCommand(7, [m] { openUnfiltered(*m); });
}

}  // namespace inspections
