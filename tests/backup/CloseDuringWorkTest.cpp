// The main program's windows closed while a backup or a restore runs.
#include "CloseDuringWork.h"
#include "core/CoreWindows.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

template <typename Case>
class ClosedDuring : public ::testing::TestWithParam<Case> {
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

using ClosedDuringWork = ClosedDuring<WorkCase>;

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

struct ExitWorkCase {
    const char* name;
    schema::Engine engine;
    Work work;
    bool folderGone;   // the backup folder removed before the work starts: it fails
};
void PrintTo(const ExitWorkCase& c, std::ostream* os) { *os << c.name; }

using MainClosedDuringExitBackup = ClosedDuring<ExitWorkCase>;

// The main window closed by its close button while the backup offered on the way out worked: the
// offer said that the window closes after the work, but the main window vanished and the program
// ended without the outcome, a failure too.
TEST_P(MainClosedDuringExitBackup, TellsTheOutcomeBeforeTheProgramEnds)
{
    const ExitWorkCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, c.engine, true);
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
        if (c.folderGone)
            QDir(program.backupFolder()).removeRecursively();
        run.answer = runWithCloseAsked(*form, c.work, &main, dialogs, Asked::ByWindowSystem);
        mainOpenAfterWork = main.isVisible();
        run.openAfterWork = form->isVisible();
        QCoreApplication::sendPostedEvents();
        run.openAfterEventLoop = form->isVisible();
        return form->result();
    });

    EXPECT_TRUE(main.close());
    expectHeldDuringWork(run.answer, c.work, 2);   // the question on the way out, the backup window
    EXPECT_TRUE(mainOpenAfterWork);   // until the outcome is told
    EXPECT_FALSE(run.openAfterEventLoop);   // then the closing goes on
    EXPECT_FALSE(main.isVisible());
    const QString outcome = !c.folderGone                       ? workDone(c.work)
                            : c.engine == schema::Engine::SQLite ? QStringLiteral("Zálohování se nezdařilo.")
                                                                 : QStringLiteral("Připojení k SQL serveru se nezdařilo, zálohování selhalo.");
    EXPECT_TRUE(dialogs.messages().constLast().startsWith(outcome)) << dialogs.messages().constLast().toStdString();
    EXPECT_EQ(dialogs.remaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Work, MainClosedDuringExitBackup,
    ::testing::Values(ExitWorkCase{"backup_sqlite", schema::Engine::SQLite, Work::Backup, false},
                      ExitWorkCase{"restore_sqlite", schema::Engine::SQLite, Work::Restore, false},
                      ExitWorkCase{"backup_postgresql", schema::Engine::PostgreSQL, Work::Backup, false},
                      ExitWorkCase{"restore_postgresql", schema::Engine::PostgreSQL, Work::Restore, false},
                      ExitWorkCase{"failed_backup_sqlite", schema::Engine::SQLite, Work::Backup, true},
                      ExitWorkCase{"failed_backup_postgresql", schema::Engine::PostgreSQL, Work::Backup, true}),
    [](const ::testing::TestParamInfo<ExitWorkCase>& info) { return std::string(info.param.name); });

}  // namespace
