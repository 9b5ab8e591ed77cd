#pragma once
#include "core/forms/frmZaloha.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The first line of the form's message on a failed restore.
inline const QString kRestoreFailed = QStringLiteral("Obnova dat se nezdařila, data zůstala beze změny.");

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
