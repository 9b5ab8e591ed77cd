#include "DatabaseCopy.h"

#include "AttachRefused.h"
#include "database/connection/Connection.h"
#include "database/connection/Counters.h"
#include "database/engine/CopyIn.h"
#include "database/engine/PostgresHandle.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorageFault.h"
#include "database/schema/HeldValues.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/RowRules.h"
#include "database/schema/Schema.h"
#include "database/schema/ServerValues.h"
#include "database/schema/Upgrade.h"
#include "database/schema/ValueRules.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <optional>

namespace kalmiset {

namespace {

using dbengine::quotedIdentifier;

const QString kSource = QStringLiteral("Kalmiset.PrevodDat");

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return dbengine::runPrepared(db, sql, values, kSource);
}

qint64 rowCount(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT count(*) FROM ") + quotedIdentifier(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

[[noreturn]] void refuseSource(const QString& why)
{
    throw AttachRefused(QStringLiteral("Zdrojová databáze je poškozená: %1").arg(why));
}

// Column list for reading: a server's values each as its text, read by its column's own type
// (schema::storedServerText); the embedded file's as they are.
QString selectList(const QSqlDatabase& source, const QStringList& columns)
{
    QStringList items;
    for (const QString& column : columns)
        items << (dbengine::isPostgres(source) ? quotedIdentifier(column) + QStringLiteral("::text") : quotedIdentifier(column));
    return items.join(QStringLiteral(", "));
}

// The ORDER BY of a table's rows by its key.
QString keyOrder(const QStringList& key)
{
    return key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + dbengine::quotedIdentifiers(key);
}

// A table's rows of the source in its key's order, each value as the source stores it: the
// embedded file's read on its own handle, with its storage class and a text's bytes.
class SourceRows {
public:
    SourceRows(const QSqlDatabase& source, const QString& table, const QStringList& columns, const QStringList& key)
        : db_(source), values_(columns.size())
    {
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2%3").arg(selectList(source, columns), quotedIdentifier(table), keyOrder(key));
        if (dbengine::isPostgres(source)) {
            const QMap<QString, QString> types = schema::serverColumnTypes(source, table, kSource);
            for (const QString& column : columns)
                storages_ << schema::serverStorage(types.value(column));
            query_.emplace(run(source, sql));
        } else {
            statement_.emplace(source, sql, kSource);
        }
    }
    bool next()
    {
        if (statement_) {
            if (!statement_->step())
                return false;
            for (int i = 0; i < int(values_.size()); ++i)
                values_[i] = schema::storedValue(*statement_, i);
            return true;
        }
        if (!query_->next()) {
            if (query_->lastError().isValid())
                throw dbengine::SqlFailure(query_->lastError(), db_, kSource);
            return false;
        }
        for (int i = 0; i < int(values_.size()); ++i) {
            const QVariant text = query_->value(i);
            values_[i] = schema::storedServerText(text.isNull() ? std::nullopt : std::optional(text.toString().toUtf8()),
                                                  storages_.at(i));
        }
        return true;
    }
    const QList<schema::StoredValue>& values() const { return values_; }

private:
    QSqlDatabase db_;
    std::optional<dbengine::SqliteStatement> statement_;
    std::optional<QSqlQuery> query_;
    QList<schema::StoredValue::Storage> storages_;   // of the server's columns
    QList<schema::StoredValue> values_;
};

// Writes rows of a table into the target; a rule of the schema they break refuses the source in
// the words a restore uses.
class TargetRows {
public:
    virtual ~TargetRows() = default;
    virtual void add(const QVariantList& values) = 0;
    virtual void finish() = 0;
};

// The server takes the rows through the copy protocol, which names the rule they break.
class ServerRows : public TargetRows {
public:
    ServerRows(const QSqlDatabase& target, const QString& table, const QStringList& columns)
        : copy_(dbengine::postgresHandle(target)), table_(table)
    {
        const QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quotedIdentifier(table), dbengine::quotedIdentifiers(columns));
        if (!copy_.start(copy.toUtf8()))
            failWrite(copy_.error());
    }
    void add(const QVariantList& values) override
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            copy_.value(values.at(i), i + 1 < values.size() ? '\t' : '\n');
    }
    void finish() override
    {
        const dbengine::CopyIn::End copied = copy_.end();
        if (copied.error.isNull())
            return;
        if (const std::optional<dbengine::StorageFaultKind> fault = dbengine::serverStorageFault(copied.state))
            throw dbengine::StorageFault(dbengine::errors::statementFailed, *fault, copied.error, kSource, true);
        if (const QString why =
                schema::serverRefusalReason(copied.state, table_, copied.column, copied.constraint, schema::schemaVersion());
            !why.isEmpty())
            refuseSource(why);
        failWrite(copied.error);
    }

private:
    [[noreturn]] void failWrite(const QString& error) const
    {
        throw RuntimeError(dbengine::errors::statementFailed, QStringLiteral("Řádky tabulky %1 nelze zapsat: %2").arg(table_, error),
                           kSource);
    }

