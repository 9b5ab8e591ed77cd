/*
 * Presents a BlockReader's rows as a table model that reads them on demand in blocks of blockSize_
 * rows and keeps at most keptBlocks_ of them, dropping the least recently used. The row count and
 * a list marker come from one count. A block that comes back short, with an empty row or from
 * another list flags the change, clears the blocks and emits listChangedSinceCount, whose queued
 * handler reloads later. Columns are matched to reader fields by name, ignoring case, once per
 * reset in fieldIndex_, and read errors surface as readFailed.
 */
#include "platform/data/PagedRows.h"

#include "platform/RuntimeError.h"

#include <algorithm>
#include <utility>

namespace data {

namespace {

// Where the field is among the names, letter case aside; -1 when it is not.
int indexOfField(const QStringList& names, const QString& field)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

PagedRowsModel::PagedRowsModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Queued, so the reload that resets the model runs from the event loop rather than inside the
    // data() call that found the change.
    connect(this, &PagedRowsModel::listChangedSinceCount, this, &PagedRowsModel::reloadIfChanged, Qt::QueuedConnection);
}

PagedRowsModel::~PagedRowsModel() = default;

void PagedRowsModel::setReader(std::shared_ptr<BlockReader> reader)
{
    beginResetModel();
    reader_ = std::move(reader);
    // Clears the previous reader's count and blocks before anything can throw.
    counted({});
    try {
        if (reader_) {
            reader_->setOrder(order_);
            counted(reader_->count());
        }
    } catch (...) {
        reader_.reset();
        mapColumns();
        endResetModel();
        throw;
    }
    mapColumns();
    endResetModel();
}

std::shared_ptr<BlockReader> PagedRowsModel::reader() const
{
    return reader_;
}

void PagedRowsModel::setColumns(const QList<ModelColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    mapColumns();
    endResetModel();
}

// Where each column's field is among the reader's.
void PagedRowsModel::mapColumns()
{
    fieldIndex_.clear();
    const QStringList fields = reader_ ? reader_->columns() : QStringList();
    for (const ModelColumn& c : columns_)
        fieldIndex_.append(indexOfField(fields, c.field));
}

QString PagedRowsModel::order() const
{
    return order_;
}

void PagedRowsModel::setOrder(const QString& field)
{
    if (reader_)
        reader_->setOrder(field);
    // Counted before the reset begins, so an exception leaves the model's count, blocks and order_
    // as they were.
    const CountedRows rows = reader_ ? reader_->count() : CountedRows{};
    beginResetModel();
    order_ = field;
    counted(rows);
    endResetModel();
}

// The rows counted: nothing read before them is kept.
void PagedRowsModel::counted(const CountedRows& rows)
{
    count_ = rows.count;
    list_ = rows.list;
    listChanged_ = false;
    forget();
}

// Counts the reader's rows anew and reads them again, as a new binding does.
void PagedRowsModel::reload()
{
    if (!reader_)
        return;
    CountedRows rows;
    try {
        rows = reader_->count();
    } catch (const RuntimeError& e) {
        // A failed count reports the error and leaves rows and blocks as they were.
        emit readFailed(e.number(), e.description());
        return;
    }
    beginResetModel();
    counted(rows);
    endResetModel();
    emit rowsReadAgain();
}

// A block read from another list asked for this; a step of the user may have read the list again since.
void PagedRowsModel::reloadIfChanged()
{
    if (listChanged_)
        reload();
}

void PagedRowsModel::followList()
{
    if (!reader_)
        return;
    if (!listChanged_) {
        try {
            const CountedRows now = reader_->currentList();
            // The same list and count mean there is nothing to read again.
            if (now.list == list_ && now.count == count_)
                return;
        } catch (const RuntimeError& e) {
            emit readFailed(e.number(), e.description());
            return;
        }
    }
    reload();
}

void PagedRowsModel::setBlockSize(int rows)
{
    beginResetModel();
    blockSize_ = std::max(rows, 1);
    // Block indices depend on the size, so every kept block is dropped.
    forget();
    endResetModel();
}

int PagedRowsModel::blockSize() const
{
    return blockSize_;
}

void PagedRowsModel::setKeptBlocks(int blocks)
{
    // A smaller limit takes effect at the next block kept.
    keptBlocks_ = std::max(blocks, 1);
}

int PagedRowsModel::rowsHeld() const
{
    int rows = 0;
    for (const auto& [index, b] : blocks_)
        rows += int(b.rows.size());
    return rows;
}

void PagedRowsModel::forget() const
{
    blocks_.clear();
}

// Keeps the block; the least recently used blocks go.
void PagedRowsModel::keep(int index, QList<QVariantList> rows) const
{
    // uses_ only grows, so the block just kept has the highest mark and is never the one evicted.
    blocks_[index] = Block{std::move(rows), ++uses_};
    while (int(blocks_.size()) > keptBlocks_) {
        const auto oldest = std::min_element(blocks_.begin(), blocks_.end(),
                                             [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        blocks_.erase(oldest);
    }
}

// The block, read when it is not kept; nullptr once a block came from another list than the one counted.
const PagedRowsModel::Block* PagedRowsModel::block(int index) const
{
    if (listChanged_)
        return nullptr;
    if (const auto kept = blocks_.find(index); kept != blocks_.end()) {
        kept->second.used = ++uses_;
        return &kept->second;
    }
    RowsRead read;
    try {
        read = reader_->rowsAt(index * blockSize_, blockSize_);
    } catch (const RuntimeError& e) {
        emit readFailed(e.number(), e.description());
        keep(index, {});   // shows empty rather than failing again at every paint
        return &blocks_.at(index);
    }
    // The rows this block must hold: with 250 rows and blocks of 100, block 2 expects min(100, 250
    // - 200) = 50.
    const qsizetype expected = std::min(blockSize_, count_ - index * blockSize_);
    const bool gone = read.rows.size() < expected || std::any_of(read.rows.cbegin(), read.rows.cend(),
                                                                 [](const QVariantList& row) { return row.isEmpty(); });
    // Fewer rows, an empty row or another list marker mean the counted rows no longer match;
    // nothing is kept until a reload clears the flag.
    if (gone || read.list != list_) {
        forget();
        listChanged_ = true;
        emit listChangedSinceCount();
        return nullptr;
    }
    keep(index, std::move(read.rows));
    return &blocks_.at(index);
}

const QVariantList* PagedRowsModel::rowAt(int row) const
{
    if (!reader_ || row < 0 || row >= count_)
        return nullptr;
    // Row 230 with blocks of 100 is row 30 of block 2.
    const Block* b = block(row / blockSize_);
    const int offset = row % blockSize_;
    // A failed read kept an empty block, so its rows give nullptr too.
    return b && offset < b->rows.size() ? &b->rows.at(offset) : nullptr;
}

QVariant PagedRowsModel::value(int row, const QString& field) const
{
    // Looks the field up among the reader's columns on each call, not through the model's columns.
    const int column = reader_ ? indexOfField(reader_->columns(), field) : -1;
    const QVariantList* values = column < 0 ? nullptr : rowAt(row);
    return values ? values->value(column) : QVariant();
}

int PagedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_;
}

int PagedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PagedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    const ModelColumn& column = columns_.at(index.column());
    // -1 marks a column whose field the reader lacks; such a column gets an invalid QVariant.
    const int field = fieldIndex_.value(index.column(), -1);
    const QVariantList* values = field < 0 ? nullptr : rowAt(index.row());
    const QVariant value = values ? values->value(field) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return RecordsetModel::displayText(value, column);
    case Qt::EditRole:
        return value;
    default:
        return QVariant::fromValue(RecordsetModel::alignmentOf(value, column));
    }
}

QVariant PagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString();   // row selectors carry no numbers
    // A section past the columns gives an empty caption.
    return columns_.value(section).caption;
}

}  // namespace data
