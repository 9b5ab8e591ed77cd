// The set-up tool's backup window closed while its backup or restore runs.
#include "backup/CloseDuringWork.h"
#include "core/Module1.h"
#include "setup_tool/KalmisetModule.h"
#include "setup_tool/frmKalmiset.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class KalmisetBackupWindowClosedDuringWork : public ::testing::TestWithParam<WorkCase> {
protected:
    void SetUp() override
    {
        resetModule1();
        kalmiset::setEndProgramHandler([this] { ++ends_; });
    }
    void TearDown() override
    {
        kalmiset::menuForm()->hide();
        kalmiset::setEndProgramHandler({});
        resetModule1();
    }
    int ends_ = 0;
};

// "Zálohování" closed during a restore hid at once while the work went on unseen, and the outcome
// popped up by itself, over no window, when the work ended.
TEST_P(KalmisetBackupWindowClosedDuringWork, ClosesOnceTheOutcomeIsTold)
{
    const Work work = GetParam().work;
    REVIZE_OPEN_TEST_DATABASE(live, GetParam().engine, true);
    const ProgramOnDatabase program(live);
    frmKalmiset* menu = kalmiset::menuForm();
    menu->show();
    ScriptedDialogs dialogs;
    ModalRun run;
    dialogs.answerExec(closingItselfDuringWork(work, dialogs, run));

    menu->Option[5]->click();
    menu->cmdPokracovat->click();
    expectHeldDuringWork(run.answer, work, 1);   // the window itself
    EXPECT_TRUE(run.openAfterWork);
    EXPECT_FALSE(run.openAfterEventLoop);
    EXPECT_TRUE(dialogs.messages().constLast().startsWith(workDone(work))) << dialogs.messages().constLast().toStdString();
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(ends_, 0);
}

INSTANTIATE_TEST_SUITE_P(Work, KalmisetBackupWindowClosedDuringWork, everyWork(), workCaseName);

}  // namespace
