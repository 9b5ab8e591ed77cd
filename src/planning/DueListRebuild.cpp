#include "DueListRebuild.h"

#include "database/engine/SqlFailure.h"
#include "database/engine/WorkTableLock.h"
#include "database/procedures/DueProcedures.h"
#include "platform/RuntimeError.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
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
const QString kEmptyText = QStringLiteral("");
constexpr int kRowsPerInsert = 200;   // 1,800 values, well inside both engines' limits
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

struct Inputs {
    QList<PressureSpace> spaces;
    QList<std::array<std::optional<LastInspection>, 4>> last;   // by space, by kind
};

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
Inputs readInputsQt(QSqlDatabase db, const RebuildRequest& request)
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
    Inputs inputs;
    for (const QVariantList& row : result.rows) {
        inputs.spaces << PressureSpace{row.at(index[0]).toInt(), text(row.at(index[1])), text(row.at(index[2])),
                                       text(row.at(index[3])), text(row.at(index[4])), text(row.at(index[5])),
                                       text(row.at(index[6]))};
        std::array<std::optional<LastInspection>, 4> last;
        for (int k = 0; k < 4; ++k) {
            const QVariant date = row.at(index[7 + 2 * k]);
            const QVariant period = row.at(index[8 + 2 * k]);
            if (!date.isNull() && !period.isNull())
                last[k] = LastInspection{dateOf(date), period.toInt()};
        }
        inputs.last << last;
    }
    return inputs;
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
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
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

Inputs readInputsSqlite(sqlite3* db, const RebuildRequest& request)
{
    const procedures::Statement statement = procedures::dueInputsStatement(request.provozovatel, request.stredisko);
    SqliteStatement q(db, statement.sql);
    for (int i = 0; i < statement.values.size(); ++i)
        q.bind(i + 1, statement.values.at(i));
    Inputs inputs;
    while (q.step()) {
        inputs.spaces << PressureSpace{q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)};
        std::array<std::optional<LastInspection>, 4> last;
        for (int k = 0; k < 4; ++k) {
            const int date = 7 + 2 * k;
            if (!q.isNull(date) && !q.isNull(date + 1))
                last[k] = LastInspection{q.date(date), q.integer(date + 1)};
        }
        inputs.last << last;
    }
    return inputs;
}

QList<DueRow> compute(QSqlDatabase db, const RebuildRequest& request)
{
    sqlite3* handle = sqliteHandle(db);
    const Inputs inputs = handle ? readInputsSqlite(handle, request) : readInputsQt(db, request);
    QHash<qint32, int> position;
    position.reserve(inputs.spaces.size());
    for (int i = 0; i < inputs.spaces.size(); ++i)
        position.insert(inputs.spaces.at(i).id, i);
    const QStringList& kinds = periodicKinds();
    const auto lookup = [&](qint32 spaceId, const QString& kind) -> std::optional<LastInspection> {
        const int k = int(kinds.indexOf(kind));
        const auto it = position.constFind(spaceId);
        if (k < 0 || it == position.constEnd())
            return std::nullopt;
        return inputs.last.at(*it)[k];
    };
    return dueRows(inputs.spaces, lookup, request.horizon, request.leapDay);
}

QString insertStatement(int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << kRowValues;
    return kInsert + values.join(QStringLiteral(", "));
}

void insertRowsSqlite(sqlite3* db, const QList<DueRow>& rows)
{
    std::unique_ptr<SqliteStatement> full;
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerInsert) {
        const int count = int(std::min<qsizetype>(kRowsPerInsert, rows.size() - first));
        std::unique_ptr<SqliteStatement> partial;
        if (count == kRowsPerInsert && !full)
            full = std::make_unique<SqliteStatement>(db, insertStatement(count));
        if (count != kRowsPerInsert)
            partial = std::make_unique<SqliteStatement>(db, insertStatement(count));
        SqliteStatement& insert = count == kRowsPerInsert ? *full : *partial;
        int v = 1;
        for (qsizetype r = first; r < first + count; ++r) {
            const DueRow& row = rows.at(r);
            for (const QString* text : {&row.druh, &row.mesic, &row.evidencniCislo, &row.provozovatel, &row.stredisko,
                                        &row.tnsNazev, &row.vyrobniCislo, &row.prostorNazev})
                insert.bind(v++, *text);
            insert.bind(v++, row.pristiRevize.toString(Qt::ISODate));
        }
        insert.step();
        insert.reset();
    }
}

// Many rows per statement: one round trip per batch.
void insertRowsQt(QSqlDatabase& db, const QList<DueRow>& rows)
{
    QSqlQuery full(db);
    QSqlQuery rest(db);
    bool fullPrepared = false;
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerInsert) {
        const int count = int(std::min<qsizetype>(kRowsPerInsert, rows.size() - first));
        QSqlQuery& q = count == kRowsPerInsert ? full : rest;
        if (count != kRowsPerInsert || !fullPrepared) {
            if (!q.prepare(insertStatement(count)))
                throw dbengine::SqlFailure(q.lastError(), db, kSource);
            fullPrepared = fullPrepared || count == kRowsPerInsert;
        }
        int v = 0;
        for (qsizetype r = first; r < first + count; ++r) {
            const DueRow& row = rows.at(r);
            for (const QString* text : {&row.druh, &row.mesic, &row.evidencniCislo, &row.provozovatel, &row.stredisko,
                                        &row.tnsNazev, &row.vyrobniCislo, &row.prostorNazev})
                q.bindValue(v++, text->isNull() ? kEmptyText : *text);   // a null QString binds as Null
            q.bindValue(v++, row.pristiRevize);
        }
        if (!q.exec())
            throw dbengine::SqlFailure(q.lastError(), db, kSource);
    }
}

}  // namespace

QList<DueRow> computeDueList(QSqlDatabase db, const RebuildRequest& request) { return compute(db, request); }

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
        const QList<DueRow> rows = compute(db, request);
        exec(db, kEmpty);
        storeComputation(db, request);
        if (sqlite3* handle = sqliteHandle(db))
            insertRowsSqlite(handle, rows);
        else
            insertRowsQt(db, rows);
        written = int(rows.size());
    });
    return written;
}

}  // namespace planning
