#pragma once
#include "core/backup/BackupEngine.h"
#include "core/forms/frmZaloha.h"
#include "platform/RuntimeError.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The first line of the form's message on a failed restore.
inline const QString kRestoreFailed = QStringLiteral("Obnova dat se nezdařila, data zůstala beze změny.");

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

// Restores through the form of the program on live's connection, answering OK; the lines of the
// message after the question.
inline QStringList restoreThroughForm(const TestDatabase& live)
{
    ScriptedDialogs dialogs;
    frmZaloha form;
    form.setOwnConnectionName(live.connectionName());
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    form.cmdRestore->click();
    EXPECT_EQ(dialogs.messages().size(), 2);
    return dialogs.messages().value(1).split(QLatin1Char('\n'));
}
