/*
 * Calls a form's activate function each time the user comes back to it, through a watch object
 * parented to the form that ends with it. The watch keeps a single away flag, set when another
 * sub-window activates or the main window deactivates, and cleared, with activate run, on the next
 * return. A return is seen either through the area's sub-window activation signal or through the
 * main window's activation event, the latter deferred to the event loop.
 */
#include "platform/widgets/FormActivation.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace forms {

namespace {

class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget* form, QMdiArea* area, std::function<void()> activate)
        : QObject(form), form_(form), area_(area), activate_(std::move(activate))
    {
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub->widget() == form_)
                comeBack();
            else
                away_ = true;
        });
        area->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (area_ && watched == area_->window()) {
            if (event->type() == QEvent::WindowDeactivate)
                away_ = true;
            else if (event->type() == QEvent::WindowActivate && away_ && inFront())
                QTimer::singleShot(0, this, [this] {
                    if (away_ && inFront() && !QApplication::activeModalWidget())
                        comeBack();
                });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool inFront() const
    {
        const QMdiSubWindow* sub = area_ ? area_->currentSubWindow() : nullptr;
        return sub && sub->widget() == form_;
    }

    void comeBack()
    {
        if (!away_)
            return;
        away_ = false;
        activate_();
    }

    QWidget* form_;
    QPointer<QMdiArea> area_;
    std::function<void()> activate_;
    bool away_ = true;   // the next activation is a return
};

}  // namespace

void closeWindow(QWidget* form)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        frame->close();
    else
        form->close();
}

void onActivate(QWidget* form, QMdiArea* area, std::function<void()> activate)
{
    new ActivationWatch(form, area, std::move(activate));
}

}  // namespace forms
