#include "BackupEngine.h"

#include "BackupEngineInternal.h"
#include "PostgresBackup.h"
#include "SqliteBackup.h"
#include "backup/files/BackupCopy.h"
#include "backup/files/ScratchFile.h"
#include "database/connection/Connection.h"
#include "database/engine/SqliteFile.h"
#include "platform/MessageText.h"

#include <QFileInfo>

#include <functional>

namespace backup {

namespace {

// An empty folder would name revize.dat in whatever the current folder is.
void requireFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        fail(QStringLiteral("Složka %1 neexistuje.").arg(messagetext::shortenedOutsideText(folder)));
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
    requireFolder(folder);
    removeAbandonedScratchFiles({folder});
    if (dbengine::isEmbeddedServer(target.settings.serverName))
        backupSqlite(target, folder);
    else
        backupPostgres(target, folder);
}

QString restoreDatabase(const Target& target, const QString& folder)
{
    requireFolder(folder);
    const QString file = backupFilePath(folder);
    if (dbengine::isNonRegularFile(file))
        fail(QStringLiteral("Záloha %1 není běžný soubor.").arg(file));
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("Záloha %1 neexistuje.").arg(file));
    waitUntilStill(file, target.tellWait);
    // The scratch files and safety copies go beside the data file, or into the backup folder.
    if (dbengine::isEmbeddedServer(target.settings.serverName)) {
        const QString dataFolder = QFileInfo(target.settings.embeddedFile).absolutePath();
        removeAbandonedScratchFiles({dataFolder});
        return tellRestoreStorageFaults(dataFolder, file, false, [&] { return restoreSqlite(target, folder); });
    }
    removeAbandonedScratchFiles({folder});
    return tellRestoreStorageFaults(folder, file, true, [&] { return restorePostgres(target, folder); });
}

void setBeforeSafetyCopyHook(std::function<void()> hook) { beforeSafetyCopy = std::move(hook); }

void removeAbandonedScratchFiles(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            continue;
        for (const char* stem : {kBackupFileName, kSafetyCopyStem, kRestoreScratchStem})
            removeUnlockedScratchFiles(folder, QLatin1String(stem));
    }
}

}  // namespace backup
