#pragma once
#include "database/connection/Connection.h"

#include <QString>

#include <functional>

// What a backup and a restore work on: the live database, and the backup file in a folder.
namespace backup {

inline constexpr char kBackupFileName[] = "revize.dat";

struct Target {
    dbengine::ConnectionSettings settings;
    // PostgreSQL: the program's own connection, whose session does not count as another user.
    QString ownConnectionName;
    // A restore waits while the backup file is still being written: the text that says so when
    // the wait starts, an empty text when it ends.
    std::function<void(const QString&)> tellWait;
};

// The live database as settings name it (ServerName default "(local)", Database default "revize").
Target targetOf(const dbengine::ConnectionSettings& settings);

QString backupFilePath(const QString& folder);   // folder + "/revize.dat"

}  // namespace backup
