/*
 * Tests how Recordset edits flow into its writer. setField starts an edit, and Update sends one
 * RowWrite carrying the original values, the current values and the indexes of the changed
 * columns. Moving off a changed row writes it first, while CancelUpdate discards it. A refused
 * write raises and drops the pending row. Resync re-reads the current row through the writer, and
 * AddNew, Delete and the change signals are checked against the same RecordingWriter.
 */
#include "support/RaisedError.h"
#include "DataSamples.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using data::Recordset;
using samples::RecordingWriter;

namespace {

class RecordsetEdit : public testing::Test {
protected:
    // The recordset starts on its first row, holding three numbered rows, with the writer
    // attached.
    RecordsetEdit() : rs(samples::numbered(3)), writer(std::make_shared<RecordingWriter>())
    {
        rs.setWriter(writer);
    }

    Recordset rs;
    std::shared_ptr<RecordingWriter> writer;
};

TEST_F(RecordsetEdit, UpdateSendsKeyOriginalAndChangedColumns)
{
    rs.MoveNext();
    // Field names are matched without regard to case, so "NAZEV" finds nazev.
    rs.setField("NAZEV", "changed");
    EXPECT_EQ(rs.editMode(), Recordset::EditInProgress);
    rs.Update();
    ASSERT_EQ(writer->updates.size(), 1);
    const data::RowWrite& w = writer->updates[0];
    // changed lists column indexes: nazev is column 1 in numbered().
    EXPECT_EQ(w.changed, QList<int>{1});
    EXPECT_EQ(w.originalValue("nazev").toString(), "row 2");
    EXPECT_EQ(w.currentValue("nazev").toString(), "changed");
    EXPECT_EQ(w.originalValue("id").toInt(), 2);
    EXPECT_EQ(rs.editMode(), Recordset::EditNone);
    EXPECT_EQ(rs.field("nazev").toString(), "changed");
}

TEST_F(RecordsetEdit, MovingOffAChangedRowWritesItFirst)
{
    rs.setField("nazev", "first");
    rs.MoveNext();
    ASSERT_EQ(writer->updates.size(), 1);
    EXPECT_EQ(writer->updates[0].currentValue("id").toInt(), 1);
    // The move already sent the edit, so this Update has nothing left to write.
    rs.Update();   // nothing pending
    EXPECT_EQ(writer->updates.size(), 1);
}

TEST_F(RecordsetEdit, CancelUpdateRestoresTheRead)
{
    rs.setField("nazev", "draft");
    rs.CancelUpdate();
    // The value read from the data is back, and the later move therefore sends nothing.
    EXPECT_EQ(rs.field("nazev").toString(), "row 1");
    rs.MoveNext();
    EXPECT_TRUE(writer->updates.isEmpty());
}

// A refused row does not stay pending: the later edits and adds do not send it again and fail too.
struct RefusedCase {
    const char* name;
    bool add;   // the refused write is an add (else an edit of the second row)
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetRefused : public RecordsetEdit, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RecordsetRefused, RaisesDropsThePendingRowAndTheNextWriteGoesThrough)
{
    // Works on the second row, id 2. The refusal raises rowConflict, the writer's default number.
    rs.MoveNext();
    QSignalSpy resets(&rs, &Recordset::rowsReset);
    writer->refuse = true;
    if (GetParam().add)
        rs.AddNew();
    rs.setField("nazev", "mine");
    EXPECT_EQ(raisedNumber([&] { rs.Update(); }), data::errors::rowConflict);
    // After the refusal the edit is over, any added row is removed, and the row keeps the value it
    // was read with.
    EXPECT_EQ(rs.editMode(), Recordset::EditNone);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.field("id").toInt(), 2);
    EXPECT_EQ(rs.field("nazev").toString(), "row 2");
    if (GetParam().add) {
        EXPECT_GE(resets.count(), 2);   // the added row came and went in the bound views
    }

