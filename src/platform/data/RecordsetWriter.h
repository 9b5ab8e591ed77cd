#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace data {

// One row change as the recordset hands it to its writer.
struct RowWrite {
    QStringList columns;     // all columns of the recordset, in order
    QVariantList original;   // values as last read or written (empty for an insert)
    QVariantList current;    // values now (for a delete: the same as original)
    QList<int> changed;      // indexes of the columns changed since the row was read

    QVariant originalValue(const QString& column) const;
    QVariant currentValue(const QString& column) const;
    int indexOf(const QString& column) const;   // case-insensitive, -1 when missing
};

// Stores the rows of an editable recordset, one row at a time, with optimistic
// concurrency: a write that finds the row changed or deleted by someone else raises
// RuntimeError(errors::rowConflict) and changes nothing.
class RecordsetWriter {
public:
    virtual ~RecordsetWriter() = default;

    // Returns the values the database filled in (for example the new key), by column name.
    virtual QVariantMap insertRow(const RowWrite& row) = 0;
    // Matches the key and the original values of the changed columns.
    virtual void updateRow(const RowWrite& row) = 0;
    // Matches the key and the original values of every column, so that a row changed meanwhile stays.
    virtual void deleteRow(const RowWrite& row) = 0;
    // The row as the database holds it now, found as an update finds it; nullopt when it is gone.
    virtual std::optional<QVariantMap> storedRow(const RowWrite& row) = 0;
};

// Stores nothing: the changes stay in the recordset, for values that belong to one window.
class UnstoredWriter : public RecordsetWriter {
public:
    QVariantMap insertRow(const RowWrite&) override { return {}; }
    void updateRow(const RowWrite&) override {}
    void deleteRow(const RowWrite&) override {}
    std::optional<QVariantMap> storedRow(const RowWrite& row) override;
};

}  // namespace data
