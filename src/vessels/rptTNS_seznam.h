#pragma once
#include "platform/report/DataReport.h"

namespace vessels {

// The list of a centre's vessels over sqlTNS_specifikace_podle_osoby_zodp; the report-header
// label Label7 takes the operator and centre.
report::DataReport rptTNS_seznam();

}  // namespace vessels
