/*
 * Fills in a target's missing server and database names and places the backup file in a folder.
 */
#include "BackupTarget.h"

#include <QDir>

namespace backup {

Target targetOf(const dbengine::ConnectionSettings& settings)
{
    Target t;
    t.settings = settings;
    // A name of only spaces counts as empty; a non-empty name is kept untrimmed.
    if (t.settings.serverName.trimmed().isEmpty())
        t.settings.serverName = QStringLiteral("(local)");
    if (t.settings.database.trimmed().isEmpty())
        t.settings.database = QStringLiteral("revize");
    return t;
}

QString backupFilePath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kBackupFileName)); }

}  // namespace backup
