#include "BackupCopy.h"

#include "RestoreFailures.h"
#include "platform/BusyPulse.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

BackupReadLimits readLimits;
std::function<qint64()> readClock;
IdentityReader identityReader;
std::function<void(BackupReadStep)> readHook;

qint64 now() { return readClock ? readClock() : QDeadlineTimer::current().deadline(); }

FileIdentity identityOf(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// The identity of an open file (descriptor >= 0) or of a path; none when it cannot be read.
std::optional<FileIdentity> systemIdentity(int descriptor, const QString& path)
{
    struct stat status;
    const int read = descriptor >= 0 ? ::fstat(descriptor, &status) : ::stat(QFile::encodeName(path).constData(), &status);
    if (read != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> identityOfOpen(const QFile& file)
{
    return identityReader ? identityReader(file.handle(), file.fileName()) : systemIdentity(file.handle(), file.fileName());
}

std::optional<FileIdentity> identityAt(const QString& path)
{
    return identityReader ? identityReader(-1, path) : systemIdentity(-1, path);
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

QString stalled(const QString& file)
{
    return QStringLiteral("Čtení zálohy %1 se zastavilo, obnovu nelze provést.").arg(file);
}

// One read of a file from its start to its end.
struct FileRead {
    QByteArray digest;
    std::optional<FileIdentity> identity;   // none when the file moved while it was read
    qint64 size = 0;
};

// Reads file to its end in pieces, each handed to take as it comes; the identity is taken from
// the open file at the start and at the end of the read. A piece that keeps the read waiting
// longer than the stall limit refuses the file.
FileRead readInPieces(const QString& file, const std::function<void(QByteArrayView)>& take)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(file, in.errorString()));
    const std::optional<FileIdentity> atStart = identityOfOpen(in);
    QCryptographicHash digest(kBackupDigest);
    QByteArray piece(kBackupReadPieceBytes, Qt::Uninitialized);
    qint64 size = 0;
    qint64 lastPiece = now();
    for (;;) {
        const qint64 read = in.read(piece.data(), piece.size());
        const qint64 pieceCame = now();
        if (pieceCame - lastPiece > readLimits.stallMs)
            fail(stalled(file));
        lastPiece = pieceCame;
        busy::pulse();
        if (read < 0)
            fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(file, in.errorString()));
        if (read == 0)
            return FileRead{digest.result(), identityOfOpen(in) == atStart ? atStart : std::nullopt, size};
        const QByteArrayView part(piece.constData(), read);
        digest.addData(part);
        size += read;
        if (take)
            take(part);
    }
}

// A file of ours written piece by piece; a write the machine refuses is told as such.
class CopyFile {
public:
    explicit CopyFile(const QString& path) : path_(path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0)
            failFileWrite(path_, QStringLiteral("vytvořit"), errno);
    }
    ~CopyFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CopyFile(const CopyFile&) = delete;
    CopyFile& operator=(const CopyFile&) = delete;

    void write(QByteArrayView part)
    {
        for (qsizetype at = 0; at < part.size();) {
            const ssize_t written = ::write(fd_, part.data() + at, size_t(part.size() - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                failFileWrite(path_, QStringLiteral("zapsat"), written < 0 ? errno : ENOSPC);
            at += written;
        }
    }
    void close()
    {
        const int closed = ::close(std::exchange(fd_, -1));
        if (closed != 0)
            failFileWrite(path_, QStringLiteral("zapsat"), errno);
    }

private:
    QString path_;
    int fd_ = -1;
};

// True when the file's times lie within the settle time of now or ahead of it.
bool writtenLately(const FileIdentity& identity)
{
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const auto ms = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    const qint64 latest = std::max(ms(identity.modified), ms(identity.changed));
    return ms(wall) - latest < readLimits.settleMs;
}

}  // namespace

BackupReadLimits backupReadLimits() { return readLimits; }

void setBackupReadLimits(const BackupReadLimits& limits) { readLimits = limits; }

void setBackupReadClock(std::function<qint64()> clock) { readClock = std::move(clock); }

void setIdentityReader(IdentityReader reader) { identityReader = std::move(reader); }

QDeadlineTimer backupLoadDeadline(qint64 bytes)
{
    const qint64 megabytes = (std::max<qint64>(bytes, 0) + (1 << 20) - 1) >> 20;
    return QDeadlineTimer(readLimits.loadMs + megabytes * readLimits.loadMsPerMegabyte);
}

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

void waitUntilStill(const QString& backupFile, const std::function<void(const QString&)>& tellWait)
{
    std::optional<FileIdentity> seen = identityAt(backupFile);
    if (!seen || !writtenLately(*seen))
        return;
    if (tellWait)
        tellWait(QStringLiteral("Záloha %1 se právě zapisuje, obnova začne, až zápis skončí...").arg(backupFile));
    const qint64 started = now();
    qint64 stillSince = started;
    while (now() - stillSince < readLimits.settleMs) {
        if (now() - started > readLimits.settleMaxMs)
            fail(QStringLiteral("Záloha %1 se stále zapisuje, obnovu lze provést, až zápis skončí.").arg(backupFile));
        busy::pulse();
        QThread::msleep(std::clamp<qint64>(readLimits.settleMs / 10, 1, 250));
        const std::optional<FileIdentity> again = identityAt(backupFile);
        if (again != seen) {
            seen = again;
            stillSince = now();
        }
    }
    if (tellWait)
        tellWait(QString());
}

BackupCopy::BackupCopy(const QString& backupFile, const QString& copyFile) : file_(backupFile), copy_(copyFile)
{
    CopyFile out(copy_);
    bool first = true;
    const FileRead read = readInPieces(file_, [&](QByteArrayView part) {
        out.write(part);
        if (first)
            reachBackupReadStep(BackupReadStep::FirstPartRead);
        first = false;
    });
    out.close();
    digest_ = read.digest;
    identity_ = read.identity;
    size_ = read.size;
}

void BackupCopy::requireUnchanged() const
{
    if (differsFromCopy())
        failChangedSinceCheck(file_);
}

void BackupCopy::tellChanges(const std::function<void()>& read) const
{
    try {
        read();
    } catch (const RefusedBackup&) {
        // The copy of a file written meanwhile may hold parts of two versions of it.
        if (differsFromCopy())
            failChangedSinceCheck(file_);
        throw;
    }
}

// Every write or rename moves the identity; the bytes tell where its times are too coarse to.
bool BackupCopy::differsFromCopy() const
{
    if (!identity_ || identityAt(file_) != identity_)
        return true;
    const FileRead again = readInPieces(file_, {});
    return again.identity != identity_ || again.digest != digest_;
}

}  // namespace backup
