/*
 * Checks that the vessel picker dialog, which embeds a register view, and the register window
 * itself keep every grid of each tab page inside the window, with every shown column at least as
 * wide as its heading. Each case pairs an engine with a PageCase that names a tab and the grids on
 * it. The vessel and space grids are checked on every page. The picker test runs for both engines;
 * the register test runs on SQLite only.
 */
#include "RegisterFixture.h"

#include "platform/widgets/TabStrip.h"
#include "support/GridHeadings.h"
#include "vessels/frmTNS_dialog.h"

#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QTableView>

namespace {

// Which grids lie on a page of the tab strip (tab number, grid indexes).
struct PageCase {
    const char* name;
    int tab;
    // Grid indexes in the form frmTNS_new::grid takes them; the list is empty when the page holds
    // no grid of its own.
    QList<int> grids;
};

class PickerLayout : public RegisterWindowTest, public ::testing::WithParamInterface<std::tuple<schema::Engine, PageCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }

    // Every shown column of the grid is as wide as its heading needs, and all of them fit its view.
    static void expectColumnsWhole(data::DataGrid* grid)
    {
        QTableView* view = grid->view();
        QHeaderView* header = view->horizontalHeader();
        int total = 0;
        for (int col = 0; col < header->count(); ++col) {
            // Hidden and zero-width columns take no room, so they need no heading space.
            if (header->isSectionHidden(col) || header->sectionSize(col) == 0)
                continue;
            const QString caption = view->model()->headerData(col, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(col), gridheadings::headingWidth(header, caption))
                << grid->objectName().toStdString() << " \"" << caption.toStdString() << "\"";
            total += header->sectionSize(col);
        }
        // The summed widths of the shown columns must fit the viewport, so no column is pushed out
        // of view.
        EXPECT_LE(total, view->viewport()->width()) << grid->objectName().toStdString();
    }
};

TEST_P(PickerLayout, EveryGridOfThePageShowsWhole)
{
    const PageCase& c = std::get<1>(GetParam());
    NoEditor editor;
    Module1().cilove_stredisko = centre;
    frmTNS_dialog picker(editor);
    picker.Form_Load();
    picker.show();
    frmTNS_new* view = picker.registerView();
    // Tabs count from 1, while Frame2 is indexed from 0, hence c.tab - 1 below.
    view->TabStrip1()->setSelectedItem(c.tab);
    // Runs the pending delayed load at once instead of waiting for the timer.
    if (view->Timer1()->isActive())
        view->Timer1_Timer();
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    picker.grab().save(QDir::temp().filePath(QStringLiteral("revize_picker_%1.png").arg(QLatin1String(c.name))));

    const QRect visible = picker.rect();
    const QFrame* page = view->Frame2(c.tab - 1);
    ASSERT_TRUE(page->isVisible());
    const QRect pageRect(page->mapTo(&picker, QPoint(0, 0)), page->size());
    EXPECT_TRUE(visible.contains(pageRect)) << c.name;
    // The vessel and space grids are checked on every page, together with the page's own grids.
    for (int index : QList<int>{frmTNS_new::kVessels, frmTNS_new::kSpaces} + c.grids) {
        data::DataGrid* grid = view->grid(index);
        const QRect rect(grid->mapTo(&picker, QPoint(0, 0)), grid->size());
        // Every grid lies within the window, the level-gauge and shut-off grids included, and none
        // is cut.
        EXPECT_TRUE(visible.contains(rect)) << grid->objectName().toStdString();
        // Grids with index 2 or more must also lie inside the page frame; the lower ones are
        // checked only against the window.
        if (index >= 2) {
            EXPECT_TRUE(pageRect.contains(rect)) << grid->objectName().toStdString();
        }
        EXPECT_TRUE(grid->isVisible()) << grid->objectName().toStdString();
        expectColumnsWhole(grid);
    }
}

// Tabs 1 to 5; the dates and persons pages add no grid of their own.
const PageCase kPageCases[] = {
    {"equipment", 1, {2, 3, 4, 5, 6, 7}},
    {"accessories", 2, {frmTNS_new::kAccessories}},
    {"dates", 3, {}},
    {"staff", 4, {frmTNS_new::kStaff}},
    {"persons", 5, {}},
};

INSTANTIATE_TEST_SUITE_P(Engines, PickerLayout, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kPageCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, PageCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The register's own grids show their headings whole too.
class RegisterColumns : public PickerLayout {};

TEST_P(RegisterColumns, EveryHeadingShowsWhole)
{
    const PageCase& c = std::get<1>(GetParam());
    frmTNS_new* w = openRegister();
    w->TabStrip1()->setSelectedItem(c.tab);
    settle(w);
    for (int index : QList<int>{frmTNS_new::kVessels, frmTNS_new::kSpaces} + c.grids) {
        data::DataGrid* grid = w->grid(index);
        const QFrame* page = w->Frame2(c.tab - 1);
        if (index >= 2) {
            // Maps the grid's geometry from its parent into page coordinates and checks that it
            // lies within the page's own rect.
            EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(grid->geometry().translated(grid->parentWidget()->mapTo(page, QPoint(0, 0)))))
                << grid->objectName().toStdString();
        }
        expectColumnsWhole(grid);
    }
}

// SQLite only, with the same page cases.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterColumns, ::testing::Combine(::testing::Values(schema::Engine::SQLite), ::testing::ValuesIn(kPageCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, PageCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
