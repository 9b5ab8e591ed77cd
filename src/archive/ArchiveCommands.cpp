/*
 * Wires both archive entry points to frmTiskRevizniZpravyzArchivu::open on the main window.
 */
#include "ArchiveCommands.h"

#include "frmTiskRevizniZpravyzArchivu.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerArchive(frmMain& main, frmPlocha* desktop)
{
    // Each lambda keeps this pointer, so main must outlive every handler.
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuArchiv_vytisknutych"), [m] { frmTiskRevizniZpravyzArchivu::open(*m); });
    if (desktop)
        desktop->setButtonCommand(10, [m] { frmTiskRevizniZpravyzArchivu::open(*m); });
}
