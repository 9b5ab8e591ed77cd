/*
 * Rebuilds the RevizeNeprovedene work table from the register. Each selected pressure space is
 * read with its last inspection of each periodic kind, either through the embedded engine's own
 * statement or through Qt. The due months the rule gives for it are handed on as rows. A RowWriter
 * chosen by engine takes those rows: batched multi-row inserts for the embedded engine, the copy
 * protocol for the server. rebuildDueList empties the table, stores the choices, writes and
 * flushes, all inside one exclusive rewrite. computeDueList runs the same reading into a list
 * without writing, and lastDueListComputation reads the stored choices back.
 */
#include "DueListRebuild.h"

#include "FreedMemory.h"
#include "database/engine/PostgresHandle.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/CopyIn.h"
#include "database/engine/WorkTableLock.h"
#include "database/procedures/DueProcedures.h"
#include "database/schema/HeldValues.h"
#include "database/schema/WriteGuard.h"
#include "platform/RuntimeError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <functional>
#include <memory>
#include <libpq-fe.h>

namespace planning {

namespace {

const QString kSource = QStringLiteral("Aktualizuj_revize_neprovedene");
// Every old row goes first, so the new rows can take the ids 1, 2, … again without clashing.
const QString kEmpty = QStringLiteral("DELETE FROM RevizeNeprovedene");
const QString kInsert = QStringLiteral(
    "INSERT INTO RevizeNeprovedene (id, druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, "
    "tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) VALUES ");
// The list's number goes up with every rebuild and after the last number an int holds starts
// again at 1, so that it never runs out.
const QString kStoreComputation = QStringLiteral(
    "INSERT INTO revizeneprovedene_vypocet (id, datum, id_provozovatele, id_strediska, cislo_seznamu) "
    "VALUES (1, ?, ?, ?, 1) ON CONFLICT (id) DO UPDATE SET datum = excluded.datum, "
    "id_provozovatele = excluded.id_provozovatele, id_strediska = excluded.id_strediska, "
    "cislo_seznamu = CASE WHEN revizeneprovedene_vypocet.cislo_seznamu BETWEEN 0 AND %1 "
    "THEN revizeneprovedene_vypocet.cislo_seznamu + 1 ELSE 1 END").arg(schema::kLastProgramId - 1);
// One row's parenthesised group of values for the ten columns of kInsert; insertStatement repeats
// it once per row.
const QString kRowValues = QLatin1Char('(') + dbengine::placeholders(10) + QLatin1Char(')');
// Text-format copy: CopyRowWriter sends each row as ten fields in this column order, separated by
// tabs and ended by a newline.
const char* const kCopy =
    "COPY RevizeNeprovedene (id, druh, Mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, "
    "tns_vyr_cislo, nazev_tns, pristi_revize) FROM STDIN";
constexpr int kRowsPerInsert = 200;   // 2,000 values, well inside the embedded engine's limit
constexpr int kStatementFailed = dbengine::errors::statementFailed;

// The space columns in the order of the selection, then date and period of each kind.
const char* const kSpaceColumns[] = {"ID", "tns_evidencni_cislo", "pnazev", "snazev",
                                     "tns_nazev", "tns_vyr_cislo", "prostory_nazev"};

// For statements without bound values; any failure is raised as SqlFailure.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw dbengine::SqlFailure(q, db, kSource);
}

// A date column as either engine's driver gives it.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // A text value is cut to its first ten characters, so "2024-03-15 00:00:00" parses as 15 March
    // 2024.
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

// Stores the choices in the single row with id 1, which the upsert keeps as the only row. The
// bound values follow the placeholders' order: date, operator, centre.
void storeComputation(QSqlDatabase& db, const RebuildRequest& request)
{
    QSqlQuery q(db);
    if (!q.prepare(kStoreComputation))
        throw dbengine::SqlFailure(q, db, kSource);
    q.addBindValue(request.horizon);
    q.addBindValue(request.provozovatel);
    q.addBindValue(request.stredisko);
    if (!q.exec())
        throw dbengine::SqlFailure(q, db, kSource);
}

// One selected space: its id and its six texts as UTF-8 (a Null as an empty text), in the
// order of kSpaceColumns; the texts stay valid while the space is visited.
struct SpaceTexts {
    qint32 id = 0;
    std::array<QByteArrayView, 6> texts;
};

// The six texts go, in order, to the registration number, operator, centre, vessel name, serial
// number and space name.
PressureSpace pressureSpace(const SpaceTexts& s)
{
    const auto text = [&](int i) { return QString::fromUtf8(s.texts[size_t(i)]); };
    return PressureSpace{s.id, text(0), text(1), text(2), text(3), text(4), text(5)};
}

// Receives each selected space with its last inspections, in the selection's order.
using SpaceVisitor = std::function<void(const SpaceTexts&, const SpaceLastInspections&)>;

// Gives 7 space columns followed by a date and a period for each of the four kinds, 15 in all. So
// kind k's date is at 7 + 2k and its period at 8 + 2k, which both readers rely on.
QStringList inputColumns()
{
    QStringList columns;
    for (const char* c : kSpaceColumns)
        columns << QString::fromLatin1(c);
    for (const QString& kind : periodicKinds()) {
        const auto k = procedures::kindColumns(kind);
        columns << k->date << k->period;
    }
    return columns;
}

// Through Qt: any engine.
void readInputsQt(QSqlDatabase db, const RebuildRequest& request, const SpaceVisitor& visit)
{
    procedures::Context context(db);
    const procedures::Result result = procedures::dueInputs(context, request.provozovatel, request.stredisko);
    // PostgreSQL folds the names of result columns to lower case.
    QList<int> index;
    // Maps each expected column to its position in the result by a case-insensitive match; a
    // column that is not found stops the read before any space is visited.
    for (const QString& name : inputColumns()) {
        int found = -1;
        for (int i = 0; i < result.columns.size() && found < 0; ++i) {
            if (result.columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0)
            throw RuntimeError(3265, QStringLiteral("Chybí sloupec %1.").arg(name), kSource);
        index << found;
    }
    // These buffers are reused for every row, so the views in SpaceTexts point into them only
    // until the next row overwrites them; a visitor that keeps texts must copy them.
    std::array<QByteArray, 6> utf8;
    for (const QVariantList& row : result.rows) {
        SpaceTexts space{row.at(index[0]).toInt(), {}};
        for (size_t i = 0; i < utf8.size(); ++i) {
            const QVariant& v = row.at(index[int(i) + 1]);
            utf8[i] = v.isNull() ? QByteArray() : v.toString().toUtf8();
            space.texts[i] = utf8[i];
        }
        SpaceLastInspections last;
        for (int k = 0; k < 4; ++k) {
            const QVariant date = row.at(index[7 + 2 * k]);
            const QVariant period = row.at(index[8 + 2 * k]);
            // A kind counts only when both its date and its period are present; otherwise it stays
            // empty and gives no due months.
            if (!date.isNull() && !period.isNull())
                last[k] = LastInspection{dateOf(date), period.toInt()};
        }
        visit(space, last);
    }
}

using dbengine::SqliteStatement;

QDate dateAt(const SqliteStatement& q, int column) { return q.isNull(column) ? QDate() : dbengine::isoDate(q.utf8(column)); }

// Reads the columns by position, not by name, so the statement must select them in the order of
// inputColumns. Its values are bound from parameter 1 upward.
void readInputsSqlite(const QSqlDatabase& db, const RebuildRequest& request, const SpaceVisitor& visit)
{
    const procedures::Statement statement = procedures::dueInputsStatement(request.provozovatel, request.stredisko);
    SqliteStatement q(db, statement.sql, kSource);
    for (int i = 0; i < statement.values.size(); ++i)
        q.bind(i + 1, statement.values.at(i));
    while (q.step()) {
        const SpaceTexts space{q.integer(0), {q.utf8(1), q.utf8(2), q.utf8(3), q.utf8(4), q.utf8(5), q.utf8(6)}};
        SpaceLastInspections last;
        for (int k = 0; k < 4; ++k) {
            const int date = 7 + 2 * k;
            if (!q.isNull(date) && !q.isNull(date + 1))
                last[k] = LastInspection{dateAt(q, date), q.integer(date + 1)};
        }
        visit(space, last);
    }
}

// Every due row of the selection, space by space, in the list's order.
void forEachDueRow(QSqlDatabase db, const RebuildRequest& request,
                   const std::function<void(const SpaceTexts&, const DueMonth&)>& write)
{
    // Expands each space into its due months, by kind and then by ascending year, and passes each
    // one on with the same space texts.
    const SpaceVisitor visit = [&](const SpaceTexts& space, const SpaceLastInspections& last) {
        for (const DueMonth& due : dueMonths(last, request.horizon, request.leapDay))
            write(space, due);
    };
    // A handle of the embedded engine takes the direct path; every other connection goes through
    // Qt.
    if (dbengine::sqliteHandle(db))
        readInputsSqlite(db, request, visit);
    else
        readInputsQt(db, request, visit);
}

// For example, insertStatement(2) gives kInsert followed by two value groups joined by ", ". A
// full batch of 200 groups binds 2,000 values.
QString insertStatement(int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << kRowValues;
    return kInsert + values.join(QStringLiteral(", "));
}

// Built once, on first use. Indexed by DueMonth::kind, so the kind texts are encoded once instead
// of once per row.
const std::array<QByteArray, 4>& kindTexts()
{
    static const std::array<QByteArray, 4> texts = [] {
        std::array<QByteArray, 4> t;
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = periodicKinds().at(qsizetype(k)).toUtf8();
        return t;
    }();
    return texts;
}

// A due month's two texts: "M/YY" and its first day "YYYY-MM-01".
struct MonthTexts {
    char month[kMonthTextSize];
    int monthSize = 0;
    char firstDay[16];
    int firstDaySize = 0;

    MonthTexts() = default;
    explicit MonthTexts(const DueMonth& due)
    {
        monthSize = writeMonthText(due.month, due.year, month);
        // Four-digit years are formatted directly: year 2025 and month 3 give "2025-03-01", 10
        // bytes. snprintf's terminator still fits in the 16 bytes.
        if (due.year >= 1000 && due.year <= 9999) {
            std::snprintf(firstDay, sizeof firstDay, "%04d-%02d-01", due.year, due.month);
            firstDaySize = 10;
        } else {
            // Other years take Qt's ISO text, cut to the 16 bytes of the buffer.
            const QByteArray iso = QDate(due.year, due.month, 1).toString(Qt::ISODate).toLatin1();
            firstDaySize = int(qMin<qsizetype>(iso.size(), sizeof firstDay));
            std::memcpy(firstDay, iso.constData(), size_t(firstDaySize));
        }
    }
    QByteArrayView monthText() const { return QByteArrayView(month, monthSize); }
    QByteArrayView firstDayText() const { return QByteArrayView(firstDay, firstDaySize); }
};

// Takes the due rows in the list's order and writes them in batches under the ids 1, 2, …;
// flush() writes the rest.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual void add(const SpaceTexts& space, const DueMonth& due) = 0;
    virtual void flush() = 0;
    int written() const { return written_; }

protected:
    // Counts every row added, so it is also the id of the last row; ids go 1, 2, … in the list's
    // order.
    int written_ = 0;
};

// The embedded engine: many rows per statement, bound in place to its own handle.
class SqliteRowWriter : public RowWriter {
public:
    explicit SqliteRowWriter(QSqlDatabase db) : db_(std::move(db)) {}

