#pragma once
#include "platform/report/DataReport.h"

// The four printouts of the current test: the question sheets for inspectors and for staff,
// the answer key and the evaluation. Each is a fresh report over the rows it is given.
namespace library {

report::DataReport rptTestyOtazky_revizaci();
report::DataReport rptTestyOtazky_obsluhy();
report::DataReport rptTestyOdpovedi();
report::DataReport rptTestyZkouseni();

}  // namespace library
