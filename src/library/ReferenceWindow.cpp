/*
 * Helpers that the knowledge-base windows share. Caption labels are placed at their design
 * rectangle and widened to fit. A small event filter attached to a combo turns Enter and leaving
 * the combo into callbacks. A grid is rebound to its command, and a Tab key press is sent to
 * whichever widget has the focus.
 */
#include "ReferenceWindow.h"

#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace library {

namespace {

// The filter is a child of the combo, so it is deleted with the combo and needs no other owner.
class ComboKeys : public QObject {
public:
    ComboKeys(data::DataCombo* combo, std::function<void()> validate, std::function<void()> onEnter)
        : QObject(combo), validate_(std::move(validate)), onEnter_(std::move(onEnter))
    {
        combo->installEventFilter(this);
        // An editable combo's key presses arrive at its line edit, so the filter watches that
        // widget as well.
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onEnter_)
                onEnter_();
        } else if (event->type() == QEvent::FocusOut && watched == parent()) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && validate_)
                validate_();
        }
        // Returning false lets every event continue to the combo unchanged.
        return false;
    }

private:
    std::function<void()> validate_;
    std::function<void()> onEnter_;
};

}  // namespace

QLabel* captionLabel(QWidget* parent, const char* name, const QString& caption, const QRect& rect)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    // Width is the larger of the design width and the caption's size hint; the height stays as
    // designed.
    label->resize(std::max(rect.width(), label->sizeHint().width()), rect.height());
    return label;
}

void watchComboKeys(data::DataCombo* combo, std::function<void()> validate, std::function<void()> onEnter)
{
    new ComboKeys(combo, std::move(validate), std::move(onEnter));
}

void bindAnew(data::DataGrid* grid, const QString& command)
{
    // Clearing the member first means the next assignment changes the value even when the command
    // is the same.
    grid->setDataMember(QString());
    grid->setDataMember(command);
    grid->Refresh();
    grid->ReBind();
}

void sendTab(QWidget* window)
{
    // When no widget has the focus, the key goes to the window itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace library
