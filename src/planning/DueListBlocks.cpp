#include "DueListBlocks.h"

#include "FreedMemory.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteStatement.h"
#include "database/procedures/Registry.h"
#include "platform/RuntimeError.h"
#include "platform/data/RecordExpression.h"
#include "platform/data/Recordset.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace planning {

namespace {

const QString kSource = QStringLiteral("RevizeNeprovedene");
const QString kFields = QStringLiteral(
    "id, druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, tns_vyr_cislo, nazev_tns, "
    "pristi_revize");
// The list's mark: the number of the rebuild that wrote it, 0 before the first one.
const QString kListNumber = QStringLiteral("COALESCE((SELECT cislo_seznamu FROM revizeneprovedene_vypocet), 0)");
const QString kRowCount = QStringLiteral("(SELECT COUNT(*) FROM revizeneprovedene)");
const QString kListNow = QStringLiteral("SELECT %1, %2").arg(kRowCount, kListNumber);
// The ids found through the key alone.
const QString kIdRange = QStringLiteral("SELECT %1, %2, (SELECT MIN(id) FROM revizeneprovedene), "
                                        "(SELECT MAX(id) FROM revizeneprovedene)")
                             .arg(kRowCount, kListNumber);
const QString kIdsById = QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY id");
// The rows of the ids with the mark of their list, read at once: one row with the mark alone
// when none of them is left.
const QString kRowsOfIds = QStringLiteral(
    "SELECT m.list_number, %1 FROM (SELECT %2 AS list_number) AS m LEFT JOIN revizeneprovedene AS r ON r.id IN (%3)");
const char* const kTextFields[] = {"druh", "mesic", "tns_evidencni_cislo", "provozovatel_nazev", "strediska_nazev",
                                   "tns_nazev", "tns_vyr_cislo", "nazev_tns"};
const QString kDateField = QStringLiteral("pristi_revize");

// The list's mark as both engines give it.
QVariant listMark(const QVariant& number)
{
    return number.toLongLong();
}

// The ids a statement gives, in its order, read to the end.
std::vector<qint32> readIds(const QSqlDatabase& db, const QString& sql)
{
    std::vector<qint32> ids;
    QSqlQuery q = dbengine::runPrepared(db, sql, {}, kSource);
    while (q.next())
        ids.push_back(q.value(0).toInt());
    q.finish();
    ids.shrink_to_fit();   // kept while the list is sorted
    return ids;
}

// The ids in the order of each row's key, given as the key's place among the distinct keys;
// the rows come by id, so that rows of one place stay by id.
std::vector<qint32> idsByPlace(const std::vector<qint32>& ids, const std::vector<int>& keyOfRow,
                               const std::vector<int>& placeOfKey)
{
    std::vector<size_t> next(placeOfKey.size() + 1, 0);
    for (int key : keyOfRow)
        ++next[size_t(placeOfKey[size_t(key)]) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    std::vector<qint32> ordered(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ordered[next[size_t(placeOfKey[size_t(keyOfRow[i])])]++] = ids[i];
    return ordered;
}

// The embedded engine: the distinct keys are ordered once here, texts as the Czech collation
// orders them and dates as stored, instead of the engine calling the collation for every
// comparison of a whole sort.
std::vector<qint32> rankedIds(const QSqlDatabase& db, const QString& field)
{
    dbengine::SqliteStatement q(
        db, QStringLiteral("SELECT id, COALESCE(%1, '') FROM revizeneprovedene ORDER BY id").arg(field), kSource);
    std::vector<qint32> ids;
    std::vector<int> keyOfRow;
    QHash<QByteArray, int> distinct;
    QList<QByteArray> keys;
    while (q.step()) {
        ids.push_back(q.integer(0));
        const QByteArrayView key = q.utf8(1);
        auto it = distinct.constFind(QByteArray::fromRawData(key.data(), key.size()));
        if (it == distinct.constEnd()) {
            keys.append(key.toByteArray());
            it = distinct.insert(keys.last(), int(keys.size()) - 1);
        }
        keyOfRow.push_back(*it);
    }
    std::vector<int> placeOfKey;
    if (field == kDateField) {
        std::vector<int> order(size_t(keys.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return keys.at(a) < keys.at(b); });
        placeOfKey.resize(order.size());
        for (size_t place = 0; place < order.size(); ++place)
            placeOfKey[size_t(order[place])] = int(place);
    } else {
        QStringList texts;
        texts.reserve(keys.size());
        for (const QByteArray& key : keys)
            texts.append(QString::fromUtf8(key));
        placeOfKey = data::expr::textRanks(texts, data::expr::textCollator());
    }
    return idsByPlace(ids, keyOfRow, placeOfKey);
}

}  // namespace

DueListBlocks::DueListBlocks(QString connectionName) : connectionName_(std::move(connectionName)) {}

QSqlDatabase DueListBlocks::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

QStringList DueListBlocks::columns() const
{
    return kFields.split(QStringLiteral(", "));
}

void DueListBlocks::setOrder(const QString& field)
{
    const QString name = field.toLower();
    if (name.isEmpty() || name == QLatin1String("id")) {
        field_.clear();
        return;
    }
    if (name != kDateField && std::none_of(std::begin(kTextFields), std::end(kTextFields),
                                           [&](const char* f) { return name == QLatin1String(f); }))
        throw RuntimeError(data::errors::wrongArguments, QStringLiteral("Podle pole %1 nelze řadit.").arg(field), kSource);
    field_ = name;
}

// The ids in the sort field's order: ranked here on the embedded engine; the server sorts
// them itself, in its own collation.
std::vector<qint32> DueListBlocks::sortedIds(QSqlDatabase db) const
{
    if (dbengine::sqliteHandle(db))
        return rankedIds(db, field_);
    const QString key = field_ == kDateField ? QStringLiteral("COALESCE(pristi_revize, DATE '0001-01-01')")
                                             : QStringLiteral("COALESCE(%1, '')").arg(field_);
    return readIds(db, QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY %1, id").arg(key));
}

// The ids and the mark are read at one moment, so that the positions are those of the list marked.
data::CountedRows DueListBlocks::count()
{
    QSqlDatabase db = database();
    count_ = 0;
    firstId_ = 0;
    std::vector<qint32>().swap(ids_);
    procedures::TransactionScope oneMoment(db, procedures::Access::ReadOnly);
    QSqlQuery q = dbengine::runPrepared(db, kIdRange, {}, kSource);
    if (!q.next())
        throw dbengine::SqlFailure(q, db, kSource);
    const int rows = q.value(0).toInt();
    const QVariant mark = listMark(q.value(1));
    const qint64 first = q.value(2).toLongLong();
    const qint64 last = q.value(3).toLongLong();
    q.finish();
    if (field_.isEmpty() && (rows == 0 || last - first + 1 == rows)) {
        firstId_ = qint32(first);
        count_ = rows;
    } else {
        // By id over ids with gaps, rows deleted other than by a rebuild, or sorted.
        ids_ = field_.isEmpty() ? readIds(db, kIdsById) : sortedIds(db);
        count_ = int(ids_.size());
    }
    oneMoment.commit();
    if (!field_.isEmpty())
        releaseFreedMemory();   // the keys read for the order
    return {count_, mark};
}

data::CountedRows DueListBlocks::currentList()
{
    QSqlDatabase db = database();
    QSqlQuery q = dbengine::runPrepared(db, kListNow, {}, kSource);
    if (!q.next())
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
    const data::CountedRows now{q.value(0).toInt(), listMark(q.value(1))};
    q.finish();
    return now;
}

qint32 DueListBlocks::idAt(int position) const
{
    return ids_.empty() ? firstId_ + position : ids_[size_t(position)];
}

data::RowsRead DueListBlocks::rowsAt(int position, int limit)
{
    const int from = std::max(position, 0);
    const int to = std::min(count_, from + std::max(limit, 0));
    if (from >= to)
        return {};
    QHash<qint32, int> slotOf;
    QVariantList ids;
    for (int p = from; p < to; ++p) {
        slotOf.insert(idAt(p), p - from);
        ids << idAt(p);
    }
    QStringList fields;
    for (const QString& field : columns())
        fields << QStringLiteral("r.") + field;
    data::RowsRead read{QList<QVariantList>(to - from), {}};
    QSqlQuery q = dbengine::runPrepared(
        database(), kRowsOfIds.arg(fields.join(QStringLiteral(", ")), kListNumber, dbengine::placeholders(to - from)), ids, kSource);
    const int columns = q.record().count();
    while (q.next()) {
        read.list = listMark(q.value(0));
        if (q.isNull(1))
            continue;   // none of the ids is left
        QVariantList row;
        row.reserve(columns - 1);
        for (int c = 1; c < columns; ++c)
            row.append(q.value(c));
        if (const auto slot = slotOf.constFind(row.value(0).toInt()); slot != slotOf.cend())
            read.rows[*slot] = std::move(row);
    }
    q.finish();
    return read;
}

}  // namespace planning
