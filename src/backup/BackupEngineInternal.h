#pragma once
#include "BackupEngine.h"
#include "RestoreFailures.h"

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// What the embedded and the server halves of the backup engine share: the scratch files that
// become backups and safety copies, what a restore does after its safety copy, and each half's
// backup and restore, which backupDatabase and restoreDatabase call by the target's engine.
namespace backup {

// The scratch files of a restore: the restored embedded database and the copy of its backup,
// beside the data file; the copy of a server dump in the backup folder.
inline constexpr char kRestoreScratchStem[] = "obnova";

// The hooks setBeforeSafetyCopyHook and setBeforePlacingHook set.
extern std::function<void()> beforeSafetyCopy;
extern std::function<void()> beforePlacing;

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
    // medium's helper, with its commitment as stands. When that says the wait gave up, the
    // previous file is put back and this stays a scratch file.
    void putInPlace(const QString& finalPath, const std::function<bool()>& stands);

    // Gives the whole file the first free name of name's candidates; an existing file is never
    // replaced, and the name exists only once the file is complete.
    QString moveToNewName(const NewFileName& name);

private:
    bool tryCreate(const QString& folder, const QString& stem);

    QString path_;
    int fd_ = -1;
    bool placed_ = false;
};

// True while a restore writes its scratch files beside the embedded file in folder.
bool restoreUnderWay(const QString& folder);

// The moment a safety copy's name carries.
QString timeStamp();

// Puts built, the engine's whole file (a scratch file of ours), in place of folder's backup file
// with the trailer that tells it whole (WholeBackup); an SQLite file carries the mark of the
// program's backups in its header. folder is written through a medium of its own (BackupMedium):
// a write there that stops answering ends the backup, and what it wrote is never put in place.
void placeSealedBackup(const QString& built, const QString& folder, bool sqlite);

// A safety copy written into a scratch file that gets a new name of its own when it is whole.
QString writeSafetyCopy(const NewFileName& name, const std::function<void(const QString&)>& write);

// The same for a folder that may stop answering (the backup folder): write makes the copy in the
// machine's temporary folder, whence it is copied and named through a medium (BackupMedium) that
// tells a stall by stalled.
QString placeSafetyCopy(const NewFileName& name, const QString& stalled, const std::function<void(const QString&)>& write);

// Removes safetyCopy in folder through a medium; one that does not answer keeps it.
void removeSafetyCopy(const QString& safetyCopy, const QString& folder);

// What a restore does once the safety copy is written, the data still unchanged: a refused backup
// takes its safety copy away, so that retries never fill the folder with copies of the same data;
// any other failure names the safety copy, which stays.
template <typename Step>
void afterSafetyCopy(const QString& safetyCopy, const QString& folder, const QString& backupFile, Step step)
{
    try {
        tellStorageFaults(folder, backupFile, step);
    } catch (const RefusedBackup&) {
        removeSafetyCopy(safetyCopy, folder);
        throw;
    } catch (const RuntimeError& e) {
        throw FailedWithSafetyCopy(e.description(), safetyCopy);
    }
}

// Refuses a backup of the live database on db, named live (the data file, the server's database),
// before anything is copied when its backup could not be restored: an embedded file that SQLite
// finds damaged, a marker of no version this program knows, or tables and columns beyond (or short
// of) those of its version, such as a table of the user's own added with another tool.
void requireRestorableLive(const QSqlDatabase& db, const QString& live);

// Each engine's backup and restore.
void backupSqlite(const Target& target, const QString& folder);
QString restoreSqlite(const Target& target, const QString& folder);
void backupPostgres(const Target& target, const QString& folder);
QString restorePostgres(const Target& target, const QString& folder);

}  // namespace backup