    void add(const SpaceTexts& space, const DueMonth& due) override
    {
        // The texts are copied only when the space changes, because the visitor's views do not
        // outlive the visit. The rows of one space share one copy.
        if (!spaceId_ || *spaceId_ != space.id) {
            spaceId_ = space.id;
            // Slots are reused from batch to batch, so the strings keep their allocated storage.
            if (spacesUsed_ == spaces_.size())
                spaces_.emplace_back();
            std::array<std::string, 6>& kept = spaces_[spacesUsed_++];
            for (size_t i = 0; i < kept.size(); ++i) {
                if (space.texts[i].isEmpty())
                    kept[i].clear();
                else
                    kept[i].assign(space.texts[i].data(), size_t(space.texts[i].size()));
            }
        }
        // Writes the batch as soon as 200 rows are waiting, so rows_ never overflows.
        rows_[count_++] = Row{++written_, due.kind, int(spacesUsed_ - 1), MonthTexts(due)};
        if (count_ == kRowsPerInsert)
            write();
    }
    void flush() override
    {
        if (count_ > 0)
            write();
    }

private:
    struct Row {
        int id = 0;
        int kind = 0;
        int space = 0;   // in spaces_
        MonthTexts texts;
    };

    void write()
    {
        std::unique_ptr<SqliteStatement> partial;
        // Full batches all use one statement, prepared on the first full batch and reused after
        // each reset.
        if (count_ == kRowsPerInsert && !full_)
            full_ = std::make_unique<SqliteStatement>(db_, insertStatement(kRowsPerInsert), kSource);
        // A smaller batch comes only from flush and gets a statement prepared for exactly that
        // many rows.
        if (count_ != kRowsPerInsert)
            partial = std::make_unique<SqliteStatement>(db_, insertStatement(count_), kSource);
        SqliteStatement& insert = partial ? *partial : *full_;
        // Ten values per row in kInsert's column order: id, kind, month text, the six space texts,
        // first day. The values are bound in place, so the kept strings and row texts must live
        // until step.
        int v = 1;
        for (int r = 0; r < count_; ++r) {
            const Row& row = rows_[size_t(r)];
            insert.bind(v++, row.id);
            insert.bindInPlace(v++, kindTexts()[size_t(row.kind)]);
            insert.bindInPlace(v++, row.texts.monthText());
            for (const std::string& text : spaces_[size_t(row.space)])
                insert.bindInPlace(v++, QByteArrayView(text.data(), qsizetype(text.size())));
            insert.bindInPlace(v++, row.texts.firstDayText());
        }
        insert.step();
        // Reset lets the same statement run again for the next full batch.
        insert.reset();
        count_ = 0;
        // The last space's rows may go on in the next batch.
        std::swap(spaces_.front(), spaces_[spacesUsed_ - 1]);
        // spaceId_ still names the last space, so its further rows take index 0, which is where
        // its texts now are.
        spacesUsed_ = 1;
    }

