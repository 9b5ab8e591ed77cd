#pragma once
#include "platform/data/PagedRows.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// The work table RevizeNeprovedene read a block at a time by the ids of its positions. A sort
// reads the ids in its order once: by the sort field (a Null as the least value; texts on the
// embedded engine in the recordsets' Czech order) and then by id. By id alone over consecutive
// ids, as a rebuild writes them, a position gives its id and nothing is kept.
// A list's mark is the number its rebuild gave it: it tells a block of the list counted from
// one of a list written anew since, whose ids start at 1 again. Rows deleted otherwise show as
// gaps in a block, and in the count that currentList() reads with the mark.
namespace planning {

class DueListBlocks : public data::BlockReader {
public:
    // Reads through the named connection, looked up at every read.
    explicit DueListBlocks(QString connectionName);

    QStringList columns() const override;
    data::CountedRows count() override;
    data::RowsRead rowsAt(int position, int limit) override;
    data::CountedRows currentList() override;
    void setOrder(const QString& field) override;

private:
    QSqlDatabase database() const;
    qint32 idAt(int position) const;
    std::vector<qint32> sortedIds(QSqlDatabase db) const;

    QString connectionName_;
    QString field_;                 // lower case; empty: by id
    int count_ = 0;
    qint32 firstId_ = 0;            // by id over consecutive ids: the first of them
    std::vector<qint32> ids_;       // else the ids in the order
};

}  // namespace planning
