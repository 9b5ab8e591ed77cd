/*
 * Tests the overdue-inspections window, opened from the desktop menu over the fixture's small
 * register. The fixture opens the window through the main form's menu handler. Each test then
 * drives it by filling the date box and clicking Command1 (see process). It reads back the grid's
 * "Mesic" column, the revizeneprovedene table and, for printing, the page layout of the preview
 * that cmdTisk opens. Scripted dialogs answer and record the messages the window shows. TearDown
 * closes the window and any previews and flushes deferred deletes, so no widget outlives the test.
 * Parameterised variants cover refused dates, dates typed from the keyboard and both database
 * engines.
 */
#include "DesktopFixture.h"
#include "planning/DueListReport.h"
#include "planning/PlanningCommands.h"
#include "planning/frmRevizeNeprovedene.h"
#include "platform/widgets/DataCombo.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {

// The desktop and, from the menu, the overdue-inspections window over the small register.
class OverdueWindow : public DesktopFixture {
protected:
    // Opens the window the way a user does, through the menu handler, once planning is registered
    // with the main form and desktop; instance() then yields the window every test works on as
    // window_.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // Stops here when the base setup failed fatally, so the steps below never run on a
        // half-built fixture; window_ then stays null.
        if (HasFatalFailure())
            return;
        makeDesktop();
        registerPlanning(*main_, desktop_.get());
        main_->mnuRevizeNeprovedene_Click();
        window_ = frmRevizeNeprovedene::instance();
        ASSERT_NE(window_, nullptr);
    }
    // window_ is null when SetUp stopped early, hence the check. Previews are separate top-level
    // widgets, so they are closed on their own.
    void TearDown() override
    {
        if (window_)
            window_->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<report::ReportPreview*>(w))
                w->close();
        // Runs the deleteLater'd widgets now, before the base fixture tears down what they were
        // built over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopFixture::TearDown();
    }

    // Fills the date box and clicks Command1, the "&Zpracovat" button, without keyboard focus or
    // typing; the typing path is tested separately below.
    void process(const QString& date)
    {
        window_->txtDatum()->setText(date);
        window_->Command1()->click();
    }

    // The Mesic column in the grid's current order; lists compare element by element, so the sort
    // tests rely on this order.
    QStringList rows(data::DataGrid* grid) { return column(grid, QStringLiteral("Mesic")); }

    // Prints through "&Tisk": the preview's pages, and the messages shown meanwhile.
    report::PageLayout print(QStringList* messages = nullptr)
    {
        // Ten OK answers are queued before the click, because the print shows its messages (one
        // "tisk" a page) while the click runs.
        ScriptedDialogs dialogs;
        for (int i = 0; i < 10; ++i)
            dialogs.answer(dialogs::vbOK);
        window_->cmdTisk()->click();
        if (messages)
            *messages = dialogs.messages();
        // Of the visible previews, the last one found in the top-level list is kept; the tests
        // expect only one.
        report::ReportPreview* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible())
                shown = p;
        // EXPECT rather than ASSERT, so the caller gets an empty layout and its own checks report
        // what is missing.
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return {};
        // The pages are copied out before the preview is closed.
        report::PageLayout pages = shown->pages();
        shown->close();
        return pages;
    }

    // The header's texts, date first, then the operator's and the centre's four lines.
    static QStringList header(const report::PageLayout& pages)
    {
        QStringList texts;
        for (const char* name : {"lblDatum", "lbl_p_nazev", "lbl_p_adresa", "lbl_p_psc", "lbl_p_mesto", "lbl_s_nazev",
                                 "lbl_s_adresa", "lbl_s_psc", "lbl_s_mesto"}) {
            const report::PageItem* item = pages.pages.isEmpty() ? nullptr : pages.pages[0].find(QLatin1String(name));
            texts << (item ? item->text() : QStringLiteral("<none>"));
        }
        return texts;
    }

    static QStringList printedMonths(const report::PageLayout& pages)
    {
        // Collects txtMesic from every page in page order, so a printout spanning pages compares
        // whole against the grid's list.
        QStringList months;
        for (const report::Page& page : pages.pages)
            for (const report::PageItem* item : page.findAll(QStringLiteral("txtMesic")))
                months << item->text();
        return months;
    }

    // Set in SetUp; still null if the base setup failed, which TearDown checks before closing.
    frmRevizeNeprovedene* window_ = nullptr;
};