    QSqlDatabase db_;
    std::unique_ptr<SqliteStatement> full_;
    std::array<Row, kRowsPerInsert> rows_{};
    int count_ = 0;
    std::vector<std::array<std::string, 6>> spaces_;   // the texts of the spaces the rows name
    size_t spacesUsed_ = 0;
    std::optional<qint32> spaceId_;
};

// The server: the rows streamed in the copy protocol, in their order, inside the transaction.
// The copy starts with the first row, after the register has been read.
class CopyRowWriter : public RowWriter {
public:
    explicit CopyRowWriter(PGconn* conn) : copy_(conn) {}

    void add(const SpaceTexts& space, const DueMonth& due) override
    {
        // The copy starts on the first row. Under the server the rows come from readInputsQt,
        // which holds the whole result before the first visit, and the emptying and storing
        // statements have already run.
        if (!copy_.isOpen() && !copy_.start(kCopy))
            fail(copy_.error());
        const MonthTexts texts(due);
        // Each row sends its id, kind, month text, six space texts and first day, in kCopy's
        // column order.
        copy_.field(QByteArray::number(++written_), '\t');
        copy_.field(kindTexts()[size_t(due.kind)], '\t');
        copy_.field(texts.monthText(), '\t');
        for (QByteArrayView text : space.texts)
            copy_.field(text, '\t');
        copy_.field(texts.firstDayText(), '\n');
    }
    void flush() override
    {
        // No row means the copy never started and nothing is sent; the table stays empty.
        if (!copy_.isOpen())
            return;
        if (const dbengine::CopyIn::End copied = copy_.end(); !copied.error.isNull())
            fail(copied.error);
    }

private:
    [[noreturn]] static void fail(const QString& why) { throw RuntimeError(kStatementFailed, why, kSource); }

