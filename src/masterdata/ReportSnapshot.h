#pragma once
#include "platform/report/ReportData.h"

#include <memory>

namespace data {
class Recordset;
}

namespace masterdata {

// The rows in view of a recordset, copied for a report (the report keeps them when the
// shared recordset is run again). A closed or missing recordset gives no rows.
std::shared_ptr<report::TableData> snapshotOf(const data::Recordset* recordset);

}  // namespace masterdata
