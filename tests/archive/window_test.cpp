/*
 * Tests the archive print window frmTiskRevizniZpravyzArchivu through the ArchiveWindow fixture,
 * once per database engine. Covered are its layout, reopening from the desktop, header-click
 * sorting, and how selection and current row survive sorting, reactivation and export. Also
 * covered are printing the current row, mouse and key behaviour on cells and row selectors,
 * rereading after a preview, and the width of the print-date column. Tests drive the window with
 * emitted signals, QTest clicks and keys, and direct calls of Form_Activate. They check ids in
 * view order, the selection, the current row, and that the error log stays empty.
 */
#include "ArchiveWindowFixture.h"

#include "archive/ArchiveCommands.h"
#include "archive/frmTiskRevizniZpravyzArchivu.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetModel.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

TEST_P(ArchiveWindow, OpensMaximisedWithThePrintDateFirstAndTheNewestOnTop)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tisk revizní zprávy z archivu"));
    // The window sits in an MDI subwindow that opens maximised.
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized());
    data::DataGrid* g = w->grdSeznam();
    ASSERT_EQ(g->columnCount(), 8);
    const QStringList captions{"Datum tisku", "Číslo revize", "Druh revize", "Datum revize",
                               "Název TNS",   "Výr. č.",      "Výr. č.",     "Rok výr."};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g->column(i).caption, captions[i]) << i;
    EXPECT_EQ(g->column(0).field, QStringLiteral("datum_cas_archivace"));
    // Widths are in twips at 15 a pixel, so 2200 is about 147 pixels.
    EXPECT_EQ(g->column(0).width, 2200);
    EXPECT_TRUE(g->column(0).alignment & Qt::AlignRight);
    // The grid caption names the sort column and its direction.
    EXPECT_EQ(g->Caption(), QStringLiteral("Řazeno podle sloupce Datum tisku sestupně"));
    EXPECT_EQ(idsInView(w), (QList<qint32>{b, a, c}));
    // The newest print date, b's, shown as day.month.year with seconds and no leading zeros.
    EXPECT_EQ(g->model()->index(0, 0).data().toString(), QStringLiteral("2.3.2026 9:00:00"));
    EXPECT_EQ(g->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    const QStringList names{"cmdTisk", "cmdStorno", "cmdExportExcel", "Command1"};
    // cmdExportExcel exports text and Command1 exports XLS; the object names and captions are
    // checked as they stand.
    const QStringList texts{"&Tisk", "&Storno", "Export do TXT", "Export do XLS"};
    const QList<QPushButton*> buttons{w->cmdTisk(), w->cmdStorno(), w->cmdExportExcel(), w->Command1()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->objectName(), names[i]);
        EXPECT_EQ(buttons[i]->text(), texts[i]);
    }
    EXPECT_EQ(w->cmdTisk()->geometry(), QRect(516, 312, 81, 33));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ArchiveWindow, AnOpenWindowIsOnlyBroughtForwardAndReopeningGivesEightColumnsAgain)
{
    auto desktop = std::make_unique<frmPlocha>(main.get());
    registerArchive(*main, desktop.get());
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    // The desktop's Command1_Click(10) opens the archive window registered above. With the window
    // already open, it only brings that window forward, so instance() stays the same.
    desktop->Command1_Click(10);
    EXPECT_EQ(frmTiskRevizniZpravyzArchivu::instance(), w);
    EXPECT_EQ(w->grdSeznam()->columnCount(), 8);
    // The main window must be active for the Escape key to reach the grid.
    QApplication::setActiveWindow(main.get());
    w->grdSeznam()->view()->setFocus();
    QTest::keyClick(w->grdSeznam()->view(), Qt::Key_Escape);
    // Closing deletes the window later, so pending deferred deletes are run before instance() can
    // read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTiskRevizniZpravyzArchivu::instance(), nullptr);
    desktop->Command1_Click(10);
    w = frmTiskRevizniZpravyzArchivu::instance();
    ASSERT_NE(w, nullptr);
    // A fresh window again has 8 columns, not a second set added to the first.
    EXPECT_EQ(w->grdSeznam()->columnCount(), 8);
    w->cmdStorno()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTiskRevizniZpravyzArchivu::instance(), nullptr);
    EXPECT_TRUE(main->mdiArea()->subWindowList().size() <= 1);
}

