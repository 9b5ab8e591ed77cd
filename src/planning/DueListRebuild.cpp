#include "DueListRebuild.h"

#include "database/engine/SqlFailure.h"
#include "database/engine/WorkTableLock.h"
#include "database/procedures/DueProcedures.h"
#include "platform/RuntimeError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace planning {

namespace {

const QString kSource = QStringLiteral("Aktualizuj_revize_neprovedene");
const QString kEmpty = QStringLiteral("DELETE FROM RevizeNeprovedene");
const QString kInsert = QStringLiteral(
    "INSERT INTO RevizeNeprovedene (druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, "
    "tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) VALUES ");
const QString kEmptyComputation = QStringLiteral("DELETE FROM revizeneprovedene_vypocet");
const QString kStoreComputation = QStringLiteral(
    "INSERT INTO revizeneprovedene_vypocet (id, datum, id_provozovatele, id_strediska) VALUES (1, ?, ?, ?)");
const QString kRowValues = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kArrayInsert = QStringLiteral(
    "INSERT INTO RevizeNeprovedene (druh, Mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, "
    "tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) "
    "SELECT c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM unnest(CAST(? AS text[]), CAST(? AS text[]), "
    "CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), "
    "CAST(? AS text[]), CAST(? AS date[])) WITH ORDINALITY AS u (c1, c2, c3, c4, c5, c6, c7, c8, c9, n) ORDER BY n");
constexpr int kRowsPerInsert = 200;   // 1,800 values, well inside the embedded engine's limit
constexpr int kRowsPerArrayInsert = 10000;
constexpr int kStatementFailed = dbengine::errors::statementFailed;

// The space columns in the order of the selection, then date and period of each kind.
const char* const kSpaceColumns[] = {"ID", "tns_evidencni_cislo", "pnazev", "snazev",
                                     "tns_nazev", "tns_vyr_cislo", "prostory_nazev"};

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
}

// A date column as either engine's driver gives it.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

void storeComputation(QSqlDatabase& db, const RebuildRequest& request)
{
    exec(db, kEmptyComputation);
    QSqlQuery q(db);
    if (!q.prepare(kStoreComputation))
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
    q.addBindValue(request.horizon);
    q.addBindValue(request.provozovatel);
    q.addBindValue(request.stredisko);
    if (!q.exec())
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
}

// Receives each selected space with its last inspections, in the selection's order.
using SpaceVisitor = std::function<void(const PressureSpace&, const SpaceLastInspections&)>;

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
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    for (const QVariantList& row : result.rows) {
        const PressureSpace space{row.at(index[0]).toInt(), text(row.at(index[1])), text(row.at(index[2])),
                                  text(row.at(index[3])), text(row.at(index[4])), text(row.at(index[5])),
                                  text(row.at(index[6]))};
        SpaceLastInspections last;
        for (int k = 0; k < 4; ++k) {
            const QVariant date = row.at(index[7 + 2 * k]);
            const QVariant period = row.at(index[8 + 2 * k]);
            if (!date.isNull() && !period.isNull())
                last[k] = LastInspection{dateOf(date), period.toInt()};
        }
        visit(space, last);
    }
}

// The embedded engine's own handle, for the statements that bind tens of thousands of values.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql) : db_(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const QVariant& value)
    {
        if (value.isNull())
            check(sqlite3_bind_null(stmt_, index));
        else if (value.typeId() == QMetaType::Int)
            check(sqlite3_bind_int(stmt_, index, value.toInt()));
        else
            bind(index, value.toString());
    }
    void bind(int index, const QString& text) { bindUtf8(index, text.toUtf8()); }
    // Bound as a text, never Null (the bytes are copied).
    void bindUtf8(int index, const QByteArray& utf8)
    {
        check(sqlite3_bind_text(stmt_, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                                SQLITE_TRANSIENT));
    }
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    QString text(int column) const
    {
        const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
        return data ? QString::fromUtf16(data, sqlite3_column_bytes16(stmt_, column) / 2) : QString();
    }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    int integer(int column) const { return sqlite3_column_int(stmt_, column); }
    QDate date(int column) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return t ? QDate::fromString(QString::fromLatin1(t, qMin(10, int(qstrlen(t)))), Qt::ISODate) : QDate();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail();
    }
    [[noreturn]] void fail() const
    {
        throw RuntimeError(kStatementFailed, QString::fromUtf8(sqlite3_errmsg(db_)), kSource);
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void readInputsSqlite(sqlite3* db, const RebuildRequest& request, const SpaceVisitor& visit)
{
    const procedures::Statement statement = procedures::dueInputsStatement(request.provozovatel, request.stredisko);
    SqliteStatement q(db, statement.sql);
    for (int i = 0; i < statement.values.size(); ++i)
        q.bind(i + 1, statement.values.at(i));
    while (q.step()) {
        const PressureSpace space{q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)};
        SpaceLastInspections last;
        for (int k = 0; k < 4; ++k) {
            const int date = 7 + 2 * k;
            if (!q.isNull(date) && !q.isNull(date + 1))
                last[k] = LastInspection{q.date(date), q.integer(date + 1)};
        }
        visit(space, last);
    }
}

// Every due row of the selection, space by space, in the list's order.
void forEachDueRow(QSqlDatabase db, const RebuildRequest& request,
                   const std::function<void(const PressureSpace&, const DueMonth&)>& write)
{
    const SpaceVisitor visit = [&](const PressureSpace& space, const SpaceLastInspections& last) {
        for (const DueMonth& due : dueMonths(last, request.horizon, request.leapDay))
            write(space, due);
    };
    if (sqlite3* handle = sqliteHandle(db))
        readInputsSqlite(handle, request, visit);
    else
        readInputsQt(db, request, visit);
}

