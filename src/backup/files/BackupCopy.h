#pragma once
#include "BackupMedium.h"
#include "WholeBackup.h"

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

// The deadline of the checks and the load of a backup file of bytes, from now.
QDeadlineTimer backupLoadDeadline(qint64 bytes);
QString backupReadTooLong(const QString& file);   // the refusal when it runs out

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

// A backup file copied into a scratch file of copyFolder, with the identity the copy read and what
// its bytes tell (BackupBytes). The file is read, and the copy written, through media of their own
// (BackupMedium): a read that stops answering refuses the backup as stalled, a write into
// copyFolder is told with the folder. The copy is removed when this ends.
class BackupCopy {
public:
    BackupCopy(const QString& backupFile, const QString& copyFolder);

    const QString& file() const { return file_; }
    const QString& copy() const { return copy_; }
    qint64 size() const { return bytes_.size(); }
    const BackupBytes& bytes() const { return bytes_; }

    // Refuses the backup as changed since the check unless the file reads again as it did for
    // the copy: the same identity from the start of the copy to the end of this read, the same bytes.
    void requireUnchanged() const;

    // Runs read on the copy. A refusal of the backup for what it holds (RefusedBackup) is told
    // as a change of the file when the file is no longer what was copied.
    void tellChanges(const std::function<void()>& read) const;

private:
    bool differsFromCopy() const;

    QString file_;
    BackupMedium target_;   // holds the copy
    QString copy_;
    BackupBytes bytes_;
    std::optional<FileIdentity> identity_;   // none when the file moved while it was copied
};

}  // namespace backup
