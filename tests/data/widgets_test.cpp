/*
 * Tests the data-bound widgets against shared recordsets: the item model adapter, the DataGrid
 * built on it, the DataCombo, a tab strip and a status bar. A MapSource fixture stores rows under
 * a member name through run() and returns the Recordset. Widgets bind to that member by name and
 * then follow the recordset's moves, filters, sorts, closes and reopens. Writes go through a
 * RecordingWriter set on the recordset, which records inserts and updates or refuses them.
 * ScriptedDialogs answers the message boxes the widgets raise and records what they showed.
 * Parameterised suites repeat one scenario across rerun kinds, scroll-bar kinds, refusal kinds,
 * narrow widths and combo texts.
 */
#include "support/RaisedError.h"
#include "support/GridPoints.h"
#include "support/ScriptedDialogs.h"
#include "DataSamples.h"

#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/RecordsetModel.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TabStrip.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using data::DataCombo;
using data::DataGrid;
using data::GridColumn;
using data::Recordset;
using samples::MapSource;

namespace {

// Builds three centre rows for one operator, with ids operatorId * 100 + i. Operator 2 gives ids
// 201, 202 and 203 named "Středisko 2-1" to "Středisko 2-3", so a test can tell which run a grid
// shows.
data::RecordsetData centres(int operatorId)
{
    data::RecordsetData d;
    d.columns = {"id", "nazev", "id_provozovatele"};
    for (int i = 1; i <= 3; ++i)
        d.rows.append(QVariantList{operatorId * 100 + i, QStringLiteral("Středisko %1-%2").arg(operatorId).arg(i), operatorId});
    return d;
}

// Reads the display text of every model row in one column. Any extra line the model shows, such as
// an empty new-row line, is included.
QStringList shownColumn(const DataGrid& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts.append(grid.model()->index(row, column).data().toString());
    return texts;
}

// The view's current row, or -1 when the view has no current index, as after EOF or an unbind.
int viewRow(const DataGrid& grid)
{
    return grid.view()->currentIndex().row();
}

// ---- the model adapter ----

// Every change a recordset can go through, watched by Qt's model checker.
TEST(RecordsetModelChecked, StaysConsistentThroughEveryChange)
{
    // Each step sends a different kind of model signal: a move, a filter, a sort, an edit, an add
    // and cancel, a delete, a column change, a close, a reopen and a swap of recordsets.
    auto rs = std::make_shared<Recordset>(samples::reports());
    rs->setWriter(std::make_shared<samples::RecordingWriter>());
    data::RecordsetModel model;
    // The tester is attached before any recordset is set, so the first population is checked too.
    // Fatal mode stops the test at the first inconsistent signal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRecordset(rs);
    model.setEditable(true);
    rs->MoveNext();
    rs->setFilter("fakturovano = false");
    rs->setSort("provozovatel_nazev DESC");
    // The edit reaches the recordset only because the model was made editable and a writer was
    // set.
    ASSERT_TRUE(model.setData(model.index(0, 1), "R-100"));
    rs->AddNew();
    rs->CancelUpdate();
    rs->Delete();
    model.setColumns({{"cislo", "Číslo"}, {"dne", "Datum"}});
    // Closing the bound object must empty the model, and reopening the same object must refill it
    // without a new setRecordset.
    rs->Close();
    EXPECT_EQ(model.rowCount(), 0);
    rs->Open(samples::reports());
    // Swapping to another recordset and then to null must reset the model cleanly both times.
    model.setRecordset(std::make_shared<Recordset>(samples::numbered(4)));
    model.setRecordset(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RecordsetModelDisplay, ShowsCzechValuesUnderDeclaredCaptions)
{
    auto rs = std::make_shared<Recordset>(samples::reports());
    data::RecordsetModel model;
    model.setRecordset(rs);
    EXPECT_EQ(model.columnCount(), 8);   // every field when none are declared
    // "DNE" is written in upper case on purpose: the field is "dne", so field lookup ignores
    // letter case.
    model.setColumns({{"DNE", "Datum revize"}, {"cena", "Cena"}, {"fakturovano", "Fakt."}, {"poznamka", "Pozn."}});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Datum revize");
    // The display role formats values: a date as day.month.year, a decimal with a comma, false as
    // "Nepravda", and an empty note as empty text. The edit role still returns the raw number.
    EXPECT_EQ(model.index(0, 0).data().toString(), "15.1.2024");
    EXPECT_EQ(model.index(0, 1).data().toString(), "120,5");
    EXPECT_EQ(model.index(0, 2).data().toString(), "Nepravda");
    EXPECT_EQ(model.index(0, 3).data().toString(), "");
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toDouble(), 120.5);
}

// ---- the grid ----

class Grids : public testing::Test {
protected:
    // The source is set before the member, because setDataMember looks the name up in the source.
    // The resize gives the view a size so that widths and rows can be measured.
    void bind(DataGrid& grid, const QString& member)
    {
        grid.setSource(&source);
        grid.resize(600, 200);
        grid.setDataMember(member);
    }