struct HeadClickCase {
    int column;
    const char* caption;
    const char* sort;
    const char* order;   // of the rows "a", "b", "c"
};

// Expected caption, recordset sort and row order of a, b, c for each column. Each column has a
// fixed direction instead of a toggle. Column 0 is already sorted descending at opening and stays
// so. Columns 5 and 6 share lblTNSVyrCis and give the same ascending result twice in a row.
const HeadClickCase kHeadClicks[] = {
    {0, "Řazeno podle sloupce Datum tisku sestupně", "datum_cas_archivace DESC", "bac"},
    {1, "Řazeno podle sloupce Číslo revize sestupně", "lblRevizeCislo DESC", "acb"},   // text: "9" before "10"
    {2, "Řazeno podle sloupce Druh revize vzestupně", "DruhRevize ASC", "cba"},
    {3, "Řazeno podle sloupce Datum revize sestupně", "lblRevizeDne DESC", "acb"},   // text, not dates
    {4, "Řazeno podle sloupce Název TNS vzestupně", "lblNazevTNS ASC", "bca"},       // Č between A and V
    {5, "Řazeno podle sloupce Výr. č. vzestupně", "lblTNSVyrCis ASC", "bac"},
    {6, "Řazeno podle sloupce Výr. č. vzestupně", "lblTNSVyrCis ASC", "bac"},
    {7, "Řazeno podle sloupce Rok výr. vzestupně", "lblTNSRokVyr ASC", "cab"},
};

TEST_P(ArchiveWindow, EveryHeadClickSortsAndNamesItsSort)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    ASSERT_NE(w, nullptr);
    for (const HeadClickCase& k : kHeadClicks) {
        // Emitting HeadClick stands in for clicking the header.
        emit w->grdSeznam()->HeadClick(k.column);
        EXPECT_EQ(w->grdSeznam()->Caption(), QString::fromUtf8(k.caption)) << k.column;
        EXPECT_EQ(w->grdSeznam()->recordset()->Sort(), QString::fromUtf8(k.sort)) << k.column;
        QList<qint32> expected;
        for (const char* p = k.order; *p; ++p)
            expected << (*p == 'a' ? a : *p == 'b' ? b : c);
        EXPECT_EQ(idsInView(w), expected) << k.column;
    }
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ArchiveWindow, ASortKeepsTheSelectedRows)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    select(w, {a, c});
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{a, c}));
    // Sorting by Rok výr. gives c, a, b, so selectedIds reports the same marks in that view order.
    emit w->grdSeznam()->HeadClick(7);   // c, a, b
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{c, a}));
    // The current row stays on c, which was current before the sort.
    EXPECT_EQ(currentId(w), c);
}

