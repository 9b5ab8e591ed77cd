#pragma once
#include "platform/data/Recordset.h"

#include <QSqlQuery>
#include <functional>

namespace data {

// Adjusts one value as it is read (for example ISO date text into QDate); column is its index.
using ValueReader = std::function<QVariant(int column, const QVariant& value)>;

// Reads every remaining row of an executed query into a snapshot for a recordset.
RecordsetData snapshotOf(QSqlQuery& query, const ValueReader& read = {});

}  // namespace data