    MapSource source;
};

TEST_F(Grids, BindsByNameInAnyLetterCase)
{
    source.run("sqlStredisko_vyber", centres(1));
    DataGrid grid;
    bind(grid, "SQLSTREDISKO_VYBER");
    EXPECT_EQ(grid.DataMember(), "SQLSTREDISKO_VYBER");
    EXPECT_EQ(shownColumn(grid, 1), (QStringList{"Středisko 1-1", "Středisko 1-2", "Středisko 1-3"}));
    EXPECT_EQ(viewRow(grid), 0);
    // raisedNumber runs the call and returns the number of the error it raised.
    EXPECT_EQ(raisedNumber([&] { grid.setDataMember("nosuch"); }), data::errors::unknownName);
    EXPECT_EQ(grid.model()->rowCount(), 3);   // a failed bind keeps the old one
    // An empty member unbinds the grid. Bookmark then reads 0, the same value it gives at EOF.
    grid.setDataMember("");
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.Bookmark(), 0);
}

TEST_F(Grids, ClosedRecordsetShowsNothingUntilItOpens)
{
    auto rs = source.run("revize_archiv", samples::numbered(3));
    // The recordset is closed before the grid binds, so the bind finds no rows. Reopening the same
    // object later must refill the grid without a rebind and make row 0 current.
    rs->Close();
    DataGrid grid;
    bind(grid, "revize_archiv");
    EXPECT_EQ(grid.model()->rowCount(), 0);
    rs->Open(samples::numbered(2));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(viewRow(grid), 0);
}

TEST_F(Grids, DeclaredColumnsHaveCaptionsFieldsAndWidths)
{
    source.run("RevizeNeprovedene", samples::reports());
    DataGrid grid;
    // Each column is given as caption, field and width in twips. A width of 0 hides the column but
    // keeps its place.
    grid.setColumns({{"Číslo", "cislo", 1515}, {"id", "id", 0}, {"Provozovatel", "provozovatel_nazev", 1485}});
    bind(grid, "RevizeNeprovedene");
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "Provozovatel");
    EXPECT_EQ(grid.view()->columnWidth(0), 101);   // 1515 twips at 15 a pixel
    EXPECT_TRUE(grid.view()->isColumnHidden(1));
    grid.setDataMember("");
    // Unbinding and rebinding keeps the declared columns. The provider column's width of 1485
    // twips still gives 99 pixels at 15 twips a pixel.
    grid.setDataMember("RevizeNeprovedene");   // widths survive a rebind
    EXPECT_EQ(grid.view()->columnWidth(2), 99);
    EXPECT_TRUE(grid.view()->isColumnHidden(1));
    // Inserting at position 1 moves the later columns right, so column 1 now shows the date field.
    grid.insertColumn(1, {"Datum", "dne", 1005});
    EXPECT_EQ(grid.column(1).field, "dne");
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "15.1.2024");
    grid.setColumnCaption(0, "Č.");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Č.");
}

TEST_F(Grids, SelectionAndRecordsetMoveTogether)
{
    auto rs = source.run("sqlRevize_SQL", samples::reports());
    DataGrid grid;
    bind(grid, "sqlRevize_SQL");
    // Moving the view's current index moves the shared recordset. View row 2 is the record with id
    // 3.
    grid.view()->setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(rs->field("id").toInt(), 3);
    // The reverse also holds: a move made on the recordset moves the grid's current row.
    rs->MoveNext();
    EXPECT_EQ(viewRow(grid), 3);
    // In these sample rows a bookmark equals the record's id, so bookmark 6 lands on id 6.
    grid.setBookmark(6);
    EXPECT_EQ(rs->field("id").toInt(), 6);
    EXPECT_EQ(grid.Bookmark(), 6);
    rs->MoveLast();
    rs->MoveNext();   // EOF: no current row in the grid
    EXPECT_FALSE(grid.view()->currentIndex().isValid());
    EXPECT_EQ(grid.Bookmark(), 0);
}

TEST_F(Grids, MouseClickOnARowMovesTheRecordset)
{
    auto rs = source.run("sqlRevize_SQL", samples::reports());
    DataGrid grid;
    bind(grid, "sqlRevize_SQL");
    grid.show();
    // visualRect is only meaningful once the grid is shown and laid out, so the click lands on
    // view row 4, which is id 5.
    const QRect cell = grid.view()->visualRect(grid.model()->index(4, 1));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(rs->field("id").toInt(), 5);
}

TEST_F(Grids, FilterAndSortOfTheSharedRecordsetShowInTheGrid)
{
    auto rs = source.run("sqlRevize_SQL", samples::reports());
    DataGrid grid;
    bind(grid, "sqlRevize_SQL");
    // Filter and sort are set on the recordset, not on the grid. The grid must reflow to the three
    // unbilled rows, ordered by provider name, and make the first of them current.
    rs->setFilter("fakturovano = false");
    rs->setSort("provozovatel_nazev ASC");
    EXPECT_EQ(shownColumn(grid, 0), (QStringList{"6", "1", "3"}));
    EXPECT_EQ(viewRow(grid), 0);
}

// ---- two grids, one recordset, re-runs ----

struct RerunCase {
    const char* name;
    // The re-run either creates a new Recordset under the same member or closes and reopens the
    // first object.
    bool newObject;   // the re-run replaces the shared object (else it re-opens the same one)
    friend void PrintTo(const RerunCase& c, std::ostream* os) { *os << c.name; }
};

class GridRerun : public Grids, public testing::WithParamInterface<RerunCase> {};

