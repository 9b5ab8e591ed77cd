#pragma once
#include "core/backup/BackupEngine.h"
#include "platform/RuntimeError.h"

#include <QString>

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
