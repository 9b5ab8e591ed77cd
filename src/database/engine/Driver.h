#pragma once
#include <QString>

class QSqlDatabase;

// Which engine a connection's driver speaks to: the server, or else the embedded file.
namespace dbengine {

bool isPostgres(const QString& driverName);
bool isPostgres(const QSqlDatabase& db);

}  // namespace dbengine