TEST_P(GridRerun, BothGridsShowTheSecondOperatorsCentresAfterRebinding)
{
    // Both grids bind to the same member and so share a single Recordset object.
    auto first = source.run("sqlStredisko_vyber", centres(1));
    DataGrid left, right;
    bind(left, "sqlStredisko_vyber");
    bind(right, "sqlStredisko_vyber");

    first->Close();
    if (GetParam().newObject) {
        source.run("sqlStredisko_vyber", centres(2));
        // A grid keeps its object until it is rebound, so after a replacing run it still shows the
        // closed, empty one.
        EXPECT_EQ(left.recordset(), first);   // still the old, closed object until rebound
        EXPECT_EQ(left.model()->rowCount(), 0);
    } else {
        first->Open(centres(2));
    }
    // Unbinding and rebinding each grid picks up whichever object the member now holds, which is
    // the new one or the reopened first one.
    for (DataGrid* grid : {&left, &right}) {
        grid->setDataMember("");
        grid->setDataMember("sqlStredisko_vyber");
    }
    const QStringList expected = {"Středisko 2-1", "Středisko 2-2", "Středisko 2-3"};
    EXPECT_EQ(shownColumn(left, 1), expected);
    EXPECT_EQ(shownColumn(right, 1), expected);
    EXPECT_EQ(left.recordset(), right.recordset());

    // Both grids share the recordset, so selecting view row 2 in one grid moves the other.
    left.view()->setCurrentIndex(left.model()->index(2, 0));
    EXPECT_EQ(viewRow(right), 2);
    // Bookmarks here are positions, not ids. Bookmark 2 is the second row, so view row 1 with id
    // 202, which is operator 2's second centre.
    right.setBookmark(2);
    EXPECT_EQ(viewRow(left), 1);
    EXPECT_EQ(left.recordset()->field("id").toInt(), 202);
}

// The case name becomes the test name, so a failure shows which re-run kind failed.
INSTANTIATE_TEST_SUITE_P(Reruns, GridRerun,
                         testing::Values(RerunCase{"replaced_object", true}, RerunCase{"reopened_object", false}),
                         [](const testing::TestParamInfo<RerunCase>& info) { return std::string(info.param.name); });

// ---- events ----

TEST_F(Grids, RowColChangeCarriesThePreviousRow)
{
    auto rs = source.run("sqlTNS_specifikace", samples::numbered(5));
    DataGrid grid;
    // The spy is attached before binding, so the event raised by the bind itself is counted.
    QSignalSpy changes(&grid, &DataGrid::RowColChange);
    bind(grid, "sqlTNS_specifikace");
    ASSERT_EQ(changes.count(), 1);
    // The first argument is the row that was left. Before the first bind there was none, so it is
    // an invalid variant.
    EXPECT_FALSE(changes.last().at(0).isValid());   // no row before the first bind
    rs->MoveNext();
    ASSERT_EQ(changes.count(), 2);
    // MoveNext left the first row, so the event carries 1.
    EXPECT_EQ(changes.last().at(0).toInt(), 1);
    grid.setCol(1);
    ASSERT_EQ(changes.count(), 3);
    // The second argument is the column that was left. Column 0 was current before setCol(1).
    EXPECT_EQ(changes.last().at(1).toInt(), 0);
    EXPECT_EQ(grid.Col(), 1);
    // MoveNext already made bookmark 2 current, so setting it again is no move and raises no
    // event.
    rs->setBookmark(2);   // no move, no event
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(Grids, HeaderClickMouseUpAndFocusAreReported)
{
    source.run("revize_archiv", samples::reports());
    DataGrid grid;
    bind(grid, "revize_archiv");
    grid.show();
    QSignalSpy heads(&grid, &DataGrid::HeadClick);
    QSignalSpy ups(&grid, &DataGrid::MouseUp);
    QSignalSpy focusIn(&grid, &DataGrid::GotFocus);
    QSignalSpy focusOut(&grid, &DataGrid::LostFocus);

    QHeaderView* header = grid.view()->horizontalHeader();
    // The click lands five pixels inside header section 2, and HeadClick reports that section's
    // index.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
    ASSERT_EQ(heads.count(), 1);
    EXPECT_EQ(heads.first().first().toInt(), 2);

    // The right button is used so the test checks that MouseUp carries the button, not just that
    // it fires.
    QTest::mouseClick(grid.view()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups.first().first().value<Qt::MouseButton>(), Qt::RightButton);

    // Focus events are sent straight to the view, so the test does not depend on the platform
    // giving the window focus.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(grid.view(), &in);
    QCoreApplication::sendEvent(grid.view(), &out);
    EXPECT_EQ(focusIn.count(), 1);
    EXPECT_EQ(focusOut.count(), 1);
}

TEST_F(Grids, RowCountsFromTheTopRowShown)
{
    // Sixty rows are more than the view can show, so selecting row 45 must scroll it.
    auto rs = source.run("sqlRevize_SQL", samples::numbered(60));
    DataGrid grid;
    bind(grid, "sqlRevize_SQL");
    grid.show();
    EXPECT_EQ(grid.Row(), 0);
    grid.setBookmark(45);
    const int top = grid.view()->rowAt(0);
    ASSERT_GT(top, 0);   // scrolled to show row 45
    // Row() counts from the top row shown. Bookmark 45 is view row 44, so with top row 30 Row()
    // would be 14.
    EXPECT_EQ(grid.Row(), 44 - top);
    grid.setRow(0);
    // setRow(0) makes the top visible row current. View row top holds id top + 1.
    EXPECT_EQ(rs->field("id").toInt(), top + 1);
    EXPECT_GT(grid.VisibleRows(), 1);
    EXPECT_LT(grid.VisibleRows(), 60);
    EXPECT_EQ(raisedNumber([&] { grid.setRow(-1); }), data::errors::wrongArguments);
}

TEST_F(Grids, SelectedRowsGiveTheirBookmarks)
{
    auto rs = source.run("revize_archiv", samples::reports());
    // With a descending sort, view row 0 is bookmark 6 and view row 3 is bookmark 3.
    rs->setSort("id DESC");
    DataGrid grid;
    bind(grid, "revize_archiv");
    auto* selection = grid.view()->selectionModel();
    // Selecting row 3 adds to the current row's selection, and SelBookmarks lists bookmarks in
    // view order: 6, then 3. Bookmarks follow the record and not its place in the sort.
    selection->select(grid.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.SelBookmarks(), (QList<int>{6, 3}));
    rs->setBookmark(grid.SelBookmarks().last());
    EXPECT_EQ(rs->field("cislo").toString(), "R-003");
}

// Ctrl-clicks add rows to the selection while the shared recordset follows the last one;
// code can select rows and move the recordset without losing them.
TEST_F(Grids, RowsSelectedByTheUserStayWhileTheRecordsetFollows)
{
    auto rs = source.run("revize_archiv", samples::reports());
    DataGrid grid;
    bind(grid, "revize_archiv");
    grid.resize(600, 300);
    grid.show();
    QTableView* view = grid.view();
    // Clicks row centres in column 0 with the given modifiers, as a user would.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(grid.model()->index(row, 0)).center());
    };
    click(1, Qt::NoModifier);
    // The plain click selects view row 1 (bookmark 2). The ctrl-click adds row 3 (bookmark 4) and
    // makes it current.
    click(3, Qt::ControlModifier);
    EXPECT_EQ(grid.SelBookmarks(), (QList<int>{2, 4}));
    EXPECT_EQ(rs->Bookmark(), 4);
    // Selecting by code replaces the selection but leaves the current record at bookmark 4.
    grid.setSelBookmarks({1, 4, 5});
    EXPECT_EQ(grid.SelBookmarks(), (QList<int>{1, 4, 5}));
    EXPECT_EQ(rs->Bookmark(), 4);
    // A move by code selects the new current row alone.
    rs->setBookmark(2);
    EXPECT_EQ(grid.SelBookmarks(), (QList<int>{2}));
}

