/*
 * Copies every row of an open recordset, from row 0 up to RecordCount, together with its column
 * names, into a new shared table for a report.
 */
#include "ReportSnapshot.h"

#include "platform/data/Recordset.h"

namespace masterdata {

std::shared_ptr<report::TableData> snapshotOf(const data::Recordset* recordset)
{
    if (!recordset || !recordset->isOpen())
        return std::make_shared<report::TableData>();
    QList<QVariantList> rows;
    for (int row = 0; row < recordset->RecordCount(); ++row)
        rows.append(recordset->rowAt(row));
    return std::make_shared<report::TableData>(recordset->columnNames(), rows);
}

}  // namespace masterdata
