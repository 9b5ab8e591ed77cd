#pragma once
#include "backup/BackupEngine.h"
#include "platform/RuntimeError.h"
#include "support/TestDatabase.h"

#include <QString>

#include <gtest/gtest.h>

// The reason a restore gave for failing; empty when it succeeded.
inline QString restoreFailure(const backup::Target& target, const QString& folder)
{
    try {
        backup::restoreDatabase(target, folder);
    } catch (const RuntimeError& e) {
        return e.description();
    }
    return {};
}

// The test database as the live database of a backup or restore, its connection the program's own.
inline backup::Target targetOf(const TestDatabase& t)
{
    backup::Target target;
    if (t.engine() == schema::Engine::SQLite) {
        target.settings.serverName = QStringLiteral("(local)");
        target.settings.embeddedFile = t.sqliteFile();
    } else {
        target.settings.serverName = t.serverName();
        target.settings.database = t.databaseName();
        target.settings.userName = t.userName();
    }
    target.ownConnectionName = t.connectionName();
    return target;
}
