#pragma once
#include "BackupTarget.h"

#include <QString>

// The server half of the backup engine, which backupDatabase and restoreDatabase call for a server.
namespace backup {

void backupPostgres(const Target& target, const QString& folder);
QString restorePostgres(const Target& target, const QString& folder);

}  // namespace backup
