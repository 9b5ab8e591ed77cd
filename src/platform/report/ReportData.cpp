/*
 * Implements the report's row source: lookup by name on the abstract ReportData, and TableData, an
 * in-memory table whose rows may each own a child table. Name lookups go through columnIndex,
 * which scans columns() case-insensitively, so the string overload of value works for any subclass
 * that supplies the index overload. Child tables are held by shared pointer, and setChild hands
 * back the stored table so a builder can keep filling it.
 */
#include "ReportData.h"

namespace report {

// Scans a copy of columns() and stops at the first match, so with both "Name" and "NAME" present
// the lower index wins.
int ReportData::columnIndex(const QString& name) const
{
    const QStringList names = columns();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ReportData::value(int row, const QString& name) const
{
    const int column = columnIndex(name);
    return column < 0 ? QVariant() : value(row, column);
}

TableData::TableData(QStringList columns, QList<QVariantList> rows)
    : columns_(std::move(columns)), rows_(std::move(rows))
{
}

QVariant TableData::value(int row, int column) const
{
    // An out-of-range row or column, including a row shorter than the column list, gives an
    // invalid QVariant instead of failing.
    if (row < 0 || row >= rows_.size())
        return {};
    const QVariantList& values = rows_.at(row);
    return column >= 0 && column < values.size() ? values.at(column) : QVariant();
}

const ReportData* TableData::child(int row) const
{
    // children_ only reaches as far as the highest row given a child; rows past its end and slots
    // never filled both give nullptr.
    if (row < 0 || row >= int(children_.size()))
        return nullptr;
    return children_[size_t(row)].get();
}

void TableData::appendRow(QVariantList row) { rows_.append(std::move(row)); }

TableData& TableData::setChild(int row, std::shared_ptr<TableData> child)
{
    // Growing to row + 1 leaves any skipped slots empty; an existing child of that row is
    // replaced.
    if (int(children_.size()) <= row)
        children_.resize(size_t(row) + 1);
    children_[size_t(row)] = std::move(child);
    return *children_[size_t(row)];
}

TableData& TableData::setChild(int row, QStringList columns, QList<QVariantList> rows)
{
    return setChild(row, std::make_shared<TableData>(std::move(columns), std::move(rows)));
}

}  // namespace report
