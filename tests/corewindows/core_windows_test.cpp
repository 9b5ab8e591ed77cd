/*
 * Tests that registerCoreWindows connects frmMain's backup menu item to the frmZaloha window
 * inside the main window's MDI area. The fixture sets the program-folder override and the INI path
 * to a temporary folder, and TearDown clears both, so no real settings are read or written.
 */
#include "core/CoreWindows.h"
#include "core/Module1.h"
#include "core/forms/frmZaloha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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
    // Clicking twice must bring back the existing child window, not open a second one.
    main.mnuZalohovani_Click();
    main.mnuZalohovani_Click();
    const auto children = main.mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    auto* form = qobject_cast<frmZaloha*>(children.first()->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(children.first()->isMaximized());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zálohování"));
    form->Command3->click();
    // This flushes pending deferred deletions, so a window closed through deleteLater is gone
    // before the list is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

struct Place {
    const char* control;
    int left, top;   // twips from the form's top left
};

// Maximized, the form keeps its controls at the top left, not floating in the middle of the window.
TEST_F(CoreWindows, MaximizedBackupWindowKeepsItsControlsAtTheTopLeft)
{
    frmMain main;
    registerCoreWindows(main);
    // The main window is made large so the maximized child is much bigger than the form's own
    // layout.
    main.resize(1600, 1000);
    main.show();
    main.mnuZalohovani_Click();
    const auto children = main.mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    QMdiSubWindow* sub = children.first();
    auto* form = qobject_cast<frmZaloha*>(sub->widget());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(sub->isMaximized());
    // A tall child ensures a layout that centred the controls would move them, so the test can
    // tell the difference.
    ASSERT_GT(sub->height(), 600);
    // Positions are measured from the client area, so the subwindow's frame and title bar are
    // excluded.
    const QPoint client = sub->contentsRect().topLeft();
    const std::pair<QWidget*, Place> places[] = {
        {form->Label1, {"Label1", 120, 120}},        {form->txtArchiv, {"txtArchiv", 120, 600}},
        {form->Command4, {"Command4", 3360, 600}},   {form->lblZprava, {"lblZprava", 240, 1320}},
        {form->cmdRestore, {"cmdRestore", 120, 1800}}, {form->cmdBackup, {"cmdBackup", 1800, 1800}},
        {form->Command3, {"Command3", 3480, 1800}},
    };
    for (const auto& [control, place] : places) {
        const QPoint at = control->mapTo(sub, QPoint(0, 0)) - client;
        // Twips are divided by 15 to get pixels. For example, txtArchiv at 600 twips from the top
        // must sit 40 pixels below the client edge.
        EXPECT_EQ(at.x(), place.left / 15) << place.control;
        EXPECT_EQ(at.y(), place.top / 15) << place.control;
    }
}

}  // namespace
