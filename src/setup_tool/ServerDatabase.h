#pragma once
#include "database/connection/Connection.h"
#include "transfer/AttachRefused.h"

#include <QString>

// The database revize on a PostgreSQL server: made when it does not exist yet.
namespace kalmiset {

// Closes a connection however the caller leaves.
struct ConnectionGuard {
    QString name;
    ~ConnectionGuard() { dbengine::closeConnection(name); }
};

// The server refused the login of the configured user (no such user, no or a wrong password,
// not admitted by the server's rules): the text says so, names SQLServer/UserName in Revize.ini
// and ~/.pgpass, and gives the server's own words on its last line.
class LoginRefused : public AttachRefused {
public:
    using AttachRefused::AttachRefused;
};

// dbengine::openConnection on a server; a refused login raises LoginRefused.
QSqlDatabase openServerConnection(const QString& connectionName, const dbengine::ConnectionSettings& settings,
                                  bool requireSchema);

// True for a name CREATE DATABASE takes as it is: a letter or "_", then letters, digits or "_".
bool isPlainIdentifier(const QString& name);

// The one line an administrator runs when the user may not create the database.
QString createDatabaseStatement(const QString& database, const QString& owner);

// Makes sure the database of settings exists on its server: when it is missing it is created
// through the server's maintenance database (owner the connecting user, UTF8, the server's
// default locale). True when it had to be created. Raises AttachRefused when it cannot be made
// (a bad name, no right to create databases), RuntimeError when the server does not answer.
bool ensureServerDatabase(const dbengine::ConnectionSettings& settings);

// True when db, the database of settings, holds no table yet; false when it holds our schema,
// which is brought up to the current version. Raises AttachRefused for a database holding
// another program's tables (left unchanged).
bool needsSchema(QSqlDatabase& db, const dbengine::ConnectionSettings& settings);

// Attaches the database of settings: created when missing, an empty one gets the schema and
// the seed rows, one with our schema is left as it is. Raises AttachRefused for a database
// holding another program's tables (left unchanged) and for one that cannot be created.
void prepareServerDatabase(const dbengine::ConnectionSettings& settings);

}  // namespace kalmiset
