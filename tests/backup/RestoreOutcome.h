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
    target.settings = t.connectionSettings();
    target.ownConnectionName = t.connectionName();
    return target;
}
