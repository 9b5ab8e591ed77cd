#pragma once
#include <QString>

#include <functional>

// The hidden scratch files that become backups and safety copies, locked while they are written.
namespace backup {

// The scratch files of a restore: the restored embedded database and the copy of its backup,
// beside the data file; the copy of a server dump in the backup folder.
inline constexpr char kRestoreScratchStem[] = "obnova";

// A new file's name: base + extension, or base_2 + extension, base_3 … when the name is taken.
struct NewFileName {
    QString base;
    QString extension;
    QString candidate(int n) const { return base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + extension; }
};

// A hidden scratch file beside the file it becomes, locked while it is written, so that the
// clean-up of another backup or restore leaves it alone. Removed unless it was put in place.
class ScratchFile {
public:
    ScratchFile(const QString& folder, const QString& stem);
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile();

    const QString& path() const { return path_; }

    // Replaces finalPath in one step, so that a reader sees the old file or the new one; on a
    // medium's helper, with its commitment as stands (BackupMedium::commitment). When that says
    // the wait gave up, the previous file is put back and this stays a scratch file.
    void putInPlace(const QString& finalPath, const std::function<bool()>& stands);

    // Gives the whole file the first free name of name's candidates; an existing file is never
    // replaced, and the name exists only once the file is complete. stands as for putInPlace: when
    // it says the wait gave up, the file takes its scratch name back.
    QString moveToNewName(const NewFileName& name, const std::function<bool()>& stands);

private:
    bool tryCreate(const QString& folder, const QString& stem);

    QString stem_;
    QString path_;
    int fd_ = -1;
    bool placed_ = false;
};

// Removes our scratch files of stem in folder that no writer holds.
void removeUnlockedScratchFiles(const QString& folder, const QString& stem);

// True while a restore writes its scratch files beside the embedded file in folder.
bool restoreUnderWay(const QString& folder);

}  // namespace backup
