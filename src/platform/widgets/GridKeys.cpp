/*
 * Saves and restores a grid's current row and selected rows by the values of a key field rather
 * than by bookmarks, reading those values from the grid's recordset while it is open. Kept
 * captures the current key and the selected keys when it is made; restore moves to the saved key
 * and reselects only the keys still present. A missing key column, or a closed or absent
 * recordset, gives no marks and no move.
 */
#include "platform/widgets/GridKeys.h"

#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QHash>

namespace data::gridkeys {

namespace {

std::shared_ptr<Recordset> openRecordset(const DataGrid& grid)
{
    const auto rs = grid.recordset();
    return rs && rs->isOpen() ? rs : nullptr;
}

// Bookmarks of the rows in view by their key.
QHash<qint64, int> bookmarksByKey(const Recordset& rs, const QString& keyField)
{
    QHash<qint64, int> out;
    const int column = rs.columnIndex(keyField);
    // A missing key field gives column -1, so no rows are read and the map stays empty; for a
    // duplicate key, the last row's bookmark replaces the earlier ones.
    for (int row = 0; column >= 0 && row < rs.RecordCount(); ++row)
        out.insert(rs.valueAt(row, column).toLongLong(), rs.bookmarkAt(row));
    return out;
}

}  // namespace

QList<qint64> marked(const DataGrid& grid, const QString& keyField)
{
    QList<qint64> keys;
    const auto rs = openRecordset(grid);
    const int column = rs ? rs->columnIndex(keyField) : -1;
    if (column < 0)
        return keys;
    for (int bookmark : grid.SelBookmarks()) {
        const int row = rs->viewRowOfBookmark(bookmark);
        // Selected bookmarks that are no longer in view are skipped.
        if (row >= 0)
            keys << rs->valueAt(row, column).toLongLong();
    }
    return keys;
}

void mark(DataGrid& grid, const QList<qint64>& keys, const QString& keyField)
{
    const auto rs = openRecordset(grid);
    if (!rs)
        return;
    const QHash<qint64, int> bookmarks = bookmarksByKey(*rs, keyField);
    QList<int> rows;
    for (qint64 key : keys)
        if (const auto it = bookmarks.constFind(key); it != bookmarks.cend())
            rows << it.value();
    grid.setSelBookmarks(rows);
}

bool moveTo(DataGrid& grid, qint64 key, const QString& keyField)
{
    const auto rs = openRecordset(grid);
    if (!rs)
        return false;
    const QHash<qint64, int> bookmarks = bookmarksByKey(*rs, keyField);
    const auto it = bookmarks.constFind(key);
    if (it == bookmarks.cend())
        return false;
    rs->setBookmark(it.value());
    return true;
}

Kept::Kept(const DataGrid& grid, QString keyField) : keyField_(std::move(keyField))
{
    const auto rs = openRecordset(grid);
    hadCurrent_ = rs && rs->currentViewRow() >= 0;
    current_ = hadCurrent_ ? rs->field(keyField_).toLongLong() : 0;
    marked_ = marked(grid, keyField_);
}

void Kept::restore(DataGrid& grid) const
{
    // Without a current row at capture no move is tried; the marks are restored either way, an
    // empty list included.
    if (hadCurrent_)
        moveTo(grid, current_, keyField_);
    mark(grid, marked_, keyField_);
}

}  // namespace data::gridkeys