struct ScrollCase {
    const char* name;
    // One of DataGrid's scroll-bar kinds, with the view policies it must set for each direction
    // below.
    int kind;
    Qt::ScrollBarPolicy horizontal;
    Qt::ScrollBarPolicy vertical;
    friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class GridScrollBars : public testing::TestWithParam<ScrollCase> {};

TEST_P(GridScrollBars, MapOntoTheViewsPolicies)
{
    DataGrid grid;
    // No recordset is bound, so the mapping is checked on its own.
    grid.setScrollBars(GetParam().kind);
    EXPECT_EQ(grid.ScrollBars(), GetParam().kind);
    EXPECT_EQ(grid.view()->horizontalScrollBarPolicy(), GetParam().horizontal);
    EXPECT_EQ(grid.view()->verticalScrollBarPolicy(), GetParam().vertical);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GridScrollBars,
    testing::Values(ScrollCase{"none", DataGrid::ScrollNone, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
                    ScrollCase{"vertical", DataGrid::ScrollVertical, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn},
                    ScrollCase{"both", DataGrid::ScrollBoth, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn},
                    ScrollCase{"automatic", DataGrid::ScrollAutomatic, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(Grids, EditableGridStoresEachEditAndReportsARefusal)
{
    auto rs = source.run("sqlZavady_zdroj_podle_skupin", samples::numbered(3));
    // The writer records each update, and can later be made to refuse the next write.
    auto writer = std::make_shared<samples::RecordingWriter>();
    rs->setWriter(writer);
    DataGrid grid;
    bind(grid, "sqlZavady_zdroj_podle_skupin");
    grid.setAllowUpdate(true);
    QSignalSpy errors(&grid, &DataGrid::Error);
    // Editing view row 1 must send exactly one update whose new value of "nazev" is the typed
    // text.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(1, 1), "opraveno"));
    ASSERT_EQ(writer->updates.size(), 1);
    EXPECT_EQ(writer->updates[0].currentValue("nazev").toString(), "opraveno");
    writer->refuse = true;
    ScriptedDialogs dialogs;
    // The answer is queued before the refused write, because the grid shows its message during
    // setData.
    dialogs.answer(int(dialogs::vbOK));
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(2, 1), "znovu"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toInt(), data::errors::rowConflict);
    EXPECT_EQ(dialogs.messages(), QStringList{data::changedMeanwhileMessage()});
    // After the refusal the cell shows the stored text "row 3" again, not the refused "znovu".
    EXPECT_EQ(grid.model()->index(2, 1).data().toString(), "row 3");
}

// A refused write of a typed cell or of the Delete key, told by the grid itself under its form's
// title once the cell shows the row as stored: the typed text stayed in the cell (or the row someone
// else deleted stayed in the list) and nothing was said.
struct GridRefusalCase {
    const char* name;
    // The error number the writer raises, which the grid's Error event must carry.
    int refusal;                         // what the writer raises for the write
    // What reading the row again returns. Empty means the row no longer exists.
    std::optional<QVariantMap> stored;   // the row as read again
    // When set, the test installs a wording callback that words only the changed-meanwhile kind
    // and returns empty text for the others.
    bool worded;                         // the window words a row changed meanwhile itself
    // The exact message text the dialog must show.
    const char* told;
    QStringList shown;                   // the texts afterwards
    int currentId;                       // the current row afterwards
    bool deleteKey = false;              // the write is the Delete key's, not a typed cell's
    friend void PrintTo(const GridRefusalCase& c, std::ostream* os) { *os << c.name; }
};

class GridRefusal : public Grids, public testing::WithParamInterface<GridRefusalCase> {};

TEST_P(GridRefusal, IsToldAndTheCellShowsTheStoredRow)
{
    const GridRefusalCase& c = GetParam();
    auto rs = source.run("sqlZavady_nastaveni", samples::numbered(3));
    auto writer = std::make_shared<samples::RecordingWriter>();
    writer->refuse = true;
    writer->refusal = c.refusal;
    writer->stored = c.stored;
    rs->setWriter(writer);
    // The grid sits in a titled form, so the test can check that the message box takes the form's
    // title.
    QWidget form;
    form.setWindowTitle(QStringLiteral("Formulář"));
    DataGrid grid(&form);
    bind(grid, "sqlZavady_nastaveni");
    grid.setAllowUpdate(true);
    if (c.worded)
        grid.setRefusalWording([](const data::RefusedWrite& r) {
            const bool changed = r.kind == data::RefusedWrite::Kind::ChangedMeanwhile;
            return changed ? QStringLiteral("Řádek mezitím změnil jiný uživatel.") : QString();
        });
    form.show();
    QSignalSpy errors(&grid, &DataGrid::Error);
    ScriptedDialogs dialogs;
    dialogs.answer(int(dialogs::vbOK));

    // Every case acts on view row 1, the record with id 2 whose stored copy kTheirs describes.
    const QModelIndex cell = grid.model()->index(1, 1);
    grid.view()->setCurrentIndex(cell);
    if (c.deleteKey) {
        grid.setAllowDelete(true);
        // The Delete key is only acted on once deletes are allowed.
        QTest::keyClick(grid.view(), Qt::Key_Delete);
    } else {
        grid.view()->edit(cell);
        // edit() opens a QLineEdit as the cell's box. The test types into it and then asks the
        // grid to store it, as when focus leaves the cell.
        auto* box = qobject_cast<QLineEdit*>(grid.view()->indexWidget(cell));
        ASSERT_NE(box, nullptr);
        box->setText(QStringLiteral("abc"));
        EXPECT_FALSE(grid.storeTypedCell());
    }

    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.told));
    EXPECT_EQ(dialogs.asked()[0].title, QStringLiteral("Formulář"));
    EXPECT_EQ(dialogs.asked()[0].style, int(dialogs::vbExclamation));
    EXPECT_EQ(shownColumn(grid, 1), c.shown);
    EXPECT_EQ(rs->field("id").toInt(), c.currentId);
    // The grid's current row must match the recordset's current row even when the refused row was
    // dropped.
    EXPECT_EQ(grid.view()->currentIndex().row(), rs->currentViewRow());
    EXPECT_EQ(gridpoints::openCellBoxes(&grid), 0) << "no box holds the refused text";
    // A refused write records nothing, and the recordset must leave edit mode.
    EXPECT_TRUE(writer->updates.isEmpty());
    EXPECT_EQ(rs->editMode(), Recordset::EditNone);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toInt(), c.refusal);
    // A second store succeeds because the refused text was discarded with the box.
    EXPECT_TRUE(grid.storeTypedCell()) << "nothing is left to store";
}

// The stored copy of row id 2 as another user left it, with "theirs" in place of "row 2".
const QVariantMap kTheirs{{"id", 2}, {"nazev", "theirs"}};

INSTANTIATE_TEST_SUITE_P(
    Refusals, GridRefusal,
    testing::Values(
        GridRefusalCase{"changed_meanwhile", data::errors::rowConflict, kTheirs, false,
                        "Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.",
                        {"row 1", "theirs", "row 3"}, 2},
        GridRefusalCase{"deleted_meanwhile", data::errors::rowConflict, std::nullopt, false,
                        "Záznam mezitím smazal jiný uživatel.", {"row 1", "row 3"}, 3},
        GridRefusalCase{"refused_statement", data::errors::commandFailed, kTheirs, false,
                        "Uložení se nezdařilo.\nrefused", {"row 1", "row 2", "row 3"}, 2},
        GridRefusalCase{"worded_by_the_window", data::errors::rowConflict, kTheirs, true,
                        "Řádek mezitím změnil jiný uživatel.", {"row 1", "theirs", "row 3"}, 2},
        GridRefusalCase{"other_words_left_to_the_program", data::errors::rowConflict, std::nullopt, true,
                        "Záznam mezitím smazal jiný uživatel.", {"row 1", "row 3"}, 3},
        GridRefusalCase{"delete_of_a_row_changed_meanwhile", data::errors::rowConflict, kTheirs, false,
                        "Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.",
                        {"row 1", "theirs", "row 3"}, 2, true},
        GridRefusalCase{"delete_of_a_row_deleted_meanwhile", data::errors::rowConflict, std::nullopt, false,
                        "Záznam mezitím smazal jiný uživatel.", {"row 1", "row 3"}, 3, true},
        GridRefusalCase{"delete_of_a_row_others_refer_to", data::errors::integrityViolation, kTheirs, false,
                        "Záznam nelze smazat, jsou na něj navázány další záznamy.", {"row 1", "row 2", "row 3"}, 2,
                        true}),
    [](const testing::TestParamInfo<GridRefusalCase>& info) { return std::string(info.param.name); });

// Frequent texts: a group number, the text and a tick kept elsewhere.
data::RecordsetData groupedTexts()
{
    // Only id, group and text get grid columns. "pridat" comes from setNewRowValues when a row is
    // added.
    data::RecordsetData d;
    d.columns = {"id", "id_skupiny", "text", "pridat"};
    d.rows.append(QVariantList{1, 1, "Koroze pláště", 0});
    d.rows.append(QVariantList{2, 2, "Netěsná příruba", 1});
    return d;
}

class NewRowLine : public Grids {
protected:
    void SetUp() override
    {
        rs = source.run("sqlZavady_nastaveni", groupedTexts());
        rs->setWriter(writer);
        // The id column is marked read-only. The group column carries the message shown when its
        // text is not a whole number.
        grid.setColumns({{"id", "id", -1, {}, {}, {}, true},
                         {"id_skupiny", "id_skupiny", -1, {}, {}, {}, false, "Skupina musí být celé číslo."},
                         {"text", "text"}});
        bind(grid, "sqlZavady_nastaveni");
        grid.setAllowUpdate(true);
        grid.setAllowAddNew(true);
        // Every added row gets pridat = 0 even though no column shows that field.
        grid.setNewRowValues({{"pridat", 0}});
    }

