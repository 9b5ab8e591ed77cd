#pragma once
#include "backup/files/RestoreFailures.h"
#include "backup/files/ScratchFile.h"

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// What the embedded and the server halves of the backup engine share: the backups and safety
// copies they put in place, and what a restore does after its safety copy.
namespace backup {

// The hooks setBeforeSafetyCopyHook and setBeforePlacingHook set.
extern std::function<void()> beforeSafetyCopy;
extern std::function<void()> beforePlacing;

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

}  // namespace backup
