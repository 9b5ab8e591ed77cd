#pragma once
#include "platform/data/RecordsetWriter.h"

#include <QSqlDatabase>

namespace dbengine {

// Writes the rows of one table with an integer key (default "id") over a connection, and reads
// one back as stored, with bound values only. Recordset columns that the table lacks are not
// written; rows without the key column are found by their original values. An update matches the
// values it changes as they were read, a delete every value (a number, day or moment as the same
// one, whatever form the engine keeps it in). A refused statement raises
// data::errors::integrityViolation for a broken rule (isIntegrityViolation), data::errors::commandFailed
// otherwise; an insert refused for want of a free id says so (noFreeIdMessage), and a write that a
// table's guard refused is the SqlFailure of schema::kNewerSchema. A value written that the program
// does not store (requireStorable) refuses the write before any statement runs.
class SqlTableWriter : public data::RecordsetWriter {
public:
    SqlTableWriter(QSqlDatabase database, QString table, QString keyColumn = QStringLiteral("id"));

    QVariantMap insertRow(const data::RowWrite& row) override;
    void updateRow(const data::RowWrite& row) override;
    void deleteRow(const data::RowWrite& row) override;
    std::optional<QVariantMap> storedRow(const data::RowWrite& row) override;

    const QString& table() const { return table_; }
    const QString& keyColumn() const { return key_; }

private:
    QSqlDatabase db_;
    QString table_;
    QString key_;
};

}  // namespace dbengine
