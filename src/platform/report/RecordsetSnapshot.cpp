#include "platform/report/RecordsetSnapshot.h"

#include "platform/data/Recordset.h"

namespace report {

namespace {

// The children of a copy follow the original's filter and sort.
void copyChildViews(const data::Recordset& from, data::Recordset& to)
{
    for (const QString& name : from.childNames()) {
        const auto original = from.child(name);
        const auto copy = to.child(name);
        copy->applyViewSettings(original->viewSettings());
        copyChildViews(*original, *copy);
    }
}

// Walks a private copy, so moving it leaves the shared recordset where it stands.
std::shared_ptr<TableData> tableOf(data::Recordset& recordset)
{
    auto table = std::make_shared<TableData>(recordset.columnNames(), QList<QVariantList>());
    const QStringList children = recordset.childNames();
    int row = 0;
    for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext(), ++row) {
        QVariantList values;
        for (int c = 0; c < recordset.columnCount(); ++c)
            values.append(recordset.field(c));
        table->appendRow(values);
        if (!children.isEmpty())
            table->setChild(row, tableOf(*recordset.child(children.first())));
    }
    return table;
}

}  // namespace

std::shared_ptr<TableData> snapshotOf(const data::Recordset* recordset)
{
    if (!recordset || !recordset->isOpen())
        return std::make_shared<TableData>();
    data::Recordset copy(recordset->snapshot());
    copyChildViews(*recordset, copy);
    return tableOf(copy);
}

}  // namespace report
