#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/PagedRows.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A list in memory read the way a database reads it: count() sorts anew, rowsAt() reads by
// position. Rows: id, group (ties), name (a Null in every fifth row); a Null orders as the
// empty text. Each list written is marked with its first id.
class MemoryReader : public data::BlockReader {
public:
    explicit MemoryReader(int rows) { write(rows); }

    // The list written anew under ids after every id before.
    void write(int rows)
    {
        const int first = nextId_;
        rows_.clear();
        for (int id = first; id < first + rows; ++id)
            rows_.push_back({id, QStringLiteral("g%1").arg(id % 7),
                             id % 5 == 0 ? QVariant() : QVariant(QStringLiteral("n%1").arg((id * 37) % 101))});
        nextId_ = first + rows;
        list_ = first;
        sort();
    }

    QStringList columns() const override { return {QStringLiteral("id"), QStringLiteral("group"), QStringLiteral("name")}; }
    data::CountedRows count() override
    {
        ++counts;
        sort();
        return {int(ordered_.size()), list_};
    }
    data::RowsRead rowsAt(int position, int limit) override
    {
        ++reads;
        const auto start = ordered_.begin() + std::clamp<std::ptrdiff_t>(position, 0, std::ptrdiff_t(ordered_.size()));
        return {QList<QVariantList>(start, start + std::min<std::ptrdiff_t>(limit, ordered_.end() - start)), list_};
    }
    data::CountedRows currentList() override { return {int(rows_.size()), list_}; }
    void setOrder(const QString& field) override
    {
        const int found = field.isEmpty() ? -1 : int(columns().indexOf(field));
        if (found == 0 || (!field.isEmpty() && found < 0))
            throw RuntimeError(3001, QStringLiteral("no such order"));
        field_ = found;
    }

    const std::vector<QVariantList>& ordered() const { return ordered_; }

    int reads = 0;
    int counts = 0;

private:
    void sort()
    {
        ordered_ = rows_;
        std::stable_sort(ordered_.begin(), ordered_.end(), [&](const QVariantList& a, const QVariantList& b) {
            return field_ >= 0 && a[field_].toString() < b[field_].toString();
        });
    }

    std::vector<QVariantList> rows_;
    std::vector<QVariantList> ordered_;
    int field_ = -1;
    int nextId_ = 1;
    int list_ = 0;
};

data::ModelColumn shownField(const QString& field)
{
    data::ModelColumn c;
    c.field = field;
    c.caption = field;
    return c;
}

struct ReadCase {
    const char* name;
    QString order;
    QList<int> starts;   // where reading starts; it goes on to the end, then back to the first row
};

class PagedRows : public testing::TestWithParam<ReadCase> {};

// The rows come in the reader's order however the view moves, and only a few blocks stay.
TEST_P(PagedRows, ShowTheReadersOrderHoldingOnlyAFewBlocks)
{
    const ReadCase& c = GetParam();
    auto reader = std::make_shared<MemoryReader>(5000);
    data::PagedRowsModel model;
    model.setBlockSize(50);
    model.setKeptBlocks(4);
    model.setOrder(c.order);
    model.setColumns({shownField(QStringLiteral("id")), shownField(QStringLiteral("NAME"))});
    model.setReader(reader);
    ASSERT_EQ(model.rowCount(), 5000);
    const std::vector<QVariantList> expected = reader->ordered();
    int most = 0;
    for (int start : c.starts) {
        for (int r = start; r < model.rowCount(); ++r) {
            ASSERT_EQ(model.index(r, 0).data(Qt::EditRole), expected[size_t(r)][0]) << r;
            ASSERT_EQ(model.index(r, 1).data().toString(), expected[size_t(r)][2].toString()) << r;
            most = std::max(most, model.rowsHeld());
        }
        for (int r = start - 1; r >= 0; --r) {
            ASSERT_EQ(model.value(r, QStringLiteral("id")), expected[size_t(r)][0]) << r;
            most = std::max(most, model.rowsHeld());
        }
    }
    EXPECT_LE(most, 4 * 50);
    // Each block is read about once per pass.
    EXPECT_LE(reader->reads, int(c.starts.size()) * (2 * 5000 / 50 + 4));
}

const ReadCase kReadCases[] = {
    {"by_id_from_the_top", QString(), {0}},
    {"by_group_from_the_middle", QStringLiteral("group"), {2531}},
    {"by_name_with_nulls_jumping", QStringLiteral("name"), {4999, 1234, 77}},
};

