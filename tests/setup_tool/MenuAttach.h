#pragma once
#include "setup_tool/KalmisetModule.h"
#include "support/ScriptedDialogs.h"

#include <QStringList>

#include <gtest/gtest.h>

// Runs the attach as the menu does and answers its one message; the lines of that message.
inline QStringList menuAttachMessageLines()
{
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    EXPECT_EQ(dialogs.messages().size(), 1);
    return dialogs.messages().value(0).split(QLatin1Char('\n'));
}
