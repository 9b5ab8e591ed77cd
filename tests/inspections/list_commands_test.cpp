/*
 * Tests the report list's popup commands (delete, copy, print and batch record) against both
 * database engines. Each test checks which report a command acted on, what it left in the
 * database, and which row the list stands on afterwards. The fixture registers reports after the
 * base setup and closes report previews before the base teardown. sixReports seeds the rows, fixes
 * their order and opens the window, so the tests can address reports by row. ScriptedDialogs
 * queues answers before a command runs and records the questions and messages for checking
 * afterwards.
 */
#include "ReportListFixture.h"

#include "reports/Tisk_revizni_zpravy.h"


namespace {

// The popup's report commands on the list: which report each acts on and where the list stands after.
class ReportListCommands : public ReportListTest {
protected:
    void SetUp() override
    {
        ReportListTest::SetUp();
        // Registration happens only on a fixture whose base setup neither skipped nor failed
        // fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        reports::registerReports();
    }

    void TearDown() override
    {
        // Previews are closed while the base fixture is still standing, before its own teardown
        // runs.
        closeReportPreviews();
        ReportListTest::TearDown();
    }

    // Six reports R1..R6 listed by number.
    QList<qint32> sixReports()
    {
        QList<qint32> ids;
        for (int i = 1; i <= 6; ++i)
            ids << report(QStringLiteral("R%1").arg(i));
        // The sort is set on the recordset before the window opens, so the list loads in number
        // order and row n holds report Rn.
        DE1().run(inspections::kReportList)->setSort(QStringLiteral("cislo ASC"));
        main->mnuTNSrevize_Click();
        return ids;
    }
};

TEST_P(ReportListCommands, DeleteAsksThenStandsOnTheRowBefore)
{
    struct Case {
        int row;
        int answer;
        int rowAfter;
        int reportsAfter;
    };
    // The cases run in turn on one list, each starting where the last one left off. No on row 5
    // keeps six. Yes on row 5 leaves five and stands on row 4. Yes on row 1, which has no row
    // before it, stays on row 1 with four. Yes on row 4 of four leaves three on row 3.
    const Case cases[] = {
        {5, dialogs::vbNo, 5, 6},
        {5, dialogs::vbYes, 4, 5},
        {1, dialogs::vbYes, 1, 4},
        {4, dialogs::vbYes, 3, 3},
    };
    const QList<qint32> ids = sixReports();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1, answer %2").arg(c.row).arg(c.answer).toStdString());
        moveToRow(c.row);
        // moveToRow counts from 1 and valueAt from 0, so row - 2 is the row above; for row 5 it
        // reads index 3. Row 1 has no row above it, and its 0 is never compared.
        const qint64 before = c.row > 1 ? list()->valueAt(c.row - 2, list()->columnIndex(QStringLiteral("id"))).toLongLong() : 0;
        const QString number = list()->field(QStringLiteral("cislo")).toString();
        ScriptedDialogs dialogs;
        dialogs.answer(c.answer);
        main->mnuRevize_smazat_Click();
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Opravdu smazat revizní zprávu číslo: ") + number + QStringLiteral("?"));
        EXPECT_EQ(dialogs.asked()[0].title, QStringLiteral(" Varování"));
        // The expected style is a Yes/No question with the critical icon, and No as the default
        // button.
        EXPECT_EQ(dialogs.asked()[0].style, dialogs::vbYesNo + dialogs::vbCritical + dialogs::vbDefaultButton2);
        EXPECT_EQ(count(QStringLiteral("revize")), c.reportsAfter);
        EXPECT_EQ(list()->RecordCount(), c.reportsAfter);
        EXPECT_EQ(currentRow(), c.rowAfter);
        // The row-before id is checked only when something was deleted and a row before it
        // existed.
        if (c.answer == dialogs::vbYes && c.row > 1) {
            EXPECT_EQ(currentId(), before);
        }
    }
    // The link table ends with three rows, as many as there are reports left.
    EXPECT_EQ(count(QStringLiteral("revize_prostory")), 3);
    EXPECT_EQ(errorLog(), QString());
    (void)ids;
}

// A report deleted from the list after another workstation changed it went, the change with it:
// the delete matched the report's id alone.
TEST_P(ReportListCommands, DeleteOfAReportChangedMeanwhileIsToldAndShowsTheStoredOne)
{
    const QList<qint32> ids = sixReports();
    moveToRow(3);
    const qint64 shown = currentId();
    // The other workstation marks it printed and renumbers it, through its own connection.
    execute(QStringLiteral("UPDATE revize SET vytistena = 1, cislo = 'R3b' WHERE id = ?"), {qint32(shown)});
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbYes);
    // Two answers are queued: Yes to the delete question and OK to the notice that follows it.
    dialogs.answer(dialogs::vbOK);
    main->mnuRevize_smazat_Click();
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[1], QStringLiteral("Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty."));
    // The count stays at six, so the first delete removed nothing.
    EXPECT_EQ(count(QStringLiteral("revize")), 6);
    EXPECT_EQ(currentId(), shown) << "the list stands on the report, as stored";
    EXPECT_EQ(list()->field(QStringLiteral("cislo")).toString(), QStringLiteral("R3b"));
    EXPECT_EQ(errorLog(), QString());
    // Deleted knowingly: the question names the stored number.
    dialogs.answer(dialogs::vbYes);
    // Only a Yes is queued now. The third message must be the question naming the stored number,
    // which shows the list was refreshed.
    main->mnuRevize_smazat_Click();
    EXPECT_EQ(dialogs.messages().value(2), QStringLiteral("Opravdu smazat revizní zprávu číslo: R3b?"));
    EXPECT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(count(QStringLiteral("revize")), 5);
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("id = ?"), {qint32(shown)}), 0);
    (void)ids;
}

