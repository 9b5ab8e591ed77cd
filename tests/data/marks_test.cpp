#include "DataSamples.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridKeys.h"
#include "platform/data/RecordsetWriter.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using data::DataGrid;
using data::Recordset;

namespace {

// Every bookmark of the recordset's rows leads to its own place in view, and no other does.
void expectBookmarksFindTheirRows(const Recordset& rs, int bookmarksMade)
{
    for (int row = 0; row < rs.RecordCount(); ++row)
        EXPECT_EQ(rs.viewRowOfBookmark(rs.bookmarkAt(row)), row) << "row " << row;
    int found = 0;
    for (int bookmark = -1; bookmark <= bookmarksMade + 2; ++bookmark)
        found += rs.viewRowOfBookmark(bookmark) >= 0 ? 1 : 0;
    EXPECT_EQ(found, rs.RecordCount());
}

struct ViewChange {
    const char* name;
    std::function<void(Recordset&)> change;
    int bookmarksMade;   // bookmarks given out by the end of the change
    friend void PrintTo(const ViewChange& c, std::ostream* os) { *os << c.name; }
};

class BookmarkRows : public testing::TestWithParam<ViewChange> {};

// The rows of bookmarks are looked up once (before the change) and must follow every change
// of the rows in view.
TEST_P(BookmarkRows, FollowEveryChangeOfTheRowsInView)
{
    Recordset rs(samples::numbered(8));
    rs.setWriter(std::make_shared<samples::RecordingWriter>());
    expectBookmarksFindTheirRows(rs, 8);
    GetParam().change(rs);
    expectBookmarksFindTheirRows(rs, GetParam().bookmarksMade);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BookmarkRows,
    testing::Values(
        ViewChange{"sort", [](Recordset& rs) { rs.setSort("id DESC"); }, 8},
        ViewChange{"filter", [](Recordset& rs) { rs.setFilter("id > 5 OR id = 2"); }, 8},
        ViewChange{"reread_with_fewer_rows",
                   [](Recordset& rs) {
                       rs.setSort("id DESC");
                       rs.setRequery([] { return samples::numbered(3); });
                       rs.Requery();
                   },
                   3},
        ViewChange{"closed_and_opened_with_more_rows",
                   [](Recordset& rs) {
                       rs.Close();
                       rs.Open(samples::numbered(12));
                   },
                   12},
        ViewChange{"row_added", [](Recordset& rs) { rs.AddNew(); }, 9},
        ViewChange{"added_row_cancelled",
                   [](Recordset& rs) {
                       rs.AddNew();
                       EXPECT_EQ(rs.viewRowOfBookmark(9), 8);
                       rs.CancelUpdate();
                   },
                   9},
        ViewChange{"row_deleted",
                   [](Recordset& rs) {
                       rs.setBookmark(3);
                       rs.Delete();
                   },
                   8}),
    [](const testing::TestParamInfo<ViewChange>& info) { return std::string(info.param.name); });

// A closed recordset has no row for a bookmark, not even one looked up before Close.
TEST(BookmarkRows, AClosedRecordsetHasNoRowForABookmark)
{
    Recordset rs(samples::numbered(3));
    ASSERT_EQ(rs.viewRowOfBookmark(1), 0);
    rs.Close();
    EXPECT_EQ(rs.viewRowOfBookmark(1), -1);
}

// A lookup by bookmark reads no row of its own: the rows in view are read once per change of view.
// A search row by row for every mark freezes the archive for minutes with 50,000 rows marked.
TEST(BookmarkRows, FiftyThousandMarksAreFoundWithoutASearchForEach)
{
    constexpr int rows = 50000;
    samples::MapSource source;
    const std::shared_ptr<Recordset> rs = source.run("revize_archiv", samples::numbered(rows));
    DataGrid grid;
    grid.setSource(&source);
    grid.setDataMember("revize_archiv");
    grid.view()->selectAll();
    QList<qint64> ids = data::gridkeys::marked(grid, "id");
    ASSERT_EQ(ids.size(), rows);
    rs->setSort("id DESC");
    data::gridkeys::mark(grid, ids, "id");
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(data::gridkeys::marked(grid, "id"), ids);

    const qint64 lookups = 3 * rows;   // every mark collected, marked again and collected again
    const qint64 read = rs->rowsReadByBookmarkLookups();
    EXPECT_LE(read, lookups) << double(read) / double(lookups) << " rows read per lookup";
}

// Each lookup by bookmark reads no row once the first lookup after a change of view has read them,
// where a search row by row reads up to all of them for every bookmark. A row's bookmark counts
// every read on its recordset's tally, so no search reads one unseen.
TEST(BookmarkRows, EachLookupReadsNoRowOnceTheViewIsKnown)
{
    constexpr int rows = 50000;
    Recordset rs(samples::numbered(rows));
    rs.setSort("id DESC");
    rs.setFilter("id <> 7");
    const auto readBy = [&](int bookmark, int expectedRow) {
        const qint64 before = rs.rowsReadByBookmarkLookups();
        EXPECT_EQ(rs.viewRowOfBookmark(bookmark), expectedRow) << "bookmark " << bookmark;
        return rs.rowsReadByBookmarkLookups() - before;
    };
    EXPECT_LE(readBy(rs.bookmarkAt(0), 0), rows - 1) << "the first lookup after the change of view";
    qint64 most = 0;
    for (int row = rows - 2; row > 0; --row)
        most = std::max(most, readBy(rs.bookmarkAt(row), row));
    for (const int missing : {7, 0, -1, rows + 1})
        most = std::max(most, readBy(missing, -1));
    EXPECT_EQ(most, 0) << "rows read by one lookup";
}

struct MarksCase {
    const char* name;
    QList<qint64> ids;           // the rows marked, by id
    int ranges;                  // selection ranges in id order
    int rangesDescending;        // and after a sort by id descending
    friend void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }
};

