#include "InspectionCommands.h"

#include "ReportList.h"
#include "frmRevizeTNS_form_edit.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerInspections(frmMain& main, frmPlocha* desktop)
{
    inspections::registerReportList(main, desktop);
    if (desktop)
        desktop->setButtonCommand(5, [] { inspections::addReports(); });
}
