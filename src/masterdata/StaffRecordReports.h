#pragma once
#include "platform/report/DataReport.h"

#include <QStringList>

// The staff training record and the re-examination record, as fresh layouts without data;
// both read one row of sqlObsluhy_podle_id.
namespace masterdata {

report::DataReport rptObsluhytns();
// Label26 and Label1 of the detail take the previous examination's date and record number.
report::DataReport rptObsluhytns_prezkouseni();

// The list of regulations a) to k) of each record.
QStringList trainingRegulations();
QStringList reexaminationRegulations();

}  // namespace masterdata
