#pragma once
#include "platform/report/DataReport.h"

namespace inspections {

// The batch defect report over the hierarchy of sqlRevizeHromadna: a framed header per report
// (operator, centre, number, date, inspector, vessel) and a line per state line of its child
// revize_stav. The report-header labels lblICO, lblFirma, lblAdresa and lblDIC take the firm.
report::DataReport rptRevizeHromadna();

}  // namespace inspections
