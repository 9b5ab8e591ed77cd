#include "LibraryCommands.h"

#include "frmTesty.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerLibrary(frmMain& main, frmPlocha* desktop)
{
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuTesty"), [m] { frmTesty::open(*m); });
    if (desktop) {
        desktop->setButtonCommand(3, [m] { frmTesty::open(*m); });
    }
}
