/*
 * Looks up RowWrite values by column name, and gives the writer that stores nothing its re-read,
 * which just returns the row's current values.
 */
#include "platform/data/RecordsetWriter.h"

namespace data {

int RowWrite::indexOf(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowWrite::originalValue(const QString& column) const
{
    // An unknown column gives index -1, and QList::value(-1) returns a default QVariant instead of
    // failing.
    return original.value(indexOf(column));
}

QVariant RowWrite::currentValue(const QString& column) const
{
    return current.value(indexOf(column));
}

std::optional<QVariantMap> UnstoredWriter::storedRow(const RowWrite& row)
{
    QVariantMap values;
    for (int i = 0; i < row.columns.size(); ++i)
        values.insert(row.columns[i], row.current.value(i));
    return values;
}

}  // namespace data
