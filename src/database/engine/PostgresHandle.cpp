/*
 * Unwraps the driver's native handle into a libpq connection pointer, accepting either type name
 * the variant may carry; anything else yields nullptr.
 */
#include "database/engine/PostgresHandle.h"

#include <QSqlDriver>
#include <QVariant>

namespace dbengine {

PGconn* postgresHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn* const*>(handle.constData());
    return nullptr;
}

}  // namespace dbengine
