/*
 * Tells server connections from embedded-file ones by Qt driver name alone.
 */
#include "Driver.h"

#include <QSqlDatabase>

namespace dbengine {

bool isPostgres(const QString& driverName) { return driverName == QLatin1String("QPSQL"); }
bool isPostgres(const QSqlDatabase& db) { return isPostgres(db.driverName()); }

}  // namespace dbengine