// Every row marked stays one selection range through what keeps the marks.
TEST_P(ArchiveWindow, EveryRowMarkedStaysOneRangeThroughSortActivationAndExport)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    QTableView* view = w->grdSeznam()->view();
    view->setFocus();
    // Ctrl+A marks every row as one selection range.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // The number of ranges in the view's selection, required to stay at one.
    const auto ranges = [&] { return view->selectionModel()->selection().size(); };
    ASSERT_EQ(w->selectedIds(), (QList<qint32>{b, a, c}));
    ASSERT_EQ(ranges(), 1);
    emit w->grdSeznam()->HeadClick(7);   // c, a, b
    EXPECT_EQ(ranges(), 1);
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{c, a, b}));
    // Rereads the list and restores the marks, still as one range.
    w->Form_Activate();
    EXPECT_EQ(ranges(), 1);
    ScriptedDialogs dialogs;
    dialogs.answer(folder.file(QStringLiteral("marked.txt")));
    w->cmdExportExcel()->click();   // writes c, a, b and stands on b
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(ranges(), 1);
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{c, a, b}));
    // The export leaves the current row on the last row written, b.
    EXPECT_EQ(currentId(w), b);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ArchiveWindow, EachActivationReadsTheListAgainAndKeepsSortRowAndSelection)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    emit w->grdSeznam()->HeadClick(7);   // c, a, b
    select(w, {b, c});
    EXPECT_EQ(currentId(w), c);
    // A new row d and a changed name for c show that activation reads both new rows and changed
    // values.
    const qint32 d = addRow("11", "Vnitřní revize", "1.1.2026", "Nový", "D-4", "1990", {2026, 3, 3});
    execute(QStringLiteral("UPDATE revize_archiv SET lblNazevTNS = ? WHERE id = ?"), {QStringLiteral("Změněný"), c});
    w->Form_Activate();
    EXPECT_EQ(idsInView(w), (QList<qint32>{c, d, a, b}));
    EXPECT_EQ(w->grdSeznam()->Caption(), QStringLiteral("Řazeno podle sloupce Rok výr. vzestupně"));
    // The current row is found again by id after the reread.
    EXPECT_EQ(currentId(w), c);
    EXPECT_EQ(w->grdSeznam()->recordset()->field(QStringLiteral("lblNazevTNS")).toString(), QStringLiteral("Změněný"));
    // Selection reported in view order: c before b.
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{c, b}));
    // A row deleted since is not listed.
    execute(QStringLiteral("DELETE FROM revize_archiv WHERE id = ?"), {c});
    w->Form_Activate();
    EXPECT_EQ(idsInView(w), (QList<qint32>{d, a, b}));
    // The deleted c drops out of the selection, leaving b.
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b}));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ArchiveWindow, PrintReprintsTheCurrentRowOnly)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    select(w, {a, c});
    // Of the selected a and c, the last one selected, c, is current.
    EXPECT_EQ(currentId(w), c);
    // Prints only the current row, whatever else is selected.
    w->cmdTisk()->click();
    ASSERT_EQ(previews().size(), 1);
    const report::PageItem* kind = previews().first()->pages().pages[0].find(QStringLiteral("lblRevizeCislo"));
    ASSERT_NE(kind, nullptr);
    // The preview's label carries c's revision number.
    EXPECT_EQ(kind->text(), QStringLiteral("Číslo revize: 2"));
    // Reprinting adds no archive row: there are still the three seeded ones.
    EXPECT_EQ(count(QStringLiteral("revize_archiv")), 3);
    EXPECT_EQ(errorLog(), QString());
    // With REVIZE_SHOTS set, a screenshot is saved; it plays no part in the checks.
    const QString shots = qEnvironmentVariable("REVIZE_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        main->resize(1000, 600);
        main->grab().save(shots + QStringLiteral("/archive_window.png"));
    }
}

TEST_P(ArchiveWindow, PrintOnAnEmptyListDoesNothing)
{
    execute(QStringLiteral("DELETE FROM revize_archiv"));
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    EXPECT_EQ(w->grdSeznam()->recordset()->RecordCount(), 0);
    // With no records, printing opens no preview and logs no error.
    w->cmdTisk()->click();
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_EQ(errorLog(), QString());
}

// A click or a right-click on a cell only moves the current row: it neither selects the row nor
// replaces the selection.
TEST_P(ArchiveWindow, ACellClickOrARightClickOnlyMovesTheCurrentRow)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    QWidget* cells = w->grdSeznam()->view()->viewport();
    // cellOf gives the point of a's cell in column 2; a left click there makes a current but
    // selects nothing.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cellOf(w, a, 2));
    EXPECT_EQ(currentId(w), a);
    EXPECT_TRUE(w->selectedIds().isEmpty());
    select(w, {b, c});
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b, c}));
    // A right click moves the current row but keeps the selection of b and c.
    QTest::mouseClick(cells, Qt::RightButton, Qt::NoModifier, cellOf(w, a, 3));
    EXPECT_EQ(currentId(w), a);
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b, c}));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cellOf(w, a, 1));
    // In the view order b, a, c, Down moves the current row from a to c and leaves the selection
    // alone.
    QTest::keyClick(w->grdSeznam()->view(), Qt::Key_Down);
    EXPECT_EQ(currentId(w), c);
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b, c}));
    // Ctrl on a selector takes its row out again, Shift selects from the last one pressed.
    QWidget* selectors = w->grdSeznam()->view()->verticalHeader()->viewport();
    // Ctrl on c's row selector removes c from the selection.
    QTest::mouseClick(selectors, Qt::LeftButton, Qt::ControlModifier, selectorOf(w, c));
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b}));
    // Shift selects from the last selector pressed, c, to b. In view order that range covers all
    // three rows.
    QTest::mouseClick(selectors, Qt::LeftButton, Qt::ShiftModifier, selectorOf(w, b));
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b, a, c}));
    // A right click on a selector moves the current row only.
    QTest::mouseClick(selectors, Qt::RightButton, Qt::NoModifier, selectorOf(w, c));
    EXPECT_EQ(currentId(w), c);
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{b, a, c}));
    EXPECT_EQ(errorLog(), QString());
}

