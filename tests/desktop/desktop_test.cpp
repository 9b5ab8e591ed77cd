/*
 * Exercises the desktop form through the fixture: emergency mode, the due list and staff grids,
 * the buttons that forward to main-window commands, hover-driven description loading, the
 * converter panel and the button layout. Most tests call makeDesktop, then click Command1 buttons,
 * send synthetic mouse moves, or call the timer slots directly instead of waiting for the timers.
 * They then check widget visibility and geometry, the grids' columns, the log file and
 * descriptionLoads_. Parameterised suites take their cases from tables, and each instance is named
 * after its table entry.
 */
#include "DesktopFixture.h"

#include "core/ErrObject.h"
#include "core/forms/frmPodpora.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProperty>
#include <QTableView>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The move goes to the widget's centre with no button held; sendEvent delivers it synchronously,
// so the desktop's handlers have run by the time this returns.
void moveMouseOver(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// ---- Emergency mode, per button ----

class EmergencyButton : public DesktopFixture, public testing::WithParamInterface<int> {};

// Run once per button index; in emergency mode neither a click nor a hover may set anything in
// motion.
TEST_P(EmergencyButton, NeitherClickNorHoverReacts)
{
    const int index = GetParam();
    int clicked = 0;
    int notes = 0;
    frmPlocha::setSupportNotes([&] { ++notes; });
    makeDesktop(true);
    // Every button and both forwarded menu handlers feed the same counter, so a reaction by any
    // route shows up as a non-zero count.
    for (int i = 0; i < 16; ++i)
        desktop_->setButtonCommand(i, [&] { ++clicked; });
    main_->setHandler(QStringLiteral("mnuFakturace"), [&] { ++clicked; });
    main_->setHandler(QStringLiteral("mnuHromadna_revize"), [&] { ++clicked; });

    desktop_->Command1(index)->click();
    moveMouseOver(desktop_->Command1(index));

    EXPECT_EQ(clicked, 0);
    // Together these checks show that no converter, timer, description load or list load was
    // started.
    EXPECT_TRUE(desktop_->brwPrevodnik()->isHidden());
    EXPECT_FALSE(desktop_->Timer1()->isActive());
    EXPECT_FALSE(desktop_->tmS()->isActive());
    EXPECT_TRUE(descriptionLoads_.isEmpty());
    EXPECT_FALSE(desktop_->grdSeznam()->recordset());
    EXPECT_FALSE(desktop_->DataGrid1()->recordset());
}

// Range is half-open, so indices 0 to 15 cover all sixteen buttons.
INSTANTIATE_TEST_SUITE_P(Buttons, EmergencyButton, testing::Range(0, 16),
                         [](const testing::TestParamInfo<int>& info) { return "Command1_" + std::to_string(info.param); });

TEST_F(DesktopFixture, EmergencyShowsStavNouzeAndTheSupportNotesOnEveryActivation)
{
    int notes = 0;
    frmPlocha::setSupportNotes([&] { ++notes; });
    makeDesktop(true);
    EXPECT_TRUE(desktop_->lblStavNouze()->isVisibleTo(desktop_.get()));
    EXPECT_EQ(desktop_->lblStavNouze()->text().toStdString(), "STAV NOUZE");
    // One call comes from makeDesktop's activation and one from each activateDesktop below, giving
    // 3.
    EXPECT_EQ(notes, 1);
    activateDesktop();
    activateDesktop();
    EXPECT_EQ(notes, 3);
    // The menu's converter still works in the emergency mode.
    main_->mnuPrevodnik_Click();
    EXPECT_FALSE(desktop_->brwPrevodnik()->isHidden());
}

// The emergency notes open in front of the desktop at their design size, not as a title bar.
TEST_F(DesktopFixture, EmergencyNotesOpenAtTheirDesignSizeInFrontWithTheBoxFollowingTheFrame)
{
    // The hook opens the real support window in the MDI area, so its placement and size can be
    // measured.
    frmPlocha::setSupportNotes([this] { showSupportWindow(main_->mdiArea()); });
    makeDesktop(true);
    QMdiSubWindow* active = main_->mdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    auto* notes = qobject_cast<frmPodpora*>(active->widget());
    // The cast yields null when the desktop is still the active window.
    ASSERT_NE(notes, nullptr) << "the desktop stayed in front";
    // Queued events are processed, and the checks below then show the notes are still active and
    // on top.
    QCoreApplication::processEvents();
    EXPECT_EQ(main_->mdiArea()->activeSubWindow(), active);
    // The last entry in stacking order is the topmost window.
    EXPECT_EQ(main_->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), active) << "behind the desktop";
    // By integer division, 8685 / 15 = 579 and 7095 / 15 = 473.
    EXPECT_EQ(notes->size(), QSize(8685 / 15, 7095 / 15));
    // 70 / 15 = 4 and 390 / 15 = 26, so the box is 4 narrower and 26 shorter than the frame; the
    // same check after the frame grows by 100 by 50 shows the box follows it.
    EXPECT_EQ(notes->RichTextBox->size(), active->size() - QSize(70 / 15, 390 / 15));
    active->resize(active->size() + QSize(100, 50));
    EXPECT_EQ(notes->RichTextBox->size(), active->size() - QSize(70 / 15, 390 / 15));
    // A screenshot is saved only when the environment variable is set.
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        main_->grab().save(shots + QStringLiteral("/emergency_notes.png"));

    activateDesktop();   // a second activation brings the same notes forward again
    QCoreApplication::processEvents();
    EXPECT_EQ(main_->mdiArea()->activeSubWindow(), active);
    EXPECT_EQ(main_->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), active);
    // Exactly one notes window after the second activation shows that the notes window is reused,
    // not opened again.
    int notesWindows = 0;
    for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
        notesWindows += qobject_cast<frmPodpora*>(sub->widget()) ? 1 : 0;
    EXPECT_EQ(notesWindows, 1);
    // Deleting the subwindow also deletes the notes widget inside it, so TearDown no longer meets
    // it.
    delete active;
}

