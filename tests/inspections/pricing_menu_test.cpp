/*
 * Drives the report list's pricing command end to end on both database engines. The fixture
 * creates reports, the list window is opened, and rows are marked through the grid or with the
 * mouse. The pricing action is then triggered while ScriptedDialogs answers the modal pricing form
 * or message box. Each test checks what the form was given, which protocol rows were written and
 * how the list looks afterwards. The scripted answers have to be registered before the action is
 * triggered, because the form's exec is answered from them.
 */
#include "ReportListFixture.h"

#include "inspections/frmRevize_fakturace.h"
#include "support/GridPoints.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <QPushButton>

namespace {

using PricingMenu = ReportListTest;

TEST_P(PricingMenu, PricesTheListsSelectionAndReadsTheListAgainAfterTisk)
{
    // The pricing command must be usable before anything is selected.
    EXPECT_FALSE(main->inertItems().contains(QStringLiteral("mnuRevize_fakturace")));
    const qint32 r1 = report(QStringLiteral("R1"));
    report(QStringLiteral("R2"));
    const qint32 r3 = report(QStringLiteral("R3"));
    main->mnuTNSrevize_Click();
    // Standing on the third row lets the test check later that the list returns to the same record
    // after it is read again.
    moveToRow(2);
    const qint64 before = currentId();
    const auto rs = list();
    // Marks every row except R2 through grid bookmarks, so the pricing form should receive only R1
    // and R3.
    QList<int> chosen;
    for (int row = 0; row < rs->RecordCount(); ++row)
        if (rs->valueAt(row, rs->columnIndex(QStringLiteral("cislo"))).toString() != QStringLiteral("R2"))
            chosen << rs->bookmarkAt(row);
    window()->grdRevize()->setSelBookmarks(chosen);

    ScriptedDialogs dialogs;
    QList<qint32> priced;
    // Runs in place of the form's exec: it records the ids the form lists, presses its first
    // command button and returns the result that button left.
    dialogs.answerExec([&](QDialog* d) {
        auto* w = qobject_cast<frmRevize_fakturace*>(d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        const auto selection = w->grdRevize()->recordset();
        for (int row = 0; row < selection->RecordCount(); ++row)
            priced << selection->valueAt(row, selection->columnIndex(QStringLiteral("id"))).toInt();
        w->Command1(0)->click();
        return int(d->result());
    });
    main->action(QStringLiteral("mnuRevize_fakturace"))->trigger();
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_EQ(priced, (QList<qint32>{r1, r3}));
    // One protocol row covers both priced reports, so the two priced reports go into a single
    // protocol.
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 1);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize")), 2);
    // The list shows the stamped numbers and stands where it stood.
    EXPECT_EQ(currentId(), before);
    QStringList stamped;
    for (int row = 0; row < rs->RecordCount(); ++row)
        stamped << rs->valueAt(row, rs->columnIndex(QStringLiteral("cislo_zjist_prot"))).toString();
    // After the list is read again, only the two priced rows carry the stamped protocol number.
    EXPECT_EQ(stamped.count(QStringLiteral("00000")), 2);
}

// A click on a cell selects no report, so the hint shows after one.
TEST_P(PricingMenu, WithoutSelectionAsksToSelectAReport)
{
    report(QStringLiteral("R1"));
    report(QStringLiteral("R2"));
    main->mnuTNSrevize_Click();
    data::DataGrid* grid = window()->grdRevize();
    // The click lands on a data cell rather than on the row selector, so it moves the current row
    // without marking a selection.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::NoModifier, gridpoints::cell(grid, 1, 1));
    EXPECT_EQ(list()->currentViewRow(), 1);
    ScriptedDialogs dialogs;
    // Answers the message box with OK; its text is compared below.
    dialogs.answer(dialogs::vbOK);
    main->action(QStringLiteral("mnuRevize_fakturace"))->trigger();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Kliknutím na ukazatel (černá šipka v prvním sloupci tabulky), vyberte alespoň jednu revizi")});
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
}

// A right-click outside the marked reports keeps them for the batch report and for pricing: making
// its row the selection prints, marks and prices that one report only.
TEST_P(PricingMenu, ARightClickOutsideTheMarkedReportsKeepsThemForBatchAndPricing)
{
    QList<qint32> ids;
    for (const char* number : {"R1", "R2", "R3", "R4"})
        ids << report(QString::fromLatin1(number));
    // Sorting by number puts R1..R4 on rows 0..3, so each row position maps to an entry of ids.
    DE1().run(inspections::kReportList)->setSort(QStringLiteral("cislo ASC"));
    main->mnuTNSrevize_Click();
    data::DataGrid* grid = window()->grdRevize();
    QWidget* selectors = grid->view()->verticalHeader()->viewport();
    // Clicks on the row selectors in the vertical header mark row 0, then row 2; Ctrl keeps the
    // first mark while the second is added.
    QTest::mouseClick(selectors, Qt::LeftButton, Qt::NoModifier, gridpoints::selector(grid, 0));
    QTest::mouseClick(selectors, Qt::LeftButton, Qt::ControlModifier, gridpoints::selector(grid, 2));
    // The right-click on row 3 opens the context menu and moves the current row there; hiding the
    // menu hands control back to the test.
    QTest::mouseClick(grid->view()->viewport(), Qt::RightButton, Qt::NoModifier, gridpoints::cell(grid, 3, 1));
    main->menu(QStringLiteral("mnuRevize_editace"))->hide();
    EXPECT_EQ(currentId(), ids[3]);   // the single-report commands act on the row clicked
    EXPECT_EQ(window()->selectedReportIds(), (QList<qint64>{ids[0], ids[2]}));

    ScriptedDialogs dialogs;
    main->action(QStringLiteral("mnuRevize_hromadny_zapis"))->trigger();
    closeReportPreviews();
    // Exactly two reports are printed, and they are the marked ids[0] and ids[2], not the
    // right-clicked row.
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("vytistena = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("vytistena = 1 AND id IN (?, ?)"), {ids[0], ids[2]}), 2);

    QList<qint32> priced;
    // This answer returns 0 without pressing a button and only collects the ids the form was
    // given.
    dialogs.answerExec([&](QDialog* d) {
        auto* w = qobject_cast<frmRevize_fakturace*>(d);
        const auto selection = w ? w->grdRevize()->recordset() : nullptr;
        for (int row = 0; selection && row < selection->RecordCount(); ++row)
            priced << selection->valueAt(row, selection->columnIndex(QStringLiteral("id"))).toInt();
        return 0;
    });
    main->action(QStringLiteral("mnuRevize_fakturace"))->trigger();
    // The form's row order is not pinned, so the ids are sorted before they are compared.
    std::sort(priced.begin(), priced.end());
    EXPECT_EQ(priced, (QList<qint32>{ids[0], ids[2]}));
    EXPECT_EQ(errorLog(), QString());
}

// Each test runs once for every engine that bothEngines yields and is named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, PricingMenu, bothEngines(), engineTestName);

}  // namespace