// Returning from a preview reads the list again, so that a report printed meanwhile, here or at
// another workstation, shows without another child window having been active.
TEST_P(ArchiveWindow, ReturningFromAPreviewReadsTheListAgainKeepingSortRowAndSelection)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    emit w->grdSeznam()->HeadClick(7);   // c, a, b
    select(w, {c, b});
    // Makes a current without selecting it.
    QTest::mouseClick(w->grdSeznam()->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cellOf(w, a, 1));
    // The main window is activated first, so the preview taking over below is a real switch of
    // active window.
    QApplication::setActiveWindow(main.get());
    QCoreApplication::processEvents();
    w->cmdTisk()->click();
    ASSERT_EQ(previews().size(), 1);
    report::ReportPreview* preview = previews().first();
    preview->show();
    // The preview becomes the active window and the main window loses activation.
    QApplication::setActiveWindow(preview);
    QCoreApplication::processEvents();
    // Printed at another workstation meanwhile: written through the test's own connection.
    const qint32 d = addRow("11", "Vnitřní revize", "1.1.2026", "Nový", "D-4", "1990", {2026, 3, 3});
    preview->close();
    // Activating the main window again is what triggers the reread; Form_Activate is not called
    // directly.
    QApplication::setActiveWindow(main.get());
    QCoreApplication::processEvents();
    // d appears in its place in the kept Rok výr. order, with a still current and c, b still
    // selected.
    EXPECT_EQ(idsInView(w), (QList<qint32>{c, d, a, b}));
    EXPECT_EQ(w->grdSeznam()->Caption(), QStringLiteral("Řazeno podle sloupce Rok výr. vzestupně"));
    EXPECT_EQ(currentId(w), a);
    EXPECT_EQ(w->selectedIds(), (QList<qint32>{c, b}));
    EXPECT_EQ(errorLog(), QString());
}

// "Datum tisku" shows its time whole, so that two prints of one report look different. The widths
// are twips at a fixed 15 a pixel while the text follows the screen: measured with the design font
// (Arial 8 pt) as a user's screen of 96 or 120 dots an inch draws it, whatever font and resolution
// the test platform has.
TEST_P(ArchiveWindow, ThePrintDateShowsItsTimeWhole)
{
    // Two-digit day and month plus a late time make the widest date text the column must hold.
    const qint32 late = addRow("12", "Výchozí revize", "5.3.2026", "Vzdušník", "B-2", "1998", {2026, 12, 28});
    execute(QStringLiteral("UPDATE revize_archiv SET datum_cas_archivace = ? WHERE id = ?"),
            {QStringLiteral("2026-12-28 19:59:58"), late});
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    QTableView* view = w->grdSeznam()->view();
    const QModelIndex top = view->model()->index(0, 0);
    ASSERT_EQ(top.data().toString(), QStringLiteral("28.12.2026 19:59:58"));
    for (const int dpi : {96, 120}) {
        QFont design(QStringLiteral("Arial"));
        // 8 pt at dpi dots an inch is 8 × dpi / 72 pixels: 96 gives 10.67, rounded to 11; 120
        // gives 13.33, rounded to 13.
        design.setPixelSize(qRound(8.0 * dpi / 72.0));
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = design;
        option.fontMetrics = QFontMetrics(design);
        // The width the view's delegate needs for the top cell drawn in that font.
        const int needed = view->itemDelegate()->sizeHint(option, top).width();
        EXPECT_GE(view->columnWidth(0), needed) << dpi << " dpi";
    }
    const QString shots = qEnvironmentVariable("REVIZE_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        main->resize(1000, 600);
        main->grab().save(shots + QStringLiteral("/archive_print_dates.png"));
    }
}

// Runs every ArchiveWindow test once per engine from bothEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveWindow, bothEngines(), engineTestName);

}  // namespace