TEST_F(OverdueWindow, OpensEmptyWithTodayAndPrintDisabledAndIsOnlyBroughtForwardAgain)
{
    // The fixture's today is 20.12.2003, which the window puts into the date box on opening; the
    // grid starts empty and printing stays off until a list is computed.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Přehled neprovedených revizí"));
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("20.12.2003"));
    EXPECT_TRUE(rows(window_->grdSeznam()).isEmpty());
    EXPECT_FALSE(window_->cmdTisk()->isEnabled());
    EXPECT_EQ(window_->grdSeznam()->Caption(), QStringLiteral("Údaje seřadíte klepnutím myší na záhlaví sloupce."));
    EXPECT_TRUE(window_->parentWidget()->isMaximized());

    // A changed date survives a second menu click: the same instance comes back and is not
    // rebuilt.
    window_->txtDatum()->setText(QStringLiteral("1.1.2005"));
    main_->mnuRevizeNeprovedene_Click();
    EXPECT_EQ(frmRevizeNeprovedene::instance(), window_);
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("1.1.2005"));
}

TEST_F(OverdueWindow, ProcessFillsTheListAndEnablesPrint)
{
    // Even an empty result gives the grid a recordset and enables printing.
    process(QStringLiteral("30.11.2003"));   // nothing due yet
    EXPECT_TRUE(window_->grdSeznam()->recordset());
    EXPECT_EQ(rows(window_->grdSeznam()), QStringList());
    EXPECT_TRUE(window_->cmdTisk()->isEnabled());
    // Three rows, shown in table order rather than by date; the table below holds exactly these
    // three.
    process(QStringLiteral("31.1.2004"));
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "12/04", "1/04"}));
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), 3);

    // 29 February stays in a leap year in this window.
    process(QStringLiteral("  29.2.2004 "));
    // The blanks around the typed date are trimmed once the date is accepted.
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("29.2.2004"));
}

// name becomes the suffix of the test name; text is put into the date box as given.
struct BadDate {
    const char* name;
    const char* text;
};

class OverdueWindowBadDate : public OverdueWindow, public testing::WithParamInterface<BadDate> {};

// An invalid date gives the message and changes neither the table nor the window's list.
TEST_P(OverdueWindowBadDate, IsRefusedAndChangesNothing)
{
    // A good list comes first, so the refusal can be shown to leave it as it was.
    process(QStringLiteral("31.1.2004"));
    // One OK answer for the one message expected.
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    process(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text, QStringLiteral("Datum zadávejte ve tvaru dd.mm.rrrr"));
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Chybné zadání"));
    EXPECT_EQ(dialogs.asked().first().style, dialogs::vbExclamation);
    // The refused text stays in the box as typed, neither reset nor trimmed.
    EXPECT_EQ(window_->txtDatum()->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "12/04", "1/04"}));
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), 3);
}

