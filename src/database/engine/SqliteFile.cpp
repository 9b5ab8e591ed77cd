#include "SqliteFile.h"
#include "SqliteStatement.h"
#include "platform/MessageText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbengine {

QString sqliteErrorText(sqlite3* db)
{
    return messagetext::shortenedOutsideText(QString::fromUtf8(sqlite3_errmsg(db)));
}

QString fileInUseMessage(const QString& path)
{
    return QStringLiteral("Databázi %1 právě používá jiný program. Zkuste to znovu, až ji přestane používat.").arg(path);
}

bool isNonRegularFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return !info.isFile();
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
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0)
        return QStringLiteral("Do souboru databáze %1 nelze zapisovat.").arg(file.absoluteFilePath());
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0)
        return QStringLiteral("Do složky databáze %1 nelze zapisovat.").arg(file.absolutePath());
    return {};
}

QString notDatabaseMessage(const QString& path) { return QStringLiteral("Soubor %1 není databáze.").arg(path); }

bool isSqliteBusyCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteFileState sqliteFileState(sqlite3* db, QString* why)
{
    if (!db)
        return SqliteFileState::Unreadable;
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
    if ((rc & 0xff) == SQLITE_NOTADB)
        return SqliteFileState::NotDatabase;
    return isSqliteBusyCode(rc) ? SqliteFileState::Busy : SqliteFileState::Unreadable;
}

SqliteFileState sqliteFileState(const QString& path, int lockWaitMs)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return SqliteFileState::Unreadable;
    if (info.size() == 0)
        return SqliteFileState::NotDatabase;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    SqliteFileState state = SqliteFileState::Unreadable;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, lockWaitMs);
        state = sqliteFileState(db);
    }
    sqlite3_close_v2(db);
    return state;
}

void removeSqliteFile(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        struct stat status;
        if (::lstat(name.constData(), &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(name.constData());
    }
}

}  // namespace dbengine