TEST_F(DesktopFixture, OutsideEmergencyNoStavNouzeAndNoNotes)
{
    int notes = 0;
    frmPlocha::setSupportNotes([&] { ++notes; });
    makeDesktop();
    EXPECT_FALSE(desktop_->lblStavNouze()->isVisibleTo(desktop_.get()));
    EXPECT_EQ(notes, 0);
}

// ---- The two lists ----

TEST_F(DesktopFixture, ListsEmptyAfterActivationFilledByRefreshEmptyAgainAfterActivation)
{
    makeDesktop();
    // Straight after activation neither grid is bound to a member and the due grid has no rows.
    EXPECT_TRUE(desktop_->grdSeznam()->DataMember().isEmpty());
    EXPECT_TRUE(desktop_->DataGrid1()->DataMember().isEmpty());
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->rowCount(), 0);

    // Button 14 rebuilds and loads both lists.
    desktop_->Command1(14)->click();
    EXPECT_EQ(column(desktop_->grdSeznam(), "Mesic").join(' ').toStdString(), "12/03 12/04 1/04");
    EXPECT_EQ(column(desktop_->grdSeznam(), "tns_evidencni_cislo").join(' ').toStdString(), "E-1 E-1 E-2");
    EXPECT_EQ(column(desktop_->DataGrid1(), "prijmeni").join(' ').toStdString(), "Dvořák Novák");
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->rowCount(), 3);
    EXPECT_EQ(desktop_->grdSeznam()->ScrollBars(), int(data::DataGrid::ScrollAutomatic));
    EXPECT_EQ(desktop_->DataGrid1()->ScrollBars(), int(data::DataGrid::ScrollAutomatic));
    // No override cursor may remain once the refresh has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    activateDesktop();
    // Another activation drops both recordsets again.
    EXPECT_FALSE(desktop_->grdSeznam()->recordset());
    EXPECT_FALSE(desktop_->DataGrid1()->recordset());
}

// Start-up reads neither list: the activation empties them anyway.
TEST_F(DesktopFixture, StartUpReadsNeitherListThatTheActivationEmpties)
{
    // Called before the desktop is built so that the lists would have rows to read; the checks
    // show start-up still leaves both unread.
    Aktualizuj_revize_neprovedene();
    makeDesktop();
    QCoreApplication::processEvents();
    EXPECT_EQ(DE1().recordset(QStringLiteral("RevizeNeprovedene")), nullptr);
    EXPECT_EQ(DE1().recordset(QStringLiteral("sqlObsluhy_nevyskolene")), nullptr);
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->rowCount(), 0);
    EXPECT_EQ(desktop_->DataGrid1()->view()->model()->rowCount(), 0);
}