    dbengine::CopyIn copy_;
};

}  // namespace

namespace {

std::unique_ptr<RowWriter> rowWriter(QSqlDatabase& db)
{
    // The embedded engine is tried first, then the server handle. Any other driver is refused
    // before anything is read.
    if (dbengine::sqliteHandle(db))
        return std::make_unique<SqliteRowWriter>(db);
    if (PGconn* conn = dbengine::postgresHandle(db))
        return std::make_unique<CopyRowWriter>(conn);
    throw RuntimeError(kStatementFailed, QStringLiteral("Neznámý databázový stroj."), kSource);
}

}  // namespace

// Copies each space's texts into a PressureSpace for every due row, because the views are valid
// only during the visit.
QList<DueRow> computeDueList(QSqlDatabase db, const RebuildRequest& request)
{
    QList<DueRow> rows;
    forEachDueRow(db, request,
                  [&](const SpaceTexts& space, const DueMonth& due) { rows << dueRow(pressureSpace(space), due); });
    return rows;
}
std::optional<DueListComputation> lastDueListComputation(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT datum, id_provozovatele, id_strediska FROM revizeneprovedene_vypocet")))
        throw dbengine::SqlFailure(q, db, kSource);
    // No stored choices yet gives none; only the first row is read.
    if (!q.next())
        return std::nullopt;
    return DueListComputation{dateOf(q.value(0)), q.value(1).toInt(), q.value(2).toInt()};
}

int rebuildDueList(QSqlDatabase db, const RebuildRequest& request)
{
    int written = 0;
    // The order matters. The table is emptied and the choices stored before any row is written,
    // and the flush comes before the count is taken. A failure anywhere raises out of both
    // wrappers, so written is never returned.
    dbengine::rewriteExclusively(db, QStringLiteral("RevizeNeprovedene"), kSource, [&] {
        // The list emptied at once and its rows written without a guard each: the guard is checked once.
        schema::rewriteWithGuardsSetAside(db, QStringLiteral("revizeneprovedene"), kSource, [&] {
            exec(db, kEmpty);
            storeComputation(db, request);
            std::unique_ptr<RowWriter> writer = rowWriter(db);
            forEachDueRow(db, request, [&](const SpaceTexts& space, const DueMonth& due) { writer->add(space, due); });
            // Without the flush, the last batch of up to 199 rows, or the whole copy stream, would
            // not reach the table.
            writer->flush();
            written = writer->written();
        });
    });
    releaseFreedMemory();   // the register read for the rebuild
    return written;
}

}  // namespace planning