TEST_P(ReportListCommands, DeleteOnAnEmptyListChangesNothingAndIsLogged)
{
    // No reports are seeded, so the list opens empty.
    main->mnuTNSrevize_Click();
    ScriptedDialogs dialogs;
    main->mnuRevize_smazat_Click();
    // On an empty list no question is asked; the handler's name appears in the error log instead.
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("frmMain.mnuRevize_smazat_Click()")));
}

TEST_P(ReportListCommands, TheCopyBecomesTheCurrentReport)
{
    const QList<qint32> ids = sixReports();
    // ids[2] is R3, the report on row 3, which gets a distinct druh so the copy can be recognised.
    execute(QStringLiteral("UPDATE revize SET druh = 'Vnitřní revize' WHERE id = ?"), {ids[2]});
    // Activation runs the list again, so it reads the changed druh.
    window()->Form_Activate();
    moveToRow(2);
    // The pending change for row 2 is flushed. Moving to row 3 then starts a new delay, and the
    // copy is made before that delay ends.
    window()->runPendingRowChange();
    moveToRow(3);   // within the delay: the copy is of the row shown now
    main->mnuRevize_kopie_Click();
    EXPECT_EQ(count(QStringLiteral("revize")), 7);
    // The current report is none of the six seeded, so it is the new copy.
    EXPECT_FALSE(ids.contains(qint32(currentId())));
    EXPECT_EQ(list()->field(QStringLiteral("druh")).toString(), QStringLiteral("Vnitřní revize"));
    EXPECT_EQ(list()->RecordCount(), 7);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportListCommands, PrintReturnsToTheSameReportShowingItPrinted)
{
    const QList<qint32> ids = sixReports();
    // Unprinted reports sort first. Once printed, the report on row 2 sorts after the others and,
    // with six rows, lands on row 6.
    list()->setSort(QStringLiteral("vytistena ASC, cislo ASC"));
    moveToRow(2);
    const qint64 printed = currentId();
    ScriptedDialogs dialogs;
    main->mnuRevize_tisk_Click();
    EXPECT_EQ(currentId(), printed) << "printed, it sorts last";
    EXPECT_EQ(currentRow(), 6);
    EXPECT_EQ(list()->field(QStringLiteral("vytistena")).toInt(), 1);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT vytistena FROM revize WHERE id = ?"), {printed}).toInt(), 1);
    EXPECT_EQ(errorLog(), QString());
    (void)ids;
}

TEST_P(ReportListCommands, BatchReportTakesTheSelectionInGridOrderAndKeepsTheRow)
{
    const QList<qint32> ids = sixReports();
    // In descending order the rows hold R6..R1, so row 3 (counted from 1) is R4, the row that must
    // be kept.
    list()->setSort(QStringLiteral("cislo DESC"));
    moveToRow(3);
    const qint64 kept = currentId();
    const auto rs = list();
    QList<int> chosen;
    // The bookmark indices count from 0, so 4, 0 and 2 are R2, R6 and R4, given out of grid order
    // on purpose.
    for (int row : {4, 0, 2})
        chosen << rs->bookmarkAt(row);
    window()->grdRevize()->setSelBookmarks(chosen);
    ScriptedDialogs dialogs;
    main->mnuRevize_hromadny_zapis_Click();
    EXPECT_EQ(currentId(), kept);
    // Exactly three printed means only the selection was marked. ids indices 5, 3 and 1 are R6, R4
    // and R2.
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("vytistena = 1")), 3);
    for (int i : {5, 3, 1})
        EXPECT_EQ(valueOf(QStringLiteral("SELECT vytistena FROM revize WHERE id = ?"), {ids[i]}).toInt(), 1) << i;
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(ReportListCommands, EveryItemOfThePopupIsConnected)
{
    // A popup item listed by inertItems has no handler connected, so none of these may appear
    // there.
    for (const char* item : {"mnuRevize_opravit", "mnuRevize_kopie", "mnuRevize_smazat", "mnuRevize_tisk",
                             "mnuRevize_hromadny_zapis", "mnuRevize_nefakturovane", "mnuRevize_všechny"})
        EXPECT_FALSE(main->inertItems().contains(QString::fromUtf8(item))) << item;
}

// Every test in the suite runs once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, ReportListCommands, bothEngines(), engineTestName);

}  // namespace
