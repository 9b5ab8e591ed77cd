/*
 * Copies an executed query's column names and its remaining rows into a RecordsetData, passing
 * each value through an optional reader.
 */
#include "platform/data/SqlSnapshot.h"

#include <QSqlRecord>

namespace data {

RecordsetData snapshotOf(QSqlQuery& query, const ValueReader& read)
{
    RecordsetData snapshot;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        snapshot.columns.append(record.fieldName(i));
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(read ? read(i, query.value(i)) : query.value(i));
        snapshot.rows.append(std::move(row));
    }
    return snapshot;
}

}  // namespace data
