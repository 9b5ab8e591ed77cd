#pragma once
#include "BackupTarget.h"
#include "backup/files/RestoreFailures.h"

#include <QString>
#include <QStringList>

#include <functional>

// Backup and restore of the database revize, shared by both programs. Every failure raises a
// RuntimeError whose description says what went wrong: backup::kFailed, or the refusal of the
// server connection a backup holds (errors::databaseInUse while a restore runs). A failed
// restore leaves the current data unchanged unless it raises FailedAfterReplacement.
namespace backup {

// Writes folder/revize.dat: a verified copy of the live database that ends in the trailer telling
// it whole (WholeBackup), put in place by a rename.
// On the server it holds a program's connection meanwhile, so that no restore runs during it.
void backupDatabase(const Target& target, const QString& folder);

// Restores the live database from folder/revize.dat after a safety copy of the current data.
// Returns the path of the safety copy: a new file each time, never overwritten. SQLite: beside
// the data file; PostgreSQL: in the backup folder. A backup refused after the safety copy (a rule
// its rows break, found as the server loads them) removes the copy of the unchanged data and raises
// the refusal; another failure after the safety copy raises FailedWithSafetyCopy, one once the rows
// are replaced FailedAfterReplacement; the program's own connection is open again after it unless
// it could not be opened. The machine's refusal to write (no room, no permission) is told with the
// folder, never as damage of the backup; a disk without room names the newest safety copy on it.
QString restoreDatabase(const Target& target, const QString& folder);

// Where a backup or a restore of the live database settings name writes its scratch files: beside
// the embedded data file, the machine's temporary folder (a server's dump), the backup folder; the
// folders that do not answer last.
QStringList scratchFileFolders(const dbengine::ConnectionSettings& settings, const QString& backupFolder);

// Every scratch file of ours (".<stem>.<uuid>.tmp") that a killed backup or restore left in the
// folders and no writer holds, whatever its age: at the start of either program (scratchFileFolders)
// and before each backup and restore in the same folders. Each folder is looked at through a medium
// (BackupMedium): one that does not answer within the stall limit is left for the next time, and so
// are the folders after it.
void removeAbandonedScratchFiles(const QStringList& folders);

// Tests: runs in a restore once it holds the database alone (after the server's check for other
// sessions, or the embedded file's exclusive hold), before the safety copy.
void setBeforeSafetyCopyHook(std::function<void()> hook);

// Tests: runs on the helper that puts a backup, or a server restore's safety copy, in place in the
// backup folder, before it does.
void setBeforePlacingHook(std::function<void()> hook);

}  // namespace backup
