#pragma once
#include "platform/data/RecordsetModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>

namespace data {

// What a block reader read, with the mark of the list it read it from. A reader gives each list
// its source is written with a mark of its own, so that reads under one mark read one list.
struct CountedRows {
    int count = 0;
    QVariant list;
};

struct RowsRead {
    QList<QVariantList> rows;
    QVariant list;
};

// Reads a long list a block at a time by position. Every call runs its statements to the end
// and finishes them, so nothing stays open between blocks.
class BlockReader {
public:
    virtual ~BlockReader() = default;

    // The fields of each row, in order.
    virtual QStringList columns() const = 0;
    // Reads the list's order anew and gives its number of rows; the positions of rowsAt follow it.
    virtual CountedRows count() = 0;
    // The rows at 0-based positions from position on, up to limit of them (fewer only at the
    // end), read with the mark of their list; a row gone since count() is an empty list in its place.
    virtual RowsRead rowsAt(int position, int limit) = 0;
    // The number of rows and the mark of the list the source holds now, read without its rows.
    virtual CountedRows currentList() = 0;
    // Orders by the field, then by id, from the next count() on; an empty field orders by id
    // alone. Raises for a field it cannot order by.
    virtual void setOrder(const QString& field) = 0;
};

// Lets a view show a long list that a block reader reads: rows come in blocks as the view
// asks for them, and only the latest few blocks are kept. The blocks kept are of one list: a
// block read from another list (written anew since it was counted, or with rows of it gone)
// drops them all, and the rows show empty until the list is counted and read again.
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

    // Counts the rows and reads them again when the reader's list is not the one counted or
    // holds another number of rows, so that what the view shows next is the list as it is now.
    void followList();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A block could not be read; its rows show empty.
    void readFailed(int number, const QString& description) const;
    // A block was read from another list: the rows are counted and read again once the view
    // has drawn.
    void listChangedSinceCount() const;
    // The rows were counted and read again after the reader's list changed.
    void rowsReadAgain() const;

private:
    struct Block {
        QList<QVariantList> rows;
        quint64 used = 0;
    };

    void reload();
    void reloadIfChanged();
    void counted(const CountedRows& rows);
    void forget() const;
    void mapColumns();
    const QVariantList* rowAt(int row) const;
    const Block* block(int index) const;
    void keep(int index, QList<QVariantList> rows) const;

    std::shared_ptr<BlockReader> reader_;
    QList<ModelColumn> columns_;
    QList<int> fieldIndex_;
    QString order_;
    int count_ = 0;
    QVariant list_;   // the mark of the list counted
    int blockSize_ = 100;
    int keptBlocks_ = 6;
    mutable std::map<int, Block> blocks_;
    mutable quint64 uses_ = 0;
    mutable bool listChanged_ = false;   // a block came from another list: nothing shown until read again
};

}  // namespace data