    dbengine::CopyIn copy_;   // a copy still open when this goes is aborted
    QString table_;
};

// The embedded file takes the rows one insert at a time.
class FileRows : public TargetRows {
public:
    FileRows(const QSqlDatabase& target, const QString& table, const QStringList& columns)
        : insert_(target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quotedIdentifier(table), dbengine::quotedIdentifiers(columns),
                                   dbengine::placeholders(columns.size())),
                  kSource, table),
          target_(target),
          table_(table)
    {
    }
    void add(const QVariantList& values) override
    {
        for (int i = 0; i < int(values.size()); ++i)
            insert_.bind(i + 1, values.at(i));
        try {
            insert_.step();
        } catch (const dbengine::SqlFailure& e) {
            // The file's guard of the program's ids says so in its own words.
            const QSqlError& error = e.sqlError();
            if (dbengine::isNoFreeIdRefusal(error, target_))
                throw;
            if (const QString why = schema::sqliteConstraintReason(error.nativeErrorCode().toInt(), table_, error.databaseText());
                !why.isEmpty())
                refuseSource(why);
            throw;
        }
        insert_.reset();
    }
    void finish() override {}

private:
    dbengine::SqliteStatement insert_;
    QSqlDatabase target_;
    QString table_;
};

std::unique_ptr<TargetRows> targetRows(const QSqlDatabase& target, const QString& table, const QStringList& columns)
{
    if (dbengine::isPostgres(target))
        return std::make_unique<ServerRows>(target, table, columns);
    return std::make_unique<FileRows>(target, table, columns);
}

// The table's rows in its key's order, so that the target holds them as the source does: each
// value read by its column's rule, each key of a table whose ids the database gives out one it
// could have given out, as a restore reads a backup's rows.
void copyTable(const QSqlDatabase& source, QSqlDatabase& target, const QString& table, const schema::TableRules& rules)
{
    const int version = schema::schemaVersion();
    QStringList columns = schema::tablesOfVersion(version).value(table).values();
    columns.sort();
    const schema::RowRules rowRules(rules, version, table, columns);
    std::optional<schema::IdKey> key;
    for (const schema::IdKey& idKey : schema::idKeysOfVersion(version))
        if (idKey.table == table)
            key = idKey;
    const qsizetype keyColumn = key ? columns.indexOf(key->column) : -1;
    SourceRows read(source, table, columns, schema::keyColumnsOfVersion(version).value(table));
    const std::unique_ptr<TargetRows> write = targetRows(target, table, columns);
    qint64 position = 0;
    QVariantList held;
    while (read.next()) {
        if (const QString why = rowRules.hold(read.values(), ++position, held); !why.isEmpty())
            refuseSource(why);
        if (keyColumn >= 0 && !held.at(keyColumn).isNull())
            if (const QString why = schema::keyNeverGivenOutReason(key->table, key->column, held.at(keyColumn).toLongLong()); !why.isEmpty())
                refuseSource(why);
        write->add(held);
    }
    write->finish();
    const qint64 copied = rowCount(target, table);
    if (copied != position)
        throw RuntimeError(schema::kSchemaError,
                           QStringLiteral("Tabulka %1: zkopírováno %2 řádků z %3.").arg(table).arg(copied).arg(position), kSource);
}

// The source as a restore checks a backup before its rows: an embedded file SQLite finds sound, and
// nothing in it that the program's schema of its version does not make.
void checkSourceAsFound(const QSqlDatabase& source, int version)
{
    if (sqlite3* handle = dbengine::sqliteHandle(source)) {
        const std::optional<QString> fault = schema::sqliteIntegrityFault(handle);
        if (!fault)
            throw RuntimeError(dbengine::errors::statementFailed,
                               QStringLiteral("Zdrojovou databázi nelze zkontrolovat: %1").arg(dbengine::sqliteErrorText(handle)), kSource);
        if (!fault->isEmpty())
            refuseSource(*fault);
    }
    if (const QString why = schema::unknownObjectsReason(schema::unknownObjectsOf(source, version), version); !why.isEmpty())
        throw AttachRefused(QStringLiteral("Zdrojová databáze %1.").arg(why));
}

