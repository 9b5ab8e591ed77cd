/*
 * Checks that main-menu commands which open a child window do not open a second copy when
 * triggered again, and that printing with only the desktop open shows a message instead of
 * printing. Each parameterised case builds the desktop, registers the core and master-data
 * windows, triggers its menu item twice, and compares the sub-window list and the active window
 * after each trigger. The print test queues one OK answer and inspects the single dialog that was
 * asked.
 */
#include "DesktopFixture.h"

#include "core/CoreWindows.h"
#include "masterdata/MasterdataCommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// One menu item, looked up through main_->action by this name.
struct WindowCommandCase {
    const char* item;
    int newWindows;   // child windows the first command adds
};

class WindowCommand : public DesktopFixture, public testing::WithParamInterface<WindowCommandCase> {
protected:
    // The current MDI children in the area's list order, so comparing two such lists checks both
    // which windows exist and their order.
    QList<QMdiSubWindow*> children() const { return main_->mdiArea()->subWindowList(); }
};

// A command run twice leaves one window: two choosers of "Příprava na revizi" would work on one
// shared recordset.
TEST_P(WindowCommand, RunTwiceLeavesOneWindow)
{
    makeDesktop();
    registerCoreWindows(*main_);
    registerMasterdata(*main_, desktop_.get());
    // The count is taken after registration, so windows that the registrations open themselves are
    // not counted as added by the command.
    const int before = int(children().size());
    main_->action(QString::fromLatin1(GetParam().item))->trigger();
    const QList<QMdiSubWindow*> afterFirst = children();
    ASSERT_EQ(int(afterFirst.size()), before + GetParam().newWindows);
    // The window the first trigger left active; after the second trigger this same window must be
    // active, not a new one.
    QMdiSubWindow* shown = main_->mdiArea()->activeSubWindow();
    main_->action(QString::fromLatin1(GetParam().item))->trigger();
    EXPECT_EQ(children(), afterFirst);
    EXPECT_EQ(main_->mdiArea()->activeSubWindow(), shown);
    // Every child except the desktop's own sub-window is deleted, so no window opened by this case
    // outlives it.
    for (QMdiSubWindow* sub : children())
        if (sub != desktop_->subWindow())
            delete sub;
}

// For mnuUvodni_strana the expected addition is 0, so both triggers must leave the list exactly as
// it was before.
const WindowCommandCase kWindowCommands[] = {
    {"mnuSeznam", 1},
    {"mnuObsluhy", 1},
    {"mnuRevize_priprava", 1},
    {"mnuZalohovani", 1},
    {"mnuUvodni_strana", 0},
    {"mnuVyrobce_smlouva", 1},
    {"mnuProvozovatel_smlouva", 1},
    {"mnuZodprevizaka", 1},
    {"mnuHelpContents", 1},
    {"mnuTechpomoc_smlouva", 1},
};

INSTANTIATE_TEST_SUITE_P(MainMenu, WindowCommand, testing::ValuesIn(kWindowCommands),
                         [](const testing::TestParamInfo<WindowCommandCase>& info) {
                             // The item name becomes the test name suffix, for example
                             // MainMenu/WindowCommand.RunTwiceLeavesOneWindow/mnuSeznam, so each
                             // name must stay a valid test identifier.
                             return std::string(info.param.item);
                         });

TEST_F(DesktopFixture, PrintRefusesTheDesktopAndPrintsNothing)
{
    makeDesktop();
    ScriptedDialogs dialogs;
    // One OK answer is queued for the expected message; the size check of 1 then shows that no
    // further dialog was raised.
    dialogs.answer(int(dialogs::vbOK));
    main_->action(QStringLiteral("mnuFilePrint"))->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.asked().at(0).text, QStringLiteral("Aktivní okno neobsahuje text k tisku."));
}

}  // namespace
