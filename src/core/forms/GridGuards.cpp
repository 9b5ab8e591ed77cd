/*
 * Checks whether a window and one of its grids have the user's attention, and sets a grid's scroll
 * bars from its row count.
 */
#include "GridGuards.h"

#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

namespace gridguards {

bool isActiveForm(const QWidget* window)
{
    // Any modal widget other than this window's own top level means another dialog is up.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window->window())
        return false;
    const auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
    // A window outside an MDI sub-window, or in one with no area, counts as active.
    return !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
}

bool isActiveControl(const QWidget* form, const data::DataGrid* grid)
{
    const QWidget* focus = form->focusWidget();
    return focus && (focus == grid || focus == grid->view() || grid->isAncestorOf(focus));
}

void setScrollBarsByRows(data::DataGrid* grid)
{
    const auto rs = grid->recordset();
    // For example, 2 rows give no scroll bar and 3 give a vertical one; a missing or closed
    // recordset gives none.
    grid->setScrollBars(rs && rs->isOpen() && rs->RecordCount() >= 3 ? data::DataGrid::ScrollVertical
                                                                       : data::DataGrid::ScrollNone);
}

}  // namespace gridguards