// The source brought up to the current version: the tables and columns of the version and no
// more, counters the program can hold.
void checkSourceTables(const QSqlDatabase& source, const QStringList& tables)
{
    const schema::TableColumns expected = schema::tablesOfVersion(schema::schemaVersion());
    const schema::TableColumns actual = schema::outsideTablesOf(source);
    if (const QString mismatch = schema::schemaMismatchReason(schema::missingTablesAndColumns(expected, actual),
                                                              schema::extraTablesAndColumns(expected, actual));
        !mismatch.isEmpty())
        throw AttachRefused(QStringLiteral("Zdrojová databáze není databází programu Revize, %1").arg(mismatch));
    if (const QString why = schema::countersProgramCannotHold(source, tables); !why.isEmpty())
        refuseSource(why);
}

// Before the commit, every reference of an embedded target leads to a row: its references wait for
// the end of the copy, and one that leads nowhere is told as a restore tells it.
void checkReferences(const QSqlDatabase& target)
{
    sqlite3* handle = dbengine::sqliteHandle(target);
    if (!handle)
        return;
    const std::optional<QString> fault = schema::sqliteReferenceFault(handle);
    if (!fault)
        throw RuntimeError(dbengine::errors::statementFailed,
                           QStringLiteral("Převedená data nelze zkontrolovat: %1").arg(dbengine::sqliteErrorText(handle)), kSource);
    if (!fault->isEmpty())
        refuseSource(*fault);
}

// The source's rows in place of the target's, each table's in its key's order, every row counted.
void replaceRows(const QSqlDatabase& source, QSqlDatabase& target, const QStringList& tables)
{
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        run(target, QStringLiteral("DELETE FROM ") + quotedIdentifier(*it));
    // References are checked once every row is in, as a restore checks them.
    if (!dbengine::isPostgres(target))
        run(target, QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    const schema::TableRules rules = schema::columnRulesOfVersion(schema::schemaVersion());
    for (const QString& table : tables)
        copyTable(source, target, table, rules);
    checkReferences(target);
}

void beginWriting(const QSqlDatabase& db)
{
    if (dbengine::isPostgres(db)) {
        QSqlDatabase writable = db;
        if (!writable.transaction())
            throw dbengine::SqlFailure(writable.lastError(), db, kSource);
        return;
    }
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
}

// Runs read on the source as the current version shows it: a source of an older version is upgraded
// inside a transaction of its own that is rolled back afterwards, so the source stays as it was.
void readAtCurrentVersion(const QSqlDatabase& source, int version, const std::function<void()>& read)
{
    if (version == schema::schemaVersion()) {
        read();
        return;
    }
    QSqlDatabase upgraded = source;
    beginWriting(upgraded);
    const auto rollBack = qScopeGuard([&] {
        if (dbengine::isPostgres(upgraded))
            upgraded.rollback();
        else
            QSqlQuery(upgraded).exec(QStringLiteral("ROLLBACK"));
    });
    schema::upgradeInTransaction(upgraded);
    read();
}

}  // namespace

void refuseTargetWithOperators(const QSqlDatabase& target)
{
    if (rowCount(target, QStringLiteral("provozovatel")) != 0)
        throw AttachRefused(QStringLiteral("Cílová databáze již obsahuje provozovatele, data do ní nelze převést."));
}

void copyDatabase(const QSqlDatabase& source, QSqlDatabase& target, TargetSchema targetSchema)
{
    const bool schemaMade = targetSchema == TargetSchema::MadeWithTheRows;
    const int to = schemaMade ? schema::schemaVersion() : schema::storedSchemaVersion(target);
    const int from = schema::storedSchemaVersion(source);
    // A source of a newer version is none the program can read.
    if (to != schema::schemaVersion() || from > schema::schemaVersion())
        throw AttachRefused(QStringLiteral("Databáze mají různé verze (zdrojová %1, cílová %2, program %3).")
                                .arg(from).arg(to).arg(schema::schemaVersion()));
    if (!schemaMade)
        refuseTargetWithOperators(target);
    if (from == 0)
        throw AttachRefused(QStringLiteral("Zdrojová databáze neobsahuje tabulky programu."));
    checkSourceAsFound(source, from);
    const QStringList tables = schema::rowTablesInLoadOrder(schema::schemaVersion());
    readAtCurrentVersion(source, from, [&] {
        checkSourceTables(source, tables);
        beginWriting(target);
        if (schemaMade) {
            try {
                schema::createSchemaInTransaction(target);
            } catch (...) {
                target.rollback();
                throw;
            }
        }
        // Each counter of the target goes on after the source's own, the highest copied id and what the
        // target had given out: photo files are named by their row's id, and rows deleted at the source
        // left theirs.
        if (const QString why =
                dbengine::commitCopyWithCounters(source, target, [&] { replaceRows(source, target, tables); }, kSource);
            !why.isEmpty())
            throw AttachRefused(QStringLiteral("Zdrojová databáze je poškozená: %1").arg(why));
    });
}

}  // namespace kalmiset
