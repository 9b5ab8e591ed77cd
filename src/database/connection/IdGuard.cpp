/*
 * On an SQLite connection, puts one temporary trigger on each table whose ids the database gives
 * out, so an insert with a rowid beyond schema::kLastProgramId aborts. Server connections return
 * at once. Keys come from the stored version's marker, and the first failure is returned.
 */
#include "IdGuard.h"

#include "database/engine/Driver.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/schema/HeldValues.h"
#include "database/schema/Schema.h"

#include <QSqlQuery>

namespace dbengine {

namespace {

// Aborts the insert that gives table an id beyond the program's, with the program's message.
QString guardOf(const QString& table)
{
    // IF NOT EXISTS lets a second call on the same connection succeed. RAISE(ABORT) undoes the
    // whole inserting statement.
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 WHEN NEW.rowid > %3 "
                          "BEGIN SELECT RAISE(ABORT, %4); END")
        .arg(quotedIdentifier(QStringLiteral("revize_id_guard_") + table), quotedIdentifier(table),
             QString::number(schema::kLastProgramId), quotedText(noFreeIdMessage(table)));
}

}  // namespace

QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db)
{
    if (isPostgres(db))
        return {};
    schema::IdKeys keys;
    try {
        keys = schema::idKeysOfStoredVersion(db);
    } catch (const SqlFailure& e) {
        return e.sqlError();
    }
    for (const schema::IdKey& key : std::as_const(keys)) {
        QSqlQuery create(db);
        // Stops at the first refused trigger; those already created stay on the connection.
        if (!create.exec(guardOf(key.table)))
            return create.lastError();
    }
    return {};
}

}  // namespace dbengine
