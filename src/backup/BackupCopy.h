#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <ctime>
#include <functional>
#include <optional>

#include <sys/types.h>

// The backup file as a restore of either engine reads it: copied once into a private file that
// the check and the load read alone, then compared with the file again, so that what is loaded
// is one whole version of the file.
namespace backup {

// How reading one backup is bounded. Its bytes must keep coming: a read that stalls (no piece
// for stallMs) is refused, one that makes progress goes on however long it takes. The checks
// and the load of the copy, where the engine works on what the file holds, take at most loadMs
// plus loadMsPerMegabyte for each megabyte of the file. A file written less than settleMs ago
// (a copy still under way) is read only once it has stood still for settleMs, up to settleMaxMs.
struct BackupReadLimits {
    qint64 stallMs = 60 * 1000;
    qint64 loadMs = 5 * 60 * 1000;
    qint64 loadMsPerMegabyte = 6 * 1000;
    qint64 settleMs = 3 * 1000;
    qint64 settleMaxMs = 2 * 60 * 1000;
};
BackupReadLimits backupReadLimits();
void setBackupReadLimits(const BackupReadLimits& limits);   // tests

// Tests: the clock of the reads (milliseconds of a steady clock); a null clock brings back the real one.
void setBackupReadClock(std::function<qint64()> clock);

// The deadline of the checks and the load of a backup file of bytes, from now.
QDeadlineTimer backupLoadDeadline(qint64 bytes);
QString backupReadTooLong(const QString& file);   // the refusal when it runs out

// The copy reads the file in pieces of this size.
inline constexpr qint64 kBackupReadPieceBytes = 64 * 1024;

// Tests: where a restore that reads the backup file has got to when the hook runs: the first
// piece is in the copy; the copy is checked; its rows are loaded, before the file is read again.
enum class BackupReadStep { FirstPartRead, Checked, Loaded };
void setBackupReadHook(std::function<void(BackupReadStep)> hook);
void reachBackupReadStep(BackupReadStep step);

// A file as the system knows it besides its bytes: every write changes its change time, a
// rename over its path brings another inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const;
};

// Tests: how the identity of an open file (its descriptor) or of a path is read; a null reader
// brings back the system's.
using IdentityReader = std::function<std::optional<FileIdentity>(int descriptor, const QString& path)>;
void setIdentityReader(IdentityReader reader);

// Waits while backupFile was written in the last moments, until it has stood still for the
// settle time; tellWait, when given, gets the text that says so when the wait starts and an
// empty text when it ends. A file that never stands still is refused.
void waitUntilStill(const QString& backupFile, const std::function<void(const QString&)>& tellWait);

// A backup file copied into copyFile (an empty file), with the identity and the digest the copy read.
class BackupCopy {
public:
    BackupCopy(const QString& backupFile, const QString& copyFile);

    const QString& file() const { return file_; }
    const QString& copy() const { return copy_; }
    qint64 size() const { return size_; }

    // Refuses the backup as changed since the check unless the file reads again as it did for
    // the copy: the same identity from the start of the copy to the end of this read, the same bytes.
    void requireUnchanged() const;

    // Runs read on the copy. A refusal of the backup for what it holds (RefusedBackup) is told
    // as a change of the file when the file is no longer what was copied.
    void tellChanges(const std::function<void()>& read) const;

private:
    bool differsFromCopy() const;

    QString file_;
    QString copy_;
    qint64 size_ = 0;
    QByteArray digest_;
    std::optional<FileIdentity> identity_;   // none when the file moved while it was copied
};

}  // namespace backup
