#include "SqliteBackup.h"

#include "BackupEngineInternal.h"
#include "backup/files/BackupMedium.h"
#include "backup/restore/SqliteRestore.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorageFault.h"
#include "platform/BusyPulse.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

#include <functional>

// The embedded half of the backup engine: SQLite's online backup of the live file, and the
// restore that writes the rebuilt file into it through its own locks.
namespace backup {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetries = 3;   // each waits out the busy timeout first
constexpr int kPagesPerStep = 1024;

// Read through SQLite only: the file may be the live database of this process's connection.
void requireSqliteFile(const QString& path, const QString& notDatabase)
{
    const dbengine::SqliteFileState state = dbengine::sqliteFileState(path, kBusyTimeoutMs);
    if (state == dbengine::SqliteFileState::Busy)
        throw RuntimeError(dbengine::errors::databaseInUse, dbengine::fileInUseMessage(path), kEngineSource);
    if (state != dbengine::SqliteFileState::Database)
        fail(notDatabase);
}

[[noreturn]] void failCopy(int code, const QString& what, const QString& why)
{
    failSqlite(code, QStringLiteral("%1: %2").arg(what, why));
}

// A read transaction on from for as long as it lives, unless from has one open already: the
// copy's steps read one snapshot, whatever other connections write meanwhile.
class SourceSnapshot {
public:
    SourceSnapshot(sqlite3* from, const QString& what) : from_(from), what_(what)
    {
        if (!sqlite3_get_autocommit(from_))
            return;
        // Without one (a file busy or damaged at the start) the copy reads as it goes and tells what it cannot.
        open_ = dbengine::SqliteStatement::runScript(from_, QStringLiteral("BEGIN; SELECT count(*) FROM main.sqlite_schema"));
        if (!open_ && !sqlite3_get_autocommit(from_))
            end(QStringLiteral("ROLLBACK"));
    }
    ~SourceSnapshot()
    {
        // Only after the copy failed, which is what is told.
        if (open_)
            dbengine::SqliteStatement::runScript(from_, QStringLiteral("ROLLBACK"));
    }
    SourceSnapshot(const SourceSnapshot&) = delete;
    SourceSnapshot& operator=(const SourceSnapshot&) = delete;

    void commit()
    {
        if (open_)
            end(QStringLiteral("COMMIT"));
    }

private:
    void end(const QString& statement)
    {
        open_ = false;
        if (!dbengine::SqliteStatement::runScript(from_, statement))
            failCopy(sqlite3_extended_errcode(from_), what_, dbengine::sqliteErrorText(from_));
    }

    sqlite3* from_;
    QString what_;
    bool open_ = false;
};

// Whole database from one connection into another, a few pages a step so that the windows stay
// painted; one write transaction on the target, so a failure leaves the target as it was.
void copyBetween(sqlite3* from, sqlite3* to, const QString& what)
{
    SourceSnapshot snapshot(from, what);
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        failCopy(sqlite3_extended_errcode(to), what, dbengine::sqliteErrorText(to));
    int rc = SQLITE_OK;
    int busySteps = 0;
    do {
        rc = sqlite3_backup_step(copy, kPagesPerStep);
        busy::pulse();
        const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        busySteps = busy ? busySteps + 1 : 0;
        if (busy && busySteps < kBusyRetries)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && busySteps < kBusyRetries));
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        failCopy(rc, what, QString::fromUtf8(sqlite3_errstr(rc)));
    snapshot.commit();
}

// The first column of the statement's one row; SQLite's message when it gives none.
QString singleText(sqlite3* db, const QString& sql)
{
    dbengine::SqliteStatement statement(db, sql);
    return statement.step() ? statement.text(0) : dbengine::sqliteErrorText(db);
}

NewFileName sqliteSafetyCopyPath(const QString& dataFile)
{
    return {dataFile + QStringLiteral(".%1_%2").arg(QLatin1String(kSafetyCopyStem), timeStamp()), QString()};
}

