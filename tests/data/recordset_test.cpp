/*
 * Tests for Recordset, each built from its own sample snapshot: moving the current row, field
 * names, closing, filter and sort texts, refused texts, Find, bookmarks, carrying view settings,
 * signals and child recordsets. Each error case runs the failing call in a lambda and compares the
 * number raisedNumber returns with a data::errors constant. samples::ids reads the ids of the rows
 * in view, in view order. The cases in a group differ only in their texts and expected ids, so the
 * expected lists show what each filter or sort keeps and in what order.
 */
#include "support/RaisedError.h"
#include "DataSamples.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using data::Recordset;
using samples::ids;

namespace {

// ---- moving ----

TEST(RecordsetMoves, WalksForwardToEofAndBackToBof)
{
    Recordset rs(samples::numbered(3));
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    QList<int> seen;
    // After the third MoveNext the cursor is past the last row, so AbsolutePosition reports
    // PositionEOF. Another MoveNext or a field read raises noCurrentRow rather than staying put.
    for (; !rs.Eof(); rs.MoveNext())
        seen.append(rs.field("id").toInt());
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(rs.AbsolutePosition(), Recordset::PositionEOF);
    EXPECT_EQ(raisedNumber([&] { rs.MoveNext(); }), data::errors::noCurrentRow);
    EXPECT_EQ(raisedNumber([&] { rs.field("id"); }), data::errors::noCurrentRow);
    // From the last row, two MovePrevious steps reach id 1. A third steps before the first row, to
    // BOF.
    rs.MoveLast();
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_EQ(rs.field("id").toInt(), 1);
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), Recordset::PositionBOF);
}

TEST(RecordsetMoves, EmptyResultIsAtBothEndsAtOnce)
{
    // No rows means the cursor is at EOF and BOF together, yet the recordset stays open.
    Recordset rs(samples::numbered(0));
    EXPECT_TRUE(rs.isOpen());
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.RecordCount(), 0);
}

TEST(RecordsetMoves, MoveAndAbsolutePositionCountFromOne)
{
    Recordset rs(samples::numbered(5));
    // Move is relative to the current row: from row 1, Move(3) reaches id 4 and Move(-2) goes back
    // to position 2. Running past the end with Move(10) lands on EOF quietly, while
    // setAbsolutePosition beyond the count raises.
    rs.Move(3);
    EXPECT_EQ(rs.field("id").toInt(), 4);
    rs.Move(-2);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.setAbsolutePosition(5);
    EXPECT_EQ(rs.field("id").toInt(), 5);
    rs.Move(10);
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(raisedNumber([&] { rs.setAbsolutePosition(6); }), data::errors::wrongArguments);
}

TEST(RecordsetFields, NamesIgnoreLetterCase)
{
    // The current row is the first sample row, so the values read come from it. poznamka is Null
    // there.
    Recordset rs(samples::reports());
    EXPECT_EQ(rs.field("CISLO"), rs.field("cislo"));
    EXPECT_EQ(rs.field("Provozovatel_Nazev").toString(), "Beta");
    EXPECT_TRUE(rs.hasField("DNE"));
    EXPECT_TRUE(rs.field("poznamka").isNull());
    EXPECT_EQ(raisedNumber([&] { rs.field("nosuch"); }), data::errors::unknownField);
}

TEST(RecordsetState, ClosedRecordsetRaisesAndKeepsFilterAndSort)
{
    // Filter and sort set before Close survive it and the next Open. After the Open, id DESC over
    // the not-invoiced rows 1, 3, 6 gives 6, 3, 1, with the current row on the first in view.
    Recordset rs(samples::reports());
    rs.setFilter("fakturovano = false");
    rs.setSort("id DESC");
    rs.Close();
    EXPECT_EQ(rs.State(), Recordset::StateClosed);
    EXPECT_EQ(raisedNumber([&] { rs.field("id"); }), data::errors::closedRecordset);
    EXPECT_EQ(raisedNumber([&] { rs.MoveFirst(); }), data::errors::closedRecordset);
    rs.Close();   // closing twice does nothing
    rs.Open(samples::reports());
    EXPECT_EQ(rs.Filter(), "fakturovano = false");
    EXPECT_EQ(ids(rs), (QList<int>{6, 3, 1}));
    EXPECT_EQ(rs.field("id").toInt(), 6);
}

