#pragma once
#include <QString>

#include <memory>

class QSqlDatabase;
class QSqlError;
struct sqlite3;

namespace dbengine {

// A file on SQLite's own handle, closed when it goes.
struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// What opening a file on its own handle gave. SQLite keeps a handle also when the file did not
// open, for its message, unless it could make none.
struct OpenedSqlite {
    SqliteHandle handle;
    int result = 0;          // what the open returned: SQLITE_OK when the file opened
    bool opened() const;
    int failureCode() const;   // SQLite's extended code of the failure
    QString why() const;       // SQLite's message of the failure
};

// Opens path (":memory:" a database of its own in memory) with SQLite's open flags; each
// statement on it waits up to lockWaitMs for another connection's lock.
OpenedSqlite openSqlite(const QString& path, int flags, int lockWaitMs);

// What SQLite finds in a file. A file that a connection of this process may have open is read
// through SQLite only: closing a descriptor of our own would drop every lock the process holds
// on it, and another program could then take the write-ahead log away from under us.
enum class SqliteFileState { Database, NotDatabase, Busy, Unreadable };

// Reads the schema table on an open handle, waiting for a lock as long as the handle's busy
// time-out allows; why gets SQLite's message when it is not a database.
SqliteFileState sqliteFileState(sqlite3* db, QString* why = nullptr);

// The same on a short read-only handle of its own. A file of no bytes is no database (SQLite
// would take it for an empty one); a missing file is unreadable.
SqliteFileState sqliteFileState(const QString& path, int lockWaitMs);

// SQLite's last message on db, shortened for a message or the log.
QString sqliteErrorText(sqlite3* db);

// The failure of a statement on db's own handle (run as on a bare handle, where nothing raises),
// as the driver would report it; raised as SqlFailure with source.
QSqlError handleError(const QSqlDatabase& db);
[[noreturn]] void raiseHandleFailure(const QSqlDatabase& db, const QString& source);

// What the user is told of a file that another program keeps locked.
QString fileInUseMessage(const QString& path);

// True when something other than a regular file stands at path: a folder, a device, a pipe,
// or a link that leads in a circle. A missing file is not one.
bool isNonRegularFile(const QString& path);
// What the user is told of such a data file.
QString nonRegularFileMessage(const QString& path);
// Why the data file at path cannot be written, empty when it can: every save needs the file, and
// the journal beside it needs the folder. Asked of the file system (a write-protected medium too),
// without taking the database's write lock, so that it is told before SQLite's own words.
QString dataFileNotWritableReason(const QString& path);
// The same for the folder of the data file at path alone, which even reading the file in
// write-ahead logging needs, and a backup's copy beside it.
QString dataFolderNotWritableReason(const QString& path);
// What the user is told of a file that SQLite does not take for a database.
QString notDatabaseMessage(const QString& path);

// Removes an embedded database file with its journal, write-ahead log and shared memory: each
// only when it is a regular file, never a link, a pipe or a folder standing under its name.
void removeSqliteFile(const QString& path);

// An empty file beside target for building a database that then takes target's name, made by this
// call and so never a file that was there: the first of target.part, target.1.part, … that exists
// neither itself nor with a journal, write-ahead log or shared memory of SQLite beside it, so that
// removing it (removeSqliteFile) removes only what its database made. Empty when none can be made,
// with why the last one tried could not be (empty when every name was taken).
QString newScratchFile(const QString& target, QString& why);

// True for SQLite's "busy" and "locked" result codes (extended codes included).
bool isSqliteBusyCode(int code);

}  // namespace dbengine