// In rollback-journal mode, so that the copy can be read where nothing can be written beside it.
void useRollbackJournal(const QString& file)
{
    SqliteHandle db = openSqlite(file, SQLITE_OPEN_READWRITE);
    if (singleText(db.get(), QStringLiteral("PRAGMA journal_mode=DELETE")) != QLatin1String("delete"))
        failSqlite(sqlite3_extended_errcode(db.get()),
                   QStringLiteral("Soubor %1 nelze připravit: %2").arg(file, dbengine::sqliteErrorText(db.get())));
}

// A copy of an SQLite file in rollback-journal mode.
void sqliteStandaloneCopy(const QString& fromFile, const QString& toFile, bool verify)
{
    sqliteOnlineCopy(fromFile, toFile, true);
    useRollbackJournal(toFile);
    if (verify)
        verifySqliteBackup(toFile);
}

// The same from a connection that is open already (the live file while a restore holds it).
void sqliteStandaloneCopy(sqlite3* from, const QString& toFile)
{
    {
        SqliteHandle to = openSqlite(toFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copyBetween(from, to.get(), QStringLiteral("Kopie databáze do %1 selhala").arg(toFile));
    }
    useRollbackJournal(toFile);
}

// A read-only Qt connection of its own to the live file, removed when this ends.
class LiveFileCheck {
public:
    explicit LiveFileCheck(const QString& live)
        : name_(QStringLiteral("revize_backup_check_%1").arg(QUuid::createUuid().toString(QUuid::Id128)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(live);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            failSqlite(db.lastError().nativeErrorCode().toInt(),
                       QStringLiteral("Databázi %1 nelze otevřít: %2").arg(live, dbengine::errorText(db.lastError())));
    }
    ~LiveFileCheck()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    LiveFileCheck(const LiveFileCheck&) = delete;
    LiveFileCheck& operator=(const LiveFileCheck&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// What must still be done once the live rows are the backup's: its failure says so.
void afterReplacement(const QString& safetyCopy, const QString& folder, const std::function<void()>& step)
{
    try {
        step();
    } catch (const dbengine::StorageFault& fault) {
        throw FailedAfterReplacement(storageFailureText(fault, folder), safetyCopy);
    } catch (const RuntimeError& e) {
        throw FailedAfterReplacement(e.description(), safetyCopy);
    }
}

// The restored file back in write-ahead logging, read once in it: the switch itself only marks
// the file, the log is opened by the first read.
void useWriteAheadLog(sqlite3* db, const QString& file)
{
    const bool switched = singleText(db, QStringLiteral("PRAGMA journal_mode=WAL")) == QLatin1String("wal");
    QString why = dbengine::sqliteErrorText(db);
    if (!switched || dbengine::sqliteFileState(db, &why) != dbengine::SqliteFileState::Database)
        failSqlite(sqlite3_extended_errcode(db), QStringLiteral("Soubor %1 nelze připravit: %2").arg(file, why));
}

}  // namespace

void backupSqlite(const Target& target, const QString& folder)
{
    const QString live = target.settings.embeddedFile;
    if (!QFileInfo(live).isFile())
        fail(QStringLiteral("Soubor databáze %1 neexistuje.").arg(messagetext::shortenedOutsideText(live)));
    // The rename would put the copy in place of the open database file.
    if (BackupMedium(backupWriteStalled(folder)).run([file = backupFilePath(folder)] { return QFileInfo(file).canonicalFilePath(); })
        == QFileInfo(live).canonicalFilePath())
        fail(QStringLiteral("Zálohu nelze uložit do souboru databáze %1.").arg(live));
    // SQLite opens a file in write-ahead logging there for no reading and says it is no database.
    if (const QString why = dbengine::dataFolderNotWritableReason(live); !why.isEmpty())
        throw dbengine::StorageFault(kFailed, dbengine::StorageFaultKind::NoPermission, why, kEngineSource);
    try {
        requireSqliteFile(live, dbengine::notDatabaseMessage(live));
        {
            const LiveFileCheck check(live);
            requireRestorableLive(check.db(), messagetext::shortenedOutsideText(live));
        }
        // Built and checked beside the live file; only the whole file goes to the backup folder.
        const QString dataFolder = QFileInfo(live).absolutePath();
        tellStorageFaults(dataFolder, {}, [&] {
            const ScratchFile built(dataFolder, QLatin1String(kBackupFileName));
            sqliteStandaloneCopy(live, built.path(), true);
            tellStorageFaults(folder, {}, [&] { placeSealedBackup(built.path(), folder, true); });
        });
    } catch (const RuntimeError& e) {
        // The file is held by a restore rather than by another program: said as the server says it.
        if (e.number() == dbengine::errors::databaseInUse && restoreUnderWay(QFileInfo(live).absolutePath()))
            throw RuntimeError(e.number(), dbengine::restoreUnderWayMessage(live), kEngineSource);
        throw;
    }
}

// The backup's rows in the program's own schema, built beside the live file, then written into
// it through its own locks while one connection holds the file alone.
QString restoreSqlite(const Target& target, const QString& folder)
{
    const QString live = target.settings.embeddedFile;
    if (!QFileInfo(live).isFile())
        fail(QStringLiteral("Soubor databáze %1 neexistuje.").arg(messagetext::shortenedOutsideText(live)));
    // SQLite would open a write-protected file for reading and fail at the lock with a disk error.
    if (const QString why = dbengine::dataFileNotWritableReason(live); !why.isEmpty())
        throw dbengine::StorageFault(kFailed, dbengine::StorageFaultKind::NoPermission, why, kEngineSource);
    ScratchFile restored(QFileInfo(live).absolutePath(), QLatin1String(kRestoreScratchStem));
    dbengine::OwnCounters counters;
    {
        counters = buildRestoredDatabase(backupFilePath(folder), QFileInfo(live).absolutePath(), restored.path());
    }

    OwnConnectionPause pause(target.ownConnectionName);
    ExclusiveSqliteFile liveFile(live);
    continueRestoredCounters(liveFile.handle(), restored.path(), counters, backupFilePath(folder));
    if (beforeSafetyCopy)
        beforeSafetyCopy();
    // The current data is kept as it is: a damaged database is what a restore is for.
    const QString safety = writeSafetyCopy(sqliteSafetyCopyPath(live), [&](const QString& scratch) {
        sqliteStandaloneCopy(liveFile.handle(), scratch);
    });
    afterSafetyCopy(safety, QFileInfo(live).absolutePath(), backupFilePath(folder), [&] {
        SqliteHandle from = openSqlite(restored.path(), SQLITE_OPEN_READONLY);
        copyBetween(from.get(), liveFile.handle(), QStringLiteral("Kopie databáze do %1 selhala").arg(live));
    });
    afterReplacement(safety, QFileInfo(live).absolutePath(), [&] { useWriteAheadLog(liveFile.handle(), live); });
    return safety;
}

void sqliteOnlineCopy(const QString& fromFile, const QString& toFile, bool createTarget)
{
    requireSqliteFile(fromFile, dbengine::notDatabaseMessage(fromFile));
    SqliteHandle from = openSqlite(fromFile, SQLITE_OPEN_READONLY);
    const int flags = SQLITE_OPEN_READWRITE | (createTarget ? SQLITE_OPEN_CREATE : 0);
    SqliteHandle to = openSqlite(toFile, flags);
    if (sqlite3_db_readonly(to.get(), "main") != 0)
        fail(QStringLiteral("Do souboru %1 nelze zapisovat.").arg(toFile));
    copyBetween(from.get(), to.get(), QStringLiteral("Kopie databáze do %1 selhala").arg(toFile));
}

}  // namespace backup
