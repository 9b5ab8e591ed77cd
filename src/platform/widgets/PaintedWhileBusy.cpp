#include "PaintedWhileBusy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

void paintPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The widget that object shows: itself, or the one whose window-system window it is. The window
// system's close reaches the latter first, and alone when the widget is closing already (its close
// waits for a question or an offer).
QWidget* shownWidget(QObject* object)
{
    if (object->isWidgetType())
        return static_cast<QWidget*>(object);
    if (!object->isWindowType())
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto shown = std::find_if(windows.cbegin(), windows.cend(),
                                    [object](const QWidget* w) { return w->windowHandle() == object; });
    return shown == windows.cend() ? nullptr : *shown;
}

// A window the user can close on its own: not a popup, a tooltip or a child widget.
QWidget* closableWindow(QObject* object)
{
    QWidget* widget = shownWidget(object);
    return widget && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog) ? widget : nullptr;
}

// Closes a window whose close was held. One that stays open has its closing under way, waiting
// for a modal window of its own: that closes, and the closing goes on.
void closeHeld(QWidget* window)
{
    if (!window->close() || !window->isVisible())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* owner = modal ? modal->parentWidget() : nullptr; owner; owner = owner->parentWidget()) {
        if (owner == window) {
            modal->close();
            return;
        }
    }
}

}  // namespace

HeldCloses::HeldCloses(std::function<void()> told) : told_(std::move(told)) {}

HeldCloses::~HeldCloses()
{
    for (const QPointer<QWidget>& window : windows_) {
        if (window)
            QMetaObject::invokeMethod(window, [w = window.data()] { closeHeld(w); }, Qt::QueuedConnection);
    }
}

void HeldCloses::hold(QWidget* window)
{
    if (windows_.contains(window))
        return;
    windows_.append(window);
    if (windows_.size() == 1 && told_)
        told_();
}

PaintedWhileBusy::PaintedWhileBusy(HeldCloses& closes) : keeper_(&paintPending), closes_(closes)
{
    QCoreApplication::instance()->installEventFilter(this);
}

PaintedWhileBusy::~PaintedWhileBusy()
{
    // What came in since the last beat is dropped too.
    paintPending();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PaintedWhileBusy::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (QWidget* window = closableWindow(watched)) {
            event->ignore();
            closes_.hold(window);
            return true;
        }
    }
    return isUserInput(event->type()) || QObject::eventFilter(watched, event);
}
