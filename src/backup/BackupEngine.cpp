#include "BackupEngine.h"

#include "BackupCopy.h"
#include "PostgresRestore.h"
#include "SqliteRestore.h"
#include "ToolRunner.h"
#include "platform/BusyPulse.h"
#include "platform/Clock.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/StorageFault.h"
#include "database/schema/Schema.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetries = 3;   // each waits out the busy timeout first
constexpr int kPagesPerStep = 1024;
// How long a server restore, and the pg_dump of its safety copy, wait for a lock that another
// session holds or asked for first.
constexpr int kLockWaitSeconds = 3;
std::function<void()> beforeSafetyCopy;

// An empty folder would name revize.dat in whatever the current folder is.
void requireFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        fail(QStringLiteral("Složka %1 neexistuje.").arg(messagetext::shortenedOutsideText(folder)));
}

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

const QString kScratchSuffix = QStringLiteral(".tmp");
// A scratch file before it is locked and given its name.
const QString kUnlockedScratchSuffix = QStringLiteral(".new");
constexpr int kScratchAttempts = 3;
// The scratch files of a restore: the restored embedded database and the copy of its backup,
// beside the data file; the copy of a server dump in the backup folder.
constexpr char kRestoreScratchStem[] = "obnova";

// A new file's name: base + extension, or base_2 + extension, base_3 … when the name is taken.
struct NewFileName {
    QString base;
    QString extension;
    QString candidate(int n) const { return base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + extension; }
};

// Renames only when nothing has the name yet; false with errno EEXIST when something has.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a link never replaces either.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}
// A hidden scratch file beside the file it becomes, locked while it is written, so that the
// clean-up of another backup or restore leaves it alone. Removed unless it was put in place.
class ScratchFile {
public:
    ScratchFile(const QString& folder, const QString& stem)
    {
        // A clean-up that takes the new file before it is locked leaves nothing to rename: make it again.
        for (int attempt = 1; !tryCreate(folder, stem); ++attempt)
            if (errno != ENOENT || attempt == kScratchAttempts)
                failFileWrite(path_, QStringLiteral("vytvořit"), errno);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile()
    {
        if (!placed_)
            dbengine::removeSqliteFile(path_);
        ::close(fd_);
    }

    const QString& path() const { return path_; }

    // rename() replaces the target in one step: a reader sees the old file or the new one.
    void moveTo(const QString& finalPath)
    {
        if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(finalPath).constData()) != 0)
            failFileWrite(finalPath, QStringLiteral("zapsat"), errno);
        placed_ = true;
    }

    // Gives the whole file the first free name of name's candidates; an existing file is never
    // replaced, and the name exists only once the file is complete.
    QString moveToNewName(const NewFileName& name)
    {
        for (int n = 1;; ++n) {
            const QString path = name.candidate(n);
            if (renameNoReplace(path_, path)) {
                placed_ = true;
                return path;
            }
            if (errno != EEXIST)
                failFileWrite(path, QStringLiteral("zapsat"), errno);
        }
    }

private:
    // Made and locked under a name of its own, then given ours: the clean-up finds it unlocked
    // under ours only once its writer is gone. False with errno set when it failed.
    bool tryCreate(const QString& folder, const QString& stem)
    {
        const QString name = QStringLiteral(".%1.%2").arg(stem, QUuid::createUuid().toString(QUuid::Id128));
        const QString unlocked = QDir(folder).filePath(name + kUnlockedScratchSuffix);
        path_ = QDir(folder).filePath(name + kScratchSuffix);
        fd_ = ::open(QFile::encodeName(unlocked).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return false;
        if (::flock(fd_, LOCK_EX) == 0 && renameNoReplace(unlocked, path_))
            return true;
        const int why = errno;
        QFile::remove(unlocked);
        ::close(fd_);
        fd_ = -1;
        errno = why;
        return false;
    }

    QString path_;
    int fd_ = -1;
    bool placed_ = false;
};

// The paths under the names of our scratch files of stem in folder, also those a writer killed
// before it locked them left under their first name.
QStringList scratchFileNames(const QString& folder, const QString& stem)
{
    const QRegularExpression name(QStringLiteral("^\\.%1\\.[0-9a-f]{32}(?:%2|%3)$")
                                      .arg(QRegularExpression::escape(stem), QRegularExpression::escape(kScratchSuffix),
                                           QRegularExpression::escape(kUnlockedScratchSuffix)));
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (name.match(info.fileName()).hasMatch())
            paths << info.absoluteFilePath();
    return paths;
}

