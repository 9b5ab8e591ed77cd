#include "BackupCopy.h"

#include "RestoreFailures.h"
#include "ScratchFile.h"
#include "platform/BusyPulse.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

IdentityReader identityReader;
std::function<void(BackupReadStep)> readHook;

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

// The reader as it is set now: a helper takes its own.
IdentityReader currentIdentityReader() { return identityReader ? identityReader : IdentityReader(systemIdentity); }

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The identity of path, read on a medium of its own.
std::optional<FileIdentity> identityAt(const QString& path)
{
    BackupMedium medium(restoreReadStalled(path));
    return medium.run([path, reader = currentIdentityReader()] { return reader(-1, path); });
}

// One read of a file from its start to its end.
struct FileRead {
    BackupBytes bytes;
    std::optional<FileIdentity> identity;   // none when the file moved while it was read
};

// Reads file to its end in pieces on a medium of its own, each handed to take as it comes; the
// identity is taken from the open file at the start and at the end of the read. A touch of the
// file that keeps the read waiting longer than the stall limit refuses it, whether it returns or not.
FileRead readInPieces(const QString& file, const std::function<void(QByteArrayView)>& take)
{
    BackupMedium medium(restoreReadStalled(file));
    const SystemResult opened = medium.open(file, O_RDONLY);
    if (opened.value < 0)
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(file, systemText(opened.error)));
    const int descriptor = int(opened.value);
    const auto identity = [&, reader = currentIdentityReader()] {
        return medium.run([reader, descriptor, file] { return reader(descriptor, file); });
    };
    const std::optional<FileIdentity> atStart = identity();
    FileRead read;
    for (;;) {
        const SystemResult piece = medium.read(descriptor);
        if (piece.value < 0)
            fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(file, systemText(piece.error)));
        if (piece.value == 0)
            break;
        const QByteArrayView part = medium.piece(piece.value);
        read.bytes.add(part);
        if (take)
            take(part);
    }
    read.bytes.finish();
    read.identity = identity() == atStart ? atStart : std::nullopt;
    return read;
}

// True when the file's times lie within the settle time of now or ahead of it.
bool writtenLately(const FileIdentity& identity)
{
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const auto ms = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    const qint64 latest = std::max(ms(identity.modified), ms(identity.changed));
    return ms(wall) - latest < backupReadLimits().settleMs;
}

}  // namespace

void setIdentityReader(IdentityReader reader) { identityReader = std::move(reader); }

QDeadlineTimer backupLoadDeadline(qint64 bytes)
{
    const BackupReadLimits limits = backupReadLimits();
    const qint64 megabytes = (std::max<qint64>(bytes, 0) + (1 << 20) - 1) >> 20;
    return QDeadlineTimer(limits.loadMs + megabytes * limits.loadMsPerMegabyte);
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
    const BackupReadLimits limits = backupReadLimits();
    const qint64 started = backupClockNow();
    qint64 stillSince = started;
    while (backupClockNow() - stillSince < limits.settleMs) {
        if (backupClockNow() - started > limits.settleMaxMs)
            fail(QStringLiteral("Záloha %1 se stále zapisuje, obnovu lze provést, až zápis skončí.").arg(backupFile));
        busy::pulse();
        QThread::msleep(std::clamp<qint64>(limits.settleMs / 10, 1, 250));
        const std::optional<FileIdentity> again = identityAt(backupFile);
        if (again != seen) {
            seen = again;
            stillSince = backupClockNow();
        }
    }
    if (tellWait)
        tellWait(QString());
}

BackupCopy::BackupCopy(const QString& backupFile, const QString& copyFolder)
    : file_(backupFile), target_(restoreWriteStalled(copyFolder))
{
    copy_ = target_.make<ScratchFile>(copyFolder, QString::fromLatin1(kRestoreScratchStem)).path();
    const SystemResult opened = target_.open(copy_, O_WRONLY | O_TRUNC);
    if (opened.value < 0)
        failFileWrite(copy_, QStringLiteral("vytvořit"), opened.error);
    const int out = int(opened.value);
    bool first = true;
    FileRead read = readInPieces(file_, [&](QByteArrayView part) {
        if (const SystemResult written = target_.write(out, part); written.value < 0)
            failFileWrite(copy_, QStringLiteral("zapsat"), written.error);
        if (first)
            reachBackupReadStep(BackupReadStep::FirstPartRead);
        first = false;
    });
    if (const SystemResult closed = target_.close(out); closed.value < 0)
        failFileWrite(copy_, QStringLiteral("zapsat"), closed.error);
    bytes_ = std::move(read.bytes);
    identity_ = read.identity;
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
    return again.identity != identity_ || again.bytes.fingerprint() != bytes_.fingerprint();
}

}  // namespace backup
