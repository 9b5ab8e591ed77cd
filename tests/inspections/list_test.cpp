/*
 * Tests the report list window: the filter and sort each menu view sets, and how the title and
 * heading label name them. It also covers header clicks that flip the sort, the centre column
 * width rule, and the Timer1-delayed refresh of the detail panel. Other tests cover returning to
 * the same report after an edit, an activation or a cancelled new report, marks kept across the
 * reload on activation, the right-click popup, and the desktop button. ReportList's helpers read
 * the heading label and action states, and emit header clicks directly. editAnd scripts the edit
 * dialog: it records the shown number, runs a driver while the dialog is open, then closes it.
 */
#include "ReportListFixture.h"

#include "core/forms/frmPlocha.h"
#include "inspections/frmRevizeTNS_form_edit.h"
#include "support/GridPoints.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QStyleOptionHeader>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QMdiSubWindow* subOf(QWidget* w)
{
    // The parent is the MDI sub-window when the form is shown in the MDI area; qobject_cast gives
    // null for any other parent.
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

class ReportList : public ReportListTest {
protected:
    QString header() const { return window()->lblRevize(3)->text(); }
    bool enabled(const char* item) const { return main->action(QString::fromUtf8(item))->isEnabled(); }

    void clickHeader(int col)
    {
        // Emitting sectionClicked skips hit-testing, so the column is chosen by index rather than
        // by pixel position.
        emit window()->grdRevize()->view()->horizontalHeader()->sectionClicked(col);
    }

    // The number the edit command's editor shows, while driver changes the database.
    QString editAnd(const std::function<void()>& driver = {})
    {
        ScriptedDialogs dialogs;
        QString shown;
        // This replaces the dialog's exec. It reads Text1(14), the report number in the
        // expectations, then runs the driver so the database changes while the editor is open.
        // Closing returns the dialog's result, so the edit ends unsaved.
        dialogs.answerExec([&](QDialog* d) {
            shown = qobject_cast<frmRevizeTNS_form_edit*>(d)->Text1(14)->text();
            if (driver)
                driver();
            d->close();
            return int(d->result());
        });
        main->mnuRevize_opravit_Click();
        return shown;
    }
};

TEST_P(ReportList, FakturaceShowsTheUnbilledByOperatorAndTheOtherViewsSwitchTheirItems)
{
    report(QStringLiteral("R1"));
    report(QStringLiteral("R2"), true);
    // The expectations below treat R3 as billed and printed: it is missing from both filtered
    // views.
    report(QStringLiteral("R3"), false, true, true);
    main->mnuFakturace_Click();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(subOf(window())->isMaximized());
    EXPECT_EQ(list()->Filter(), QStringLiteral("fakturovano = false"));
    EXPECT_EQ(list()->Sort(), QStringLiteral("provozovatel_nazev ASC"));
    // The unbilled view sorts by operator name, so R2's operator comes first.
    EXPECT_EQ(numbersInView(), (QStringList{"R2", "R1"})) << "Aqua Praha before Teplárna Brno";
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Seznam nefakturovaných revizních zpráv"));
    EXPECT_EQ(header(), QStringLiteral("Seznam nefakturovaných revizních zpráv"));
    EXPECT_TRUE(enabled("mnuRevize_všechny"));
    EXPECT_FALSE(enabled("mnuRevize_nefakturovane"));

    // The all-reports view drops the filter but keeps the sort. The two view items are always
    // enabled opposite each other.
    main->mnuRevize_všechny_Click();
    EXPECT_EQ(numbersInView(), (QStringList{"R2", "R1", "R3"})) << "the sort stays";
    EXPECT_EQ(header(), QStringLiteral("Seznam revizních zpráv"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Seznam revizních zpráv"));
    EXPECT_FALSE(enabled("mnuRevize_všechny"));
    EXPECT_TRUE(enabled("mnuRevize_nefakturovane"));

    // The batch view filters on unprinted reports and renames only the heading.
    main->mnuHromadna_revize_Click();
    EXPECT_EQ(list()->Filter(), QStringLiteral("vytistena = false"));
    EXPECT_EQ(numbersInView(), (QStringList{"R2", "R1"}));
    EXPECT_EQ(header(), QStringLiteral("Seznam nevytištěných revizních zpráv"));

    main->mnuRevize_nefakturovane_Click();
    EXPECT_EQ(list()->Filter(), QStringLiteral("fakturovano = false"));
    EXPECT_EQ(header(), QStringLiteral("Seznam nefakturovaných revizních zpráv"));
    EXPECT_FALSE(enabled("mnuRevize_nefakturovane"));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportList, TheFirstLoadNamesTheFilterItFinds)
{
    report(QStringLiteral("R1"));
    // The filter is set on the recordset before the window opens; the first load reads it and
    // names the window after it.
    DE1().run(inspections::kReportList)->setFilter(QStringLiteral("fakturovano = false"));
    main->mnuTNSrevize_Click();
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Seznam nefakturovaných revizních zpráv"));
    EXPECT_EQ(header(), QStringLiteral("Seznam nefakturovaných revizních zpráv"));
    window()->close();
    // Posted deferred deletes are delivered, so anything closing queued for deletion has run
    // before the recordset is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(DE1().recordset(inspections::kReportList)->isOpen()) << "closing the window closes the list";

    DE1().run(inspections::kReportList)->setFilter(QString());
    main->mnuTNSrevize_Click();
    // With no filter, the window title and the heading label differ.
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Archiv revizních zpráv"));
    EXPECT_EQ(header(), QStringLiteral("Seznam revizních zpráv"));
    EXPECT_EQ(list()->RecordCount(), 1);
}

TEST_P(ReportList, HeaderClicksAlternateOnTheWholeSortString)
{
    for (const char* number : {"B", "C", "A"})
        report(QString::fromUtf8(number));
    main->mnuFakturace_Click();
    struct Step {
        int col;          // -1: double-click on the maker box
        const char* sort;
        const char* header;
    };
    // Each click flips the direction of the whole previous sort string, whatever the column.
    // provozovatel_nazev ASC becomes cislo DESC, then cislo ASC, then provedl DESC, then dne ASC.
    // The double-click on the maker box then gives vyrobce DESC.
    const Step steps[] = {
        {1, "cislo DESC", "Seznam revizí - řazeno podle sloupce Číslo revizní zprávy sestupně"},
        {1, "cislo ASC", "Seznam revizí - řazeno podle sloupce Číslo revizní zprávy vzestupně"},
        {3, "provedl DESC", "Seznam revizí - řazeno podle sloupce Provedl sestupně"},
        {2, "dne ASC", "Seznam revizí - řazeno podle sloupce Datum revize vzestupně"},
        {-1, "vyrobce DESC", "Seznam revizí - řazeno podle sloupce vyrobce sestupně"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sort);
        if (s.col < 0)
            QTest::mouseDClick(window()->Text1(3), Qt::LeftButton);
        else
            clickHeader(s.col);
        EXPECT_EQ(list()->Sort(), QString::fromUtf8(s.sort));
        EXPECT_EQ(header(), QString::fromUtf8(s.header));
        // Sorting renames only the heading; the window title keeps the view's name.
        EXPECT_EQ(window()->windowTitle(), QStringLiteral("Seznam nefakturovaných revizních zpráv"));
    }
    // From vyrobce DESC, two clicks give cislo ASC and then cislo DESC, so the view reads C, B, A.
    clickHeader(1);
    clickHeader(1);
    EXPECT_EQ(numbersInView(), (QStringList{"C", "B", "A"}));
    QTest::mouseDClick(window()->Text1(7), Qt::LeftButton);
    EXPECT_EQ(list()->Sort(), QStringLiteral("cislo DESC")) << "the space boxes do not sort";
}

TEST_P(ReportList, CentreColumnWidthFollowsTheRowsInView)
{
    QList<qint32> ids;
    for (int i = 1; i <= 20; ++i)
        ids << report(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    main->mnuTNSrevize_Click();
    // At load the width is 1800 below 20 rows and 230 less from 20 rows on, as the two direct
    // calls show.
    EXPECT_EQ(window()->grdRevize()->column(6).width, 1570) << "20 rows at load: 1800 - 230";
    EXPECT_EQ(frmRevizeTNS_form_new::centreWidthAtLoad(19, 1800), 1800);
    EXPECT_EQ(frmRevizeTNS_form_new::centreWidthAtLoad(20, 1800), 1570);

    using Command = void (frmMain::*)();
    struct Case {
        const char* name;
        Command command;
        const char* flag;   // the flag the view filters on; null: every report counts
        int rows;
        int width;
    };
    // After a view switch the width is 2100, or 230 less once the rows pass a threshold. The
    // threshold depends on the view: 9 rows unbilled, 11 unprinted, 20 for the billing view and
    // for all reports.
    const Case cases[] = {
        {"Nefakturované", &frmMain::mnuRevize_nefakturovane_Click, "fakturovano", 8, 2100},
        {"Nefakturované", &frmMain::mnuRevize_nefakturovane_Click, "fakturovano", 9, 1870},
        {"Hromadná revize", &frmMain::mnuHromadna_revize_Click, "vytistena", 10, 2100},
        {"Hromadná revize", &frmMain::mnuHromadna_revize_Click, "vytistena", 11, 1870},
        {"Fakturace", &frmMain::mnuFakturace_Click, "fakturovano", 19, 2100},
        {"Fakturace", &frmMain::mnuFakturace_Click, "fakturovano", 20, 1870},
        {"Všechny", &frmMain::mnuRevize_všechny_Click, nullptr, 20, 1870},
        {"Všechny", &frmMain::mnuRevize_všechny_Click, nullptr, 19, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 rows").arg(QString::fromUtf8(c.name)).arg(c.rows).toStdString());
        // Every flag is set first, then the view's flag is cleared on the first c.rows reports, so
        // exactly that many pass its filter.
        execute(QStringLiteral("UPDATE revize SET fakturovano = 1, vytistena = 1"));
        if (c.flag) {
            for (int i = 0; i < c.rows; ++i)
                execute(QStringLiteral("UPDATE revize SET %1 = 0 WHERE id = ?").arg(QLatin1String(c.flag)), {ids[i]});
        } else {
            // With no flag the view is unfiltered, so reports are deleted down to c.rows. ids
            // shrinks for good, which is why the 20-row case comes before the 19-row one.
            while (ids.size() > c.rows)
                execute(QStringLiteral("DELETE FROM revize WHERE id = ?"), {ids.takeLast()});
        }
        // Activation reloads the list before the command, so the command sees the updated table.
        window()->Form_Activate();
        (main.get()->*c.command)();
        EXPECT_EQ(list()->RecordCount(), c.rows);
        EXPECT_EQ(window()->grdRevize()->column(6).width, c.width);
    }
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportList, DetailPanelFollowsTheRowOnceTheDelayEnds)
{
    const qint32 more = addVessel(centre_, QStringLiteral("Výměník"));
    QList<qint32> six;
    for (int i = 1; i <= 6; ++i)
        six << addSpace(more, QStringLiteral("Komora %1").arg(i));
    const qint32 one = addReport(QStringLiteral("A"), QStringLiteral("Provozní revize"), {otherSpace_});
    const qint32 five = addReport(QStringLiteral("B"), QStringLiteral("Provozní revize"), six.mid(0, 5));
    const qint32 sixSpaces = addReport(QStringLiteral("C"), QStringLiteral("Provozní revize"), six);
    // D is inserted directly, with no spaces linked to it.
    const qint32 none = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("D")},
                                                       {QStringLiteral("druh"), QStringLiteral("Provozní revize")}});
    DE1().run(inspections::kReportList)->setSort(QStringLiteral("cislo ASC"));
    main->mnuTNSrevize_Click();
    moveToRow(4);
    // The first case starts from a settled state on row 4, with nothing pending.
    window()->runPendingRowChange();

    struct Case {
        int row;
        qint32 id;
        bool severalFrame;
        int scrollBars;
        int firstWidth;
        const char* vessel;
        const char* space;
    };
    const Case cases[] = {
        {1, one, false, data::DataGrid::ScrollNone, 2400, "Kotel", "Kotel 1"},
        {2, five, true, data::DataGrid::ScrollNone, 2400, "Výměník", "Komora 1"},
        {3, sixSpaces, true, data::DataGrid::ScrollVertical, 2170, "Výměník", "Komora 1"},
        {4, none, false, data::DataGrid::ScrollNone, 2400, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The box is cleared first, so a checked box afterwards can only come from the refresh.
        window()->chkRevize_1_prostor()->setChecked(false);
        const qint32 before = Module1().aktualni_revize;
        moveToRow(c.row);
        EXPECT_TRUE(window()->Timer1()->isActive());
        EXPECT_EQ(window()->Timer1()->interval(), 250);
        // A move only starts Timer1 for 250 ms; the current report changes when
        // runPendingRowChange fires the timer's work.
        EXPECT_EQ(Module1().aktualni_revize, before) << "nothing before the delay ends";
        window()->runPendingRowChange();
        EXPECT_FALSE(window()->Timer1()->isActive());
        EXPECT_EQ(Module1().aktualni_revize, c.id);
        EXPECT_EQ(window()->txtNazev()->text(), QString::fromUtf8(c.vessel));
        EXPECT_EQ(window()->Text1(7)->text(), QString::fromUtf8(c.space));
        EXPECT_EQ(window()->Frame4()->isVisibleTo(window()), c.severalFrame);
        EXPECT_EQ(window()->Frame5()->isVisibleTo(window()), !c.severalFrame);
        EXPECT_EQ(window()->chkRevize_1_prostor()->isChecked(), !c.severalFrame);
        EXPECT_EQ(window()->grdTNS_prostory()->ScrollBars(), c.scrollBars);
        // Six spaces need a vertical scroll bar, and the first column gives up 230 (2400 to 2170)
        // to make room for it.
        EXPECT_EQ(window()->grdTNS_prostory()->column(0).width, c.firstWidth);
    }
    // A burst of moves refreshes once, for the last row.
    moveToRow(1);
    moveToRow(2);
    moveToRow(3);
    window()->runPendingRowChange();
    EXPECT_EQ(Module1().aktualni_revize, sixSpaces);
    EXPECT_EQ(window()->grdTNS_prostory()->recordset()->RecordCount(), 6);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportList, APopupCommandWithinTheDelayActsOnTheNewRow)
{
    for (const char* number : {"R1", "R2", "R3"})
        report(QString::fromUtf8(number));
    DE1().run(inspections::kReportList)->setSort(QStringLiteral("cislo ASC"));
    main->mnuTNSrevize_Click();
    // The load's pending change is flushed, so the only change pending is the move to row 3.
    window()->runPendingRowChange();
    moveToRow(3);
    ASSERT_TRUE(window()->Timer1()->isActive());
    EXPECT_EQ(editAnd(), QStringLiteral("R3"));
    EXPECT_EQ(currentRow(), 3);
}

TEST_P(ReportList, AfterAnEditTheListReturnsToTheSameReportOrItsRow)
{
    const qint32 a = report(QStringLiteral("A1"));
    const qint32 b = report(QStringLiteral("B1"));
    report(QStringLiteral("C1"));
    DE1().run(inspections::kReportList)->setSort(QStringLiteral("cislo ASC"));
    main->mnuFakturace_Click();
    clickHeader(1);
    clickHeader(1);   // cislo ASC
    moveToRow(1);
    // The driver renames A1 to Z9 while the editor is open; the editor still showed A1.
    EXPECT_EQ(editAnd([&] { execute(QStringLiteral("UPDATE revize SET cislo = 'Z9' WHERE id = ?"), {a}); }),
              QStringLiteral("A1"));
    EXPECT_EQ(numbersInView(), (QStringList{"B1", "C1", "Z9"}));
    // The list runs again after the edit and finds the same report by id, now sorted last.
    EXPECT_EQ(currentId(), a) << "the same report, now the last row";
    EXPECT_EQ(currentRow(), 3);

    moveToRow(1);
    // Billing B1 takes it out of the unbilled view, so the list falls back to its row number, row
    // 1, now C1.
    editAnd([&] { execute(QStringLiteral("UPDATE revize SET fakturovano = 1 WHERE id = ?"), {b}); });
    EXPECT_EQ(numbersInView(), (QStringList{"C1", "Z9"}));
    EXPECT_EQ(currentRow(), 1) << "billed, the report left the view: its row";
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportList, ActivationRunsTheListAgainAndKeepsTheReport)
{
    report(QStringLiteral("B"));
    const qint32 c = report(QStringLiteral("C"));
    // D is expected to be outside the unbilled view, as the view lists after activation show.
    report(QStringLiteral("D"), false, true);
    main->mnuFakturace_Click();
    list()->setSort(QStringLiteral("cislo ASC"));
    // In number order, row 2 is C.
    moveToRow(2);
    QMdiSubWindow* own = subOf(window());
    auto* other = new QWidget;
    main->showChild(other, false);
    report(QStringLiteral("A"));
    // Reactivating the window runs the list again. The added report A pushes C from row 2 to row
    // 3, and the filter is kept.
    main->mdiArea()->setActiveSubWindow(own);
    EXPECT_EQ(numbersInView(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(currentId(), c);
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(list()->Filter(), QStringLiteral("fakturovano = false"));
    EXPECT_EQ(Module1().ulozeny_radek, QVariant(2)) << "the grid's bookmark before the run";
}

// Going to another window and back keeps the marks and the current report, although a report added
// meanwhile moves every row.
TEST_P(ReportList, MarksAndTheCurrentReportSurviveTheReadOnActivation)
{
    const qint32 b = report(QStringLiteral("B"));
    report(QStringLiteral("C"));
    const qint32 d = report(QStringLiteral("D"));
    const qint32 e = report(QStringLiteral("E"));
    main->mnuTNSrevize_Click();
    list()->setSort(QStringLiteral("cislo ASC"));
    data::DataGrid* grid = window()->grdRevize();
    QWidget* selectors = grid->view()->verticalHeader()->viewport();
    QTest::mouseClick(selectors, Qt::LeftButton, {}, gridpoints::selector(grid, 0));
    // A click on row 0's selector marks B and a Ctrl+click marks D; Down then moves the current
    // row from D to E.
    QTest::mouseClick(selectors, Qt::LeftButton, Qt::ControlModifier, gridpoints::selector(grid, 2));
    QTest::keyClick(grid->view(), Qt::Key_Down);
    ASSERT_EQ(window()->selectedReportIds(), (QList<qint64>{b, d}));
    ASSERT_EQ(currentId(), e);
    auto* other = new QWidget;
    main->showChild(other, false);
    report(QStringLiteral("A"));
    // Report A is added while the window is inactive, so every row moves down one, yet the marks
    // and the current report follow their ids.
    main->mdiArea()->setActiveSubWindow(subOf(window()));
    EXPECT_EQ(numbersInView(), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(window()->selectedReportIds(), (QList<qint64>{b, d}));
    EXPECT_EQ(currentId(), e);
    EXPECT_EQ(errorLog(), QString());
}

// The headings stay whole while rows are marked: drawn in bold, "Číslo revizní zprávy" loses part
// of its "Č".
TEST_P(ReportList, HeadingsStayWholeWhileRowsAreMarked)
{
    report(QStringLiteral("B"));
    report(QStringLiteral("C"));
    main->mnuTNSrevize_Click();
    data::DataGrid* grid = window()->grdRevize();
    QHeaderView* headings = grid->view()->horizontalHeader();
    // This grabs only section 1 of the header, where the long caption sits, so the images compare
    // just that heading.
    const auto heading = [headings] {
        return headings->grab(QRect(headings->sectionViewportPosition(1), 0, headings->sectionSize(1), headings->height()))
            .toImage();
    };
    const QImage unmarked = heading();
    QWidget* selectors = grid->view()->verticalHeader()->viewport();
    QTest::mouseClick(selectors, Qt::LeftButton, {}, gridpoints::selector(grid, 0));
    // Shift+click extends the mark from row 0 to row 1.
    QTest::mouseClick(selectors, Qt::LeftButton, Qt::ShiftModifier, gridpoints::selector(grid, 1));
    ASSERT_EQ(window()->selectedReportIds().size(), 2);
    EXPECT_EQ(heading(), unmarked) << "the heading is drawn alike with and without marks";
    // The plain heading fits its column: the whole "Č" and the last letter are inside.
    const QFontMetrics metrics(headings->font());
    QStyleOptionHeader option;
    option.initFrom(headings);
    option.text = grid->column(1).caption;
    // The style's own size for the caption is the minimum width the section must give.
    const QSize needed = headings->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), headings);
    EXPECT_GE(headings->sectionSize(1), needed.width());
    EXPECT_GE(headings->height(), metrics.boundingRect(QStringLiteral("Č")).height());
    // The picture is saved only when REVIZE_SHOTS names a directory; the checks do not depend on
    // it.
    const QString shots = qEnvironmentVariable("REVIZE_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        grid->grab().save(shots + QStringLiteral("/report_list_marked.png"));
    }
}

TEST_P(ReportList, ANewReportLeftWithStornoLeavesTheListWhereItWas)
{
    for (const char* number : {"R1", "R2", "R3"})
        report(QString::fromUtf8(number));
    main->mnuTNSrevize_Click();
    moveToRow(2);
    const qint64 kept = currentId();
    ScriptedDialogs dialogs;
    // The new-report dialog is closed without saving, the way Storno leaves it.
    dialogs.answerExec([](QDialog* d) {
        d->close();
        return int(d->result());
    });
    main->mnuTNSrevize_nova_Click();
    EXPECT_EQ(count(QStringLiteral("revize")), 3);
    EXPECT_EQ(currentId(), kept);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportList, RightClickRaisesThePopupWithTheRowItemsFollowingTheList)
{
    main->mnuTNSrevize_Click();
    window()->grdRevize_MouseUp(Qt::RightButton, window()->mapToGlobal(QPoint(40, 60)));
    QMenu* popup = main->menu(QStringLiteral("mnuRevize_editace"));
    EXPECT_TRUE(popup->isVisible());
    // On an empty list the row commands are disabled in the popup, but print stays enabled.
    for (const char* item : {"mnuRevize_opravit", "mnuRevize_kopie", "mnuRevize_smazat"})
        EXPECT_FALSE(enabled(item)) << item;
    EXPECT_TRUE(enabled("mnuRevize_tisk"));
    popup->hide();

    report(QStringLiteral("R1"));
    // Activation reloads the list so the added report is present; then the row commands are
    // enabled.
    window()->Form_Activate();
    window()->grdRevize_MouseUp(Qt::RightButton, window()->mapToGlobal(QPoint(40, 60)));
    for (const char* item : {"mnuRevize_opravit", "mnuRevize_kopie", "mnuRevize_smazat"})
        EXPECT_TRUE(enabled(item)) << item;
    popup->hide();
    // Only the right button raises the popup.
    window()->grdRevize_MouseUp(Qt::LeftButton, window()->mapToGlobal(QPoint(40, 60)));
    EXPECT_FALSE(popup->isVisible());
}

TEST_P(ReportList, SelectedReportIdsComeInTheGridsOrder)
{
    const qint32 r1 = report(QStringLiteral("R1"));
    report(QStringLiteral("R2"));
    const qint32 r3 = report(QStringLiteral("R3"));
    const qint32 r4 = report(QStringLiteral("R4"));
    main->mnuTNSrevize_Click();
    list()->setSort(QStringLiteral("cislo DESC"));
    const auto rs = list();
    QList<int> chosen;
    for (int row = 0; row < rs->RecordCount(); ++row)
        if (rs->valueAt(row, rs->columnIndex(QStringLiteral("cislo"))).toString() != QStringLiteral("R2"))
            chosen.prepend(rs->bookmarkAt(row));
    window()->grdRevize()->setSelBookmarks(chosen);
    EXPECT_EQ(window()->selectedReportIds(), (QList<qint64>{r4, r3, r1}));
}

TEST_P(ReportList, TheItemsAreConnectedAndButtonSevenOpensTheListUnfiltered)
{
    frmPlocha desktop(main.get());
    // registerInspections connects the inspection items and the desktop buttons to main.
    registerInspections(*main, &desktop);
    for (const char* item : {"mnuTNSrevize", "mnuFakturace", "mnuHromadna_revize", "mnuRevize_nova",
                             "mnuRevize_opravit", "mnuRevize_nefakturovane", "mnuRevize_všechny"})
        EXPECT_FALSE(main->inertItems().contains(QString::fromUtf8(item))) << item;
    report(QStringLiteral("R1"));
    // With these flags R2 is outside the unbilled view, so the billing view shows one report.
    report(QStringLiteral("R2"), false, true);
    main->mnuFakturace_Click();
    ASSERT_EQ(list()->RecordCount(), 1);
    // Button 7 reuses the open list but clears its filter, and shows its window maximised and
    // active with the all-reports item states.
    desktop.Command1(7)->click();
    EXPECT_EQ(list()->Filter(), QString());
    EXPECT_EQ(list()->RecordCount(), 2);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(subOf(window())->isMaximized());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), subOf(window()));
    EXPECT_FALSE(enabled("mnuRevize_všechny"));
    EXPECT_TRUE(enabled("mnuRevize_nefakturovane"));
    EXPECT_EQ(errorLog(), QString());
}

// Pictures of the list with each state of the detail panel and with the popup open, written
// where REVIZE_SCREENSHOTS points.
TEST_P(ReportList, Screenshots)
{
    const qint32 more = addVessel(centre_, QStringLiteral("Výměník"));
    QList<qint32> seven;
    for (int i = 1; i <= 7; ++i)
        seven << addSpace(more, QStringLiteral("Komora %1").arg(i));
    for (int i = 1; i <= 12; ++i)
        report(QStringLiteral("RZ%1").arg(i, 5, 10, QLatin1Char('0')), i % 3 == 0, i % 4 == 0, i % 2 == 0);
    addReport(QStringLiteral("RZ00099"), QStringLiteral("Vnitřní revize"), seven);
    main->resize(1200, 820);
    main->mnuTNSrevize_Click();
    list()->setSort(QStringLiteral("cislo ASC"));
    const QString dir = qEnvironmentVariable("REVIZE_SCREENSHOTS");
    const auto shoot = [&](const QString& name, QMenu* popup = nullptr) {
        // Pending events are processed first, so layout and painting are done before the grab.
        QCoreApplication::processEvents();
        QImage picture = main->grab().toImage();
        if (popup) {
            QPainter p(&picture);
            // The popup is its own top-level window and is absent from main's grab, so it is
            // painted on at its position.
            p.drawPixmap(main->mapFromGlobal(popup->pos()), popup->grab());
        }
        EXPECT_FALSE(picture.isNull());
        if (!dir.isEmpty()) {
            EXPECT_TRUE(picture.save(QDir(dir).filePath(name)));
        }
    };
    moveToRow(2);
    window()->runPendingRowChange();
    shoot(QStringLiteral("list_one_space.png"));
    moveToRow(13);
    window()->runPendingRowChange();
    // The seven-space report needs the vertical scroll bar in the spaces grid.
    EXPECT_EQ(window()->grdTNS_prostory()->ScrollBars(), data::DataGrid::ScrollVertical);
    shoot(QStringLiteral("list_several_spaces.png"));
    window()->grdRevize_MouseUp(Qt::RightButton, window()->grdRevize()->mapToGlobal(QPoint(200, 120)));
    QMenu* popup = main->menu(QStringLiteral("mnuRevize_editace"));
    shoot(QStringLiteral("list_popup.png"), popup);
    popup->hide();
}

// Every test in the suite runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, ReportList, bothEngines(), engineTestName);

}  // namespace
