#pragma once
#include "DueListRebuild.h"
#include "platform/report/DataReport.h"

#include <QVariantMap>

#include <functional>

namespace report {
class ReportPreview;
}

// The printout of the due and overdue inspections: the shared list in its current order under
// a header describing the computation that wrote it.
namespace planning {

// The layout, with an empty header.
report::DataReport rptRevizeNeprovedene();

// Fills the header: the horizon and the operator and centre blocks. names holds the fields of
// sqlProvozovatelStrediska's row for the stored ids; no computation leaves the date blank.
void fillDueListHeader(report::DataReport& report, const std::optional<DueListComputation>& computation,
                       const QVariantMap& names);

// Runs the list again (keeping its sort), reads the stored choices and the names of their
// operator and centre, all at one moment, and shows the printout; "tisk" is told for every
// page laid out.
report::ReportPreview* printDueList();

// Tests: runs in printDueList once the list's rows are read, before the choices that head them.
void setDueListRowsReadHook(std::function<void()> hook);

}  // namespace planning
