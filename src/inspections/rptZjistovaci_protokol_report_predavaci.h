#pragma once
#include "platform/report/DataReport.h"

namespace inspections {

// The handover protocol over sqlZjistovaci_protokol_report: the findings protocol without
// its number, account, prices and total.
report::DataReport rptZjistovaci_protokol_report_predavaci();

}  // namespace inspections
