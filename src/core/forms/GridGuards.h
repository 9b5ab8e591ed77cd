#pragma once

class QWidget;
namespace data {
class DataGrid;
}  // namespace data

// The checks a window with master and detail grids makes before it takes a row change for the user's.
namespace gridguards {

// The application's active form is window: no other dialog is up, and among the main window's
// children this one is active. A modal window is no other form when window lies in it.
bool isActiveForm(const QWidget* window);

// The focus of form lies on grid (its view or a child).
bool isActiveControl(const QWidget* form, const data::DataGrid* grid);

// A vertical scroll bar from three rows on, else none.
void setScrollBarsByRows(data::DataGrid* grid);

}  // namespace gridguards
