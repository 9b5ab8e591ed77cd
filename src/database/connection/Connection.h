#pragma once
#include "database/engine/Driver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace dbengine {

// Longest wait of a command: a statement time-out on the server, the busy time-out on the embedded file.
constexpr int kCommandTimeoutSeconds = 30;

// Where the database revize lives, as the configuration names it.
struct ConnectionSettings {
    QString serverName;     // "(local)" in any letter case, or empty: the embedded file
    QString database;       // PostgreSQL database name
    QString userName;       // PostgreSQL user; empty: libpq's default user
    QString embeddedFile;   // path of the embedded SQLite file
    bool checkEmbeddedFile = true;   // PRAGMA quick_check on opening; once per start is enough
    int lockWaitMs = kCommandTimeoutSeconds * 1000;   // the embedded file's busy time-out
};

bool isEmbeddedServer(const QString& serverName);

// The server's session settings that change how values are written or read (float digits, date
// and interval style, bytea output, string quoting, encoding, the search path), as libpq's
// options "-c name=value …": given at the start of a session they hold whatever the database, the
// role or the server sets. Every connection of the programs opens with them, and takes the
// workstation's time zone after; the server's tools get them with the zone zone.
QString serverSessionOptions();
QString serverToolOptions(const QString& zone = QStringLiteral("UTC"));

// Opens a Qt connection under connectionName (replacing one of that name). The embedded
// file is opened read-write and never created: a missing file, a file that is no SQLite
// database, one without our schema, or a file or folder that cannot be written is a failed
// open; it waits for a lock up to lockWaitMs, and a file still locked by another program then
// is a failed open with RuntimeError(errors::databaseInUse). PostgreSQL: host or host:port,
// 4-second connect time-out, the command time-out as the statement time-out, no password
// (libpq's own files only), the search path public alone; the session holds the program lock
// shared, and while a restore holds it the open fails with RuntimeError(errors::databaseInUse).
// The session declares the program's schema version (schema::declareSchemaVersion).
// With requireSchema an older schema is upgraded (schema::upgrade) and a newer one is a failed
// open (RuntimeError(schema::kNewerSchema), its description the message for the user); a server
// database that others use while it needs the upgrade is a failed open with
// RuntimeError(errors::databaseInUse) naming them.
// Raises RuntimeError(errors::openFailed) with the reason; leaves no connection behind.
QSqlDatabase openConnection(const QString& connectionName, const ConnectionSettings& settings,
                            bool requireSchema = true);

// Closes and removes the Qt connection (nothing when there is none).
void closeConnection(const QString& connectionName);

// What every embedded connection needs: foreign keys on, the collation kTextCollation that
// orders texts as the recordsets do (Czech, letter case aside), the program's schema version
// declared for the tables' write guards (schema::declareSchemaVersion), and no id beyond an int
// (refuseIdsBeyondTheProgram). The error when one of them failed: a connection without them
// must not be used.
[[nodiscard]] QSqlError prepareSqliteConnection(QSqlDatabase& db);
inline constexpr char kTextCollation[] = "revize_text";

// The program lock on the server: every connection openConnection opens holds it shared for
// its session; a restore holds it alone for its transaction, so that no program connects
// while the data are replaced.
bool takeProgramLock(QSqlDatabase& db);      // false when a restore holds it
bool releaseProgramLock(QSqlDatabase& db);   // true when db held it
// In db's open transaction, without waiting; false when another session holds it. A share
// that db itself holds does not count.
bool lockOutPrograms(QSqlDatabase& db);

// What the user is told of database (a server's database, or the embedded file) while a
// restore holds it.
QString restoreUnderWayMessage(const QString& database);

}  // namespace dbengine
