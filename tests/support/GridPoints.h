#pragma once
#include "platform/widgets/DataGrid.h"

#include <QHeaderView>
#include <QPoint>
#include <QTableView>

// Where the user clicks on a data grid: a row's selector or one of its cells.
namespace gridpoints {

// The middle of the row's selector, on the selectors' viewport.
inline QPoint selector(data::DataGrid* grid, int row)
{
    const QHeaderView* selectors = grid->view()->verticalHeader();
    return QPoint(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
}

// The middle of the cell, on the grid's viewport.
inline QPoint cell(data::DataGrid* grid, int row, int column)
{
    QTableView* view = grid->view();
    return view->visualRect(view->model()->index(row, column)).center();
}

// The cell boxes open on the grid (a closed one is hidden until it goes).
inline int openCellBoxes(data::DataGrid* grid)
{
    int open = 0;
    for (const QWidget* box : grid->view()->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        open += box->isVisible() ? 1 : 0;
    return open;
}

}  // namespace gridpoints
