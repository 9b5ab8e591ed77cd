#include "DueListBlocks.h"

#include "database/engine/Connection.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>


#include <algorithm>

namespace planning {

namespace {

const QString kSource = QStringLiteral("RevizeNeprovedene");
const QString kTable = QStringLiteral("revizeneprovedene");
const QString kFields = QStringLiteral(
    "id, druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, tns_vyr_cislo, nazev_tns, "
    "pristi_revize");
const char* const kTextFields[] = {"druh", "mesic", "tns_evidencni_cislo", "provozovatel_nazev", "strediska_nazev",
                                   "tns_nazev", "tns_vyr_cislo", "nazev_tns"};
const QString kDateField = QStringLiteral("pristi_revize");
constexpr int kKeyColumn = 0;
constexpr int kIdColumn = 1;
}  // namespace

DueListBlocks::DueListBlocks(QString connectionName) : connectionName_(std::move(connectionName)) {}

QStringList DueListBlocks::columns() const
{
    return QStringLiteral("sort_key, ").append(kFields).split(QStringLiteral(", "));
}

void DueListBlocks::setOrder(const QString& field)
{
    const QString name = field.toLower();
    if (name.isEmpty() || name == QLatin1String("id")) {
        keyExpression_.clear();
        return;
    }
    const bool embedded = schema::engineOf(QSqlDatabase::database(connectionName_, false)) == schema::Engine::SQLite;
    if (name == kDateField) {
        keyExpression_ = QStringLiteral("COALESCE(pristi_revize, %1)")
                             .arg(embedded ? QStringLiteral("''") : QStringLiteral("DATE '0001-01-01'"));
        return;
    }
    if (std::none_of(std::begin(kTextFields), std::end(kTextFields),
                     [&](const char* f) { return name == QLatin1String(f); }))
        throw RuntimeError(data::errors::wrongArguments, QStringLiteral("Podle pole %1 nelze řadit.").arg(field), kSource);
    keyExpression_ = QStringLiteral("COALESCE(%1, '')").arg(name);
    if (embedded)
        keyExpression_ += QStringLiteral(" COLLATE ") + QLatin1String(dbengine::kTextCollation);
}

// Rows by key, in the order or against it; where compares the key with the bound values.
QString DueListBlocks::select(const QString& where, bool descending, int limit) const
{
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    const QString key = keyExpression_.isEmpty() ? QStringLiteral("id") : keyExpression_;
    const QString order = keyExpression_.isEmpty() ? QStringLiteral("id") + direction
                                                   : key + direction + QStringLiteral(", id") + direction;
    return QStringLiteral("SELECT %1 AS sort_key, %2 FROM %3%4 ORDER BY %5 LIMIT %6")
        .arg(key, kFields, kTable, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order)
        .arg(limit);
}

// Runs the statement with the key bound, reads every row and finishes it.
QList<QVariantList> DueListBlocks::rows(const QString& sql, const data::RowKey& key)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QList<QVariantList> result;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
        for (const QVariant& v : key)
            q.addBindValue(v);
        if (!q.exec())
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(q.value(c));
            result.append(std::move(row));
        }
        q.finish();
    }
    return result;
}

int DueListBlocks::count()
{
    const QList<QVariantList> r = rows(QStringLiteral("SELECT COUNT(*) FROM ") + kTable, {});
    return r.isEmpty() ? 0 : r.first().value(0).toInt();
}

data::RowKey DueListBlocks::keyOf(const QVariantList& row) const
{
    if (keyExpression_.isEmpty())
        return {row.value(kIdColumn)};
    return {row.value(kKeyColumn), row.value(kIdColumn)};
}

namespace {

QString keyComparison(const QString& keyExpression, const char* op)
{
    if (keyExpression.isEmpty())
        return QStringLiteral("id %1 ?").arg(QLatin1String(op));
    return QStringLiteral("(%1, id) %2 (?, ?)").arg(keyExpression, QLatin1String(op));
}

}  // namespace

QList<QVariantList> DueListBlocks::rowsAfter(const std::optional<data::RowKey>& after, int limit)
{
    if (!after)
        return rows(select(QString(), false, limit), {});
    return rows(select(keyComparison(keyExpression_, ">"), false, limit), *after);
}

QList<QVariantList> DueListBlocks::rowsBefore(const data::RowKey& before, int limit)
{
    QList<QVariantList> r = rows(select(keyComparison(keyExpression_, "<"), true, limit), before);
    std::reverse(r.begin(), r.end());
    return r;
}

QList<QVariantList> DueListBlocks::rowsAt(int position, int limit)
{
    return rows(select(QString(), false, limit) + QStringLiteral(" OFFSET %1").arg(std::max(position, 0)), {});
}

}  // namespace planning
