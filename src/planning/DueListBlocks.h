#pragma once
#include "platform/data/PagedRows.h"

#include <QSqlDatabase>
#include <QString>

// The work table RevizeNeprovedene read a block at a time, by key: the sort field (a Null as
// the least value; texts on the embedded engine in the recordsets' Czech order) and then the
// row's id, so the desktop never holds the whole list.
namespace planning {

class DueListBlocks : public data::BlockReader {
public:
    // Reads through the named connection, looked up at every read.
    explicit DueListBlocks(QString connectionName);

    QStringList columns() const override;
    int count() override;
    QList<QVariantList> rowsAfter(const std::optional<data::RowKey>& after, int limit) override;
    QList<QVariantList> rowsBefore(const data::RowKey& before, int limit) override;
    QList<QVariantList> rowsAt(int position, int limit) override;
    data::RowKey keyOf(const QVariantList& row) const override;
    void setOrder(const QString& field) override;

private:
    QString select(const QString& where, bool descending, int limit) const;
    QList<QVariantList> rows(const QString& sql, const data::RowKey& key);

    QString connectionName_;
    QString keyExpression_;   // empty: by id alone
};

}  // namespace planning
