#pragma once
#include "platform/report/DataReport.h"

// The inspection-report layouts, each a fresh report without data: the seven standard
// layouts and their customer variants with the inspection body's band.
namespace reports {

report::DataReport rptRevizeVychozi4();
report::DataReport rptRevizeProvozni4();
report::DataReport rptRevizePrvniProvozni();
report::DataReport rptRevizeStavebni2();
report::DataReport rptRevizeTesnost();
report::DataReport rptRevizeTlak();
report::DataReport rptRevizeVnitrni();

report::DataReport rptRevizeVychozi4_Harvel();
report::DataReport rptRevizeProvozni4_Harvel();
report::DataReport rptRevizePrvniProvozni_Harvel();
report::DataReport rptRevizeStavebni2_Harvel();
report::DataReport rptRevizeTesnost_Harvel();
report::DataReport rptRevizeTlak_Harvel();
report::DataReport rptRevizeVnitrni_Harvel();

}  // namespace reports
