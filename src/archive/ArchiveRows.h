#pragma once
#include "platform/report/ReportData.h"

#include <QList>
#include <memory>

// Archive rows read by id for the exports.
namespace archive {

struct ArchiveRows {
    std::shared_ptr<report::TableData> rows;   // every column, in the order of the ids asked for
    int missing = 0;                           // ids that no row has (any more)
};

// Reads the rows of these ids, a batch at a time; a missing id is counted and left out.
ArchiveRows readArchiveRows(const QList<qint32>& ids);

}  // namespace archive
