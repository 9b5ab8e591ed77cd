#include "database/schema/WriteGuard.h"

#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/SqliteFile.h"
#include "database/schema/Marker.h"
#include "platform/RuntimeError.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

#include <cstdint>

namespace schema {

namespace {

const QString kSource = QStringLiteral("schema");
// The server's function that every guard runs.
const QString kGuardFunction = QStringLiteral("revize_write_guard");

// The version the connection declared, held as the function's own data.
void declaredVersion(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_int(context, int(reinterpret_cast<intptr_t>(sqlite3_user_data(context))));
}

// The writes a table's guards on SQLite refuse, one trigger each.
const char* const kSqliteGuarded[] = {"insert", "update", "delete"};

QString sqliteGuardName(const QString& table, const char* write)
{
    return QStringLiteral("%1_%2_guard").arg(table, QLatin1String(write));
}

// True when the version the database carries is above declared. The marker is read as the whole
// number it is in every database the program opens, a text with blanks around it included.
QString storedAbove(const QString& declared)
{
    return QStringLiteral("CAST((SELECT version FROM %1 WHERE id = 1) AS INTEGER) > %2").arg(kMarkerTable, declared);
}

}  // namespace

QSqlError declareWrittenVersion(QSqlDatabase& db, int version)
{
    if (dbengine::engineOf(db) == Engine::PostgreSQL) {
        QSqlQuery declare(db);
        if (!declare.prepare(QStringLiteral("SELECT set_config(?, ?, false)")))
            return declare.lastError();
        declare.addBindValue(kDeclaredVersionSetting);
        declare.addBindValue(QString::number(version));
        return declare.exec() ? QSqlError() : declare.lastError();
    }
    sqlite3* handle = dbengine::sqliteHandle(db);
    if (!handle)
        return QSqlError(QStringLiteral("Unable to declare the schema version"), QStringLiteral("No SQLite handle"),
                         QSqlError::ConnectionError);
    // Innocuous: the guards in the file's schema call it.
    const int rc = sqlite3_create_function_v2(handle, kDeclaredVersionFunction, 0,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              reinterpret_cast<void*>(intptr_t(version)), &declaredVersion, nullptr, nullptr,
                                              nullptr);
    if (rc != SQLITE_OK)
        return QSqlError(QStringLiteral("Unable to declare the schema version"), dbengine::sqliteErrorText(handle),
                         QSqlError::StatementError, QString::number(rc));
    return {};
}

QString writeGuardOf(const QString& table, Engine engine)
{
    // A guard made again replaces the one there, so that a step run once more leaves one.
    const QString refusal = dbengine::quotedText(dbengine::newerSchemaWriteMessage());
    const QString onTable = dbengine::quotedIdentifier(table);
    if (engine == Engine::PostgreSQL) {
        // One check a statement; COPY and TRUNCATE are statements too.
        const QString name = dbengine::quotedIdentifier(table + QStringLiteral("_write_guard"));
        return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2; CREATE TRIGGER %1 BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE "
                              "ON %2 FOR EACH STATEMENT EXECUTE FUNCTION %3()")
            .arg(name, onTable, kGuardFunction);
    }
    QStringList triggers;
    for (const char* write : kSqliteGuarded) {
        triggers << QStringLiteral("DROP TRIGGER IF EXISTS %1; CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
                        .arg(dbengine::quotedIdentifier(sqliteGuardName(table, write)), QString::fromLatin1(write).toUpper(), onTable,
                             storedAbove(QString::fromLatin1(kDeclaredVersionFunction) + QStringLiteral("()")), refusal);
    }
    return triggers.join(QStringLiteral("; "));
}

QString writeGuardFunction(Engine engine)
{
    if (engine == Engine::SQLite)
        return {};
    // A session that declared nothing counts as version 0.
    const QString declared = QStringLiteral("COALESCE(NULLIF(current_setting(%1, true), ''), '0')::integer")
                                 .arg(dbengine::quotedText(kDeclaredVersionSetting));
    const QString body = QStringLiteral("BEGIN IF %1 THEN RAISE EXCEPTION USING ERRCODE = %2, MESSAGE = %3; END IF; "
                                        "RETURN NULL; END")
                             .arg(storedAbove(declared), dbengine::quotedText(QString::fromLatin1(dbengine::kNewerSchemaState)),
                                  dbengine::quotedText(dbengine::newerSchemaWriteMessage()));
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS %2")
        .arg(kGuardFunction, dbengine::quotedText(body));
}

void rewriteWithGuardsSetAside(QSqlDatabase& db, const QString& table, const QString& source,
                               const std::function<void()>& rewrite)
{
    if (dbengine::engineOf(db) != Engine::SQLite) {
        rewrite();
        return;
    }
    // The check of every guard, made once by the marker's; the write lock keeps the version until the end.
    dbengine::runUnprepared(db, QStringLiteral("UPDATE %1 SET version = version WHERE id = 1").arg(kMarkerTable), source);
    QVariantList names;
    for (const char* write : kSqliteGuarded)
        names << sqliteGuardName(table.toLower(), write);
    QSqlQuery found = dbengine::runPrepared(
        db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND lower(name) IN (%1) ORDER BY name")
                .arg(dbengine::placeholders(names.size())),
        names, source);
    QStringList guards;
    QStringList foundNames;
    while (found.next()) {
        foundNames << found.value(0).toString();
        guards << found.value(1).toString();
    }
    found = QSqlQuery();   // the catalogue is read to its end before it changes
    for (const QString& name : foundNames)
        dbengine::runUnprepared(db, QStringLiteral("DROP TRIGGER %1").arg(dbengine::quotedIdentifier(name)), source);
    rewrite();
    for (const QString& guard : guards)
        dbengine::runUnprepared(db, guard, source);
}

void holdOffWrites(QSqlDatabase& db)
{
    if (dbengine::engineOf(db) != Engine::PostgreSQL)
        return;
    QSqlQuery tables = dbengine::runPrepared(
        db, QStringLiteral("SELECT format('%I', tablename) FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1"), {},
        kSource);
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // Reads go on; a write waits at its table until the upgrade ends, then meets the new guard.
    if (!names.isEmpty())
        dbengine::runUnprepared(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))),
                                kSource);
}

}  // namespace schema
