// The main program's windows closed while a backup or a restore runs.
#include "CloseDuringWork.h"
#include "core/CoreWindows.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class ClosedDuringWork : public ::testing::TestWithParam<WorkCase> {
protected:
    void SetUp() override
    {
        resetModule1();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    }
    void TearDown() override
    {
        DE1().close();
        resetModule1();
    }
    TempFolder settings_;
};

using MainWindowClosedDuringWork = ClosedDuringWork;

// The main window closed while the menu's backup window worked asked "Ukončit program ?" at once,
// over the work, where every key and click is dropped: the program hung for good.
TEST_P(MainWindowClosedDuringWork, GoesOnClosingOnceTheOutcomeIsTold)
{
    const Work work = GetParam().work;
    REVIZE_OPEN_TEST_DATABASE(live, GetParam().engine, true);
    const ProgramOnDatabase program(live);
    Module1().CestaINI = program.iniFile();
    DE1().open(live.connectionSettings());
    ScriptedDialogs dialogs;
    frmMain main;
    registerCoreWindows(main);
    main.show();
    main.mnuZalohovani_Click();
    auto* form = qobject_cast<frmZaloha*>(main.mdiArea()->subWindowList().value(0)->widget());
    ASSERT_NE(form, nullptr);

    const CloseAnswer answer = runWithCloseAsked(*form, work, &main, dialogs);
    expectHeldDuringWork(answer, work);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(dialogs.messages().constLast().startsWith(workDone(work))) << dialogs.messages().constLast().toStdString();
    EXPECT_TRUE(form->lblZprava->text().isEmpty());

    // Back in the event loop the closing goes on as it always does.
    dialogs.answer(dialogs::vbYes);
    dialogs.answerExec([](QDialog*) { return int(QDialog::Rejected); });
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(dialogs.messages().constLast(), QStringLiteral("Ukončit program ?"));
    EXPECT_EQ(dialogs.asked().constLast().kind, QStringLiteral("exec"));   // the backup offered on the way out
    EXPECT_EQ(dialogs.remaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(Work, MainWindowClosedDuringWork, everyWork(), workCaseName);

using ExitBackupClosedDuringWork = ClosedDuringWork;

// The backup window offered on the way out, closed during its work: it closes once the outcome is
// told, and the program ends.
TEST_P(ExitBackupClosedDuringWork, ClosesAndTheProgramEnds)
{
    const Work work = GetParam().work;
    REVIZE_OPEN_TEST_DATABASE(live, GetParam().engine, true);
    const ProgramOnDatabase program(live);
    Module1().CestaINI = program.iniFile();
    DE1().open(live.connectionSettings());
    ScriptedDialogs dialogs;
    frmMain main;
    registerCoreWindows(main);
    main.show();
    ModalRun run;
    dialogs.answer(dialogs::vbYes);
    dialogs.answerExec(closingItselfDuringWork(work, dialogs, run));

    EXPECT_TRUE(main.close());
    expectHeldDuringWork(run.answer, work, 2);   // the question on the way out, the backup window
    EXPECT_TRUE(run.openAfterWork);
    EXPECT_FALSE(run.openAfterEventLoop);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(dialogs.messages().constLast().startsWith(workDone(work))) << dialogs.messages().constLast().toStdString();
    EXPECT_EQ(dialogs.remaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(Work, ExitBackupClosedDuringWork, everyWork(), workCaseName);

using MainClosedDuringExitBackup = ClosedDuringWork;

// The main window closed by its close button while the backup offered on the way out worked: the
// offer said that the window closes after the work, but the main window vanished and the program
// ended without the outcome, a failure too.
TEST_P(MainClosedDuringExitBackup, TellsTheOutcomeBeforeTheProgramEnds)
{
    const Work work = GetParam().work;
    REVIZE_OPEN_TEST_DATABASE(live, GetParam().engine, true);
    const ProgramOnDatabase program(live);
    Module1().CestaINI = program.iniFile();
    DE1().open(live.connectionSettings());
    ScriptedDialogs dialogs;
    frmMain main;
    registerCoreWindows(main);
    main.show();
    ModalRun run;
    bool mainOpenAfterWork = false;
    dialogs.answer(dialogs::vbYes);
    dialogs.answerExec([&](QDialog* dialog) {
        auto* form = static_cast<frmZaloha*>(dialog);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        run.answer = runWithCloseAsked(*form, work, &main, dialogs, Asked::ByWindowSystem);
        mainOpenAfterWork = main.isVisible();
        run.openAfterWork = form->isVisible();
        QCoreApplication::sendPostedEvents();
        run.openAfterEventLoop = form->isVisible();
        return form->result();
    });

    EXPECT_TRUE(main.close());
    expectHeldDuringWork(run.answer, work, 2);   // the question on the way out, the backup window
    EXPECT_TRUE(mainOpenAfterWork);   // until the outcome is told
    EXPECT_FALSE(run.openAfterEventLoop);   // then the closing goes on
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(dialogs.messages().constLast().startsWith(workDone(work))) << dialogs.messages().constLast().toStdString();
    EXPECT_EQ(dialogs.remaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(Work, MainClosedDuringExitBackup, everyWork(), workCaseName);

}  // namespace
