#include "platform/report/RecordsetSnapshot.h"

#include "platform/data/Recordset.h"

#include <QHash>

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

// No child at any depth carries a filter or sort of its own.
bool childrenInPlainOrder(const data::Recordset& recordset)
{
    for (const QString& name : recordset.childNames()) {
        const auto child = recordset.child(name);
        const data::ViewSettings view = child->viewSettings();
        if (!view.filter.isEmpty() || !view.sort.isEmpty() || !childrenInPlainOrder(*child))
            return false;
    }
    return true;
}

int columnOf(const QStringList& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One level of the first children, its rows grouped once by the value relating them to the level above.
struct ChildLevel {
    QStringList columns;
    int parentColumn = -1;
    QHash<QString, QList<QVariantList>> rowsByKey;
    std::unique_ptr<ChildLevel> below;
};

std::unique_ptr<ChildLevel> levelOf(const QStringList& parentColumns, const std::vector<data::ChildSnapshot>& children)
{
    if (children.empty())
        return nullptr;
    const data::ChildSnapshot& child = children.front();
    auto level = std::make_unique<ChildLevel>();
    level->columns = child.data.columns;
    level->parentColumn = columnOf(parentColumns, child.parentField);
    const int key = columnOf(child.data.columns, child.childField);
    for (const QVariantList& row : child.data.rows) {
        const QVariant value = row.value(key);
        if (key >= 0 && value.isValid() && !value.isNull())
            level->rowsByKey[value.toString()].append(row);
    }
    level->below = levelOf(child.data.columns, child.data.children);
    return level;
}

std::shared_ptr<TableData> tableFrom(const QStringList& columns, const QList<QVariantList>& rows, const ChildLevel* below)
{
    auto table = std::make_shared<TableData>(columns, rows);
    for (int row = 0; below && row < rows.size(); ++row) {
        const QVariant value = rows.at(row).value(below->parentColumn);
        const QList<QVariantList> related = below->parentColumn < 0 || value.isNull() || !value.isValid()
                                                ? QList<QVariantList>()
                                                : below->rowsByKey.value(value.toString());
        table->setChild(row, tableFrom(below->columns, related, below->below.get()));
    }
    return table;
}

}  // namespace

std::shared_ptr<TableData> snapshotOf(const data::Recordset* recordset)
{
    if (!recordset || !recordset->isOpen())
        return std::make_shared<TableData>();
    // Children in their own order are grouped once; walking a copy re-filters them at every row.
    if (childrenInPlainOrder(*recordset)) {
        const data::RecordsetData data = recordset->snapshot();
        const auto below = levelOf(data.columns, data.children);
        return tableFrom(data.columns, data.rows, below.get());
    }
    data::Recordset copy(recordset->snapshot());
    copyChildViews(*recordset, copy);
    return tableOf(copy);
}

}  // namespace report
