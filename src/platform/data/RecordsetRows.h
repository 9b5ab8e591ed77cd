#pragma once
#include <QVariant>
#include <memory>

namespace data {

class Recordset;

// A current row that can be read: not before the first, after the last or just deleted.
bool hasCurrentRow(const std::shared_ptr<Recordset>& rs);

// The list is open and has a row.
bool isOpenWithRows(const std::shared_ptr<Recordset>& rs);

// Moves the recordset to the row whose "id" equals id; false (and no move) when no row has it.
bool moveToId(Recordset& rs, const QVariant& id);

}  // namespace data
