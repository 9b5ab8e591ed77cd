#include "PaintedWhileBusy.h"

#include <QCoreApplication>
#include <QEvent>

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

}  // namespace

PaintedWhileBusy::PaintedWhileBusy() : keeper_(&paintPending)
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
    return isUserInput(event->type()) || QObject::eventFilter(watched, event);
}