    std::shared_ptr<data::Recordset> rs;
    std::shared_ptr<samples::RecordingWriter> writer = std::make_shared<samples::RecordingWriter>();
    DataGrid grid;
};

TEST_F(NewRowLine, TypingIntoTheEmptyLastLineAddsARow)
{
    // Two stored rows plus the empty new-row line make three model rows.
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->index(2, 2).data().toString(), "");
    // Typing into the empty line at view row 2 inserts a record, and the written row carries the
    // typed text and the pridat default.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(2, 2), "Chybí štítek"));
    ASSERT_EQ(writer->inserts.size(), 1);
    EXPECT_EQ(writer->inserts[0].currentValue("text").toString(), "Chybí štítek");
    EXPECT_EQ(writer->inserts[0].currentValue("pridat").toInt(), 0);
    EXPECT_EQ(rs->RecordCount(), 3);
    // The new row takes the id 1000 assigned on insert, the model grows a fresh empty line, and
    // only the new row is selected.
    EXPECT_EQ(rs->valueAt(2, rs->columnIndex("id")).toInt(), 1000);   // the key the database gave
    EXPECT_EQ(grid.model()->rowCount(), 4);                              // and a fresh empty line
    EXPECT_EQ(grid.SelBookmarks().size(), 1);
}

TEST_F(NewRowLine, AnEmptyValueInTheLastLineAddsNothing)
{
    // Empty text in the new-row line is refused without calling the writer, so the recordset keeps
    // its two rows.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(2, 2), ""));
    EXPECT_TRUE(writer->inserts.isEmpty());
    EXPECT_EQ(rs->RecordCount(), 2);
}

