#pragma once
#include "platform/report/ReportData.h"

#include <memory>

namespace data {
class Recordset;
}

namespace report {

// The rows in view of a recordset, copied for a report (the report keeps them when the
// shared recordset is run again), each with the rows of its first child result, to any
// depth. The recordset's current row does not move. A closed or missing one gives no rows.
std::shared_ptr<TableData> snapshotOf(const data::Recordset* recordset);

}  // namespace report