    writer->refuse = false;
    rs.AddNew();
    rs.setField("nazev", "next");
    rs.Update();
    ASSERT_EQ(writer->inserts.size(), 1);
    EXPECT_EQ(writer->inserts[0].currentValue("nazev").toString(), "next");
    // The refused edit was not queued for resending; only the new insert reaches the writer.
    EXPECT_TRUE(writer->updates.isEmpty());
    EXPECT_EQ(rs.RecordCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Writes, RecordsetRefused,
                         testing::Values(RefusedCase{"edit", false}, RefusedCase{"add", true}),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A row read again drops what was typed into it and shows what the database holds; a row gone
// leaves the view and stays current until a move, as a deleted one.
struct ResyncCase {
    const char* name;
    std::optional<QVariantMap> stored;
    friend void PrintTo(const ResyncCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetResync : public RecordsetEdit, public testing::WithParamInterface<ResyncCase> {};

TEST_P(RecordsetResync, ShowsTheStoredRowOrLetsTheRowGo)
{
    rs.MoveNext();
    rs.setField("nazev", "draft");
    writer->stored = GetParam().stored;
    QSignalSpy changed(&rs, &Recordset::rowValuesChanged);
    QSignalSpy resets(&rs, &Recordset::rowsReset);
    const bool kept = rs.Resync();
    // Resync returns false only when the writer reports the row as gone.
    EXPECT_EQ(kept, GetParam().stored.has_value());
    ASSERT_EQ(writer->reads.size(), 1);
    EXPECT_EQ(writer->reads[0].currentValue("id").toInt(), 2);
    EXPECT_EQ(writer->reads[0].currentValue("nazev").toString(), "row 2");   // as last read, not the draft
    EXPECT_EQ(rs.editMode(), Recordset::EditNone);
    EXPECT_TRUE(writer->updates.isEmpty());
    if (kept) {
        EXPECT_EQ(rs.RecordCount(), 3);
        EXPECT_EQ(rs.field("nazev").toString(), "theirs");
        EXPECT_GE(changed.count(), 1);
    } else {
        EXPECT_EQ(rs.RecordCount(), 2);
        // A row that is gone leaves the count, and the position is unknown. The next move still
        // lands on id 3, the row that followed it.
        EXPECT_EQ(rs.AbsolutePosition(), Recordset::PositionUnknown);
        EXPECT_EQ(resets.count(), 1);
        rs.MoveNext();
        EXPECT_EQ(rs.field("id").toInt(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, RecordsetResync,
    testing::Values(ResyncCase{"changed_meanwhile", QVariantMap{{"ID", 2}, {"Nazev", "theirs"}, {"elsewhere", 1}}},
                    ResyncCase{"deleted_meanwhile", std::nullopt}),
    [](const testing::TestParamInfo<ResyncCase>& info) { return std::string(info.param.name); });

TEST_F(RecordsetEdit, AddNewInsertsAndTakesTheNewKey)
{
    rs.MoveFirst();
    rs.AddNew();
    EXPECT_EQ(rs.editMode(), Recordset::EditAdd);
    // The new row is counted as soon as AddNew is called, before Update.
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.setField("nazev", "new row");
    rs.Update();
    ASSERT_EQ(writer->inserts.size(), 1);
    // An insert has no original values to send.
    EXPECT_TRUE(writer->inserts[0].original.isEmpty());
    EXPECT_EQ(writer->inserts[0].currentValue("nazev").toString(), "new row");
    // The key returned by the writer's insert, which starts at 1000, becomes the new row's id.
    EXPECT_EQ(rs.field("id").toInt(), 1000);
}

TEST_F(RecordsetEdit, CancelledAddNewLeavesNoRow)
{
    rs.MoveNext();
    rs.AddNew();
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 3);
    // A cancelled add returns to the row that was current before AddNew.
    EXPECT_EQ(rs.field("id").toInt(), 2);
    EXPECT_TRUE(writer->inserts.isEmpty());
}

TEST(RecordsetReadOnly, EditsRaise)
{
    // Without a writer the recordset is read-only, each edit raises notUpdatable, and the data is
    // left untouched.
    Recordset rs(samples::numbered(2));
    EXPECT_FALSE(rs.isUpdatable());
    EXPECT_EQ(raisedNumber([&] { rs.setField("nazev", "x"); }), data::errors::notUpdatable);
    EXPECT_EQ(raisedNumber([&] { rs.AddNew(); }), data::errors::notUpdatable);
    EXPECT_EQ(raisedNumber([&] { rs.Delete(); }), data::errors::notUpdatable);
    EXPECT_EQ(rs.field("nazev").toString(), "row 1");
}

// ---- delete: the deleted row stays current until the next move ----

enum class MoveAfter { Next, Previous, First };

struct DeleteCase {
    const char* name;
    int deletedId;
    MoveAfter move;
    int landsOn;   // 0: EOF, -1: BOF
    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsetDelete : public testing::TestWithParam<DeleteCase> {};

TEST_P(RecordsetDelete, WritesTheRowAndMovesOnFromIt)
{
    Recordset rs(samples::numbered(3));
    auto writer = std::make_shared<RecordingWriter>();
    rs.setWriter(writer);
    // The bookmark is set to the case's id; in these numbered rows the delete is expected to hit
    // the row with that id.
    rs.setBookmark(GetParam().deletedId);
    rs.Delete();
    ASSERT_EQ(writer->deletes.size(), 1);
    EXPECT_EQ(writer->deletes[0].originalValue("id").toInt(), GetParam().deletedId);
    // The deleted row stays current, but reading any of its fields raises noCurrentRow.
    EXPECT_EQ(raisedNumber([&] { rs.field("id"); }), data::errors::noCurrentRow);
    EXPECT_EQ(rs.RecordCount(), 2);
    switch (GetParam().move) {
    case MoveAfter::Next: rs.MoveNext(); break;
    case MoveAfter::Previous: rs.MovePrevious(); break;
    case MoveAfter::First: rs.MoveFirst(); break;
    }
    if (GetParam().landsOn == 0) {
        EXPECT_TRUE(rs.Eof());
    } else if (GetParam().landsOn < 0) {
        EXPECT_TRUE(rs.Bof());
    } else {
        EXPECT_EQ(rs.field("id").toInt(), GetParam().landsOn);
    }
}

// With row 1 deleted, MoveFirst lands on id 2. Moving back from a deleted first row reaches BOF,
// and moving on from a deleted last row reaches EOF.
INSTANTIATE_TEST_SUITE_P(
    Moves, RecordsetDelete,
    testing::Values(
        // moving next after a delete must not skip the row that followed it
        DeleteCase{"middle_then_next", 2, MoveAfter::Next, 3},
        DeleteCase{"middle_then_previous", 2, MoveAfter::Previous, 1},
        DeleteCase{"last_then_next", 3, MoveAfter::Next, 0},
        DeleteCase{"first_then_previous", 1, MoveAfter::Previous, -1},
        DeleteCase{"first_then_first", 1, MoveAfter::First, 2}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST(RecordsetEditSignals, ChangedValuesAndStructureAreAnnounced)
{
    Recordset rs(samples::numbered(3));
    rs.setWriter(std::make_shared<RecordingWriter>());
    QSignalSpy values(&rs, &Recordset::rowValuesChanged);
    QSignalSpy reset(&rs, &Recordset::rowsReset);
    rs.MoveNext();
    rs.setField("nazev", "x");
    ASSERT_GE(values.count(), 1);
    // The signal's first argument is the row index, here 1, the second row.
    EXPECT_EQ(values.first().first().toInt(), 1);
    rs.Update();
    // Updating an existing row changes values only and triggers no reset.
    EXPECT_EQ(reset.count(), 0);
    rs.AddNew();
    rs.CancelUpdate();
    rs.Delete();
    // AddNew, CancelUpdate and Delete each change the row set, giving one reset apiece, three in
    // all.
    EXPECT_EQ(reset.count(), 3);
}

}  // namespace
