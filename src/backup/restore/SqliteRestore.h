#pragma once
#include "database/connection/Counters.h"
#include "database/engine/SqliteFile.h"

#include <QString>

#include <functional>

struct sqlite3;

// Restore of the embedded file: the backup is outside input. Only rows are read from it, into a
// schema the program makes itself; failures raise RuntimeError(backup::kFailed).
namespace backup {

using dbengine::SqliteHandle;

// An SQLite file opened with flags, waiting out another connection's lock for a few seconds;
// a file that does not open is refused naming path.
SqliteHandle openSqlite(const QString& path, int flags);

// Refuses file unless it is a sound database file with a schema of ours, as a restore reads a backup.
void verifySqliteBackup(const QString& file);

// Fills scratchFile (an empty file) with the schema of the backup's version, the rows of its
// known tables and columns with their ids, then the program's upgrade steps and checks: the
// current schema with the backup's rows. The check and the load read a copy of backupFile that
// BackupCopy makes in copyFolder, all within one backup read deadline; a backupFile that is
// no longer what was copied, after the load or when the backup is refused, is refused as changed.
// Values the program cannot hold (each read by its column's rule as it is read, schema::RowRules),
// rules of the schema the rows break and counters it cannot continue after the backup's rows
// (counterProgramCannotHold) refuse the backup as damaged. Returns the backup's own counters, for
// continueRestoredCounters.
dbengine::OwnCounters buildRestoredDatabase(const QString& backupFile, const QString& copyFolder, const QString& scratchFile);

// Tests: runs on the scratch file's connection once it is open, before the rows come in.
void setScratchHook(std::function<void(sqlite3*)> hook);

// Each counter of restoredFile goes on after the backup's own, the highest restored id and what
// the live file's counters had given out (dbengine::continueCounters): photo files are named by
// row id, so no id given out before the restore is given out again. Live counters that cannot be
// read refuse the restore, and a counter the program cannot continue refuses backupFile as damaged.
void continueRestoredCounters(sqlite3* live, const QString& restoredFile, const dbengine::OwnCounters& own, const QString& backupFile);

// A connection that holds the live file alone (exclusive locking mode) until it is destroyed.
// Refused with kDatabaseInUse while any other connection, of this process or another, has the
// file open in write-ahead logging.
class ExclusiveSqliteFile {
public:
    explicit ExclusiveSqliteFile(const QString& path);
    ExclusiveSqliteFile(const ExclusiveSqliteFile&) = delete;
    ExclusiveSqliteFile& operator=(const ExclusiveSqliteFile&) = delete;

    sqlite3* handle() const { return db_.get(); }

private:
    SqliteHandle db_;
};

inline constexpr char kDatabaseInUse[] = "Databázi právě používají jiní uživatelé. Obnovu lze provést, "
                                         "až budou všechny ostatní programy Revize ukončeny.";

// The program's own SQLite connection lets go of the file for the restore and opens it again
// when this ends; nothing for a name without an open SQLite connection.
class OwnConnectionPause {
public:
    explicit OwnConnectionPause(const QString& connectionName);
    ~OwnConnectionPause();
    OwnConnectionPause(const OwnConnectionPause&) = delete;
    OwnConnectionPause& operator=(const OwnConnectionPause&) = delete;

private:
    QString name_;
};

}  // namespace backup