enum class ScratchWriter { Gone, Writing, NoScratchFile };

// Whether the writer of the scratch file at path still writes it: a scratch file that is being
// written is locked by its writer. whenGone runs while the file is locked against any other.
// Only a regular file that is no link is one: a pipe or a device under such a name is never
// waited for, a link's target never touched.
ScratchWriter scratchWriter(const QString& path, const std::function<void()>& whenGone = {})
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ScratchWriter::NoScratchFile;
    ScratchWriter writer = ScratchWriter::NoScratchFile;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            writer = ScratchWriter::Gone;
            if (whenGone)
                whenGone();
        } else if (errno == EWOULDBLOCK) {
            writer = ScratchWriter::Writing;
        }
    }
    ::close(fd);
    return writer;
}

// Our scratch files of stem in folder that no writer holds.
void removeUnlockedScratchFiles(const QString& folder, const QString& stem)
{
    for (const QString& path : scratchFileNames(folder, stem))
        scratchWriter(path, [&] { dbengine::removeSqliteFile(path); });
}

// True while a restore writes its scratch files beside the embedded file in folder.
bool restoreUnderWay(const QString& folder)
{
    const QStringList paths = scratchFileNames(folder, QLatin1String(kRestoreScratchStem));
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString& path) { return scratchWriter(path) == ScratchWriter::Writing; });
}

