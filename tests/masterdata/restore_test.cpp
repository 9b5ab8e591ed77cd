#include "WindowFixture.h"

#include "core/CoreWindows.h"
#include "core/forms/frmZaloha.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// The operators window and the backup window of the menu, over a program folder whose
// Revize.ini names the test database and a backup folder.
class RestoreWithWindowsOpen : public OperatorsWindowTest {
protected:
    void SetUp() override
    {
        OperatorsWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        programfolder::setOverride(folder.path());
        const QString ini = folder.file(QStringLiteral("Revize.ini"));
        const QString backups = folder.file(QStringLiteral("zalohy"));
        QDir().mkpath(backups);
        ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("ServerName"), QStringLiteral("(local)"));
        ini::writeValue(ini, QStringLiteral("Soubory"), QStringLiteral("Databaze"), settings().embeddedFile);
        ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), backups);
        Module1().CestaINI = ini;
        registerCoreWindows(*main);
    }
    void TearDown() override
    {
        programfolder::setOverride(QString());
        OperatorsWindowTest::TearDown();
    }

    frmZaloha* openBackupWindow()
    {
        main->mnuZalohovani_Click();
        QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
        return active ? qobject_cast<frmZaloha*>(active->widget()) : nullptr;
    }

    ScriptedDialogs dialogs;
};

// A restore closes every other window and reads the company again, so that no window shows the rows
// the restore replaced.
TEST_P(RestoreWithWindowsOpen, ClosesEveryOtherWindowAndReadsTheCompanyAgain)
{
    addOperator(QStringLiteral("Před zálohou"));
    execute(QStringLiteral("UPDATE firma SET ico = ?"), {QStringLiteral("12345678")});
    frmZaloha* backup = openBackupWindow();
    ASSERT_NE(backup, nullptr);
    dialogs.answer(int(dialogs::vbOK));
    backup->cmdBackup->click();

    addOperator(QStringLiteral("Po záloze"));
    execute(QStringLiteral("UPDATE firma SET ico = ?"), {QStringLiteral("87654321")});
    Module1().ico_firmy = QStringLiteral("87654321");
    frmProvozovatele_new* w = openWindow();
    ASSERT_EQ(w->grdProvozovatele()->recordset()->RecordCount(), 2);
    main->mnuZalohovani_Click();   // the backup window in front again
    closeTestConnections();          // no other program may hold the file during the restore

    dialogs.answer(int(dialogs::vbOK));   // the question
    dialogs.answer(int(dialogs::vbOK));   // the result
    backup->cmdRestore->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(dialogs.messages().value(2).startsWith(QStringLiteral("Obnova dat proběhla úspěšně.\n")))
        << dialogs.messages().value(2).toStdString();
    EXPECT_EQ(frmProvozovatele_new::instance(), nullptr);
    const QList<QMdiSubWindow*> left = main->mdiArea()->subWindowList();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->widget(), backup);
    EXPECT_EQ(Module1().ico_firmy, QStringLiteral("12345678"));

    w = openWindow();
    ASSERT_NE(w, nullptr);
    const auto operators = w->grdProvozovatele()->recordset();
    ASSERT_EQ(operators->RecordCount(), 1);
    EXPECT_EQ(operators->field(QStringLiteral("nazev")).toString(), QStringLiteral("Před zálohou"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// A restore on the server is refused while another session (the test's own) is connected.
INSTANTIATE_TEST_SUITE_P(Embedded, RestoreWithWindowsOpen, ::testing::Values(schema::Engine::SQLite), engineTestName);

}  // namespace
