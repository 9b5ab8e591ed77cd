#include "DatabaseCopy.h"

#include "AttachRefused.h"
#include "database/connection/Connection.h"
#include "database/connection/Counters.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/schema/HeldRows.h"
#include "database/schema/Schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>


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

// Column list for reading: dates and moments of a server as their ISO text, as the file keeps them.
QString selectList(const QSqlRecord& columns, bool fromServer)
{
    QStringList items;
    for (int i = 0; i < columns.count(); ++i) {
        const QSqlField f = columns.field(i);
        const int type = f.metaType().id();
        const bool moment = type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
        items << (fromServer && moment ? quotedIdentifier(f.name()) + QStringLiteral("::text") : quotedIdentifier(f.name()));
    }
    return items.join(QStringLiteral(", "));
}

// The ORDER BY of a table's rows by its key.
QString keyOrder(const QStringList& key)
{
    return key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + dbengine::quotedIdentifiers(key);
}

// The table's rows in its key's order, so that the target holds them as the source does.
void copyTable(const QSqlDatabase& source, QSqlDatabase& target, const QString& table, const QStringList& key)
{
    const QSqlRecord columns = source.record(table);
    if (columns.isEmpty())
        throw RuntimeError(schema::kSchemaError, QStringLiteral("Zdrojová databáze nemá tabulku %1.").arg(table), kSource);
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names << columns.fieldName(i);
    QSqlQuery read = run(source, QStringLiteral("SELECT ") + selectList(columns, dbengine::isPostgres(source))
                                     + QStringLiteral(" FROM ") + quotedIdentifier(table) + keyOrder(key));
    QSqlQuery write(target);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quotedIdentifier(table), dbengine::quotedIdentifiers(names), dbengine::placeholders(names.size()));
    if (!write.prepare(insert))
        throw dbengine::SqlFailure(write.lastError(), target, kSource);
    while (read.next()) {
        for (int i = 0; i < names.size(); ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            throw dbengine::SqlFailure(write.lastError(), target, kSource);
    }
}

// The source's rows in place of the target's, each table's in its key's order, every row counted.
void replaceRows(const QSqlDatabase& source, QSqlDatabase& target, const QStringList& tables)
{
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        run(target, QStringLiteral("DELETE FROM ") + quotedIdentifier(*it));
    const schema::TableKeys keys = schema::keyColumnsOfVersion(schema::schemaVersion());
    for (const QString& table : tables) {
        copyTable(source, target, table, keys.value(table));
        const qint64 expected = rowCount(source, table);
        const qint64 copied = rowCount(target, table);
        if (copied != expected)
            throw RuntimeError(schema::kSchemaError,
                               QStringLiteral("Tabulka %1: zkopírováno %2 řádků z %3.").arg(table).arg(copied).arg(expected), kSource);
    }
}

void beginWriting(QSqlDatabase& db)
{
    if (dbengine::isPostgres(db)) {
        if (!db.transaction())
            throw dbengine::SqlFailure(db.lastError(), db, kSource);
        return;
    }
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
}

void checkSameVersion(const QSqlDatabase& source, int to)
{
    const int from = schema::storedSchemaVersion(source);
    if (from != to || from != schema::schemaVersion())
        throw AttachRefused(QStringLiteral("Databáze mají různé verze (zdrojová %1, cílová %2, program %3).")
                                .arg(from).arg(to).arg(schema::schemaVersion()));
}

}  // namespace

void copyDatabase(const QSqlDatabase& source, QSqlDatabase& target, TargetSchema targetSchema)
{
    const bool schemaMade = targetSchema == TargetSchema::MadeWithTheRows;
    checkSameVersion(source, schemaMade ? schema::schemaVersion() : schema::storedSchemaVersion(target));
    if (!schemaMade && rowCount(target, QStringLiteral("provozovatel")) != 0)
        throw AttachRefused(QStringLiteral("Cílová databáze již obsahuje provozovatele, data do ní nelze převést."));
    const QStringList tables = schema::rowTablesInLoadOrder(schema::schemaVersion());
    if (const QString why = schema::valuesProgramCannotHold(source, tables); !why.isEmpty())
        throw AttachRefused(QStringLiteral("Zdrojová databáze je poškozená: %1").arg(why));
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
    if (const QString why = dbengine::commitCopyWithCounters(source, target, [&] { replaceRows(source, target, tables); }, kSource);
        !why.isEmpty())
        throw AttachRefused(QStringLiteral("Zdrojová databáze je poškozená: %1").arg(why));
}

}  // namespace kalmiset