TEST_F(NewRowLine, ARefusedAddLeavesNoRowAndIsReported)
{
    writer->refuse = true;
    writer->refusal = data::errors::integrityViolation;
    QSignalSpy errors(&grid, &DataGrid::Error);
    ScriptedDialogs dialogs;
    dialogs.answer(int(dialogs::vbOK));
    // A refused insert shows the writer's refusal under a fixed lead text. Nothing is read back,
    // and the empty line stays the last of three model rows.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(2, 2), "Odmítnuto"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Uložení se nezdařilo.\nrefused")});
    EXPECT_TRUE(writer->reads.isEmpty()) << "an added row has nothing stored to read again";
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(grid.model()->rowCount(), 3);
}

TEST_F(NewRowLine, KeyColumnIsReadOnlyAndGroupTakesWholeNumbersOnly)
{
    // The read-only flag clears Qt::ItemIsEditable for the key column.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    QSignalSpy errors(&grid, &DataGrid::Error);
    ScriptedDialogs dialogs;
    dialogs.answer(int(dialogs::vbOK));
    // Two answers are queued because each of the two bad texts below raises its own message.
    dialogs.answer(int(dialogs::vbOK));
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 1), "abc"));
    ASSERT_EQ(errors.count(), 1);
    // The Error event's second argument carries the column's own message.
    EXPECT_EQ(errors.first().at(1).toString(), "Skupina musí být celé číslo.");
    // "1,5" is refused like "abc": a decimal is not a whole number.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 1), "1,5"));
    EXPECT_EQ(dialogs.messages(), QStringList(2, QStringLiteral("Skupina musí být celé číslo.")));
    EXPECT_TRUE(writer->updates.isEmpty());
    // Surrounding spaces are trimmed, so " 7 " is stored as the number 7.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, 1), " 7 "));
    ASSERT_EQ(writer->updates.size(), 1);
    EXPECT_EQ(writer->updates[0].currentValue("id_skupiny").toInt(), 7);
}

