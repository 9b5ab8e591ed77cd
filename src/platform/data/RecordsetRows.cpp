/*
 * Checks whether a recordset has a readable current row or any rows, and moves it to a row found
 * through its "id" column.
 */
#include "platform/data/RecordsetRows.h"

#include "platform/data/Recordset.h"

namespace data {

bool hasCurrentRow(const std::shared_ptr<Recordset>& rs)
{
    return rs && rs->isOpen() && !rs->Eof() && !rs->Bof() && rs->currentViewRow() >= 0;
}

bool isOpenWithRows(const std::shared_ptr<Recordset>& rs)
{
    return rs && rs->isOpen() && rs->RecordCount() > 0;
}

bool moveToId(Recordset& rs, const QVariant& id)
{
    const int idColumn = rs.columnIndex(QStringLiteral("id"));
    if (idColumn < 0 || id.isNull() || !id.isValid())
        return false;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        // Both sides compare as long long, so an id held as the text "42" finds the row whose id
        // is 42; the first match in view order wins.
        if (rs.valueAt(row, idColumn).toLongLong() == id.toLongLong()) {
            rs.setBookmark(rs.bookmarkAt(row));
            return true;
        }
    }
    return false;
}

}  // namespace data
