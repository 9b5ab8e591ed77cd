#pragma once
#include "PlanComputation.h"
#include "platform/report/DataReport.h"

#include <QVariantMap>

// The six landscape printouts of the inspection plan over the work table Revize_plan; each is
// made fresh with its own page. Header labels are filled by the caller.
namespace report {
class ReportPreview;
}

namespace planning {

report::DataReport rptRevizePlanR();          // by centre, annual
report::DataReport rptRevizePlan();           // by centre, long-term, years 1 to 6
report::DataReport rptRevizePlan2();          // by centre, long-term, years 7 to 11
report::DataReport rptRevizePlanPrehled();    // by centre, last and next dates
report::DataReport rptRevizePlanR_revizak();  // by inspector, annual
report::DataReport rptRevizePlanM_revizak();  // by inspector, monthly

// The row of sqlProvozovatelStrediska for these ids, field name (lower case) → value.
QVariantMap operatorAndCentre(qint32 stredisko, qint32 provozovatel);

// Puts the eight operator and centre fields into the page header's lbl_p_… and lbl_s_… labels.
void setOperatorAndCentre(report::DataReport& report, const QVariantMap& names);

// A field of the detail whose values must print whole in their narrow column (the order
// number): the largest of a few smaller font sizes that holds every value on one line; when
// even the smallest does not, the smallest, wrapping.
void fitToValues(report::DataReport& report, const report::ReportData& rows, const QString& field);

// Rebuilds Revize_plan for the request and opens the printout of its mode with its header
// filled (two previews for the long-term plan): the rows written and the operator and centre
// that head them are read in the rebuild's transaction, at one moment, before another
// workstation can write the table. inspector is the name the window shows.
QList<report::ReportPreview*> printPlan(const PlanRequest& request, const QString& inspector);

}  // namespace planning
