#pragma once
#include "platform/report/DataReport.h"

namespace inspections {

// The findings protocol with prices over sqlZjistovaci_protokol_report: the group "firma" per
// protocol, a line per item ordered by evidence number, the total in a double frame.
report::DataReport rptZjistovaci_protokol_report();

}  // namespace inspections
