#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

namespace data {

class DataGrid;

// The current row and the marked rows of a grid, found by a key field's values (a row's id), so
// that they come back after the grid's recordset is read afresh or sorted.
namespace gridkeys {

// The keys of the marked rows, in the grid's order.
QList<qint64> marked(const DataGrid& grid, const QString& keyField);
// Marks the rows of these keys that are in view; the current row stays.
void mark(DataGrid& grid, const QList<qint64>& keys, const QString& keyField);
// Makes the row of this key current; false when it is not in view.
bool moveTo(DataGrid& grid, qint64 key, const QString& keyField);

// The current row and the marks, taken when made and put back by restore.
class Kept {
public:
    Kept(const DataGrid& grid, QString keyField);
    void restore(DataGrid& grid) const;

private:
    QString keyField_;
    bool hadCurrent_ = false;
    qint64 current_ = 0;
    QList<qint64> marked_;
};

}  // namespace gridkeys
}  // namespace data
