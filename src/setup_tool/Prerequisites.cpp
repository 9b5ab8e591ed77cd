/*
 * Decides whether the embedded engine and, for a named server, the PostgreSQL driver are present.
 * Each check can be replaced through PrerequisiteDrivers, whose empty functions fall back to the
 * real check.
 */
#include "Prerequisites.h"

#include "KalmisetModule.h"

#include "database/connection/Connection.h"

#include <QSqlDatabase>

namespace kalmiset {

namespace {

PrerequisiteDrivers& drivers()
{
    static PrerequisiteDrivers d;
    return d;
}

bool postgresDriverInstalled() { return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")); }

}  // namespace

void setPrerequisiteDrivers(PrerequisiteDrivers d) { drivers() = std::move(d); }

Prerequisites checkPrerequisites(const QString& serverName)
{
    Prerequisites p;
    p.engine = drivers().embeddedEngine ? drivers().embeddedEngine() : embeddedEngineAvailable();
    // The network driver is not looked for when the engine is embedded.
    if (dbengine::isEmbeddedServer(serverName))
        p.client = true;
    else
        p.client = drivers().networkClient ? drivers().networkClient() : postgresDriverInstalled();
    return p;
}

}  // namespace kalmiset
