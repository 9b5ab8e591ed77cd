#include "InspectionCommands.h"

#include "frmRevizeTNS_form_edit.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerInspections(frmMain& main, frmPlocha* desktop)
{
    main.setHandler(QStringLiteral("mnuRevize_nova"), [] { inspections::addReports(); });
    if (desktop)
        desktop->setButtonCommand(5, [] { inspections::addReports(); });
}