QString timeStamp() { return appclock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")); }

NewFileName sqliteSafetyCopyPath(const QString& dataFile)
{
    return {dataFile + QStringLiteral(".%1_%2").arg(QLatin1String(kSafetyCopyStem), timeStamp()), QString()};
}

NewFileName postgresSafetyCopyPath(const QString& folder)
{
    return {QDir(folder).filePath(QStringLiteral("revize_%1_%2").arg(QLatin1String(kSafetyCopyStem), timeStamp())),
            QStringLiteral(".dat")};
}

// write(path) fills a scratch file that then takes finalPath's place.
void writeThroughScratch(const QString& finalPath, const QString& stem, const std::function<void(const QString&)>& write)
{
    ScratchFile scratch(QFileInfo(finalPath).absolutePath(), stem);
    write(scratch.path());
    scratch.moveTo(finalPath);
}

// A safety copy written into a scratch file that gets a new name of its own when it is whole.
QString writeSafetyCopy(const NewFileName& name, const std::function<void(const QString&)>& write)
{
    ScratchFile scratch(QFileInfo(name.base).absolutePath(), QLatin1String(kSafetyCopyStem));
    write(scratch.path());
    return scratch.moveToNewName(name);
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

// What a restore does once the safety copy is written, the data still unchanged: its failure
// names the safety copy, which stays.
template <typename Step>
void afterSafetyCopy(const QString& safetyCopy, const QString& folder, const QString& backupFile, Step step)
{
    try {
        tellStorageFaults(folder, backupFile, step);
    } catch (const DamagedBackup& e) {
        throw FailedWithSafetyCopy(e.description(), safetyCopy, e.engineText());
    } catch (const RuntimeError& e) {
        throw FailedWithSafetyCopy(e.description(), safetyCopy);
    }
}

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


// --- PostgreSQL ---------------------------------------------------------------------------

struct ServerAddress {
    QString host;
    QString port;
};

ServerAddress addressOf(const QString& serverName)
{
    ServerAddress a{serverName.trimmed(), QString()};
    const int colon = int(a.host.lastIndexOf(QLatin1Char(':')));
    if (colon > 0) {
        bool ok = false;
        a.host.mid(colon + 1).toInt(&ok);
        if (ok) {
            a.port = a.host.mid(colon + 1);
            a.host = a.host.left(colon);
        }
    }
    return a;
}

QStringList connectionArguments(const dbengine::ConnectionSettings& s)
{
    const ServerAddress a = addressOf(s.serverName);
    QStringList args{QStringLiteral("--host=") + a.host};
    if (!a.port.isEmpty())
        args << QStringLiteral("--port=") + a.port;
    if (!s.userName.trimmed().isEmpty())
        args << QStringLiteral("--username=") + s.userName.trimmed();
    args << QStringLiteral("--no-password");
    return args;
}

// lockWaitSeconds 0: pg_dump waits for the tables as long as another session holds them (up to
// the tools' time limit).
void pgDump(const dbengine::ConnectionSettings& s, const QString& file, int lockWaitSeconds = 0)
{
    QStringList args = connectionArguments(s);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file;
    if (lockWaitSeconds > 0)
        args << QStringLiteral("--lock-wait-timeout=%1").arg(lockWaitSeconds * 1000);
    args << QStringLiteral("--dbname=") + s.database;
    const ToolResult r = runTool(QStringLiteral("pg_dump"), args, nullptr, file);
    if (r.exitCode == 0)
        return;
    const QString why = toolFailure(QStringLiteral("pg_dump"), r);
    // pg_dump writes the file itself: the system's words for a refused write say what failed.
    if (const std::optional<dbengine::StorageFaultKind> fault = dbengine::toolStorageFault(r.errors))
        throw dbengine::StorageFault(kFailed, *fault, why, kEngineSource);
    fail(QStringLiteral("Zálohu databáze %1 nelze vytvořit: %2").arg(messagetext::shortenedOutsideText(s.database), why));
}

void pgDumpVerified(const dbengine::ConnectionSettings& s, const QString& file)
{
    pgDump(s, file);
    verifyPostgresBackup(file);
}

// A session of the backup holds the program lock shared while pg_dump reads, as a program's
// does: a restore under way refuses the backup as it refuses a program, and none starts meanwhile.
void backupPostgres(const Target& target, const QString& folder)
{
    const QString name = QStringLiteral("revize_backup");
    const auto closeAtEnd = qScopeGuard([&] { dbengine::closeConnection(name); });
    dbengine::openConnection(name, target.settings, false);
    tellStorageFaults(folder, {}, [&] {
        writeThroughScratch(backupFilePath(folder), QLatin1String(kBackupFileName),
                            [&](const QString& scratch) { pgDumpVerified(target.settings, scratch); });
    });
}

QString inUseMessage(int others)
{
    return QStringLiteral("Databázi právě používají jiní uživatelé (%1). Obnovu lze provést, "
                          "až budou všechny ostatní programy Revize ukončeny.").arg(others);
}

// The program's own server connection, or an invalid one when it has none open.
QSqlDatabase ownServerConnection(const QString& connectionName)
{
    if (connectionName.isEmpty() || !QSqlDatabase::contains(connectionName))
        return {};
    QSqlDatabase own = QSqlDatabase::database(connectionName, false);
    return own.isOpen() && dbengine::isPostgres(own) ? own : QSqlDatabase();
}

// Client sessions on db's database but db's own and the program's own connection.
int otherSessions(QSqlDatabase& db, const QString& ownConnectionName)
{
    QList<qint64> ours;
    if (QSqlDatabase own = ownServerConnection(ownConnectionName); own.isValid()) {
        QSqlQuery q(own);
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
            ours << q.value(0).toLongLong();
    }
    static const QString kSessions = QStringLiteral(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND backend_type = 'client backend'");
    QSqlQuery q(db);
    if (!q.exec(kSessions))
        fail(QStringLiteral("Seznam připojení k databázi nelze zjistit."));
    int others = 0;
    while (q.next()) {
        if (!ours.contains(q.value(0).toLongLong()))
            ++others;
    }
    return others;
}

// The program's own connection lets go of its share of the program lock while the restore
// runs, and takes it again after.
class ProgramLockPause {
public:
    explicit ProgramLockPause(const QString& connectionName)
    {
        QSqlDatabase own = ownServerConnection(connectionName);
        if (own.isValid() && dbengine::releaseProgramLock(own))
            name_ = connectionName;
    }
    ProgramLockPause(const ProgramLockPause&) = delete;
    ProgramLockPause& operator=(const ProgramLockPause&) = delete;
    ~ProgramLockPause()
    {
        if (QSqlDatabase own = ownServerConnection(name_); own.isValid())
            dbengine::takeProgramLock(own);
    }

private:
    QString name_;
};

// In the restore's transaction: from here until it ends no other session can change a table
// of the public schema, and no program can connect. A session that holds a change longer than
// the lock wait, or any other session on the database, refuses the restore. The lock wait
// holds for every statement of the transaction.
void lockOutOthers(QSqlDatabase& db, const Target& target)
{
    schema::runStatement(db, QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(kLockWaitSeconds));
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT string_agg(format('public.%I', relname), ', ' ORDER BY relname) FROM pg_class "
                                    "WHERE relnamespace = to_regnamespace('public') AND relkind IN ('r', 'p')"))
        || !tables.next())
        fail(dbengine::errorText(tables.lastError()));
    // Exclusive, not access exclusive: pg_dump still reads them for the safety copy.
    if (const QString names = tables.value(0).toString(); !names.isEmpty())
        runWaitingStatement(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names));
    const bool programsOut = dbengine::lockOutPrograms(db);
    const int others = otherSessions(db, target.ownConnectionName);
    if (others > 0 || !programsOut)
        fail(inUseMessage(qMax(others, 1)));
}

