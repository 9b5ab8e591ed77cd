#pragma once
#include "platform/data/RecordsetWriter.h"

#include <QSqlDatabase>

class QSqlError;

namespace data {

// True for a key, foreign key, unique, check or not-null violation reported by the driver.
bool isIntegrityViolation(const QSqlError& error, const QString& driverName);

// The program holds ids in int: an insert that would give table a larger id is refused with this.
QString noFreeIdMessage(const QString& table);
// True when error is such a refusal: the server's sequence at its end (SQLSTATE 2200H), or the
// embedded file's guard, which raises noFreeIdMessage itself. The caller names the table it wrote.
bool isNoFreeIdRefusal(const QSqlError& error, const QString& driverName);

// Writes the rows of one table with an integer key (default "id") over a connection,
// with bound values only. Recordset columns that the table lacks are not written; rows
// without the key column are found by their original values. A refused statement raises
// errors::integrityViolation for a broken rule, errors::commandFailed otherwise.
class SqlTableWriter : public RecordsetWriter {
public:
    SqlTableWriter(QSqlDatabase database, QString table, QString keyColumn = QStringLiteral("id"));

    QVariantMap insertRow(const RowWrite& row) override;
    void updateRow(const RowWrite& row) override;
    void deleteRow(const RowWrite& row) override;

    const QString& table() const { return table_; }
    const QString& keyColumn() const { return key_; }

private:
    QSqlDatabase db_;
    QString table_;
    QString key_;
};

}  // namespace data
