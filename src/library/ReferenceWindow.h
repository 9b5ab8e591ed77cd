#pragma once
#include <QObject>
#include <QRect>
#include <functional>

class QLabel;
class QWidget;

namespace data {
class DataCombo;
class DataGrid;
}

// What the windows of the knowledge base share: caption labels, the combo's Validate on leaving
// it, Enter in it, binding a grid anew to its command, and a Tab keystroke.
namespace library {

// A caption label at its design place, widened when the caption needs more room.
QLabel* captionLabel(QWidget* parent, const char* name, const QString& caption, const QRect& rect);

// Calls validate when the focus leaves the combo (not for its own list popping up) and onEnter
// for an Enter key, which then goes on to the combo as usual.
void watchComboKeys(data::DataCombo* combo, std::function<void()> validate, std::function<void()> onEnter);

// The data member set to "" and then to the command, the grid refreshed and rebound.
void bindAnew(data::DataGrid* grid, const QString& command);

// Sends a Tab keystroke to the window that holds the widget with the focus.
void sendTab(QWidget* window);

}  // namespace library