TEST_F(DesktopFixture, ADesktopShownWithoutActivationShowsBothListsAsLoaded)
{
    Aktualizuj_revize_neprovedene();
    Module1().NouzovyRezim = false;
    // Built without a main window, so no MDI activation takes place.
    desktop_ = std::make_unique<frmPlocha>();
    desktop_->show();
    // Nothing is read during show itself; the load runs only once events are processed.
    EXPECT_EQ(DE1().recordset(QStringLiteral("RevizeNeprovedene")), nullptr) << "read before it was shown";
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop_->grdSeznam()->DataMember().toStdString(), "RevizeNeprovedene");
    EXPECT_EQ(column(desktop_->grdSeznam(), "Mesic").join(' ').toStdString(), "12/03 12/04 1/04");
    EXPECT_EQ(column(desktop_->DataGrid1(), "prijmeni").join(' ').toStdString(), "Dvořák Novák");
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->rowCount(), 3);
}

TEST_F(DesktopFixture, GridsShowTheDesignColumns)
{
    makeDesktop();
    QStringList due, staff;
    for (const auto& c : desktop_->grdSeznam()->columns())
        due << c.caption + "=" + c.field;
    for (const auto& c : desktop_->DataGrid1()->columns())
        staff << c.caption + "=" + c.field;
    EXPECT_EQ(due.join(' ').toStdString(),
              "Měsíc=Mesic Ev.č.=tns_evidencni_cislo Název=nazev_tns Výrobní č.=tns_vyr_cislo "
              "Provozovatel=provozovatel_nazev Středisko=strediska_nazev Druh revize=druh");
    EXPECT_EQ(staff.join(' ').toStdString(),
              "Příjmení=prijmeni Jméno=jmeno Rodné číslo=rc Středisko=nazev_stredisko Provozovatel=nazev_provozovatel");
}

// One case per clicked heading: the instance name, the column index clicked, the caption the grid
// should name, and the field read afterwards.
struct SortCase {
    const char* name;
    int column;
    const char* caption;
    const char* field;
    const char* values;   // the field in view after the click
};

class DueListSort : public DesktopFixture, public testing::WithParamInterface<SortCase> {};

// A click on a heading sorts by its column and names it; "Měsíc" sorts by date, so 12/03 comes
// before 1/04, not after it as by its text.
TEST_P(DueListSort, HeadClickSortsAndNamesTheColumn)
{
    const SortCase& c = GetParam();
    makeDesktop();
    desktop_->Command1(14)->click();
    // The caption is empty until a sort has been made.
    EXPECT_TRUE(desktop_->grdSeznam()->Caption().isEmpty());
    // The header's signal is emitted directly, which stands in for a user's click on that section.
    emit desktop_->grdSeznam()->view()->horizontalHeader()->sectionClicked(c.column);
    EXPECT_EQ(column(desktop_->grdSeznam(), c.field).join(' ').toStdString(), c.values);
    EXPECT_EQ(desktop_->grdSeznam()->Caption().toStdString(), std::string("Řazeno podle sloupce ") + c.caption);
}

// By text, "dno" of E-2 comes before the two "plášť" rows of E-1.
const SortCase kSortCases[] = {
    {"Mesic_by_date", 0, "Měsíc", "Mesic", "12/03 1/04 12/04"},
    {"Nazev", 2, "Název", "nazev_tns", "dno plášť plášť"},
};

