/*
 * Checks that closing the plan window and the test windows also removes their MDI frames, by
 * reading the list the "Okno" menu builds. Each check runs twice, because a frame left from the
 * first opening shows up as an extra entry at the next one.
 */
#include "WindowFixture.h"

#include "library/frmTesty.h"
#include "library/frmTestyZkouseni.h"
#include "planning/PlanningCommands.h"
#include "planning/frmRevizePlan.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>

namespace {

// The main window with the plan's commands too; the "Okno" menu read as the user opens it.
class ChildWindows : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The plan's commands are registered on top of the library's, so the plan window can be
        // opened from the same main window.
        registerPlanning(*main);
    }

    // The child windows that "Okno" lists, by title.
    QStringList windowList()
    {
        // Frames closed with deleteLater are deleted before the list is read; otherwise a closed
        // window could still be listed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMenu* okno = main->menu(QStringLiteral("mnuWindow"));
        // Emitting aboutToShow makes the menu rebuild its window entries, as it does when the user
        // opens it.
        emit okno->aboutToShow();
        QStringList titles;
        // Window entries read "&<number> <title>". For example, "&1 Plán revizí" yields "Plán
        // revizí". Other actions of the menu do not match and are left out.
        static const QRegularExpression item(QStringLiteral("^&\\d+ (.*)$"));
        for (QAction* a : okno->actions()) {
            if (const auto m = item.match(a->text()); m.hasMatch())
                titles << m.captured(1);
        }
        return titles;
    }
};

struct PlanCancel {
    const char* name;
    std::function<void(frmMain&)> open;
    std::function<void(frmRevizePlan*)> cancel;
};

// Three ways to open the plan, paired with ways to cancel it: through the menu or
// frmRevizePlan::open, then by Storno or by Esc in the year field.
const PlanCancel kPlanCancels[] = {
    {"menu_then_storno", [](frmMain& m) { m.mnuRevizePlan_Click(); },
     [](frmRevizePlan* w) { QTest::mouseClick(w->cmdStorno(), Qt::LeftButton); }},
    {"menu_then_esc", [](frmMain& m) { m.mnuRevizePlan_Click(); },
     [](frmRevizePlan* w) { QTest::keyClick(w->txtPRok(), Qt::Key_Escape); }},
    {"design_size_then_storno", [](frmMain& m) { frmRevizePlan::open(m, false); },
     [](frmRevizePlan* w) { QTest::mouseClick(w->cmdStorno(), Qt::LeftButton); }},
};

// Storno and Esc close the plan with its frame: a frame left behind adds one more to "Okno" at each
// opening.
TEST_P(ChildWindows, CancelledPlanLeavesNoFrame)
{
    // The second round catches a frame left behind by the first, which would show as two entries.
    for (int round = 1; round <= 2; ++round) {
        for (const PlanCancel& c : kPlanCancels) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            c.open(*main);
            ASSERT_NE(frmRevizePlan::instance(), nullptr);
            EXPECT_EQ(windowList(), QStringList{QStringLiteral("Plán revizí")});
            c.cancel(frmRevizePlan::instance());
            EXPECT_EQ(windowList(), QStringList());
            EXPECT_EQ(frmRevizePlan::instance(), nullptr);
            // Checks the MDI area itself as well, not only the menu's entries.
            EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
        }
    }
}

// "Testy", "Zkoušení" and "Vyhodnocení" each close with their frame, leaving none empty behind.
TEST_P(ChildWindows, TestWindowsCloseWithTheirFrames)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        main->mnuTesty_Click();
        frmTesty* testy = frmTesty::instance();
        ASSERT_NE(testy, nullptr);
        // Command1 draws a test of three questions. The test then needs Command4 enabled before it
        // can start the exam.
        testy->txtPocOtazek()->setText(QStringLiteral("3"));
        QTest::mouseClick(testy->Command1(), Qt::LeftButton);
        ASSERT_TRUE(testy->Command4()->isEnabled());
        EXPECT_EQ(windowList(), QStringList{QStringLiteral("Testy")});
        QTest::mouseClick(testy->Command4(), Qt::LeftButton);
        EXPECT_EQ(windowList(), QStringList{QStringLiteral("Zkoušení")});
        frmTestyZkouseni* exam = frmTestyZkouseni::instance();
        ASSERT_NE(exam, nullptr);
        QTest::mouseClick(exam->cmdKonec(), Qt::LeftButton);
        EXPECT_EQ(windowList(), QStringList{QStringLiteral("Vyhodnocení")});
        // The evaluation window is found through the MDI area, since the test holds no direct
        // handle to it.
        auto* evaluation = main->mdiArea()->findChild<frmTestyVyhodnoceni*>();
        ASSERT_NE(evaluation, nullptr);
        QTest::mouseClick(evaluation->OKButton(), Qt::LeftButton);
        EXPECT_EQ(windowList(), QStringList());
        EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    }
    // No message box may appear in either round.
    EXPECT_EQ(dialogs->messages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, ChildWindows, bothEngines(), engineTestName);

}  // namespace
