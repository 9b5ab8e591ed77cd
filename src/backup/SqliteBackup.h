#pragma once
#include "BackupTarget.h"

#include <QString>

// The embedded half of the backup engine, which backupDatabase and restoreDatabase call for a file.
namespace backup {

void backupSqlite(const Target& target, const QString& folder);
QString restoreSqlite(const Target& target, const QString& folder);

// Copies the database fromFile into toFile through SQLite's online backup; public for the tests.
void sqliteOnlineCopy(const QString& fromFile, const QString& toFile, bool createTarget);

}  // namespace backup
