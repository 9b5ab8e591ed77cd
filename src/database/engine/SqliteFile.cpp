/*
 * Gives checks and messages on SQLite's own C handle that the Qt driver does not provide: opening
 * a file with a busy time-out, turning SQLite's last error into a QSqlError or SqlFailure, finding
 * what a file holds, and the user's texts about files and folders. openSqlite returns the handle
 * even when the open fails, so OpenedSqlite can read SQLite's message from it. sqliteFileState by
 * path opens such a read-only handle and passes it to the handle overload. removeSqliteFile and
 * newScratchFile work on the same four names: the file and its -journal, -wal and -shm companions.
 */
#include "SqliteFile.h"

#include "SqlFailure.h"
#include "SqliteStatement.h"
#include "platform/MessageText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbengine {

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

bool OpenedSqlite::opened() const { return result == SQLITE_OK; }

// With a handle, its extended code is more precise than the open's result; with none (SQLite could
// not make one), the result is all there is.
int OpenedSqlite::failureCode() const { return handle ? sqlite3_extended_errcode(handle.get()) : result; }

QString OpenedSqlite::why() const { return handle ? sqliteErrorText(handle.get()) : QString::fromUtf8(sqlite3_errstr(result)); }

OpenedSqlite openSqlite(const QString& path, int flags, int lockWaitMs)
{
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // The handle goes into OpenedSqlite whatever the result, so SqliteCloser closes it on every
    // path, including a failed open.
    OpenedSqlite opened{SqliteHandle(raw), result};
    if (opened.opened())
        sqlite3_busy_timeout(raw, lockWaitMs);
    return opened;
}

QString sqliteErrorText(sqlite3* db)
{
    return messagetext::shortenedOutsideText(QString::fromUtf8(sqlite3_errmsg(db)));
}

QSqlError handleError(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    // With no SQLite handle under db, the error carries SQLITE_MISUSE and no message. The code is
    // written as a decimal number, which storageFaultOf reads back.
    return QSqlError(QStringLiteral("Unable to execute statement"), handle ? sqliteErrorText(handle) : QString(),
                     QSqlError::StatementError, QString::number(handle ? sqlite3_extended_errcode(handle) : SQLITE_MISUSE));
}

void raiseHandleFailure(const QSqlDatabase& db, const QString& source) { throw SqlFailure(handleError(db), db, source); }

QString fileInUseMessage(const QString& path)
{
    return QStringLiteral("Databázi %1 právě používá jiný program. Zkuste to znovu, až ji přestane používat.").arg(path);
}

bool isNonRegularFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return !info.isFile();
    // A path that seems missing may be a link loop: QFileInfo still sees the link, and stat
    // through it fails with ELOOP. A link to a missing target fails with another errno and counts
    // as missing.
    struct stat status;
    return info.isSymLink() && ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ELOOP;
}

QString nonRegularFileMessage(const QString& path)
{
    return QStringLiteral("Soubor databáze %1 není běžný soubor.").arg(path);
}

QString dataFileNotWritableReason(const QString& path)
{
    const QFileInfo file(path);
    // A writable file still needs a writable folder for its journal, so the folder is checked
    // next.
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0)
        return QStringLiteral("Do souboru databáze %1 nelze zapisovat.").arg(file.absoluteFilePath());
    return dataFolderNotWritableReason(path);
}

QString dataFolderNotWritableReason(const QString& path)
{
    const QFileInfo file(path);
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0)
        return QStringLiteral("Do složky databáze %1 nelze zapisovat.").arg(file.absolutePath());
    return {};
}

QString notDatabaseMessage(const QString& path) { return QStringLiteral("Soubor %1 není databáze.").arg(path); }

bool isSqliteBusyCode(int code)
{
    // The low byte of an extended code is its primary code, e.g. SQLITE_BUSY_SNAPSHOT (517) masks
    // to SQLITE_BUSY (5).
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteFileState sqliteFileState(sqlite3* db, QString* why)
{
    if (!db)
        return SqliteFileState::Unreadable;
    // rc stays SQLITE_ROW when the count is read. The block finalizes the statement before the
    // caller can close the handle.
    int rc = SQLITE_ROW;
    {
        SqliteStatement tables(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!tables.step()) {
            rc = tables.result();
            if (why)
                *why = sqliteErrorText(db);
        }
    }
    if (rc == SQLITE_ROW)
        return SqliteFileState::Database;
    // Masked so that extended forms of SQLITE_NOTADB count too.
    if ((rc & 0xff) == SQLITE_NOTADB)
        return SqliteFileState::NotDatabase;
    return isSqliteBusyCode(rc) ? SqliteFileState::Busy : SqliteFileState::Unreadable;
}

SqliteFileState sqliteFileState(const QString& path, int lockWaitMs)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return SqliteFileState::Unreadable;
    // Checked before opening, because SQLite would open an empty file as a new, empty database and
    // the count would succeed.
    if (info.size() == 0)
        return SqliteFileState::NotDatabase;
    const OpenedSqlite file = openSqlite(path, SQLITE_OPEN_READONLY, lockWaitMs);
    return file.opened() ? sqliteFileState(file.handle.get()) : SqliteFileState::Unreadable;
}

void removeSqliteFile(const QString& path)
{
    // The empty suffix is the database file itself. lstat does not follow links, so a link under
    // one of these names is left in place, and so is its target.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        struct stat status;
        if (::lstat(name.constData(), &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(name.constData());
    }
}

QString newScratchFile(const QString& target, QString& why)
{
    // At most 100 names are tried: target.part, then target.1.part to target.99.part.
    for (int n = 0; n < 100; ++n) {
        const QString name = n == 0 ? target + QStringLiteral(".part") : QStringLiteral("%1.%2.part").arg(target).arg(n);
        bool taken = false;
        // A name is skipped when a companion exists or is a dangling link, which QFileInfo::exists
        // misses because it follows links.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            taken = taken || QFileInfo::exists(name + QLatin1String(suffix)) || QFileInfo(name + QLatin1String(suffix)).isSymLink();
        if (taken)
            continue;
        QFile file(name);
        // NewOnly fails on an existing name, so a returned file was created here. why keeps only
        // the last failure and is left untouched when every name was skipped.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        why = file.errorString();
    }
    return {};
}

}  // namespace dbengine
