/*
 * Provides the base window shared by the wizard's steps and a lazily created single instance of
 * each step. Each step is a top-level WizardWindow that deletes itself on close, and instance()
 * keeps one QPointer per form type, so a step that was closed and deleted is rebuilt on the next
 * call. moveTo shows the next window before hiding the current one. wizardShown and hideWizard
 * find the steps by scanning the application's top-level widgets. The setup time limit is a
 * file-level value that is read back with a default.
 */
#include "Wizard.h"

#include "KalmisetModule.h"
#include "frmFinish.h"
#include "frmInstall.h"
#include "frmMain.h"
#include "frmStartUp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

namespace kalmiset {

namespace {

constexpr int kDefaultTimeLimitMs = 10 * 60 * 1000;
int timeLimitMs = 0;

// The static QPointer clears itself when its form is deleted through WA_DeleteOnClose, so the next
// call builds a fresh form instead of returning a dangling pointer.
template <typename Form>
Form* instance()
{
    static QPointer<Form> form;
    if (!form)
        form = new Form;
    return form;
}

}  // namespace

WizardWindow::WizardWindow(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Instalace databázového prostředí MSDE"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void WizardWindow::moveTo(QWidget* next)
{
    next->show();
    next->raise();
    next->activateWindow();
    hide();
}

void WizardWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (Module1().bPrikazovyRadek)
        endProgram();
}

frmStartUp* startUpStep() { return instance<frmStartUp>(); }
frmMain* folderStep() { return instance<frmMain>(); }
frmFinish* finishStep() { return instance<frmFinish>(); }
frmInstall* progressWindow() { return instance<frmInstall>(); }

bool wizardShown()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WizardWindow*>(w) && w->isVisible())
            return true;
    }
    return false;
}

void hideWizard()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WizardWindow*>(w))
            w->hide();
    }
}

void setSetupTimeLimit(int milliseconds) { timeLimitMs = milliseconds; }
// Zero or a negative value falls back to the default of 10 * 60 * 1000 = 600000 ms.
int setupTimeLimit() { return timeLimitMs > 0 ? timeLimitMs : kDefaultTimeLimitMs; }

}  // namespace kalmiset
