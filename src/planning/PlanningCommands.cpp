/*
 * Binds the menu entries of the overdue inspections and of the plan to their windows. Only when a
 * desktop is given, its button 6 opens the plan window with false.
 */
#include "PlanningCommands.h"

#include "frmRevizeNeprovedene.h"
#include "frmRevizePlan.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerPlanning(frmMain& main, frmPlocha* desktop)
{
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuRevizeNeprovedene"), [m] { frmRevizeNeprovedene::open(*m); });
    main.setHandler(QStringLiteral("mnuRevizePlan"), [m] { frmRevizePlan::open(*m, true); });
    if (desktop)
        desktop->setButtonCommand(6, [m] { frmRevizePlan::open(*m, false); });
}