INSTANTIATE_TEST_SUITE_P(Columns, DueListSort, testing::ValuesIn(kSortCases),
                         [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(DesktopFixture, StaffHeadClickSortsByItsField)
{
    makeDesktop();
    desktop_->Command1(14)->click();
    // Column 1 of the staff grid is jmeno, so the two due staff come out as Jan, then Petr.
    emit desktop_->DataGrid1()->view()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(desktop_->DataGrid1(), "jmeno").join(' ').toStdString(), "Jan Petr");
    EXPECT_EQ(desktop_->DataGrid1()->Caption().toStdString(), "Řazeno podle sloupce Jméno");
}

// A failed rebuild leaves neither a partial list nor the hourglass behind.
TEST_F(DesktopFixture, FailedRefreshIsLoggedKeepsThePreviousListAndTheDesktopUsable)
{
    makeDesktop();
    desktop_->Command1(14)->click();
    ASSERT_EQ(column(desktop_->grdSeznam(), "Mesic").size(), 3);

    // A third vessel is added with a space dated 5.5.2001, plus a trigger that aborts any insert
    // into revizeneprovedene whose nazev_tns is 'vadný', so the next rebuild fails on that
    // vessel's row.
    QSqlDatabase db = tdb_->db();
    using namespace registerfixture;
    const qint32 vessel = addVessel(db, 1, QStringLiteral("E-3"), QStringLiteral("Expander"), QStringLiteral("V3"));
    addSpace(db, vessel, QStringLiteral("vadný"),
             SpaceDates{QDate(2001, 5, 5), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON revizeneprovedene "
                                      "WHEN NEW.nazev_tns = 'vadný' BEGIN SELECT RAISE(ABORT, 'odmítnuto'); END")));

    desktop_->Command1(14)->click();
    // The three rows from before the failure are still shown, and the staff list still has its two
    // rows.
    EXPECT_EQ(column(desktop_->grdSeznam(), "Mesic").join(' ').toStdString(), "12/03 12/04 1/04");
    EXPECT_EQ(column(desktop_->DataGrid1(), "prijmeni").size(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The log names the click handler and carries the message raised by the trigger.
    EXPECT_TRUE(logText().contains(QStringLiteral("frmPlocha.Command1_Click(Index As Integer)")));
    EXPECT_TRUE(logText().contains(QStringLiteral("odmítnuto")));

    // Opening the converter afterwards shows that the desktop still responds to clicks.
    desktop_->Command1(11)->click();
    EXPECT_FALSE(desktop_->brwPrevodnik()->isHidden());
}

// ---- Buttons that run a command of the main window ----

struct MainCommandCase {
    const char* name;
    int button;
    const char* item;
    const char* identity;
};

// Each case gives the button index, the menu item whose handler is replaced, and the identity
// expected in the log and in the event queue.
const MainCommandCase kMainCommands[] = {
    {"Fakturace", 8, "mnuFakturace", "frmMain.mnuFakturace_Click()"},
    {"Hromadny_zapis", 12, "mnuHromadna_revize", "frmMain.mnuHromadna_revize_Click()"},
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const MainCommandCase& c, std::ostream* os) { *os << c.name; }

class MainCommandButton : public DesktopFixture, public testing::WithParamInterface<MainCommandCase> {};

// The button runs the main window's command under a handler: a failure is logged, never escapes the
// click.
TEST_P(MainCommandButton, AFailingCommandIsLoggedUnderItsIdentityAndTheDesktopGoesOn)
{
    const MainCommandCase& c = GetParam();
    makeDesktop();
    // The replaced handler throws RuntimeError 3021, so the click has a failure to handle.
    main_->setHandler(QString::fromUtf8(c.item), [] { throw RuntimeError(3021, QStringLiteral("No current record")); });

    EXPECT_NO_THROW(desktop_->Command1(c.button)->click());
    const QString identity = QString::fromUtf8(c.identity);
    EXPECT_TRUE(logText().contains(QStringLiteral("K chybě došlo v objektu: ") + identity)) << logText().toStdString();
    // The identity must appear in the FrontaUdalosti listing as well as in the log.
    EXPECT_TRUE(FrontaUdalosti().VypisFronty().contains(identity));
    // Err().Number is back at 0 after the failure has been handled.
    EXPECT_EQ(Err().Number, 0);

    desktop_->Command1(11)->click();
    EXPECT_FALSE(desktop_->brwPrevodnik()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Commands, MainCommandButton, testing::ValuesIn(kMainCommands),
                         [](const testing::TestParamInfo<MainCommandCase>& info) { return std::string(info.param.name); });

// ---- Hover ----

struct HoverStep {
    // Move sends a mouse move over the given button; the three tick kinds call Timer1_Timer,
    // tmS_Timer and Timer2_Timer directly.
    enum Kind { Move, Tick1, TickS, Tick2 } kind;
    int button = 0;
};

struct HoverCase {
    const char* name;
    QList<HoverStep> steps;
    QList<int> loads;        // buttons queried, in order, after the load's own
    const char* paneStarts;  // the pane's first line afterwards
};

class Hover : public DesktopFixture, public testing::WithParamInterface<HoverCase> {};

TEST_P(Hover, LoadsADescriptionOncePerChange)
{
    const HoverCase& c = GetParam();
    makeDesktop();
    // Building the desktop loads button 0's description exactly once; the list is cleared so that
    // only loads caused by the steps are compared.
    ASSERT_EQ(descriptionLoads_, QList<int>{0});   // the pane starts with button 0
    descriptionLoads_.clear();
    for (const HoverStep& s : c.steps) {
        switch (s.kind) {
        case HoverStep::Move: moveMouseOver(desktop_->Command1(s.button)); break;
        case HoverStep::Tick1: desktop_->Timer1_Timer(); break;
        case HoverStep::TickS: desktop_->tmS_Timer(); break;
        case HoverStep::Tick2: desktop_->Timer2_Timer(); break;
        }
    }
    EXPECT_EQ(descriptionLoads_, c.loads);
    EXPECT_EQ(desktop_->RichTextBox1()->toPlainText().section('\n', 0, 0).toStdString(), c.paneStarts);
    // After every sequence Timer1 must be stopped.
    EXPECT_FALSE(desktop_->Timer1()->isActive());
}

using S = HoverStep;
// Cases: a repeated hover over the same button loads once; buttons 14 and 15 are queried but leave
// button 4's text in the pane; after quick moves over 6, 7 and 10, only 6 and then the resting 10
// load; a Timer2 tick after a hover loads nothing.
const HoverCase kHoverCases[] = {
    {"button0_first_loads_nothing", {{S::Move, 0}, {S::Tick1}}, {}, "Provozovatelé"},
    {"button2_loads_once", {{S::Move, 2}, {S::Tick1}, {S::Move, 2}, {S::Tick1}, {S::TickS}, {S::Tick1}}, {2},
     "Evidence TNS"},
    {"refresh_button_keeps_pane", {{S::Move, 4}, {S::Tick1}, {S::Move, 14}, {S::Tick1}}, {4, 14},
     "Příprava na revizi"},
    {"portal_button_keeps_pane", {{S::Move, 4}, {S::Tick1}, {S::Move, 15}, {S::Tick1}}, {4, 15},
     "Příprava na revizi"},
    {"quick_moves_first_then_resting", {{S::Move, 6}, {S::Move, 7}, {S::Move, 10}, {S::Tick1}, {S::TickS}, {S::Tick1}},
     {6, 10}, "Vytisknuté revize"},
    {"background_stops_loading", {{S::Move, 9}, {S::Tick2}}, {}, "Provozovatelé"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, Hover, testing::ValuesIn(kHoverCases),
                         [](const testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.name); });

TEST_F(DesktopFixture, FirstMoveArmsTimer1AndFurtherMovesOnlyTheSettlingTimer)
{
    makeDesktop();
    // The first move arms Timer1 and leaves tmS idle; the second move starts only tmS.
    moveMouseOver(desktop_->Command1(3));
    EXPECT_TRUE(desktop_->Timer1()->isActive());
    EXPECT_FALSE(desktop_->tmS()->isActive());
    moveMouseOver(desktop_->Command1(5));
    EXPECT_TRUE(desktop_->tmS()->isActive());
    // This Timer1 tick takes button 3, the one from the first move; only after tmS and another
    // tick does button 10's predecessor, 5, become posledni_tlacitko.
    desktop_->Timer1_Timer();
    EXPECT_EQ(desktop_->posledni_tlacitko(), 3);
    desktop_->tmS_Timer();
    desktop_->Timer1_Timer();
    EXPECT_EQ(desktop_->posledni_tlacitko(), 5);
}

// tmS leaves a running Timer1 alone: restarted at every tick, it never loads the resting button's
// description.
TEST_F(DesktopFixture, SettlingTimerLeavesARunningTimer1Alone)
{
    makeDesktop();
    moveMouseOver(desktop_->Command1(6));
    moveMouseOver(desktop_->Command1(10));
    ASSERT_TRUE(desktop_->Timer1()->isActive());
    int restarts = 0;
    // The notifier counts every change of Timer1's active property; none may occur while tmS_Timer
    // runs.
    const QPropertyNotifier notifier = desktop_->Timer1()->bindableActive().addNotifier([&] { ++restarts; });
    desktop_->tmS_Timer();
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(desktop_->Timer1()->isActive());
    desktop_->Timer1_Timer();
    EXPECT_EQ(desktop_->posledni_tlacitko(), 10);
}

// ---- Converter ----

TEST_F(DesktopFixture, ConverterToggledTwiceRestoresTheThreePanels)
{
    makeDesktop();
    // The geometries are recorded so that toggling the converter twice can be checked to restore
    // them exactly.
    const QRect p2 = desktop_->Picture(2)->geometry();
    const QRect p3 = desktop_->Picture(3)->geometry();
    const QRect p5 = desktop_->Picture(5)->geometry();
    desktop_->Command1(11)->click();
    EXPECT_FALSE(desktop_->brwPrevodnik()->isHidden());
    EXPECT_TRUE(desktop_->Picture(3)->isHidden());
    EXPECT_TRUE(desktop_->Picture(5)->isHidden());
    // While the converter is shown, panels 3 and 5 are hidden and Picture(2) is 460 high.
    EXPECT_EQ(desktop_->Picture(2)->height(), 460);
    EXPECT_TRUE(desktop_->brwPrevodnik()->toPlainText().contains(QStringLiteral("Převodník jednotek")));
    // The background hover does not bring the list over the converter.
    desktop_->Form_MouseMove();
    desktop_->Timer2_Timer();
    EXPECT_FALSE(desktop_->brwPrevodnik()->isHidden());

    // The second toggle, through the menu, hides the converter and puts the three panels back
    // where they were.
    main_->mnuPrevodnik_Click();
    EXPECT_TRUE(desktop_->brwPrevodnik()->isHidden());
    EXPECT_FALSE(desktop_->Picture(3)->isHidden());
    EXPECT_FALSE(desktop_->Picture(5)->isHidden());
    EXPECT_EQ(desktop_->Picture(2)->geometry(), p2);
    EXPECT_EQ(desktop_->Picture(3)->geometry(), p3);
    EXPECT_EQ(desktop_->Picture(5)->geometry(), p5);
}

// ---- Layout ----

TEST_F(DesktopFixture, ButtonsCaptionsTipsAndTabOrder)
{
    makeDesktop();
    EXPECT_EQ(desktop_->Command1(13)->toolTip().toStdString(), "Ahoj");
    EXPECT_EQ(desktop_->Command1(14)->toolTip().toStdString(),
              "Seznam revizí k k provedení do 1 měsíce a obsluh k vyškolení do 6-ti měsíců");
    EXPECT_TRUE(desktop_->Command1(3)->text().isEmpty());
    EXPECT_TRUE(desktop_->Command1(15)->text().isEmpty());
    EXPECT_EQ(desktop_->Command1(14)->text().toStdString(), "Revize a obsluhy");
    // Right column, row 8; left column, row 7.
    EXPECT_EQ(desktop_->Command1(14)->geometry(), QRect(102, 399, 96, 57));
    EXPECT_EQ(desktop_->Command1(12)->geometry(), QRect(0, 342, 102, 57));
    // The tab chain runs in this order; each entry's next focus widget must be the entry after it,
    // so 15 links are checked.
    const int order[] = {5, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3, 2, 1, 0, 14, 15};
    for (int k = 1; k < 16; ++k)
        EXPECT_EQ(desktop_->Command1(order[k - 1])->nextInFocusChain(), desktop_->Command1(order[k])) << k;
    // Every button must carry an icon that renders a non-null 32 by 32 pixmap.
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(desktop_->Command1(i)->icon().pixmap(32, 32).isNull()) << i;
    const QString shot = qEnvironmentVariable("REVIZE_DESKTOP_SCREENSHOT");
    // The screenshot is taken only on request, after a refresh so that both lists are filled.
    if (!shot.isEmpty()) {
        desktop_->Command1(14)->click();
        main_->grab().save(shot);
    }
}

}  // namespace
