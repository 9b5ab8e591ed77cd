#include "CoreWindows.h"

#include "ErrorLog.h"
#include "Module1.h"
#include "Startup.h"
#include "forms/frmZaloha.h"
#include "catalogue/Catalogue.h"
#include "forms/frmPlocha.h"
#include "mainwindow/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// After a restore the other windows would show the old rows: all but the desktop and the
// backup window close, and what start-up read once is read again.
void afterRestore(frmMain& main, const QWidget* backupWindow)
{
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        if (sub->widget() != backupWindow && !qobject_cast<frmPlocha*>(sub->widget()))
            sub->close();
    }
    logEscaped(QStringLiteral("frmZaloha.cmdRestore_Click()"),
               [] { Module1().ico_firmy = startup::catalogueServices().companyIco(); });
}

// The menu's backup window: one modeless child window, maximized; its "Konec" closes it.
void showBackupChild(frmMain& main)
{
    static QPointer<frmZaloha> form;
    if (form) {
        main.showChild(form, true);
        return;
    }
    form = new frmZaloha;
    // The form fills the maximized window: its controls keep their places from the top left.
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->setOwnConnectionName(catalogue::DataEnvironment::connectionName());
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = main.showChild(form, true);
    QObject::connect(form, &QDialog::finished, sub, &QMdiSubWindow::close);
    QObject::connect(form, &frmZaloha::restored, &main, [&main, sub] { afterRestore(main, sub->widget()); });
}

}  // namespace

void registerCoreWindows(frmMain& main)
{
    main.setBackupOffer([&main] { showBackupWindow(&main); });
    main.setCloseAllRecordsets([] { DE1().reset(); });
    main.setHandler(QStringLiteral("mnuZalohovani"), [&main] { showBackupChild(main); });
}