TEST_F(NewRowLine, MovingOntoTheEmptyLineKeepsTheRecordsetsRow)
{
    QSignalSpy errors(&grid, &DataGrid::Error);
    // Making the empty line current raises no error and leaves the recordset on its first row.
    grid.view()->setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(rs->currentViewRow(), 0);
    // By code, setRow cannot reach the empty line, and the attempt throws.
    EXPECT_THROW(grid.setRow(2), RuntimeError);
}

TEST_F(Grids, TruthColumnShowsItsTextsAndNothingForNull)
{
    data::RecordsetData d;
    d.columns = {"id", "koruny"};
    // The truth column holds 1, 0, null and true.
    d.rows = {QVariantList{1, 1}, QVariantList{2, 0}, QVariantList{3, QVariant()}, QVariantList{4, true}};
    source.run("sqlCenik_vzor", d);
    DataGrid grid;
    // The fifth and sixth fields of a column are its texts for true and false, so 1 and true show
    // "Kč", 0 shows "%", and null shows nothing.
    grid.setColumns({{"id", "id"}, {"Kč/%", "koruny", -1, {}, "Kč", "%"}});
    bind(grid, "sqlCenik_vzor");
    EXPECT_EQ(shownColumn(grid, 1), (QStringList{"Kč", "%", "", "Kč"}));
}

TEST_F(Grids, GrabsToAPicture)
{
    source.run("RevizeNeprovedene", samples::reports());
    DataGrid grid;
    grid.setCaption("Seznam revizí k provedení do jednoho měsíce");
    grid.setColumns({{"Číslo", "cislo", 1200}, {"Provozovatel", "provozovatel_nazev", 1800},
                     {"Datum", "dne", 1200}, {"Cena", "cena", 1000}});
    bind(grid, "RevizeNeprovedene");
    grid.show();
    // The grab must cover the whole widget, including the caption.
    const QPixmap picture = grid.grab();
    EXPECT_EQ(picture.size(), grid.size());
    EXPECT_EQ(grid.Caption(), "Seznam revizí k provedení do jednoho měsíce");
    // The picture is saved only when the environment names a file for it, so the test writes
    // nothing by default.
    const QString target = qEnvironmentVariable("REVIZE_GRID_PICTURE");
    if (!target.isEmpty()) {
        EXPECT_TRUE(picture.save(target, "PNG"));
    }
}

struct NarrowCase {
    const char* name;
    int widthTwips;
    const char* text;
    Qt::Alignment alignment;
};

class NarrowColumn : public Grids, public testing::WithParamInterface<NarrowCase> {};

// A narrow column shows its text whole: with the style's margins of three pixels a side a postcode
// in its 495-twip column shows as "59…".
TEST_P(NarrowColumn, ShowsItsTextWholeAsInAWideColumn)
{
    const NarrowCase& c = GetParam();
    data::RecordsetData d;
    d.columns = {"psc", "id"};
    // A second, empty row exists so that the current row can be moved off the cell being compared.
    d.rows = {{c.text, 1}, {"", 2}};
    source.run("sqlStredisko_vyber", d);
    DataGrid grid;
    grid.setColumns({{"PSČ", "psc", c.widthTwips, c.alignment}, {"id", "id", 600}});
    bind(grid, "sqlStredisko_vyber");
    // The current row is moved to bookmarkAt(1), so cell (0, 0) is drawn without a current-row
    // highlight.
    grid.setBookmark(grid.recordset()->bookmarkAt(1));   // the cell looked at is no current row
    grid.show();
    QTableView* view = grid.view();
    // The cell; in the wide column, its part on the side the text keeps to.
    const QModelIndex index = view->model()->index(0, 0);
    const QRect cell = view->visualRect(index);
    const QImage narrow = view->viewport()->grab(cell).toImage();
    // Widening the column to 3000 twips must not change how the text is drawn.
    grid.setColumnWidth(0, 3000);
    // The wide cell is cut to the narrow cell's size. For right-aligned text the part is taken
    // from the wide cell's right edge.
    QRect part = cell;
    if (c.alignment & Qt::AlignRight)
        part.moveRight(view->visualRect(index).right());
    EXPECT_EQ(narrow, view->viewport()->grab(part).toImage());
    const QString target = qEnvironmentVariable("REVIZE_GRID_PICTURE");
    if (!target.isEmpty())
        grid.grab().save(target + QLatin1String(c.name) + QStringLiteral(".png"));
}

// Two postcode widths and one right-aligned number, all five characters long.
const NarrowCase kNarrowCases[] = {{"operators_postcode", 495, "59101", {}},
                                   {"centres_postcode", 600, "59101", {}},
                                   {"number_right", 495, "12345", Qt::AlignRight | Qt::AlignVCenter}};

INSTANTIATE_TEST_SUITE_P(Cells, NarrowColumn, testing::ValuesIn(kNarrowCases),
                         [](const testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

// ---- the combo ----

data::RecordsetData operators()
{
    data::RecordsetData d;
    d.columns = {"id", "nazev"};
    d.rows = {{7, "Sklad"}, {40001, "Dílna"}, {9, "Kotelna"}};
    return d;
}

class Combos : public testing::Test {
protected:
    Combos()
    {
        // The list's object is kept so that tests can close and reopen it in place.
        list = source.run("sqlProvozovatele", operators());
        combo.setSource(&source);
        combo.setListField("nazev");
        // Items show "nazev" and bind "id". The row member is set last, after both fields are
        // known.
        combo.setBoundColumn("id");
        combo.setRowMember("sqlProvozovatele");
    }

    MapSource source;
    std::shared_ptr<Recordset> list;
    DataCombo combo;
};

TEST_F(Combos, ListsTheListField)
{
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), "Dílna");
    // No item is chosen at first, so the text is empty and unmatched.
    EXPECT_EQ(combo.Text(), "");
    EXPECT_FALSE(combo.MatchedWithList());
}

