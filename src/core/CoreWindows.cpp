#include "CoreWindows.h"

#include "backup/frmZaloha.h"
#include "catalogue/Catalogue.h"
#include "mainwindow/frmMain.h"

void registerCoreWindows(frmMain& main)
{
    main.setBackupOffer([&main] { showBackupWindow(&main); });
    main.setCloseAllRecordsets([] { DE1().reset(); });
    main.setHandler(QStringLiteral("mnuZalohovani"), [&main] { showBackupWindow(&main); });
}
