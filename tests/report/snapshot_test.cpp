/*
 * Tests `report::snapshotOf`, which copies the rows a `Recordset` currently shows into a
 * `ReportData` tree. Rows come after the recordset's filter and sort are applied. Each copied row
 * gets, through `child(i)`, a table of its related child rows, to any depth. The tests also check
 * that taking a snapshot leaves the source's position and child views unchanged, and that a closed
 * or null recordset gives an empty table.
 */
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"

#include <gtest/gtest.h>

using data::ChildSnapshot;
using data::Recordset;
using data::RecordsetData;

namespace {

// Operators, their centres, and the centres' vessels: a shape two levels deep.
RecordsetData operatorsWithCentresAndVessels()
{
    // Each `RecordsetData` is built from column names, rows and child relations. Vessels link to
    // centres through `stredisko`. Centre 12 has no vessels and operator 3 has no centres, so
    // empty child tables get tested too.
    RecordsetData vessels{{"stredisko", "ev"}, {{10, "V-1"}, {11, "V-2"}, {10, "V-3"}}, {}};
    RecordsetData centres{{"id", "provozovatel", "nazev"}, {{10, 1, "Sever"}, {11, 2, "Jih"}, {12, 1, "Západ"}}, {}};
    // The relation is given as child name, parent key column, child key column and child data,
    // matching centres `id` to vessels `stredisko`.
    centres.children.push_back(ChildSnapshot{"vessels", "id", "stredisko", vessels});
    RecordsetData operators{{"id", "nazev"}, {{1, "Alfa"}, {2, "Beta"}, {3, "Gama"}}, {}};
    operators.children.push_back(ChildSnapshot{"centres", "id", "provozovatel", centres});
    return operators;
}

// Gives an empty list for a null table, so a missing child table compares as having no rows.
QStringList texts(const report::ReportData* table, const QString& column)
{
    QStringList out;
    for (int r = 0; table && r < table->rowCount(); ++r)
        out << table->value(r, column).toString();
    return out;
}

// With filter id < 3 and descending sort, Beta comes before Alfa. Alfa's centres, also sorted
// descending, are Západ and then Sever. Sever (10) owns V-1 and V-3, and Západ (12) owns nothing.
TEST(reportSnapshot, CopiesRowsInViewWithChildrenToAnyDepth)
{
    Recordset operators(operatorsWithCentresAndVessels());
    operators.setFilter(QStringLiteral("id < 3"));
    operators.setSort(QStringLiteral("nazev DESC"));
    operators.child(QStringLiteral("centres"))->setSort(QStringLiteral("nazev DESC"));

    const auto table = report::snapshotOf(&operators);

    EXPECT_EQ(texts(table.get(), "nazev"), (QStringList{"Beta", "Alfa"}));
    EXPECT_EQ(texts(table->child(0), "nazev"), (QStringList{"Jih"}));
    EXPECT_EQ(texts(table->child(1), "nazev"), (QStringList{"Západ", "Sever"}));
    EXPECT_EQ(texts(table->child(1)->child(1), "ev"), (QStringList{"V-1", "V-3"}));
    EXPECT_EQ(table->child(1)->child(0)->rowCount(), 0);
}

// Children without a filter or sort of their own are grouped by their relation in one pass.
TEST(reportSnapshot, ChildrenInTheirOwnOrderRelateByKeyAtEveryDepth)
{
    // Adds a centre with a null id (owned by operator 1) and a vessel with a null centre. The
    // first ends up under Alfa with no vessels, and the second under no centre.
    RecordsetData data = operatorsWithCentresAndVessels();
    data.children[0].data.rows.append({QVariant(), 1, "Bez klíče"});
    data.children[0].data.children[0].data.rows.append({QVariant(), "V-bez"});
    Recordset operators(data);
    operators.setFilter(QStringLiteral("id <> 2"));
    operators.MoveLast();

    const auto table = report::snapshotOf(&operators);

    EXPECT_EQ(texts(table.get(), "nazev"), (QStringList{"Alfa", "Gama"}));
    EXPECT_EQ(texts(table->child(0), "nazev"), (QStringList{"Sever", "Západ", "Bez klíče"}));
    EXPECT_EQ(texts(table->child(0)->child(0), "ev"), (QStringList{"V-1", "V-3"}));
    EXPECT_EQ(table->child(0)->child(1)->rowCount(), 0);
    EXPECT_EQ(table->child(0)->child(2)->rowCount(), 0);
    EXPECT_EQ(table->child(1)->rowCount(), 0);
    // The snapshot leaves the cursor on the last filtered row, where `MoveLast` put it.
    EXPECT_EQ(operators.field("nazev").toString(), QStringLiteral("Gama"));
}

// The operators' cursor is moved to Beta, so its centres child shows only Jih. After the snapshot,
// both the position and that narrowed child view must be unchanged.
TEST(reportSnapshot, LeavesTheSharedRecordsetWhereItStands)
{
    Recordset operators(operatorsWithCentresAndVessels());
    operators.MoveNext();
    auto centres = operators.child(QStringLiteral("centres"));
    ASSERT_EQ(centres->field("nazev").toString(), QStringLiteral("Jih"));

    report::snapshotOf(&operators);

    EXPECT_EQ(operators.field("nazev").toString(), QStringLiteral("Beta"));
    EXPECT_EQ(centres->RecordCount(), 1);
    EXPECT_EQ(centres->field("nazev").toString(), QStringLiteral("Jih"));
}

TEST(reportSnapshot, ClosedOrMissingRecordsetGivesNoRows)
{
    Recordset closed(operatorsWithCentresAndVessels());
    closed.Close();
    EXPECT_EQ(report::snapshotOf(&closed)->rowCount(), 0);
    EXPECT_EQ(report::snapshotOf(nullptr)->rowCount(), 0);
}

}  // namespace
