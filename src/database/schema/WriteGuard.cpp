#include "database/schema/WriteGuard.h"

#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/SqliteFile.h"
#include "platform/RuntimeError.h"

#include <QSqlQuery>
#include <QStringList>
#include <sqlite3.h>

namespace schema {

namespace {

const QString kSource = QStringLiteral("schema");
// The server's state of a guard's refusal.
const QString kGuardFunction = QStringLiteral("revize_write_guard");

void declaredVersion(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_int(context, schemaVersion());
}

// True when the version the database carries is above declared. The marker is read as the whole
// number it is in every database the program opens, a text with blanks around it included.
QString storedAbove(const QString& declared)
{
    return QStringLiteral("CAST((SELECT version FROM %1 WHERE id = 1) AS INTEGER) > %2").arg(kMarkerTable, declared);
}

}  // namespace

QSqlError declareSchemaVersion(QSqlDatabase& db)
{
    if (engineOf(db) == Engine::PostgreSQL) {
        QSqlQuery declare(db);
        if (!declare.prepare(QStringLiteral("SELECT set_config(?, ?, false)")))
            return declare.lastError();
        declare.addBindValue(kDeclaredVersionSetting);
        declare.addBindValue(QString::number(schemaVersion()));
        return declare.exec() ? QSqlError() : declare.lastError();
    }
    sqlite3* handle = dbengine::sqliteHandle(db);
    if (!handle)
        return QSqlError(QStringLiteral("Unable to declare the schema version"), QStringLiteral("No SQLite handle"),
                         QSqlError::ConnectionError);
    // Innocuous: the guards in the file's schema call it.
    const int rc = sqlite3_create_function_v2(handle, kDeclaredVersionFunction, 0,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              &declaredVersion, nullptr, nullptr, nullptr);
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
    for (const QString& action : {QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete")}) {
        const QString name = dbengine::quotedIdentifier(QStringLiteral("%1_%2_guard").arg(table, action));
        triggers << QStringLiteral("DROP TRIGGER IF EXISTS %1; CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
                        .arg(name, action.toUpper(), onTable,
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

void holdOffWrites(QSqlDatabase& db)
{
    if (engineOf(db) != Engine::PostgreSQL)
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
