/*
 * Maps a connection's Qt driver name to one of the two engines.
 */
#include "database/engine/Engine.h"

#include "database/engine/SqlFailure.h"
#include "platform/RuntimeError.h"

namespace dbengine {

Engine engineOf(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return Engine::SQLite;
    if (driver == QLatin1String("QPSQL"))
        return Engine::PostgreSQL;
    // Unlike isPostgres, which treats every driver other than QPSQL as the file, any unknown
    // driver throws here.
    throw RuntimeError(errors::statementFailed, QStringLiteral("Unsupported database driver: %1").arg(driver),
                       QStringLiteral("schema"));
}

}  // namespace dbengine
