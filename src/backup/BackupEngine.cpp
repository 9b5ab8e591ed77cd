#include "BackupEngine.h"

#include "BackupEngineInternal.h"
#include "PostgresBackup.h"
#include "SqliteBackup.h"
#include "backup/files/BackupCopy.h"
#include "backup/files/BackupMedium.h"
#include "backup/files/ScratchFile.h"
#include "database/connection/Connection.h"
#include "database/engine/SqliteFile.h"
#include "platform/MessageText.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace backup {

namespace {

// An empty folder would name revize.dat in whatever the current folder is. The folder is looked
// at through a medium that tells a stall by stalled.
void requireFolder(const QString& folder, const QString& stalled)
{
    if (folder.trimmed().isEmpty() || !BackupMedium(stalled).run([folder] { return QFileInfo(folder).isDir(); }))
        fail(QStringLiteral("Složka %1 neexistuje.").arg(messagetext::shortenedOutsideText(folder)));
}

// The backup file as a restore finds it, looked at through a medium that tells a stall by stalled.
void requireBackupFile(const QString& file, const QString& stalled)
{
    enum class Found { File, NonRegular, Nothing };
    const Found found = BackupMedium(stalled).run([file] {
        if (dbengine::isNonRegularFile(file))
            return Found::NonRegular;
        return QFileInfo(file).isFile() ? Found::File : Found::Nothing;
    });
    if (found == Found::NonRegular)
        fail(QStringLiteral("Záloha %1 není běžný soubor.").arg(file));
    if (found == Found::Nothing)
        fail(QStringLiteral("Záloha %1 neexistuje.").arg(file));
}

// Our scratch files in each of folders that no writer holds, each folder looked at through a
// medium of its own that tells a stall by stalled(folder).
void removeScratchFilesThroughMedia(const QStringList& folders, const std::function<QString(const QString&)>& stalled)
{
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty())
            continue;
        BackupMedium(stalled(folder)).run([folder] {
            if (!QFileInfo(folder).isDir())
                return;
            for (const char* stem : {kBackupFileName, kSafetyCopyStem, kRestoreScratchStem})
                removeUnlockedScratchFiles(folder, QLatin1String(stem));
        });
    }
}

QString tellRestoreStorageFaults(const QString& folder, const QString& backupFile, bool backupFolder,
                                 const std::function<QString()>& restore)
{
    try {
        return restore();
    } catch (const dbengine::StorageFault& fault) {
        failRestoreStorage(fault, folder, backupFile, backupFolder);
    }
}

}  // namespace

void backupDatabase(const Target& target, const QString& folder)
{
    const OneStallLimit oneLimit;
    requireFolder(folder, backupWriteStalled(folder));
    removeScratchFilesThroughMedia(scratchFileFolders(target.settings, folder), backupWriteStalled);
    if (dbengine::isEmbeddedServer(target.settings.serverName))
        backupSqlite(target, folder);
    else
        backupPostgres(target, folder);
}

QString restoreDatabase(const Target& target, const QString& folder)
{
    const OneStallLimit oneLimit;
    const QString file = backupFilePath(folder);
    requireFolder(folder, restoreReadStalled(file));
    requireBackupFile(file, restoreReadStalled(file));
    waitUntilStill(file, target.tellWait);
    removeScratchFilesThroughMedia(scratchFileFolders(target.settings, folder), restoreWriteStalled);
    // The scratch files and safety copies go beside the data file, or into the backup folder.
    if (dbengine::isEmbeddedServer(target.settings.serverName)) {
        const QString dataFolder = QFileInfo(target.settings.embeddedFile).absolutePath();
        return tellRestoreStorageFaults(dataFolder, file, false, [&] { return restoreSqlite(target, folder); });
    }
    return tellRestoreStorageFaults(folder, file, true, [&] { return restorePostgres(target, folder); });
}

void setBeforeSafetyCopyHook(std::function<void()> hook) { beforeSafetyCopy = std::move(hook); }

void setBeforePlacingHook(std::function<void()> hook) { beforePlacing = std::move(hook); }

QStringList scratchFileFolders(const dbengine::ConnectionSettings& settings, const QString& backupFolder)
{
    QStringList folders;
    if (dbengine::isEmbeddedServer(settings.serverName) && !settings.embeddedFile.trimmed().isEmpty())
        folders << QFileInfo(settings.embeddedFile).absolutePath();
    folders << QDir::tempPath() << backupFolder;
    return folders;
}

void removeAbandonedScratchFiles(const QStringList& folders)
{
    const OneStallLimit oneLimit;
    for (const QString& folder : folders) {
        try {
            removeScratchFilesThroughMedia({folder}, backupWriteStalled);
        } catch (const RuntimeError&) {
            // A folder that does not answer keeps them until the next time.
        }
    }
}

}  // namespace backup
