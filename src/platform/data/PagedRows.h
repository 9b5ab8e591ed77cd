#pragma once
#include "platform/data/RecordsetModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace data {

// A row's place in a reader's order: the values it is ordered by, its id last.
using RowKey = QVariantList;

// Reads a long list a block at a time, by key. Every call runs its statement to the end and
// finishes it, so nothing stays open between blocks.
class BlockReader {
public:
    virtual ~BlockReader() = default;

    // The fields of each row, in order.
    virtual QStringList columns() const = 0;
    virtual int count() = 0;
    // Up to limit rows that follow after (from the first row when none), in the order.
    virtual QList<QVariantList> rowsAfter(const std::optional<RowKey>& after, int limit) = 0;
    // Up to limit rows just before `before`, in the order.
    virtual QList<QVariantList> rowsBefore(const RowKey& before, int limit) = 0;
    // Up to limit rows from a 0-based position in the order: a jump, where no key near it is known.
    virtual QList<QVariantList> rowsAt(int position, int limit) = 0;
    virtual RowKey keyOf(const QVariantList& row) const = 0;
    // Orders by the field, then by id; an empty field orders by id alone. Raises for a field
    // it cannot order by.
    virtual void setOrder(const QString& field) = 0;
};

// Lets a view show a long list that a block reader reads: rows come in blocks as the view
// asks for them, and only the latest few blocks are kept.
class PagedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PagedRowsModel(QObject* parent = nullptr);
    ~PagedRowsModel() override;

    // Counts the reader's rows and shows them in the model's order; nullptr shows nothing.
    void setReader(std::shared_ptr<BlockReader> reader);
    std::shared_ptr<BlockReader> reader() const;
    void setColumns(const QList<ModelColumn>& columns);

    // The field the rows are ordered by ("" by id); kept for the next reader. A new order
    // counts the rows again and reads them anew.
    QString order() const;
    void setOrder(const QString& field);

    void setBlockSize(int rows);
    int blockSize() const;
    void setKeptBlocks(int blocks);
    int rowsHeld() const;   // rows kept in memory now

    // The row's values by field (case-insensitive); reads its block when it is not kept.
    QVariant value(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A block could not be read; its rows show empty.
    void readFailed(int number, const QString& description) const;

private:
    struct Block {
        QList<QVariantList> rows;
        quint64 used = 0;
    };

    void forget();
    void mapColumns();
    const QVariantList* rowAt(int row) const;
    const Block& block(int index) const;
    QList<QVariantList> readBlock(int index) const;
    void keep(int index, QList<QVariantList> rows) const;

    std::shared_ptr<BlockReader> reader_;
    QList<ModelColumn> columns_;
    QList<int> fieldIndex_;
    QString order_;
    int count_ = 0;
    int blockSize_ = 100;
    int keptBlocks_ = 6;
    mutable std::map<int, Block> blocks_;
    mutable std::map<int, RowKey> keysBefore_;   // block index: the key of the row before its first
    mutable quint64 uses_ = 0;
};

}  // namespace data
