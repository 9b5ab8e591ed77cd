#include "DesktopFixture.h"
#include "planning/PlanningCommands.h"
#include "planning/frmRevizeNeprovedene.h"
#include "platform/data/DataCombo.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The desktop and, from the menu, the overdue-inspections window over the small register.
class OverdueWindow : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        if (HasFatalFailure())
            return;
        makeDesktop();
        registerPlanning(*main_, desktop_.get());
        main_->mnuRevizeNeprovedene_Click();
        window_ = frmRevizeNeprovedene::instance();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        if (window_)
            window_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopFixture::TearDown();
    }

    void process(const QString& date)
    {
        window_->txtDatum()->setText(date);
        window_->Command1()->click();
    }

    QStringList rows(data::DataGrid* grid) { return column(grid, QStringLiteral("Mesic")); }

    frmRevizeNeprovedene* window_ = nullptr;
};

TEST_F(OverdueWindow, OpensEmptyWithTodayAndPrintDisabledAndIsOnlyBroughtForwardAgain)
{
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Přehled neprovedených revizí"));
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("20.12.2003"));
    EXPECT_TRUE(rows(window_->grdSeznam()).isEmpty());
    EXPECT_FALSE(window_->cmdTisk()->isEnabled());
    EXPECT_EQ(window_->grdSeznam()->Caption(), QStringLiteral("Údaje seřadíte klepnutím myší na záhlaví sloupce."));
    EXPECT_TRUE(window_->parentWidget()->isMaximized());

    window_->txtDatum()->setText(QStringLiteral("1.1.2005"));
    main_->mnuRevizeNeprovedene_Click();
    EXPECT_EQ(frmRevizeNeprovedene::instance(), window_);
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("1.1.2005"));
}

TEST_F(OverdueWindow, ProcessFillsTheListAndEnablesPrint)
{
    process(QStringLiteral("30.11.2003"));   // nothing due yet
    EXPECT_TRUE(window_->grdSeznam()->recordset());
    EXPECT_EQ(rows(window_->grdSeznam()), QStringList());
    EXPECT_TRUE(window_->cmdTisk()->isEnabled());
    process(QStringLiteral("31.1.2004"));
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "12/04", "1/04"}));
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), 3);

    // 29 February stays in a leap year in this window.
    process(QStringLiteral("  29.2.2004 "));
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("29.2.2004"));
}

struct BadDate {
    const char* name;
    const char* text;
};

class OverdueWindowBadDate : public OverdueWindow, public testing::WithParamInterface<BadDate> {};

// An invalid date gives the message and changes neither the table nor the window's list.
TEST_P(OverdueWindowBadDate, IsRefusedAndChangesNothing)
{
    process(QStringLiteral("31.1.2004"));
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    process(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text, QStringLiteral("Datum zadávejte ve tvaru dd.mm.rrrr"));
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Chybné zadání"));
    EXPECT_EQ(dialogs.asked().first().style, dialogs::vbExclamation);
    EXPECT_EQ(window_->txtDatum()->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "12/04", "1/04"}));
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Texts, OverdueWindowBadDate,
                         testing::Values(BadDate{"NoSuchDay", "32.1.2004"}, BadDate{"Letters", "zítra"},
                                         BadDate{"Empty", ""}, BadDate{"NoLeapDay", "29.2.2003"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed rebuild is logged under the window's handler and leaves the list and the table.
TEST_F(OverdueWindow, FailedProcessIsLoggedAndKeepsTheList)
{
    process(QStringLiteral("31.1.2004"));
    QSqlQuery q(tdb_->db());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON revizeneprovedene "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    process(QStringLiteral("31.12.2005"));
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "12/04", "1/04"}));
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), 3);
    QFile log(folder_.path() + QStringLiteral("/velunlog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(log.readAll()).contains(QStringLiteral("frmRevizeNeprovedene.Command1_Click()")));
}

// The heading sort is one property of the shared recordset: the desktop's list follows.
TEST_F(OverdueWindow, MonthClickReordersTheDesktopListToo)
{
    process(QStringLiteral("31.12.2004"));
    desktop_->grdSeznam()->setDataMember(QString());
    desktop_->grdSeznam()->setDataMember(QStringLiteral("RevizeNeprovedene"));
    emit window_->grdSeznam()->view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "1/04", "12/04"}));
    EXPECT_EQ(rows(desktop_->grdSeznam()), rows(window_->grdSeznam()));
    EXPECT_EQ(window_->grdSeznam()->Caption(), QStringLiteral("Řazeno podle sloupce Měsíc"));
}

TEST_F(OverdueWindow, OperatorChoiceReloadsTheCentresAndUnknownTextChangesNothing)
{
    window_->cmbProvozovatel()->setText(QStringLiteral("Teplárna"));
    EXPECT_EQ(window_->cmbStredisko()->count(), 1);
    EXPECT_EQ(window_->cmbStredisko()->Text(), QString());
    window_->cmbStredisko()->setText(QStringLiteral("Kotelna"));
    window_->cmbProvozovatel()->setText(QStringLiteral("Nikdo"));
    EXPECT_EQ(window_->cmbStredisko()->count(), 1);
    EXPECT_EQ(window_->cmbStredisko()->Text(), QStringLiteral("Kotelna"));
}

TEST_F(OverdueWindow, EnterMovesTheFocusOnToProcess)
{
    window_->txtDatum()->setFocus();
    QApplication::processEvents();
    for (QWidget* expected : {static_cast<QWidget*>(window_->cmbProvozovatel()),
                              static_cast<QWidget*>(window_->cmbStredisko()),
                              static_cast<QWidget*>(window_->Command1())}) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &enter);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

}  // namespace
