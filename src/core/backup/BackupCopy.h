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

// How long reading one backup may take (the copy, the checks, the rows, the second read); a
// file that takes longer is refused.
inline constexpr int kBackupReadDeadlineMs = 5 * 60 * 1000;
void setBackupReadDeadlineMs(int ms);   // tests: a shorter deadline
QDeadlineTimer backupReadDeadline();    // from now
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

// A backup file copied into copyFile (an empty file) within deadline, with the identity and the
// digest the copy read.
class BackupCopy {
public:
    BackupCopy(const QString& backupFile, const QString& copyFile, const QDeadlineTimer& deadline);

    const QString& file() const { return file_; }
    const QString& copy() const { return copy_; }

    // Refuses the backup as changed since the check unless the file reads again as it did for
    // the copy: the same identity from the start of the copy to the end of this read, the same bytes.
    void requireUnchanged(const QDeadlineTimer& deadline) const;

    // Runs read on the copy. A refusal of the backup for what it holds (RefusedBackup) is told
    // as a change of the file when the file is no longer what was copied.
    void tellChanges(const std::function<void()>& read) const;

private:
    bool differsFromCopy(const QDeadlineTimer& deadline) const;

    QString file_;
    QString copy_;
    QByteArray digest_;
    std::optional<FileIdentity> identity_;   // none when the file moved while it was copied
};

}  // namespace backup
