#include "ArchiveRows.h"

#include "core/catalogue/Catalogue.h"
#include "database/engine/TempRows.h"
#include "database/procedures/ResultReader.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace archive {

namespace {

constexpr int kBatch = 500;
const QString kSource = QStringLiteral("revize_archiv");

// The ids to read, by their place in the list: any number reaches the database.
const dbengine::TempTable kIds{QStringLiteral("ids_archive_rows"), {QStringLiteral("poradi INTEGER PRIMARY KEY"), QStringLiteral("id INTEGER")}};

// The rows of the ids at places [from, to).
QString selectOf(const QStringList& columns)
{
    return QStringLiteral("SELECT %1 FROM revize_archiv WHERE id IN (SELECT id FROM %2 WHERE poradi >= ? AND poradi < ?)")
        .arg(columns.join(QLatin1Char(',')), kIds.name);
}

// The rows of one batch in the order of its ids, their values side by side; refilled by
// each batch, so that the values of one take the place of the last.
class BatchRows : public report::ReportData {
public:
    explicit BatchRows(QStringList columns) : columns_(std::move(columns)), width_(int(columns_.size())) {}

    QStringList columns() const override { return columns_; }
    int rowCount() const override { return rows_; }
    QVariant value(int row, int column) const override
    {
        if (row < 0 || row >= rows_ || column < 0 || column >= width_)
            return {};
        return cells_[size_t(row) * size_t(width_) + size_t(column)];
    }

    // Takes the rows read (id first) into the places of their ids; returns how many ids no row had.
    int read(procedures::Result&& result, const QList<qint32>& ids)
    {
        QHash<qint32, int> placeOf;
        placeOf.reserve(ids.size());
        for (int i = int(ids.size()) - 1; i >= 0; --i)
            placeOf.insert(ids[i], i);
        cells_.resize(size_t(ids.size()) * size_t(width_));
        std::vector<bool> found(size_t(ids.size()), false);
        for (QVariantList& row : result.rows) {
            const int place = placeOf.value(row.value(0).toInt(), -1);
            if (place < 0)
                continue;
            found[size_t(place)] = true;
            QVariant* cell = &cells_[size_t(place) * size_t(width_)];
            for (int c = 0; c < width_ && c < row.size(); ++c)
                cell[c] = std::move(row[c]);
        }
        rows_ = 0;
        for (size_t place = 0; place < found.size(); ++place) {
            if (!found[place])
                continue;
            if (size_t(rows_) != place)
                std::move(&cells_[place * size_t(width_)], &cells_[(place + 1) * size_t(width_)],
                          &cells_[size_t(rows_) * size_t(width_)]);
            ++rows_;
        }
        return int(ids.size()) - rows_;
    }

private:
    QStringList columns_;
    int width_;
    int rows_ = 0;
    std::vector<QVariant> cells_;
};

}  // namespace

ArchiveRows::ArchiveRows(std::shared_ptr<const report::ReportData> table) : rows(std::move(table))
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
    const auto rows = std::make_shared<BatchRows>(names);
    const ArchiveRows batch(rows);
    if (ids.isEmpty())
        return 0;
    const QSqlDatabase db = DE1().connection();
    QList<QVariantList> places;
    places.reserve(ids.size());
    for (qint32 id : ids)
        places.append({qint32(places.size()), id});
    dbengine::fillTempTable(db, kIds, places, kSource);
    const QString select = selectOf(names);
    int missing = 0;
    for (qsizetype first = 0; first < ids.size(); first += kBatch) {
        const QList<qint32> part = ids.mid(first, kBatch);
        missing += rows->read(procedures::selectRows(db, select, {qint32(first), qint32(first + part.size())}, kSource), part);
        use(batch);
    }
    return missing;
}

}  // namespace archive