struct ComboTextCase {
    const char* name;
    const char* text;
    bool matched;
    qint32 bound;
    friend void PrintTo(const ComboTextCase& c, std::ostream* os) { *os << c.name; }
};

class ComboText : public Combos, public testing::WithParamInterface<ComboTextCase> {};

TEST_P(ComboText, SelectsTheMatchingEntry)
{
    combo.setText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(combo.MatchedWithList(), GetParam().matched);
    // An unmatched text binds 0.
    EXPECT_EQ(combo.BoundText(), GetParam().bound);
    // currentIndex is -1 for an unmatched text and an item index for a matched one.
    EXPECT_EQ(combo.currentIndex() >= 0, GetParam().matched);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ComboText,
    testing::Values(ComboTextCase{"exact", "Kotelna", true, 9},
                    // ids above 32767 must survive as bound values
                    ComboTextCase{"large_id", "Dílna", true, 40001},
                    ComboTextCase{"letter_case", "dílna", true, 40001},
                    ComboTextCase{"not_in_list", "Garáž", false, 0},
                    ComboTextCase{"empty", "", false, 0}),
    [](const testing::TestParamInfo<ComboTextCase>& info) { return std::string(info.param.name); });

TEST_F(Combos, BoundTextSelectsByIdAndChangeFiresOncePerText)
{
    QSignalSpy changes(&combo, &DataCombo::Change);
    // Choosing by id 40001 shows "Dílna". Setting the same id again raises no second Change.
    combo.setBoundText(40001);
    EXPECT_EQ(combo.Text(), "Dílna");
    combo.setBoundText(40001);
    EXPECT_EQ(changes.count(), 1);
    // An id not in the list clears the text, which counts as a change.
    combo.setBoundText(5);
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(changes.count(), 2);
    // Each keystroke changes the text and fires Change, so "Sk" adds two events. "Sk" alone
    // matches no item.
    QTest::keyClicks(combo.lineEdit(), "Sk");
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(combo.MatchedWithList());
    // Typing on to "Sklad" matches the entry with id 7.
    QTest::keyClicks(combo.lineEdit(), "lad");
    EXPECT_TRUE(combo.MatchedWithList());
    EXPECT_EQ(combo.BoundText(), 7);
}

TEST_F(Combos, FollowsARerunAndARebind)
{
    combo.setText("Kotelna");
    data::RecordsetData more = operators();
    more.rows.append(QVariantList{11, "Garáž"});
    // Closing and reopening the same object refills the list at once and keeps the chosen text.
    list->Close();
    list->Open(more);   // same object: the list follows at once
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.Text(), "Kotelna");
    // A new run replaces the object, so the combo follows only after setRowMember. The old text
    // then no longer matches.
    source.run("sqlProvozovatele", samples::numbered(2, "provozovatel"));
    combo.setRowMember("sqlProvozovatele");
    EXPECT_EQ(combo.count(), 2);
    EXPECT_FALSE(combo.MatchedWithList());
    combo.setText("provozovatel 2");
    EXPECT_EQ(combo.BoundText(), 2);
}

TEST_F(Combos, DropdownListTakesOnlyListTexts)
{
    // DropdownList makes the combo non-editable.
    combo.setComboStyle(DataCombo::DropdownList);
    EXPECT_FALSE(combo.isEditable());
    // A text not in the list is refused and clears the text. A case-different match takes the
    // list's own spelling.
    combo.setText("Garáž");
    EXPECT_EQ(combo.Text(), "");
    combo.setText("sklad");
    EXPECT_EQ(combo.Text(), "Sklad");
}

// ---- tab strip and status bar ----

TEST(TabStripItems, CountFromOneAndClickOnEveryChange)
{
    data::TabStrip tabs;
    tabs.setCaptions({"Manometr", "Teploměr", "Pojistný ventil"});
    // Items count from 1, and the first is selected from the start.
    EXPECT_EQ(tabs.SelectedItem(), 1);
    QSignalSpy clicks(&tabs, &data::TabStrip::Click);
    // Choosing item 3 by code raises Click once, and caption(2) names the second tab.
    tabs.setSelectedItem(3);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(tabs.SelectedItem(), 3);
    EXPECT_EQ(tabs.caption(2), "Teploměr");
}

TEST(StatusBarPanels, HoldTheirTexts)
{
    data::StatusBar bar;
    // addPanel returns the new panel's number, counted from 1. The second panel is given a width
    // of 1500.
    EXPECT_EQ(bar.addPanel("Připraven"), 1);
    EXPECT_EQ(bar.addPanel({}, 1500), 2);
    bar.setPanelText(2, "Záznamů: 12");
    bar.setPanelText(7, "nikam");   // no such panel: ignored
    EXPECT_EQ(bar.panelCount(), 2);
    EXPECT_EQ(bar.panelText(1), "Připraven");
    EXPECT_EQ(bar.panelText(2), "Záznamů: 12");
    // Reading a panel that does not exist also gives empty text.
    EXPECT_EQ(bar.panelText(7), "");
}

}  // namespace