[[noreturn]] void failRestore(const Target& target, const QString& why)
{
    fail(QStringLiteral("Obnova databáze %1 selhala: %2").arg(messagetext::shortenedOutsideText(target.settings.database), why));
}

// A step of the restore whose failure is the restore's.
template <typename Step>
auto restoreStep(const Target& target, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const LockedOut&) {
        throw;
    } catch (const dbengine::StorageFault&) {
        throw;
    } catch (const DamagedBackup&) {
        throw;   // says so in its own words
    } catch (const RuntimeError& e) {
        failRestore(target, e.description());
    }
}

// True when another session waits for a lock that the transaction of db holds. Read from
// pg_locks, which shows the locks as they are now: pg_stat_activity would show the sessions as
// the transaction first read them.
bool othersWaitFor(QSqlDatabase& db)
{
    QSqlQuery waiting(db);
    return waiting.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks "
                                       "WHERE NOT granted AND pg_backend_pid() = ANY (pg_blocking_pids(pid)))"))
        && waiting.next() && waiting.value(0).toBool();
}

// pg_dump queues behind a session that asked for a table before it and waits for the restore's
// own locks; the server sees no deadlock there, so pg_dump's lock wait ends it.
void dumpSafetyCopy(QSqlDatabase& db, const Target& target, const QString& file)
{
    try {
        pgDump(target.settings, file, kLockWaitSeconds);
    } catch (const RuntimeError&) {
        if (othersWaitFor(db))
            throw LockedOut();
        throw;
    }
}

// One transaction from the check for other sessions to the last restored row: the safety copy
// holds every change another session made before it, and none can be made after it. The check
// and the load read a private copy of the backup beside it, each run of pg_restore the same bytes.
QString restorePostgres(const Target& target, const QString& folder)
{
    const QString file = backupFilePath(folder);
    const ScratchFile copyFile(folder, QLatin1String(kRestoreScratchStem));
    const BackupCopy copy(file, copyFile.path());
    DumpedBackup backup;
    copy.tellChanges([&] { backup = readDumpedBackup(copy.copy(), file); });
    reachBackupReadStep(BackupReadStep::Checked);
    const ProgramLockPause pause(target.ownConnectionName);
    const QString name = QStringLiteral("revize_restore");
    const auto closeAtEnd = qScopeGuard([&] { dbengine::closeConnection(name); });
    QSqlDatabase db = restoreStep(target, [&] { return dbengine::openConnection(name, target.settings, false); });
    if (!db.transaction())
        failRestore(target, dbengine::errorText(db.lastError()));
    QString safety;
    dbengine::CountersGivenOut givenOut;
    try {
        lockOutOthers(db, target);
        givenOut = liveCountersGivenOut(db);
        if (beforeSafetyCopy)
            beforeSafetyCopy();
        // Not checked: the current data is kept as it is, a database that a restore is to mend too.
        safety = writeSafetyCopy(postgresSafetyCopyPath(folder), [&](const QString& scratch) {
            dumpSafetyCopy(db, target, scratch);
        });
    } catch (...) {
        db.rollback();
        throw;
    }
    afterSafetyCopy(safety, folder, file, [&] {
        restoreStep(target, [&] {
            schema::runAndCommit(db, [&] {
                copy.tellChanges([&] { restoreDumpedRows(db, backup, givenOut); });
                reachBackupReadStep(BackupReadStep::Loaded);
                copy.requireUnchanged();
            });
        });
    });
    return safety;
}

