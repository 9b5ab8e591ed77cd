#pragma once
#include "platform/report/ReportData.h"
#include "reports/ReportRecord.h"

#include <QList>
#include <array>
#include <functional>
#include <memory>

// Archive rows read by id for the exports.
namespace archive {

struct ArchiveRows {
    std::shared_ptr<const report::ReportData> rows;
    std::array<int, reports::columnCount> index{};   // where each archive column stands in rows; -1 when absent
    int idIndex = -1;

    // Takes rows read elsewhere; their columns are found by name once.
    explicit ArchiveRows(std::shared_ptr<const report::ReportData> table = std::make_shared<report::TableData>());
    int count() const { return rows->rowCount(); }
    QVariant value(int row, reports::Column column) const { return rows->value(row, index[column]); }
    qint32 id(int row) const { return rows->value(row, idIndex).toInt(); }
};

// Reads these columns (and the id) of the rows of these ids, a batch at a time, and hands
// each batch to use in the order of the ids. A missing id is left out; returns how many were.
int readArchiveRows(const QList<qint32>& ids, const QList<reports::Column>& columns,
                    const std::function<void(const ArchiveRows&)>& use);

}  // namespace archive
