#pragma once
#include "platform/report/DataReport.h"

namespace vessels {

// The defects overview of one vessel over the hierarchy of sqlRevize_priprava: a group per
// pressure space, a group per report covering it, a line per defect. The report-header labels
// Label1, Label7, Label8 and Label9 take the vessel, its numbers and its operator and centre.
report::DataReport rptRevize_priprava_zavady();

}  // namespace vessels
