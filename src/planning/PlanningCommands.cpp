#include "PlanningCommands.h"

#include "frmRevizeNeprovedene.h"
#include "core/mainwindow/frmMain.h"

void registerPlanning(frmMain& main, frmPlocha* /*desktop*/)
{
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuRevizeNeprovedene"), [m] { frmRevizeNeprovedene::open(*m); });
}
