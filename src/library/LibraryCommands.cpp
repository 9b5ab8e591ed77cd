/*
 * Binds the knowledge base's windows to the main window's menu handlers and, when a desktop is
 * given, to its numbered buttons. Each lambda holds a pointer to main, so main must outlive the
 * handlers. The laws window gets false from the menu and true from the desktop button.
 */
#include "LibraryCommands.h"

#include "frmImportTestu.h"
#include "frmTechnicke_normy.h"
#include "frmTesty.h"
#include "frmZakony.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerLibrary(frmMain& main, frmPlocha* desktop)
{
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuTesty"), [m] { frmTesty::open(*m); });
    main.setHandler(QStringLiteral("mnuPravni_predpisy"), [m] { frmZakony::open(*m, false); });
    main.setHandler(QStringLiteral("mnuNormy"), [m] { frmTechnicke_normy::open(*m); });
    // A separate window with a fixed frame: it has no maximized state to take.
    main.setHandler(QStringLiteral("mnuImportTestovýchOtázek"), [] { frmImportTestu::open(); });
    // Without a desktop only the menu items are bound.
    if (desktop) {
        desktop->setButtonCommand(3, [m] { frmTesty::open(*m); });
        desktop->setButtonCommand(9, [m] { frmZakony::open(*m, true); });
        desktop->setButtonCommand(13, [m] { frmTechnicke_normy::open(*m); });
    }
}
