#include "CoreWindows.h"

#include "backup/frmZaloha.h"
#include "catalogue/Catalogue.h"
#include "mainwindow/frmMain.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace {

// The menu's backup window: one modeless child window, maximized; its "Konec" closes it.
void showBackupChild(frmMain& main)
{
    static QPointer<frmZaloha> form;
    if (form) {
        main.showChild(form, true);
        return;
    }
    form = new frmZaloha;
    form->setOwnConnectionName(catalogue::DataEnvironment::connectionName());
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = main.showChild(form, true);
    QObject::connect(form, &QDialog::finished, sub, &QMdiSubWindow::close);
}

}  // namespace

void registerCoreWindows(frmMain& main)
{
    main.setBackupOffer([&main] { showBackupWindow(&main); });
    main.setCloseAllRecordsets([] { DE1().reset(); });
    main.setHandler(QStringLiteral("mnuZalohovani"), [&main] { showBackupChild(main); });
}