// NoLeapDay pairs with the accepted 29.2.2004 above: the same day is refused in a non-leap year.
INSTANTIATE_TEST_SUITE_P(Texts, OverdueWindowBadDate,
                         testing::Values(BadDate{"NoSuchDay", "32.1.2004"}, BadDate{"Letters", "zítra"},
                                         BadDate{"Empty", ""}, BadDate{"NoLeapDay", "29.2.2003"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed rebuild is logged under the window's handler and leaves the list and the table.
TEST_F(OverdueWindow, FailedProcessIsLoggedAndKeepsTheList)
{
    // Three rows are in place before the rebuild is made to fail.
    process(QStringLiteral("31.1.2004"));
    QSqlQuery q(tdb_->db());
    // The trigger aborts every insert into revizeneprovedene, so the 2005 rebuild fails on its
    // first row.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON revizeneprovedene "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    process(QStringLiteral("31.12.2005"));
    // The count of three shows the earlier rows survive the failed rebuild, and the grid keeps
    // showing them.
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "12/04", "1/04"}));
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), 3);
    // The error log lives in the fixture's folder; it must name the window's click handler.
    QFile log(folder_.path() + QStringLiteral("/velunlog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(log.readAll()).contains(QStringLiteral("frmRevizeNeprovedene.Command1_Click()")));
}

// The heading sort is one for every grid over the list: the desktop's list, read in blocks,
// follows the window's click, and the window's list the desktop's.
TEST_F(OverdueWindow, MonthClickReordersTheDesktopListToo)
{
    // Shows the desktop's list over the same rows, read in blocks; the assertion below needs its
    // paged rows to exist.
    desktop_->Command1(14)->click();
    process(QStringLiteral("31.12.2004"));
    ASSERT_NE(desktop_->grdSeznam()->pagedRows(), nullptr);
    // Emitting sectionClicked stands for a click on the Month heading; the expected order 12/03,
    // 1/04, 12/04 is by date, not by text.
    emit window_->grdSeznam()->view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(rows(window_->grdSeznam()), (QStringList{"12/03", "1/04", "12/04"}));
    EXPECT_EQ(rows(desktop_->grdSeznam()), rows(window_->grdSeznam()));
    EXPECT_EQ(window_->grdSeznam()->Caption(), QStringLiteral("Řazeno podle sloupce Měsíc"));

    // A click on the desktop's third heading re-sorts the window's grid by nazev_tns too.
    emit desktop_->grdSeznam()->view()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(column(window_->grdSeznam(), "nazev_tns"), (QStringList{"dno", "plášť", "plášť"}));
    EXPECT_EQ(rows(desktop_->grdSeznam()), rows(window_->grdSeznam()));
    EXPECT_EQ(desktop_->grdSeznam()->Caption(), QStringLiteral("Řazeno podle sloupce Název"));
}

// The header describes the computation that wrote the rows, not the combos and the date box as they
// stand at print time.
TEST_F(OverdueWindow, PrintHeaderDescribesTheComputationThatWroteTheRows)
{
    QSqlQuery q(tdb_->db());
    // Gives the operator and the centre address lines, so the header's four lines per party have
    // text to print.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE provozovatel SET adresa = 'Tovární 5', psc = '602 00', mesto = 'Brno'")));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE strediska SET adresa = 'Dvorní 1', psc = '612 00', mesto = 'Líšeň'")));
    window_->cmbProvozovatel()->setText(QStringLiteral("Teplárna"));
    window_->cmbStredisko()->setText(QStringLiteral("Kotelna"));
    process(QStringLiteral("31.1.2004"));
    // The choices and the date are changed after computing, so the header can only match the
    // earlier values if it comes from the computation.
    window_->cmbProvozovatel()->setText(QString());
    window_->txtDatum()->setText(QStringLiteral("1.1.2010"));

    QStringList messages;
    const report::PageLayout pages = print(&messages);
    EXPECT_EQ(pages.caption, QStringLiteral("Sestava"));
    EXPECT_EQ(header(pages), (QStringList{"31.1.2004", "Teplárna", "Tovární 5", "602 00", "Brno", "Kotelna",
                                          "Dvorní 1", "612 00", "Líšeň"}));
    EXPECT_EQ(printedMonths(pages), (QStringList{"12/03", "12/04", "1/04"}));
    // One "tisk" message for the single page.
    EXPECT_EQ(messages, QStringList{"tisk"});
}

// The window over either engine.
class OverdueWindowOnEngine : public OverdueWindow, public testing::WithParamInterface<schema::Engine> {
protected:
    // The engine the fixture builds its database on comes from the test parameter, so every test
    // of this suite runs once per engine in bothEngines().
    schema::Engine engine() const override { return GetParam(); }
};

// Another workstation writes another list between the print's read of the rows and its read of
// the choices that head them: the printout heads its rows with their own choices, not with those
// of the list written meanwhile.
TEST_P(OverdueWindowOnEngine, PrintHeadsItsRowsWithTheChoicesThatWroteThem)
{
    window_->cmbProvozovatel()->setText(QStringLiteral("Teplárna"));
    process(QStringLiteral("31.1.2004"));
    // A second connection to the same database, standing in for another workstation.
    QSqlDatabase other = tdb_->openAnotherConnection();
    int rebuilt = 0;
    // The hook runs once the print has read the list's rows; it then rebuilds the list to 2010
    // through the other connection.
    planning::setDueListRowsReadHook([&] {
        planning::RebuildRequest request;
        request.horizon = QDate(2010, 12, 31);
        rebuilt = planning::rebuildDueList(other, request);
    });
    // Clears the hook on every exit, including an assertion that returns early.
    const auto noHook = qScopeGuard([] { planning::setDueListRowsReadHook({}); });

    const report::PageLayout pages = print();
    // More than three rows proves the other rebuild really replaced the list before the header was
    // read.
    ASSERT_GT(rebuilt, 3) << "the other list was not written meanwhile";
    EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT count(*) FROM revizeneprovedene")).toInt(), rebuilt);
    // No address lines are set in this test, so they print empty; no centre was chosen, so the
    // centre line reads "všechna střediska".
    EXPECT_EQ(header(pages).join(u'|').toStdString(), "31.1.2004|Teplárna||||všechna střediska|||");
    EXPECT_EQ(printedMonths(pages).join(u' ').toStdString(), "12/03 12/04 1/04");
}

INSTANTIATE_TEST_SUITE_P(Engines, OverdueWindowOnEngine, bothEngines(), engineTestName);

TEST_F(OverdueWindow, AfterADesktopRefreshThePrintShowsTheDesktopsChoices)
{
    window_->cmbProvozovatel()->setText(QStringLiteral("Teplárna"));
    process(QStringLiteral("31.12.2005"));
    // Recomputes the list from the desktop's side; the header then shows the desktop's date and
    // its "all" choices instead of the window's Teplárna and 31.12.2005.
    Aktualizuj_revize_neprovedene();
    const report::PageLayout pages = print();
    // The blank lines print nothing.
    EXPECT_EQ(header(pages), (QStringList{"19.1.2004", "všichni provozovatelé", "", "", "", "všechna střediska", "",
                                          "", ""}));
    EXPECT_EQ(printedMonths(pages), (QStringList{"12/03", "12/04", "1/04"}));
}

// The printout follows the shared list's sort, and "tisk" is told once for every page.
TEST_F(OverdueWindow, PrintFollowsTheHeadingSortWithOneMessagePerPage)
{
    // A horizon far ahead gives enough rows (over sixty) to run the printout onto two or more
    // pages.
    process(QStringLiteral("31.12.2040"));
    emit window_->grdSeznam()->view()->horizontalHeader()->sectionClicked(0);
    const QStringList sorted = rows(window_->grdSeznam());
    ASSERT_GT(sorted.size(), 60);
    QStringList messages;
    const report::PageLayout pages = print(&messages);
    ASSERT_GE(pages.pageCount(), 2);
    EXPECT_EQ(printedMonths(pages), sorted);
    // One "tisk" for each page, so the count follows the page count and is not fixed.
    EXPECT_EQ(messages, QStringList(pages.pageCount(), QStringLiteral("tisk")));
    // Every page repeats the operator and centre block above the columns.
    EXPECT_EQ(pages.pages.last().findAll(QStringLiteral("lbl_p_nazev")).size(), 1);
    // Screenshots are saved only when REVIZE_SCREENSHOTS names a folder.
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty()) {
        main_->grab().save(shots + QStringLiteral("/overdue_window_long_list.png"));
        QImage first(794, 1123, QImage::Format_RGB32);   // A4 at 15 twips a pixel
        first.fill(Qt::white);
        QPainter painter(&first);
        // The page is laid out in twips, so scaling by 1/15 fits it into the pixel image.
        painter.scale(1.0 / 15, 1.0 / 15);
        report::paintPage(painter, pages.pages.first());
        painter.end();
        first.save(shots + QStringLiteral("/overdue_list_printout_first_page.png"));
    }
}

