#include "PaintedWhileBusy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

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

// A window the user can close on its own: not a popup, a tooltip or a child widget.
QWidget* closableWindow(QObject* object)
{
    auto* widget = object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    return widget && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog) ? widget : nullptr;
}

}  // namespace

HeldCloses::HeldCloses(std::function<void()> told) : told_(std::move(told)) {}

HeldCloses::~HeldCloses()
{
    for (const QPointer<QWidget>& window : windows_) {
        if (window)
            QMetaObject::invokeMethod(window, [w = window.data()] { w->close(); }, Qt::QueuedConnection);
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