// ---- filter ----

struct FilterCase {
    const char* name;
    const char* filter;
    QList<int> expected;
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetFilter : public testing::TestWithParam<FilterCase> {};

// The filter keeps the snapshot order of its rows, and the current row moves to the first row
// kept.
TEST_P(RecordsetFilter, KeepsMatchingRowsInSnapshotOrder)
{
    Recordset rs(samples::reports());
    rs.setFilter(GetParam().filter);
    EXPECT_EQ(ids(rs), GetParam().expected);
    EXPECT_EQ(rs.RecordCount(), GetParam().expected.size());
    // When nothing is kept there is no current row to read, so the first-row check is made only
    // when rows remain.
    if (!GetParam().expected.isEmpty()) {
        EXPECT_EQ(rs.field("id").toInt(), GetParam().expected.first());
    }
}

// The six sample reports have ids 1 to 6. Row 4 drops out of both "fakturovano = false" and "=
// true", so its flag is Null. Text compares ignore case, '*' in LIKE matches any run, dates are
// written between '#', and a doubled apostrophe stands for one inside quotes.
INSTANTIATE_TEST_SUITE_P(
    Expressions, RecordsetFilter,
    testing::Values(
        FilterCase{"none", "", {1, 2, 3, 4, 5, 6}},
        FilterCase{"not_invoiced", "fakturovano = false", {1, 3, 6}},
        FilterCase{"not_printed", "vytistena = false", {3, 4, 5}},
        // a null flag is neither true nor false
        FilterCase{"all_reports", "fakturovano = false or fakturovano = true", {1, 2, 3, 5, 6}},
        FilterCase{"one_id", "id = 5", {5}},
        FilterCase{"field_letter_case", "FAKTUROVANO = FALSE", {1, 3, 6}},
        FilterCase{"text_ignores_case", "provozovatel_nazev = 'ALFA'", {2, 6}},
        FilterCase{"and_of_two", "fakturovano = false AND provozovatel_nazev = 'alfa'", {6}},
        FilterCase{"doubled_apostrophe", "poznamka = 'O''Brien'", {4}},
        FilterCase{"is_null", "poznamka IS NULL", {1, 3}},
        FilterCase{"is_not_null", "poznamka IS NOT NULL", {2, 4, 5, 6}},
        FilterCase{"date_literal", "dne >= #2024-02-01#", {2, 3}},
        FilterCase{"decimal", "cena > 100.5", {1, 3}},
        FilterCase{"not_equal", "id <> 1", {2, 3, 4, 5, 6}},
        FilterCase{"like_wildcard", "cislo LIKE '*5'", {5}},
        FilterCase{"parentheses", "cena <= 100.5 AND (provozovatel_nazev LIKE 'H*' OR id = 6)", {5, 6}},
        FilterCase{"nothing_matches", "id = 99", {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// ---- sort ----

struct SortCase {
    const char* name;
    const char* sort;
    QList<int> expected;
    friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetSort : public testing::TestWithParam<SortCase> {};

TEST_P(RecordsetSort, OrdersRowsInView)
{
    Recordset rs(samples::reports());
    rs.setSort(GetParam().sort);
    EXPECT_EQ(ids(rs), GetParam().expected);
    // Setting a sort moves the current row back to the first row in view.
    EXPECT_EQ(rs.AbsolutePosition(), 1);
}

// Nulls order lowest. In two_keys, DESC on fakturovano puts true rows 2, 5 first, then false rows
// 1, 3, 6, then Null row 4; id ASC breaks ties. A key without a direction sorts ascending.
INSTANTIATE_TEST_SUITE_P(
    Orders, RecordsetSort,
    testing::Values(
        // Czech order: "Č" after "C", "Ch" after "H"; equal texts keep their order
        SortCase{"operator_ascending", "provozovatel_nazev ASC", {2, 6, 1, 4, 5, 3}},
        SortCase{"operator_descending", "provozovatel_nazev DESC", {3, 5, 4, 1, 2, 6}},
        SortCase{"nulls_first", "dne ASC", {6, 5, 4, 1, 2, 3}},
        SortCase{"two_keys", "fakturovano DESC, id ASC", {2, 5, 1, 3, 6, 4}},
        SortCase{"number_descending", "cena DESC", {3, 1, 5, 6, 2, 4}},
        SortCase{"without_direction", "cislo", {1, 2, 3, 4, 5, 6}},
        SortCase{"none", "", {1, 2, 3, 4, 5, 6}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// A column that mixes numbers with texts orders value by value, as a filter compares them.
TEST(RecordsetSort, MixedKindsCompareValueByValue)
{
    // Null sorts first. The text "10" compares as the number 10 against 9, so it follows 9
    // ascending and precedes it descending. "abc" and "ABC" compare equal and keep snapshot order
    // (1 before 5) in both directions.
    data::RecordsetData d;
    d.columns = {"id", "hodnota"};
    d.rows = {{1, "abc"}, {2, "10"}, {3, QVariant()}, {4, 9}, {5, "ABC"}};
    Recordset rs(d);
    rs.setSort("hodnota ASC");
    EXPECT_EQ(ids(rs), (QList<int>{3, 4, 2, 1, 5}));
    rs.setSort("hodnota DESC");
    EXPECT_EQ(ids(rs), (QList<int>{1, 5, 2, 4, 3}));
}

TEST(RecordsetSortAndFilter, CombineAndCountFilteredRows)
{
    // The filter keeps 1, 3, 6, and the operator order of the sort cases (2, 6, 1, 4, 5, 3) orders
    // them 6, 1, 3.
    Recordset rs(samples::reports());
    rs.setFilter("fakturovano = false");
    rs.setSort("provozovatel_nazev ASC");
    EXPECT_EQ(ids(rs), (QList<int>{6, 1, 3}));
    EXPECT_EQ(rs.RecordCount(), 3);
}

// ---- bad texts ----

struct BadTextCase {
    const char* name;
    const char* filter;
    const char* sort;
    int error;
    friend void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetBadText : public testing::TestWithParam<BadTextCase> {};

TEST_P(RecordsetBadText, RaisesAndLeavesAllRowsInView)
{
    Recordset rs(samples::reports());
    // The filter is set before the sort, so a bad filter raises before setSort runs. A bad sort is
    // tried with an empty filter.
    const int error = raisedNumber([&] {
        rs.setFilter(GetParam().filter);
        rs.setSort(GetParam().sort);
    });
    EXPECT_EQ(error, GetParam().error);
    // Whichever text is refused, all six rows stay in view.
    EXPECT_EQ(rs.RecordCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RecordsetBadText,
    testing::Values(BadTextCase{"missing_value", "id = ", "", data::errors::wrongArguments},
                    BadTextCase{"unknown_field", "nosuch = 1", "", data::errors::unknownField},
                    BadTextCase{"open_quote", "cislo = 'x", "", data::errors::wrongArguments},
                    BadTextCase{"open_parenthesis", "(id = 1", "", data::errors::wrongArguments},
                    BadTextCase{"missing_operator", "id 1", "", data::errors::wrongArguments},
                    BadTextCase{"dangling_and", "id = 1 AND", "", data::errors::wrongArguments},
                    BadTextCase{"unknown_sort_field", "", "nosuch ASC", data::errors::unknownField}),
    [](const testing::TestParamInfo<BadTextCase>& info) { return std::string(info.param.name); });

TEST(RecordsetBadTexts, RefusedFilterKeepsThePreviousOne)
{
    // The refused filter leaves the earlier "id = 2" in force, both as text and as rows in view.
    Recordset rs(samples::reports());
    rs.setFilter("id = 2");
    EXPECT_EQ(raisedNumber([&] { rs.setFilter("nosuch = 1"); }), data::errors::unknownField);
    EXPECT_EQ(rs.Filter(), "id = 2");
    EXPECT_EQ(ids(rs), QList<int>{2});
}

TEST(RecordsetBadTexts, TextsThatDoNotFitNewColumnsAreDroppedOnOpen)
{
    // The numbered rows have no fakturovano column, so Open raises unknownField. It still
    // completes: the filter is dropped and all three new rows are in view.
    Recordset rs(samples::reports());
    rs.setFilter("fakturovano = false");
    EXPECT_EQ(raisedNumber([&] { rs.Open(samples::numbered(3)); }), data::errors::unknownField);
    EXPECT_EQ(rs.Filter(), "");
    EXPECT_EQ(rs.RecordCount(), 3);   // the new rows are shown all the same
}

// ---- find ----

struct FindCase {
    const char* name;
    int startId;        // current row before the search
    const char* criterion;
    int foundId;        // 0: ends at EOF
    friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetFind : public testing::TestWithParam<FindCase> {};

TEST_P(RecordsetFind, SearchesForwardFromCurrentRow)
{
    // In the numbered samples a row's bookmark equals its id, so setBookmark(startId) makes that
    // row current.
    Recordset rs(samples::numbered(6));
    rs.setBookmark(GetParam().startId);
    rs.Find(GetParam().criterion);
    if (GetParam().foundId == 0)
        EXPECT_TRUE(rs.Eof());
    else
        EXPECT_EQ(rs.field("id").toInt(), GetParam().foundId);
}

// The search includes the current row and runs only forward.
INSTANTIATE_TEST_SUITE_P(
    Criteria, RecordsetFind,
    testing::Values(FindCase{"later_row", 1, "id = 4", 4},
                    FindCase{"current_row_counts", 4, "id = 4", 4},
                    // an earlier row is not found: the search never wraps around
                    FindCase{"earlier_row_ends_at_eof", 5, "id = 2", 0},
                    FindCase{"missing_id_ends_at_eof", 1, "id = 77", 0},
                    FindCase{"text_criterion", 1, "nazev = 'row 3'", 3}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(RecordsetFindDirections, SkipAndBackward)
{
    // Find takes a count of rows to skip and a direction. From row 3, skipping one starts at row
    // 4, whose id already passes "id > 2". Searching backward from 4 for "id < 3" passes rows 4
    // and 3 and stops at 2. Searching backward for id 6 from row 2 finds nothing and ends at BOF.
    Recordset rs(samples::numbered(6));
    rs.setBookmark(3);
    rs.Find("id > 2", 1);
    EXPECT_EQ(rs.field("id").toInt(), 4);
    rs.Find("id < 3", 0, true);
    EXPECT_EQ(rs.field("id").toInt(), 2);
    rs.Find("id = 6", 0, true);
    EXPECT_TRUE(rs.Bof());
}

TEST(RecordsetFindDirections, FindRespectsFilterAndSort)
{
    // The filter leaves 6, 3, 1 under id DESC. Row 2 is filtered away, so Find runs to EOF; after
    // MoveFirst, id 1 is found at position 3.
    Recordset rs(samples::reports());
    rs.setFilter("fakturovano = false");
    rs.setSort("id DESC");
    rs.Find("id = 2");   // filtered away
    EXPECT_TRUE(rs.Eof());
    rs.MoveFirst();
    rs.Find("id = 1");
    EXPECT_EQ(rs.AbsolutePosition(), 3);
}

// ---- bookmarks ----

TEST(RecordsetBookmarks, AreRowNumbersStableUnderSortAndFilter)
{
    // A bookmark names a snapshot row whatever the view: under provozovatel_nazev DESC the order
    // is 3, 5, 4, so bookmark 4 sits at position 3. The filter then keeps rows 3, 4, 5, so
    // bookmark 1 is refused. At EOF there is no bookmark to read.
    Recordset rs(samples::reports());
    rs.setBookmark(4);
    EXPECT_EQ(rs.field("cislo").toString(), "R-004");
    rs.setSort("provozovatel_nazev DESC");
    rs.setBookmark(4);
    EXPECT_EQ(rs.field("cislo").toString(), "R-004");
    EXPECT_EQ(rs.Bookmark(), 4);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.setFilter("vytistena = false");
    EXPECT_EQ(raisedNumber([&] { rs.setBookmark(1); }), data::errors::wrongArguments);
    EXPECT_EQ(raisedNumber([&] { rs.MoveLast(); rs.MoveNext(); rs.Bookmark(); }), data::errors::noCurrentRow);
}

TEST(RecordsetBookmarks, AddedRowGetsTheNextNumber)
{
    // The writer is set before AddNew. The row added after three rows gets bookmark 4 once Update
    // runs.
    Recordset rs(samples::numbered(3));
    rs.setWriter(std::make_shared<samples::RecordingWriter>());
    rs.AddNew();
    rs.setField("nazev", "new");
    rs.Update();
    EXPECT_EQ(rs.Bookmark(), 4);
}

// ---- carrying filter and sort to a re-run ----

TEST(RecordsetViewSettings, CarryOverToANewObject)
{
    // The settings move between objects and are applied to rerun's rows: the not-invoiced rows 1,
    // 3, 6 in operator order give 6, 1, 3.
    Recordset first(samples::reports());
    first.setFilter("fakturovano = false");
    first.setSort("provozovatel_nazev ASC");
    Recordset rerun(samples::reports());
    rerun.applyViewSettings(first.viewSettings());
    EXPECT_EQ(rerun.Filter(), "fakturovano = false");
    EXPECT_EQ(rerun.Sort(), "provozovatel_nazev ASC");
    EXPECT_EQ(ids(rerun), (QList<int>{6, 1, 3}));
}

TEST(RecordsetViewSettings, ReOpenedObjectKeepsThem)
{
    // Row 7 has vytistena false, so it passes the kept filter and heads the kept id DESC order,
    // ahead of 5, 4, 3.
    Recordset rs(samples::reports());
    rs.setFilter("vytistena = false");
    rs.setSort("id DESC");
    data::RecordsetData fresh = samples::reports();
    fresh.rows.append(QVariantList{7, "R-007", "Nový", false, false, QDate(2024, 7, 1), 1.0, QVariant()});
    rs.Close();
    rs.Open(fresh);
    EXPECT_EQ(ids(rs), (QList<int>{7, 5, 4, 3}));
}

TEST(RecordsetViewSettings, RequeryRunsTheRerunAndKeepsThem)
{
    // Each Requery calls the function anew. The first call returns five rows, so "id > 3" leaves
    // 4, 5; the second returns six, leaving 4, 5, 6. The two rows the recordset was built from are
    // never filtered.
    Recordset rs(samples::numbered(2));
    int runs = 0;
    rs.setRequery([&runs] { return samples::numbered(++runs + 4); });
    rs.setFilter("id > 3");
    rs.Requery();
    EXPECT_EQ(ids(rs), (QList<int>{4, 5}));
    rs.Requery();
    EXPECT_EQ(ids(rs), (QList<int>{4, 5, 6}));
}

// ---- signals ----

TEST(RecordsetSignals, MovesAndResetsAreAnnounced)
{
    // Each move of the current row emits currentChanged. setFilter, setSort, Open and Close emit
    // one rowsReset each, making four. setBookmark to the row already current emits nothing.
    Recordset rs(samples::reports());
    QSignalSpy moved(&rs, &Recordset::currentChanged);
    QSignalSpy reset(&rs, &Recordset::rowsReset);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(reset.count(), 0);
    rs.setFilter("id = 1");
    rs.setSort("id DESC");
    rs.Open(samples::reports());
    rs.Close();
    EXPECT_EQ(reset.count(), 4);
    rs.Open(samples::reports());
    moved.clear();
    rs.setBookmark(1);   // already there
    EXPECT_EQ(moved.count(), 0);
}

// ---- child recordsets ----

TEST(RecordsetChildren, FollowTheParentToTheGrandchildren)
{
    // Child names are matched ignoring letter case. A child shows only the rows of its parent's
    // current row, and a grandchild follows the child's current row. A parent row with no related
    // rows, or a parent at EOF, leaves the child empty.
    Recordset spaces(samples::preparation());
    auto inspections = spaces.child("SQLREVIZE_PRIPRAVA_CISLA_REVIZI");
    auto findings = inspections->child("command3");
    EXPECT_TRUE(inspections->isChild());
    EXPECT_EQ(ids(*inspections), (QList<int>{10, 11}));
    EXPECT_EQ(ids(*findings), (QList<int>{100, 101}));
    inspections->MoveNext();
    EXPECT_EQ(ids(*findings), (QList<int>{102}));
    spaces.MoveNext();
    EXPECT_EQ(ids(*inspections), (QList<int>{20}));
    EXPECT_EQ(ids(*findings), (QList<int>{103}));
    spaces.MoveNext();   // a space without inspections
    EXPECT_TRUE(inspections->Eof());
    EXPECT_EQ(findings->RecordCount(), 0);
    spaces.MoveNext();   // parent at EOF
    EXPECT_EQ(inspections->RecordCount(), 0);
}

TEST(RecordsetChildren, ChildSortAndFilterApplyWithinTheRelation)
{
    // The child's sort and filter stay set as the parent moves. The filter empties the child under
    // the second space, and moving back to the first space shows row 10 again.
    Recordset spaces(samples::preparation());
    auto inspections = spaces.child("sqlRevize_priprava_cisla_revizi");
    inspections->setSort("cislo DESC");
    EXPECT_EQ(ids(*inspections), (QList<int>{11, 10}));
    inspections->setFilter("cislo = 'R-10'");
    spaces.MoveNext();
    EXPECT_EQ(inspections->RecordCount(), 0);
    spaces.MoveFirst();
    EXPECT_EQ(ids(*inspections), (QList<int>{10}));
}

TEST(RecordsetChildren, ReOpenKeepsTheChildObjectAndUnknownNamesRaise)
{
    // Closing the parent closes the child. After Open the same child object is returned and its
    // rows are read again. childNames gives the name in its declared letter case.
    Recordset spaces(samples::preparation());
    auto before = spaces.child("sqlRevize_priprava_cisla_revizi");
    spaces.Close();
    EXPECT_FALSE(before->isOpen());
    spaces.Open(samples::preparation());
    EXPECT_EQ(spaces.child("sqlRevize_priprava_cisla_revizi"), before);
    EXPECT_EQ(ids(*before), (QList<int>{10, 11}));
    EXPECT_EQ(raisedNumber([&] { spaces.child("nosuch"); }), data::errors::unknownName);
    EXPECT_EQ(spaces.childNames(), QStringList{"sqlRevize_priprava_cisla_revizi"});
}

TEST(RecordsetChildren, NewChildRowTakesTheParentsKey)
{
    // The parent is moved to its second row before the child is taken. The row inserted through
    // the child carries the parent's key, 2, in id_tns without the test setting it.
    Recordset spaces(samples::preparation());
    spaces.MoveNext();
    auto inspections = spaces.child("sqlRevize_priprava_cisla_revizi");
    auto writer = std::make_shared<samples::RecordingWriter>();
    inspections->setWriter(writer);
    inspections->AddNew();
    inspections->setField("cislo", "R-21");
    inspections->Update();
    ASSERT_EQ(writer->inserts.size(), 1);
    EXPECT_EQ(writer->inserts[0].currentValue("id_tns").toInt(), 2);
}

}  // namespace