TEST_F(OverdueWindow, OperatorChoiceReloadsTheCentresAndUnknownTextChangesNothing)
{
    // Choosing an operator reloads the centre list to that operator's single centre and clears the
    // centre text.
    window_->cmbProvozovatel()->setText(QStringLiteral("Teplárna"));
    EXPECT_EQ(window_->cmbStredisko()->count(), 1);
    EXPECT_EQ(window_->cmbStredisko()->Text(), QString());
    window_->cmbStredisko()->setText(QStringLiteral("Kotelna"));
    // An operator not in the register changes neither the centre list nor the chosen centre, and
    // no message is expected.
    window_->cmbProvozovatel()->setText(QStringLiteral("Nikdo"));
    EXPECT_EQ(window_->cmbStredisko()->count(), 1);
    EXPECT_EQ(window_->cmbStredisko()->Text(), QStringLiteral("Kotelna"));
}

TEST_F(OverdueWindow, EnterMovesTheFocusOnToProcess)
{
    window_->txtDatum()->setFocus();
    QApplication::processEvents();
    // Each Enter goes to whatever has focus at the time, so the loop checks the whole chain date →
    // operator → centre → Command1.
    for (QWidget* expected : {static_cast<QWidget*>(window_->cmbProvozovatel()),
                              static_cast<QWidget*>(window_->cmbStredisko()),
                              static_cast<QWidget*>(window_->Command1())}) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &enter);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

