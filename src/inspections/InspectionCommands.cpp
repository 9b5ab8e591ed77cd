/*
 * Registers the report list, binds the invoicing menu to pricing the selected reports and, when a
 * desktop is given, its button 5 to adding reports.
 */
#include "InspectionCommands.h"

#include "ReportList.h"
#include "frmRevizeTNS_form_edit.h"
#include "frmRevize_fakturace.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"

void registerInspections(frmMain& main, frmPlocha* desktop)
{
    inspections::registerReportList(main, desktop);
    main.setHandler(QStringLiteral("mnuRevize_fakturace"), [] { inspections::priceSelectedReports(); });
    if (desktop)
        desktop->setButtonCommand(5, [] { inspections::addReports(); });
}
