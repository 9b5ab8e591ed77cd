#include "core/CoreWindows.h"
#include "core/Module1.h"
#include "core/backup/frmZaloha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CoreWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetModule1();
        programfolder::setOverride(folder.path());
        Module1().CestaINI = folder.file(QStringLiteral("Revize.ini"));
    }
    void TearDown() override
    {
        programfolder::setOverride(QString());
        resetModule1();
    }
    TempFolder folder;
};

// The menu shows the backup window as one modeless child window, maximized; "Konec" closes it.
TEST_F(CoreWindows, BackupItemShowsOneMaximizedChildThatKonecCloses)
{
    frmMain main;
    registerCoreWindows(main);
    main.show();
    main.mnuZalohovani_Click();
    main.mnuZalohovani_Click();
    const auto children = main.mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    auto* form = qobject_cast<frmZaloha*>(children.first()->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(children.first()->isMaximized());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zálohování"));
    form->Command3->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

}  // namespace