QList<qint64> allIds(int count)
{
    QList<qint64> ids;
    for (int id = 1; id <= count; ++id)
        ids << id;
    return ids;
}

constexpr int kRows = 40;

// Marks are kept as one selection range per run of adjacent rows, also when a sort has moved
// them and the grid marks them again by their keys.
class GridMarks : public testing::TestWithParam<MarksCase> {
protected:
    void SetUp() override
    {
        rs = source.run("revize_archiv", samples::numbered(kRows));
        grid.setSource(&source);
        grid.resize(600, 200);
        grid.setDataMember("revize_archiv");
    }

    int ranges() const { return int(grid.view()->selectionModel()->selection().size()); }

    samples::MapSource source;
    std::shared_ptr<Recordset> rs;
    DataGrid grid;
};

TEST_P(GridMarks, AreMergedRunsOfRowsBeforeAndAfterASort)
{
    QList<qint64> ids = GetParam().ids;
    data::gridkeys::mark(grid, ids, "id");
    EXPECT_EQ(ranges(), GetParam().ranges);
    EXPECT_EQ(data::gridkeys::marked(grid, "id"), ids);

    const QList<qint64> kept = data::gridkeys::marked(grid, "id");
    rs->setSort("id DESC");
    data::gridkeys::mark(grid, kept, "id");
    EXPECT_EQ(ranges(), GetParam().rangesDescending);
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(data::gridkeys::marked(grid, "id"), ids);
    EXPECT_EQ(grid.SelBookmarks().size(), ids.size());
}

INSTANTIATE_TEST_SUITE_P(
    Marks, GridMarks,
    testing::Values(MarksCase{"every_row", allIds(kRows), 1, 1},
                    MarksCase{"two_runs", {1, 2, 3, 7, 8}, 2, 2},
                    MarksCase{"scattered", {2, 4, 6, 40}, 4, 4},
                    MarksCase{"one_row", {5}, 1, 1},
                    MarksCase{"none", {}, 0, 0}),
    [](const testing::TestParamInfo<MarksCase>& info) { return std::string(info.param.name); });

TEST_F(GridMarks, EveryRowSelectedByTheUserStaysOneRangeThroughAReadAgain)
{
    grid.view()->selectAll();
    const data::gridkeys::Kept kept(grid, "id");
    rs->setSort("id DESC");
    rs->setRequery([] { return samples::numbered(kRows + 5); });
    rs->Requery();
    kept.restore(grid);
    EXPECT_EQ(ranges(), 1);   // the new rows 45 to 41 on top, unmarked
    EXPECT_EQ(data::gridkeys::marked(grid, "id").size(), kRows);
    EXPECT_EQ(grid.SelBookmarks().first(), rs->bookmarkAt(5));
}

}  // namespace
