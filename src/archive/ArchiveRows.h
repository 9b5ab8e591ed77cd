#pragma once
#include "platform/report/ReportData.h"
#include "reports/ReportRecord.h"

#include <QList>
#include <array>
#include <memory>

// Archive rows read by id for the exports.
namespace archive {

struct ArchiveRows {
    std::shared_ptr<report::TableData> rows;   // every column, in the order of the ids asked for
    int missing = 0;                           // ids that no row has (any more)
    std::array<int, reports::columnCount> index{};   // where each archive column stands in rows

    // Takes rows read elsewhere; their columns are found by name once.
    explicit ArchiveRows(std::shared_ptr<report::TableData> table = std::make_shared<report::TableData>());
    int count() const { return rows->rowCount(); }
    QVariant value(int row, reports::Column column) const { return rows->value(row, index[column]); }
    qint32 id(int row) const;
};

// Reads the rows of these ids, a batch at a time; a missing id is counted and left out.
ArchiveRows readArchiveRows(const QList<qint32>& ids);

}  // namespace archive
