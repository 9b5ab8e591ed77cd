#include "ArchiveRows.h"

#include "core/catalogue/Catalogue.h"
#include "database/engine/SqlFailure.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace archive {

namespace {

constexpr int kBatch = 500;
const QString kSource = QStringLiteral("revize_archiv");

QString selectOf(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("SELECT revize_archiv.* FROM revize_archiv WHERE id IN (%1)").arg(marks.join(QLatin1Char(',')));
}

}  // namespace

ArchiveRows::ArchiveRows(std::shared_ptr<report::TableData> table) : rows(std::move(table))
{
    for (int c = 0; c < reports::columnCount; ++c)
        index[c] = rows->columnIndex(reports::columnName(reports::Column(c)));
}

qint32 ArchiveRows::id(int row) const
{
    return rows->value(row, QStringLiteral("id")).toInt();
}

ArchiveRows readArchiveRows(const QList<qint32>& ids)
{
    const QSqlDatabase db = DE1().connection();
    QStringList columns;
    QHash<qint32, QVariantList> found;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (qsizetype first = 0; first < ids.size(); first += kBatch) {
        const QList<qint32> batch = ids.mid(first, kBatch);
        if (!q.prepare(selectOf(int(batch.size()))))
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
        for (qint32 id : batch)
            q.addBindValue(id);
        if (!q.exec())
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
        const QSqlRecord record = q.record();
        if (columns.isEmpty())
            for (int c = 0; c < record.count(); ++c)
                columns << record.fieldName(c);
        const int idColumn = record.indexOf(QStringLiteral("id"));
        while (q.next()) {
            QVariantList values;
            values.reserve(record.count());
            for (int c = 0; c < record.count(); ++c)
                values << q.value(c);
            found.insert(q.value(idColumn).toInt(), std::move(values));
        }
    }
    auto table = std::make_shared<report::TableData>(columns, QList<QVariantList>());
    int missing = 0;
    for (qint32 id : ids) {
        const auto it = found.constFind(id);
        if (it == found.constEnd())
            ++missing;
        else
            table->appendRow(*it);
    }
    ArchiveRows out(table);
    out.missing = missing;
    return out;
}

}  // namespace archive
