#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace report {

// The rows a report reads: named columns, values by row, and for group hierarchies the
// child rows of each row. A recordset adapts to this by handing over a snapshot.
class ReportData {
public:
    virtual ~ReportData() = default;

    virtual QStringList columns() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
    // The rows one level down that belong to a row; nullptr when there are none.
    virtual const ReportData* child(int row) const { return nullptr; }

    int columnIndex(const QString& name) const;  // case-insensitive; -1 when missing
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    QVariant value(int row, const QString& name) const;  // invalid when the column is missing
};

// A plain in-memory table.
class TableData : public ReportData {
public:
    TableData() = default;
    TableData(QStringList columns, QList<QVariantList> rows);

    QStringList columns() const override { return columns_; }
    int rowCount() const override { return int(rows_.size()); }
    QVariant value(int row, int column) const override;
    const ReportData* child(int row) const override;
    using ReportData::value;

    void appendRow(QVariantList row);
    // Gives a row its child rows (one level of a group hierarchy); returns the child table.
    TableData& setChild(int row, std::shared_ptr<TableData> child);
    TableData& setChild(int row, QStringList columns, QList<QVariantList> rows);

private:
    QStringList columns_;
    QList<QVariantList> rows_;
    std::vector<std::shared_ptr<TableData>> children_;
};

}  // namespace report
