#include "BackupCopy.h"

#include "RestoreFailures.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace backup {

namespace {

int readDeadlineMs = kBackupReadDeadlineMs;
std::function<void(BackupReadStep)> readHook;

FileIdentity identityOf(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// The identity of an open file; none when it cannot be read.
std::optional<FileIdentity> identityOfOpen(const QFile& file)
{
    struct stat status;
    if (::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> identityAt(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// One read of a file from its start to its end.
struct FileRead {
    QByteArray digest;
    std::optional<FileIdentity> identity;   // none when the file moved while it was read
};

// Reads file to its end in pieces, each handed to take as it comes; the identity is taken from
// the open file at the start and at the end of the read.
FileRead readInPieces(const QString& file, const QDeadlineTimer& deadline, const std::function<void(QByteArrayView)>& take)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(file, in.errorString()));
    const std::optional<FileIdentity> atStart = identityOfOpen(in);
    QCryptographicHash digest(kBackupDigest);
    QByteArray piece(kBackupReadPieceBytes, Qt::Uninitialized);
    for (;;) {
        if (deadline.hasExpired())
            fail(backupReadTooLong(file));
        const qint64 read = in.read(piece.data(), piece.size());
        if (read < 0)
            fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(file, in.errorString()));
        if (read == 0)
            return FileRead{digest.result(), identityOfOpen(in) == atStart ? atStart : std::nullopt};
        const QByteArrayView part(piece.constData(), read);
        digest.addData(part);
        if (take)
            take(part);
    }
}

}  // namespace

void setBackupReadDeadlineMs(int ms) { readDeadlineMs = ms; }

QDeadlineTimer backupReadDeadline() { return QDeadlineTimer(readDeadlineMs); }

QString backupReadTooLong(const QString& file)
{
    return QStringLiteral("Čtení zálohy %1 trvalo příliš dlouho, obnovu nelze provést.").arg(file);
}

void setBackupReadHook(std::function<void(BackupReadStep)> hook) { readHook = std::move(hook); }

void reachBackupReadStep(BackupReadStep step)
{
    if (readHook)
        readHook(step);
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && sameTime(modified, other.modified)
           && sameTime(changed, other.changed);
}

BackupCopy::BackupCopy(const QString& backupFile, const QString& copyFile, const QDeadlineTimer& deadline)
    : file_(backupFile), copy_(copyFile)
{
    QFile out(copy_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("Soubor %1 nelze vytvořit.").arg(copy_));
    bool first = true;
    const FileRead read = readInPieces(file_, deadline, [&](QByteArrayView part) {
        if (out.write(part.data(), part.size()) != part.size())
            fail(QStringLiteral("Soubor %1 nelze zapsat.").arg(copy_));
        if (first)
            reachBackupReadStep(BackupReadStep::FirstPartRead);
        first = false;
    });
    if (!out.flush())
        fail(QStringLiteral("Soubor %1 nelze zapsat.").arg(copy_));
    digest_ = read.digest;
    identity_ = read.identity;
}

void BackupCopy::requireUnchanged(const QDeadlineTimer& deadline) const
{
    if (differsFromCopy(deadline))
        failChangedSinceCheck(file_);
}

void BackupCopy::tellChanges(const std::function<void()>& read) const
{
    try {
        read();
    } catch (const RefusedBackup&) {
        // The copy of a file written meanwhile may hold parts of two versions of it.
        if (differsFromCopy(backupReadDeadline()))
            failChangedSinceCheck(file_);
        throw;
    }
}

// Every write or rename moves the identity; the bytes tell where its times are too coarse to.
bool BackupCopy::differsFromCopy(const QDeadlineTimer& deadline) const
{
    if (!identity_ || identityAt(file_) != identity_)
        return true;
    const FileRead again = readInPieces(file_, deadline, {});
    return again.identity != identity_ || again.digest != digest_;
}

}  // namespace backup