// name is the test-name suffix; typed is sent as key clicks into the date box.
struct TypedDate {
    const char* name;
    const char* typed;
};

class OverdueWindowTyping : public OverdueWindow, public testing::WithParamInterface<TypedDate> {};

// The date typed as Czech users type it, then Enter four times: the fourth presses "&Zpracovat".
// "15. 12. 2004" is read whole, not cut at its first blank and refused.
TEST_P(OverdueWindowTyping, FourEntersFromTheDateBoxComputeTheList)
{
    // The expected rows come from the plain date first; the list is then emptied, so only the
    // typed run can bring the rows back.
    process(QStringLiteral("15.12.2004"));
    const QStringList expected = rows(window_->grdSeznam());
    ASSERT_FALSE(expected.isEmpty());
    process(QStringLiteral("30.11.2003"));
    ASSERT_TRUE(rows(window_->grdSeznam()).isEmpty());

    // No answers are queued: any message would be recorded, and none is expected.
    ScriptedDialogs dialogs;
    window_->txtDatum()->setFocus();
    QApplication::processEvents();
    // Selecting all makes the typed text replace the date instead of being added to it.
    window_->txtDatum()->selectAll();
    QTest::keyClicks(window_->txtDatum(), QString::fromUtf8(GetParam().typed));
    // The first three Enters move focus, and the fourth presses Command1, which keeps the focus.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // Every typed form ends up as the plain date; the time of day is dropped, not refused.
    EXPECT_EQ(window_->txtDatum()->text(), QStringLiteral("15.12.2004"));
    EXPECT_EQ(rows(window_->grdSeznam()), expected);
    EXPECT_EQ(QApplication::focusWidget(), window_->Command1());
}

INSTANTIATE_TEST_SUITE_P(Texts, OverdueWindowTyping,
                         testing::Values(TypedDate{"Blanks", "15. 12. 2004"}, TypedDate{"Plain", "15.12.2004"},
                                         TypedDate{"BlanksAround", " 15. 12. 2004 "},
                                         TypedDate{"TimeOfDay", "15. 12. 2004 10:30"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