// --- SQLite -------------------------------------------------------------------------------

// The restored file back in write-ahead logging, read once in it: the switch itself only marks
// the file, the log is opened by the first read.
void useWriteAheadLog(sqlite3* db, const QString& file)
{
    const bool switched = singleText(db, QStringLiteral("PRAGMA journal_mode=WAL")) == QLatin1String("wal");
    QString why = dbengine::sqliteErrorText(db);
    if (!switched || dbengine::sqliteFileState(db, &why) != dbengine::SqliteFileState::Database)
        failSqlite(sqlite3_extended_errcode(db), QStringLiteral("Soubor %1 nelze připravit: %2").arg(file, why));
}

void backupSqlite(const Target& target, const QString& folder)
{
    const QString live = target.settings.embeddedFile;
    if (!QFileInfo(live).isFile())
        fail(QStringLiteral("Soubor databáze %1 neexistuje.").arg(messagetext::shortenedOutsideText(live)));
    // The rename would put the copy in place of the open database file.
    if (QFileInfo(backupFilePath(folder)).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        fail(QStringLiteral("Zálohu nelze uložit do souboru databáze %1.").arg(live));
    try {
        tellStorageFaults(folder, {}, [&] {
            writeThroughScratch(backupFilePath(folder), QLatin1String(kBackupFileName),
                                [&](const QString& scratch) { sqliteStandaloneCopy(live, scratch, true); });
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
    ScratchFile restored(QFileInfo(live).absolutePath(), QLatin1String(kRestoreScratchStem));
    dbengine::OwnCounters counters;
    {
        const ScratchFile backupCopy(QFileInfo(live).absolutePath(), QLatin1String(kRestoreScratchStem));
        counters = buildRestoredDatabase(backupFilePath(folder), backupCopy.path(), restored.path());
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

}  // namespace

Target targetOf(const dbengine::ConnectionSettings& settings)
{
    Target t;
    t.settings = settings;
    if (t.settings.serverName.trimmed().isEmpty())
        t.settings.serverName = QStringLiteral("(local)");
    if (t.settings.database.trimmed().isEmpty())
        t.settings.database = QStringLiteral("revize");
    return t;
}

QString backupFilePath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kBackupFileName)); }

FailedWithSafetyCopy::FailedWithSafetyCopy(const QString& why, QString safetyCopy, QString engineText)
    : RuntimeError(kFailed, why, kEngineSource), safetyCopy_(std::move(safetyCopy)), engineText_(std::move(engineText))
{
}

FailedAfterReplacement::FailedAfterReplacement(const QString& why, QString safetyCopy)
    : RuntimeError(kFailed, why, kEngineSource), safetyCopy_(std::move(safetyCopy))
{
}

void backupDatabase(const Target& target, const QString& folder)
{
    requireFolder(folder);
    removeAbandonedScratchFiles({folder});
    if (dbengine::isEmbeddedServer(target.settings.serverName))
        backupSqlite(target, folder);
    else
        backupPostgres(target, folder);
}

QString restoreDatabase(const Target& target, const QString& folder)
{
    requireFolder(folder);
    const QString file = backupFilePath(folder);
    if (dbengine::isNonRegularFile(file))
        fail(QStringLiteral("Záloha %1 není běžný soubor.").arg(file));
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("Záloha %1 neexistuje.").arg(file));
    waitUntilStill(file, target.tellWait);
    // The scratch files and safety copies go beside the data file, or into the backup folder.
    if (dbengine::isEmbeddedServer(target.settings.serverName)) {
        const QString dataFolder = QFileInfo(target.settings.embeddedFile).absolutePath();
        removeAbandonedScratchFiles({dataFolder});
        return tellStorageFaults(dataFolder, file, [&] { return restoreSqlite(target, folder); });
    }
    removeAbandonedScratchFiles({folder});
    return tellStorageFaults(folder, file, [&] { return restorePostgres(target, folder); });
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

void setBeforeSafetyCopyHook(std::function<void()> hook) { beforeSafetyCopy = std::move(hook); }

void removeAbandonedScratchFiles(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            continue;
        for (const char* stem : {kBackupFileName, kSafetyCopyStem, kRestoreScratchStem})
            removeUnlockedScratchFiles(folder, QLatin1String(stem));
    }
}

}  // namespace backup
