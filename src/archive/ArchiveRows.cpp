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

QString selectOf(const QStringList& columns, qsizetype count)
{
    QStringList marks(count, QStringLiteral("?"));
    return QStringLiteral("SELECT %1 FROM revize_archiv WHERE id IN (%2)")
        .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

}  // namespace

ArchiveRows::ArchiveRows(std::shared_ptr<report::TableData> table) : rows(std::move(table))
{
    for (int c = 0; c < reports::columnCount; ++c)
        index[c] = rows->columnIndex(reports::columnName(reports::Column(c)));
    idIndex = rows->columnIndex(QStringLiteral("id"));
}

int readArchiveRows(const QList<qint32>& ids, const QList<reports::Column>& columns,
                    const std::function<void(const ArchiveRows&)>& use)
{
    QStringList names{QStringLiteral("id")};
    for (reports::Column c : columns)
        if (!names.contains(reports::columnName(c)))
            names << reports::columnName(c);
    ArchiveRows batch(std::make_shared<report::TableData>(names, QList<QVariantList>()));
    const int width = int(names.size());
    const QSqlDatabase db = DE1().connection();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    qsizetype prepared = 0;
    int missing = 0;
    for (qsizetype first = 0; first < ids.size(); first += kBatch) {
        const QList<qint32> part = ids.mid(first, kBatch);
        if (part.size() != prepared && !q.prepare(selectOf(names, part.size())))
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
        prepared = part.size();
        for (int i = 0; i < part.size(); ++i)
            q.bindValue(i, part[i]);
        if (!q.exec())
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
        QHash<qint32, QVariantList> found;
        found.reserve(part.size());
        while (q.next()) {
            QVariantList values;
            values.reserve(width);
            for (int c = 0; c < width; ++c)
                values << q.value(c);
            const qint32 id = values.first().toInt();
            found.insert(id, std::move(values));
        }
        QList<QVariantList> ordered;
        ordered.reserve(part.size());
        for (qint32 id : part) {
            const auto it = found.constFind(id);
            if (it == found.constEnd())
                ++missing;
            else
                ordered << *it;
        }
        batch.rows = std::make_shared<report::TableData>(names, std::move(ordered));
        use(batch);
    }
    return missing;
}

}  // namespace archive