INSTANTIATE_TEST_SUITE_P(Reads, PagedRows, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// grid shown with one column of field, bound to the paged rows of reader as "seznam".
void showOneColumn(data::DataGrid& grid, const QString& caption, const QString& field,
                   const std::shared_ptr<MemoryReader>& reader)
{
    grid.resize(400, 300);
    data::GridColumn column;
    column.caption = caption;
    column.field = field;
    grid.setColumns({column});
    grid.setPagedRows(QStringLiteral("seznam"), reader);
    grid.show();
}

// A grid bound to paged rows reads only the rows its view paints and goes back to its
// recordset when bound by name; a refused order leaves the rows as they were.
TEST(PagedRowsGrid, ScrollingTheViewHoldsOnlyTheBlocksNearIt)
{
    data::DataGrid grid;
    auto reader = std::make_shared<MemoryReader>(20000);
    showOneColumn(grid, QStringLiteral("Jméno"), QStringLiteral("name"), reader);
    data::PagedRowsModel* model = grid.pagedRows();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(grid.DataMember().toStdString(), "seznam");
    EXPECT_EQ(grid.view()->model()->rowCount(), 20000);
    QScrollBar* bar = grid.view()->verticalScrollBar();
    for (int position = 0; position <= bar->maximum(); position += bar->maximum() / 40) {
        bar->setValue(position);
        grid.view()->viewport()->grab();
        EXPECT_LE(model->rowsHeld(), 6 * model->blockSize());
    }
    EXPECT_GT(model->rowsHeld(), 0);
    EXPECT_THROW(model->setOrder(QStringLiteral("id")), RuntimeError);
    EXPECT_EQ(model->order(), QString());
    grid.setDataMember(QString());
    EXPECT_EQ(grid.pagedRows(), nullptr);
    EXPECT_EQ(model->rowsHeld(), 0);
    EXPECT_EQ(grid.view()->model()->rowCount(), 0);
}

// A block read from a list written anew since the count drops every block held, so no row of
// the old list shows beside rows of the new one; the list is then counted and read again.
TEST(PagedRowsWrittenAnew, ABlockOfTheNewListDropsTheBlocksHeld)
{
    auto reader = std::make_shared<MemoryReader>(500);
    data::PagedRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setBlockSize(50);
    model.setColumns({shownField(QStringLiteral("id"))});
    model.setReader(reader);
    int readAgain = 0;
    QObject::connect(&model, &data::PagedRowsModel::rowsReadAgain, [&] { ++readAgain; });
    ASSERT_EQ(model.value(0, QStringLiteral("id")), QVariant(1));
    reader->write(300);   // ids 501 to 800
    EXPECT_EQ(model.value(120, QStringLiteral("id")), QVariant()) << "a row of the new list at a place of the old one";
    EXPECT_EQ(model.value(0, QStringLiteral("id")), QVariant()) << "a row of the old list beside the new one";
    EXPECT_EQ(model.rowsHeld(), 0);
    EXPECT_EQ(model.rowCount(), 500);
    QCoreApplication::sendPostedEvents(&model);   // the reading again, queued while the view draws
    EXPECT_EQ(readAgain, 1);
    ASSERT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.value(0, QStringLiteral("id")), QVariant(501));
    EXPECT_EQ(model.index(299, 0).data(Qt::EditRole), QVariant(800));
}

struct GridStep {
    const char* name;
    void (*take)(data::DataGrid& grid);
};

void PrintTo(const GridStep& step, std::ostream* os)
{
    *os << step.name;
}

class PagedRowsGridStep : public testing::TestWithParam<GridStep> {};

// A step of the user on a grid whose list fits in the blocks held shows the list written anew
// since; without a change of the list, the step counts nothing again.
TEST_P(PagedRowsGridStep, ShowsTheListAsItIsNow)
{
    data::DataGrid grid;
    auto reader = std::make_shared<MemoryReader>(30);
    showOneColumn(grid, QStringLiteral("Číslo"), QStringLiteral("id"), reader);
    data::PagedRowsModel* model = grid.pagedRows();
    ASSERT_NE(model, nullptr);
    grid.view()->setFocus();
    grid.view()->viewport()->grab();
    const int counts = reader->counts;
    GetParam().take(grid);
    EXPECT_EQ(reader->counts, counts) << "the list unchanged was counted again";

    reader->write(80);   // ids 31 to 110
    GetParam().take(grid);
    grid.view()->doItemsLayout();
    grid.view()->viewport()->grab();
    ASSERT_EQ(model->rowCount(), 80);
    const int top = grid.view()->rowAt(0);
    ASSERT_GE(top, 0);
    EXPECT_EQ(grid.view()->model()->index(top, 0).data().toString(), QString::number(31 + top));
    EXPECT_GT(model->rowsHeld(), 0);
}

const GridStep kGridSteps[] = {
    {"key", [](data::DataGrid& grid) { QTest::keyClick(grid.view(), Qt::Key_Down); }},
    {"click",
     [](data::DataGrid& grid) { QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(20, 30)); }},
    {"wheel",
     [](data::DataGrid& grid) {
         QWheelEvent wheel(QPointF(20, 30), grid.view()->viewport()->mapToGlobal(QPointF(20, 30)), QPoint(),
                           QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(grid.view()->viewport(), &wheel);
     }},
    {"scroll_bar",
     [](data::DataGrid& grid) {
         QScrollBar* bar = grid.view()->verticalScrollBar();
         QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2 * bar->width()));
     }},
    {"row_selector",
     [](data::DataGrid& grid) {
         QTest::mouseClick(grid.view()->verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 30));
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, PagedRowsGridStep, testing::ValuesIn(kGridSteps),
                         [](const testing::TestParamInfo<GridStep>& info) { return std::string(info.param.name); });

}  // namespace
