#pragma once
#include <functional>

class QMdiArea;
class QWidget;

namespace forms {

// Runs activate each time the user comes back to form, a child window of area: when its
// sub-window becomes the active one, and when the program's window becomes active again with
// form in front (after a preview, a dialog or another program). Once for each return; the
// return through the program's window runs after its event and not while a modal window is
// up. The watch ends with form.
void onActivate(QWidget* form, QMdiArea* area, std::function<void()> activate);

// Closes form with its frame when it is a child window of the main window, else form alone.
void closeWindow(QWidget* form);

}  // namespace forms