QString insertStatement(int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << kRowValues;
    return kInsert + values.join(QStringLiteral(", "));
}

// The nine values of one row as UTF-8 texts (a null name as an empty text).
using RowTexts = std::array<QByteArray, 9>;

// Collects rows and writes each full batch; flush() writes the rest.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    void add(const PressureSpace& space, const DueMonth& due)
    {
        if (!spaceId_ || *spaceId_ != space.id) {
            spaceId_ = space.id;
            spaceTexts_ = {space.evidencniCislo.toUtf8(), space.provozovatel.toUtf8(), space.stredisko.toUtf8(),
                           space.tnsNazev.toUtf8(), space.vyrobniCislo.toUtf8(), space.prostorNazev.toUtf8()};
        }
        RowTexts row;
        row[0] = kindTexts().at(due.kind);
        row[1] = monthText(due.month, due.year).toLatin1();
        std::copy(spaceTexts_.begin(), spaceTexts_.end(), row.begin() + 2);
        row[8] = QDate(due.year, due.month, 1).toString(Qt::ISODate).toLatin1();
        pending_ << row;
        ++written_;
        if (pending_.size() == batchSize()) {
            write(pending_);
            pending_.clear();
        }
    }
    void flush()
    {
        if (!pending_.isEmpty())
            write(pending_);
        pending_.clear();
    }
    int written() const { return written_; }

protected:
    virtual qsizetype batchSize() const = 0;
    virtual void write(const QList<RowTexts>& rows) = 0;

private:
    static const QList<QByteArray>& kindTexts()
    {
        static const QList<QByteArray> texts = [] {
            QList<QByteArray> t;
            for (const QString& kind : periodicKinds())
                t << kind.toUtf8();
            return t;
        }();
        return texts;
    }

    QList<RowTexts> pending_;
    std::optional<qint32> spaceId_;   // whose texts spaceTexts_ holds
    std::array<QByteArray, 6> spaceTexts_;
    int written_ = 0;
};

// The embedded engine: many rows per statement, bound straight to its own handle.
class SqliteRowWriter : public RowWriter {
public:
    explicit SqliteRowWriter(sqlite3* db) : db_(db) {}

protected:
    qsizetype batchSize() const override { return kRowsPerInsert; }
    void write(const QList<RowTexts>& rows) override
    {
        std::unique_ptr<SqliteStatement> partial;
        if (rows.size() == kRowsPerInsert && !full_)
            full_ = std::make_unique<SqliteStatement>(db_, insertStatement(kRowsPerInsert));
        if (rows.size() != kRowsPerInsert)
            partial = std::make_unique<SqliteStatement>(db_, insertStatement(int(rows.size())));
        SqliteStatement& insert = partial ? *partial : *full_;
        int v = 1;
        for (const RowTexts& row : rows)
            for (const QByteArray& text : row)
                insert.bindUtf8(v++, text);
        insert.step();
        insert.reset();
    }

private:
    sqlite3* db_;
    std::unique_ptr<SqliteStatement> full_;
};

// The server: each column of a batch as one array value, unnested in the rows' order.
class ArrayRowWriter : public RowWriter {
public:
    explicit ArrayRowWriter(QSqlDatabase& db) : db_(db), insert_(db)
    {
        if (!insert_.prepare(kArrayInsert))
            throw dbengine::SqlFailure(insert_.lastError(), db_, kSource);
    }

protected:
    qsizetype batchSize() const override { return kRowsPerArrayInsert; }
    void write(const QList<RowTexts>& rows) override
    {
        for (int column = 0; column < 9; ++column) {
            QByteArray array = "{";
            for (const RowTexts& row : rows) {
                if (array.size() > 1)
                    array += ',';
                appendArrayElement(array, row[size_t(column)]);
            }
            array += '}';
            insert_.bindValue(column, QString::fromUtf8(array));
        }
        if (!insert_.exec())
            throw dbengine::SqlFailure(insert_.lastError(), db_, kSource);
    }

private:
    // A quoted element of an array literal.
    static void appendArrayElement(QByteArray& array, const QByteArray& text)
    {
        array += '"';
        for (char c : text) {
            if (c == '"' || c == '\\')
                array += '\\';
            array += c;
        }
        array += '"';
    }

    QSqlDatabase& db_;
    QSqlQuery insert_;
};

}  // namespace

QList<DueRow> computeDueList(QSqlDatabase db, const RebuildRequest& request)
{
    QList<DueRow> rows;
    forEachDueRow(db, request, [&](const PressureSpace& space, const DueMonth& due) { rows << dueRow(space, due); });
    return rows;
}
std::optional<DueListComputation> lastDueListComputation(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT datum, id_provozovatele, id_strediska FROM revizeneprovedene_vypocet")))
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
    if (!q.next())
        return std::nullopt;
    return DueListComputation{dateOf(q.value(0)), q.value(1).toInt(), q.value(2).toInt()};
}

int rebuildDueList(QSqlDatabase db, const RebuildRequest& request)
{
    int written = 0;
    dbengine::rewriteExclusively(db, QStringLiteral("RevizeNeprovedene"), kSource, [&] {
        exec(db, kEmpty);
        storeComputation(db, request);
        sqlite3* handle = sqliteHandle(db);
        std::unique_ptr<RowWriter> writer = handle ? std::unique_ptr<RowWriter>(std::make_unique<SqliteRowWriter>(handle))
                                                   : std::make_unique<ArrayRowWriter>(db);
        forEachDueRow(db, request, [&](const PressureSpace& space, const DueMonth& due) { writer->add(space, due); });
        writer->flush();
        written = writer->written();
    });
    return written;
}

}  // namespace planning
