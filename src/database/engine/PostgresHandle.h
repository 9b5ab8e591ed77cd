#pragma once
#include <QSqlDatabase>

#include <libpq-fe.h>

namespace dbengine {

// The server's own connection under a Qt PostgreSQL connection, for what the driver cannot
// do (the copy protocol); nullptr for another driver or a closed connection.
PGconn* postgresHandle(const QSqlDatabase& db);

}  // namespace dbengine
