/*
 * Drives the library windows through their slot methods and checks widget state, dialog messages
 * and database rows. These are the test draw, examination and evaluation windows and the laws and
 * standards browsers. Each fixture opens its window from the main menu in SetUp. The test-window
 * fixture also seeds extra questions and an earlier answered two-question test, so a draw that
 * stops can be told from one that replaces it. Answers to expected dialogs are queued before the
 * click that raises them, and every fixture suite runs for each engine from bothEngines().
 */
#include "WindowFixture.h"

#include "library/TestDraw.h"
#include "library/frmTechnicke_normy.h"
#include "library/frmTesty.h"
#include "library/frmTestyZkouseni.h"
#include "library/frmZakony.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>

using library::Audience;

namespace {

// ---- the test window

class TestWindow : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        // The base SetUp may skip or fail; returning keeps seeding off a database that was never
        // prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 25 questions for inspectors (15 more in circuit 3), 6 for staff, and an empty staff circuit.
        for (int i = 1; i <= 15; ++i)
            addQuestion(QStringLiteral("Doplněná otázka %1").arg(i), false, {3});
        execute(QStringLiteral("INSERT INTO testy_okruhy (id, popis, pro_revizaky, pro_obsluhy) VALUES (5, 'Prázdný', 0, 1)"));
        frmTesty::setRandomSource({});
        // An earlier test of two answered questions.
        ASSERT_EQ(library::drawTest(db(), {Audience::Inspectors, false, 0, 2}, library::clockSeededRandom()).outcome,
                  library::DrawOutcome::Drawn);
        // Marking both earlier rows 'b' lets earlierTestRows count them, while a fresh draw leaves
        // vybrana empty.
        execute(QStringLiteral("UPDATE testy_zkoušení SET vybrana = 'b'"));
        main->mnuTesty_Click();
        w = frmTesty::instance();
        // Every test goes through w, so a missing window ends the test here.
        ASSERT_NE(w, nullptr);
    }

    // All three print and start buttons must agree; a mix satisfies neither this nor
    // buttonsDisabled.
    bool buttonsEnabled() const
    {
        return w->Command2()->isEnabled() && w->Command3()->isEnabled() && w->Command4()->isEnabled();
    }
    bool buttonsDisabled() const
    {
        return !w->Command2()->isEnabled() && !w->Command3()->isEnabled() && !w->Command4()->isEnabled();
    }
    int earlierTestRows() { return count(QStringLiteral("testy_zkoušení"), QStringLiteral("vybrana = 'b'")); }

    frmTesty* w = nullptr;
};

// The window opens on inspectors with count "20" and three circuits. Switching to staff lists four
// circuits and clears the combo text, and the buttons stay disabled.
TEST_P(TestWindow, OpensOnInspectorsCircuitsAndSwitchesAudience)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Testy"));
    EXPECT_TRUE(w->Option1()->isChecked());
    EXPECT_EQ(w->txtPocOtazek()->text(), QStringLiteral("20"));
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_EQ(w->cmbOkruhy()->count(), 3);
    w->cmbOkruhy()->setText(QStringLiteral("Revize a zkoušky (ukázka)"));
    w->Option2()->setChecked(true);
    w->Option2_Click();
    EXPECT_EQ(w->cmbOkruhy()->count(), 4) << "1, 2, 4 and 5 for staff";
    EXPECT_EQ(w->cmbOkruhy()->Text(), QString()) << "the combo is cleared";
    EXPECT_TRUE(buttonsDisabled());
}

// drawn is the number of rows the new test must have; 0 means the draw stops and the two-row
// earlier test stays. boxAfter is the count box text after the click.
struct WindowDrawCase {
    const char* name;
    bool staff;
    const char* circuit;
    const char* countText;
    QStringList messages;
    int drawn;              // rows of the new test; 0: the earlier test stays
    const char* boxAfter;
};

// Examples: "25" is cut to 20 with a message, and the box then shows 20. "0" and "pět" stop
// without a message and keep their text. Staff has six questions, so "7" names 6 and stops, while
// "6" draws all six. An unknown circuit text stops silently.
const WindowDrawCase kWindowDraws[] = {
    {"empty_count_is_twenty", false, "", "", {}, 20, "20"},
    {"over_twenty_is_cut_and_drawn", false, "", "25", {"Maximálně lze vybrat 20 otázek"}, 20, "20"},
    {"zero_stops_silently", false, "", "0", {}, 0, "0"},
    {"text_stops_silently", false, "", "pět", {}, 0, "pět"},
    {"too_few_candidates", true, "", "7", {"Nelze vybírat více otázek, než je skutečně k dispozici, t.j.  6"}, 0, "7"},
    {"no_candidates", true, "Prázdný", "1",
     {"Pro toto zařazení nebyla zadána ani jedna otázka. Výběr se proto nemůže uskutečnit."}, 0, "1"},
    {"unknown_circuit_text", false, "Neexistující okruh", "3", {}, 0, "3"},
    {"circuit_of_inspectors", false, "Revize a zkoušky (ukázka)", "18", {}, 18, "18"},
    {"staff_all_six", true, "", "6", {}, 6, "6"},
};

TEST_P(TestWindow, DrawCases)
{
    for (const WindowDrawCase& c : kWindowDraws) {
        SCOPED_TRACE(c.name);
        (c.staff ? w->Option2() : w->Option1())->setChecked(true);
        c.staff ? w->Option2_Click() : w->Option1_Click();
        w->cmbOkruhy()->setText(QString::fromUtf8(c.circuit));
        w->txtPocOtazek()->setText(QString::fromUtf8(c.countText));
        // Only messages logged by this click are compared, so the count before it is kept.
        const int before = int(dialogs->messages().size());
        // The messages appear during Command1_Click, so one OK per expected message is queued
        // first; remaining() must be 0 at the end.
        for (int i = 0; i < c.messages.size(); ++i)
            dialogs->answer(dialogs::vbOK);
        w->Command1_Click();
        EXPECT_EQ(dialogs->messages().mid(before), c.messages);
        EXPECT_EQ(w->txtPocOtazek()->text(), QString::fromUtf8(c.boxAfter));
        if (c.drawn == 0) {
            EXPECT_TRUE(buttonsDisabled());
            EXPECT_EQ(earlierTestRows(), 2) << "the earlier test stays";
            EXPECT_EQ(count(QStringLiteral("testy_zkoušení")), 2);
            continue;
        }
        EXPECT_TRUE(buttonsEnabled());
        EXPECT_EQ(count(QStringLiteral("testy_zkoušení")), c.drawn);
        // Every drawn row has an empty vybrana, so the new draw dropped the earlier answers.
        EXPECT_EQ(count(QStringLiteral("testy_zkoušení"), QStringLiteral("vybrana = ''")), c.drawn);
        // The Testy_zkoušení recordset must count the new rows too.
        EXPECT_EQ(DE1().recordset(QStringLiteral("Testy_zkoušení"))->RecordCount(), c.drawn) << "reopened";
        // A circuit choice may draw only from circuit 3.
        if (QString::fromUtf8(c.circuit) == QStringLiteral("Revize a zkoušky (ukázka)")) {
            EXPECT_EQ(count(QStringLiteral("testy_zkoušení"), QStringLiteral("okruh <> 3")), 0);
        }
        if (c.staff) {
            EXPECT_EQ(count(QStringLiteral("testy_zkoušení"), QStringLiteral("otazka NOT IN (SELECT otazka FROM testy_otázky WHERE obsluha = 1)")), 0);
        }
        // Back to the earlier test for the next case.
        execute(QStringLiteral("DELETE FROM testy_zkoušení"));
        library::drawTest(db(), {Audience::Inspectors, false, 0, 2}, library::clockSeededRandom());
        execute(QStringLiteral("UPDATE testy_zkoušení SET vybrana = 'b'"));
    }
    EXPECT_EQ(dialogs->remaining(), 0);
}

// ---- taking and scoring

class Examination : public TestWindow {
protected:
    frmTestyZkouseni* start(int n)
    {
        w->txtPocOtazek()->setText(QString::number(n));
        w->Command1_Click();
        EXPECT_TRUE(buttonsEnabled());
        w->Command4_Click();
        // Flushing deferred deletes lets the closed test window be destroyed before instance() is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmTesty::instance(), nullptr) << "the test window closes";
        return frmTestyZkouseni::instance();
    }
};

TEST_P(Examination, NavigationBouncesAtBothEnds)
{
    frmTestyZkouseni* e = start(3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lblPozice()->text(), QStringLiteral("Otázka č.  1 z  3"));
    // Previous at the first question leaves the position as it is and disables itself.
    e->cmdPredchozi_Click();
    EXPECT_EQ(e->lblPozice()->text(), QStringLiteral("Otázka č.  1 z  3"));
    EXPECT_FALSE(e->cmdPredchozi()->isEnabled());
    EXPECT_TRUE(e->cmdDalsi()->isEnabled());
    e->cmdDalsi_Click();
    EXPECT_TRUE(e->cmdPredchozi()->isEnabled());
    e->cmdDalsi_Click();
    EXPECT_EQ(e->lblPozice()->text(), QStringLiteral("Otázka č.  3 z  3"));
    // Next at the last question likewise stays put and turns itself off.
    e->cmdDalsi_Click();
    EXPECT_EQ(e->lblPozice()->text(), QStringLiteral("Otázka č.  3 z  3"));
    EXPECT_FALSE(e->cmdDalsi()->isEnabled());
    EXPECT_TRUE(e->cmdPredchozi()->isEnabled());
    const QString third = valueOf(QStringLiteral("SELECT otazka FROM testy_zkoušení WHERE cislo = 3")).toString();
    EXPECT_EQ(e->txtOtazka()->toPlainText(), third);
    // The draw may take a seeded question, whose answers are its own texts.
    const QString firstAnswer = valueOf(QStringLiteral("SELECT MIN(q.odpoved1) FROM testy_otázky q JOIN testy_zkoušení z "
                                                       "ON z.otazka = q.otazka WHERE z.cislo = 3")).toString();
    EXPECT_FALSE(firstAnswer.isEmpty());
    EXPECT_EQ(e->txt(0)->toPlainText(), firstAnswer);
}

TEST_P(Examination, TheLastChoiceIsStoredAndShownAgain)
{
    frmTestyZkouseni* e = start(2);
    ASSERT_NE(e, nullptr);
    e->cmdDalsi_Click();
    // Choices overwrite each other: index 2 is stored as 'c', and question 1, never answered,
    // stays empty.
    e->opt_Click(1);
    e->opt_Click(2);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT vybrana FROM testy_zkoušení WHERE cislo = 2")).toString(), QStringLiteral("c"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT vybrana FROM testy_zkoušení WHERE cislo = 1")).toString(), QString());
    e->cmdPredchozi_Click();
    // Back on question 1 no option may be checked; returning to question 2 shows option 2 again.
    EXPECT_FALSE(e->opt(0)->isChecked() || e->opt(1)->isChecked() || e->opt(2)->isChecked());
    e->cmdDalsi_Click();
    EXPECT_TRUE(e->opt(2)->isChecked());
    EXPECT_FALSE(e->opt(1)->isChecked());
    e->Form_Activate();
    EXPECT_EQ(e->lblPozice()->text(), QStringLiteral("Otázka č.  1 z  2")) << "activation starts at the first question";
}

TEST_P(Examination, OneQuestionBouncesBothWays)
{
    // With one question, Next and Previous both stay at "1 z 1".
    frmTestyZkouseni* e = start(1);
    ASSERT_NE(e, nullptr);
    e->cmdDalsi_Click();
    EXPECT_FALSE(e->cmdDalsi()->isEnabled());
    e->cmdPredchozi_Click();
    EXPECT_FALSE(e->cmdPredchozi()->isEnabled());
    EXPECT_TRUE(e->cmdDalsi()->isEnabled());
    EXPECT_EQ(e->lblPozice()->text(), QStringLiteral("Otázka č.  1 z  1"));
}

struct VerdictCase {
    const char* name;
    int wrong;
    const char* verdict;
};

// For each case every key becomes 'A', and rows with cislo > wrong get 'a' while the rest stay
// empty. With wrong = 2, rows 1–2 are empty and rows 3–6 correct, giving 4 right and 2 wrong, with
// 'a' matching 'A'. The expected verdicts fall into four bands: 0, 1–2, 3–4 and 5 or more wrong.
TEST_P(Examination, EvaluationCountsAndVerdicts)
{
    const VerdictCase cases[] = {
        {"all_correct", 0, "Výborně, jste PAN  REVIZÁK"},
        {"one_wrong", 1, "Dobře, vaše revize mají asi dobrou úroveň"},
        {"two_wrong", 2, "Dobře, vaše revize mají asi dobrou úroveň"},
        {"three_wrong", 3, "Měl by jste se zamyslet a přečíst si občas nějakou literaturu a ČSN"},
        {"four_wrong", 4, "Měl by jste se zamyslet a přečíst si občas nějakou literaturu a ČSN"},
        {"five_wrong", 5, "Vraťte osvědčení a věnujte se jiné bohulibé činnosti"},
        {"none_answered", 6, "Vraťte osvědčení a věnujte se jiné bohulibé činnosti"},
    };
    frmTestyZkouseni* e = start(6);
    ASSERT_NE(e, nullptr);
    // The examination window is closed so only the evaluation window reads the rows.
    e->close();
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Correct answers given in capitals or small letters: case does not matter.
        execute(QStringLiteral("UPDATE testy_zkoušení SET spravna = 'A', vybrana = CASE WHEN cislo > ? THEN 'a' ELSE '' END"),
                {c.wrong});
        // Row 1 gets a wrong letter rather than an empty one, so a wrong answer counts the same as
        // no answer.
        if (c.wrong == 1)
            execute(QStringLiteral("UPDATE testy_zkoušení SET vybrana = 'b' WHERE cislo = 1"));
        // The evaluation window must see this case's rows, so the Testy_zkoušení recordset is
        // closed and run again after every update.
        Zavri_recordset(QStringLiteral("Testy_zkoušení"));
        DE1().run(QStringLiteral("Testy_zkoušení"));
        frmTestyVyhodnoceni* v = frmTestyVyhodnoceni::open(*main);
        EXPECT_EQ(v->txtCelkem()->text(), QStringLiteral("6"));
        EXPECT_EQ(v->txtSpravne()->text(), QString::number(6 - c.wrong));
        EXPECT_EQ(v->txtChybne()->text(), QString::number(c.wrong));
        EXPECT_EQ(v->lblHodnoceni()->text(), QString::fromUtf8(c.verdict));
        v->OKButton_Click();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TestWindow, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, Examination, bothEngines(), engineTestName);

// ---- laws

class LawsWindow : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        main->mnuPravni_predpisy_Click();
        w = frmZakony::instance();
        ASSERT_NE(w, nullptr);
    }
    // Moves the grid's recordset to a row (0-based); the grid reports the change of cell.
    void moveTo(int row) { w->grdZakony()->recordset()->setAbsolutePosition(row + 1); }
    frmZakony* w = nullptr;
};

TEST_P(LawsWindow, CategoryListsItsLawsAndEachRowShowsItsOwnText)
{
    EXPECT_EQ(w->cboRozcleneni()->Text(), QString::fromUtf8(frmZakony::kInitialText));
    EXPECT_EQ(w->cboRozcleneni()->count(), 3);
    w->cboRozcleneni()->setText(QStringLiteral("Zákony (ukázka)"));
    ASSERT_EQ(w->grdZakony()->recordset()->RecordCount(), 2);
    // The grid starts on row 0, so moving away and back gives row 0 a real change.
    moveTo(1);
    moveTo(0);
    EXPECT_TRUE(w->Web1()->toPlainText().contains(QStringLiteral("Ukázkový předpis A"))) << w->Web1()->toPlainText().toStdString();
    moveTo(1);
    EXPECT_TRUE(w->Web1()->toPlainText().contains(QStringLiteral("Ukázkový předpis B"))) << w->Web1()->toPlainText().toStdString();
    EXPECT_EQ(w->lblStav()->text(), QStringLiteral(" "));
    QFile page(w->pageFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The page file must end with "</html>" and CRLF.
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).endsWith(QStringLiteral("</html>\r\n")));
    page.close();
    w->close();
    // Closing deletes zakon.htm from the folder.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("zakon.htm")))) << "removed on close";
}

TEST_P(LawsWindow, SearchFoldsCaseAndNullTextShowsAPlaceholder)
{
    // Leading spaces and capitals still find the single matching law; its Null text shows the
    // placeholder.
    w->cboRozcleneni()->setText(QStringLiteral("  UKÁZKOVÁ VYHLÁŠKA  "));
    w->cboRozcleneni_Validate();
    ASSERT_EQ(w->grdZakony()->recordset()->RecordCount(), 1);
    w->grdZakony_RowColChange(QVariant(1));
    EXPECT_EQ(w->Web1()->toPlainText().trimmed(), QStringLiteral("- bez textu -"));
    w->cboRozcleneni()->setText(QStringLiteral("Vyhlášky (ukázka)"));
    w->cboRozcleneni_Validate();   // a category: nothing more
    EXPECT_EQ(w->grdZakony()->recordset()->RecordCount(), 1);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(LawsWindow, ClosingWithoutALawRemovesNothing)
{
    // A file with another name must survive closing a window that never showed a law.
    QFile other(folder.file(QStringLiteral("jiny.htm")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    w->close();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("jiny.htm"))));
    EXPECT_TRUE(errorLog().isEmpty());
}

struct DeclaredCharset {
    const char* name;
    // Each page embeds the same UTF-8 sentence after a different character-set declaration, in its
    // own quoting and letter case; "none" declares nothing.
    const char* page;   // %1 stands for the Czech text
};

// A stored page reads right whatever character set it declares: the page file is UTF-8, and read in
// the declared set it shows as mojibake.
TEST_P(LawsWindow, EveryStoredTextReadsRightWhateverItsDeclaredCharacterSet)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const DeclaredCharset cases[] = {
        {"windows_1250", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\"></head>"
                         "<body><p>%1</p></body></html>"},
        {"iso_8859_2", "<html><head><meta charset=\"iso-8859-2\"></head><body>%1</body></html>"},
        {"iso_8859_2_in_capitals", "<HTML><HEAD><META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=ISO-8859-2\">"
                                   "</HEAD><BODY>%1</BODY></HTML>"},
        {"utf_8", "<html><head><meta charset=\"utf-8\"></head><body>%1</body></html>"},
        {"none", "<html><body>%1</body></html>"},
    };
    for (const DeclaredCharset& c : cases) {
        SCOPED_TRACE(c.name);
        // A heading unique to each case makes the search return exactly one law.
        const QString heading = QStringLiteral("Předpis v kódování %1").arg(QLatin1String(c.name));
        addLaw(QStringLiteral("Kódování"), heading, QString::fromUtf8(c.page).arg(czech));
        w->cboRozcleneni()->setText(heading);
        w->cboRozcleneni_Validate();
        ASSERT_EQ(w->grdZakony()->recordset()->RecordCount(), 1);
        w->grdZakony_RowColChange(QVariant(1));
        EXPECT_EQ(w->Web1()->toPlainText().trimmed(), czech);
    }
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LawsWindow, bothEngines(), engineTestName);

// ---- standards

TEST(Amendments, TrimmedAndJoined)
{
    // Each part is trimmed and parts join with ", "; an empty list gives an empty string.
    EXPECT_EQ(joinedAmendments({QStringLiteral("A"), QStringLiteral("  B "), QStringLiteral("C")}), QStringLiteral("A, B, C"));
    EXPECT_EQ(joinedAmendments({QStringLiteral("A")}), QStringLiteral("A"));
    EXPECT_EQ(joinedAmendments({}), QString());
}

class StandardsWindow : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        main->mnuNormy_Click();
        w = frmTechnicke_normy::instance();
        ASSERT_NE(w, nullptr);
    }
    frmTechnicke_normy* w = nullptr;
};

TEST_P(StandardsWindow, GroupThenDetailsThenSearch)
{
    // Before any group is chosen the amendments label reads "žádné" and the combo shows its
    // prompt.
    EXPECT_EQ(w->lblZmeny()->text(), QStringLiteral("žádné"));
    EXPECT_EQ(w->cboSkupina()->Text(), QStringLiteral("-vyberte skupinu-"));
    w->cboSkupina()->setText(QStringLiteral("ČSN 69 (ukázka)"));
    EXPECT_EQ(w->lblPopis()->text(), QStringLiteral("Ukázková skupina: tlakové nádoby"));
    ASSERT_EQ(w->grdNormy()->recordset()->RecordCount(), 2);
    w->grdNormy()->recordset()->MoveFirst();
    // Focus on the first standard loads its amendments, two harmonisations and its comment.
    w->grdNormy_GotFocus();
    EXPECT_EQ(w->lblZmeny()->text(), QStringLiteral("Z1 (ukázka), Z2 (ukázka)"));
    EXPECT_EQ(w->grdHarmonizace()->recordset()->RecordCount(), 2);
    EXPECT_EQ(w->txtKomentare()->toPlainText(), QStringLiteral("Ukázkový komentář k části 1."));
    w->grdNormy()->recordset()->MoveNext();
    w->grdNormy_RowColChange(QVariant(1));
    // A standard without amendments empties the label instead of showing "žádné"; a Null comment
    // empties the box and no harmonisations are listed.
    EXPECT_EQ(w->lblZmeny()->text(), QString()) << "none: empty, not žádné";
    EXPECT_EQ(w->txtKomentare()->toPlainText(), QString()) << "a Null comment empties the box";
    EXPECT_EQ(w->grdHarmonizace()->recordset()->RecordCount(), 0);

    w->cboSkupina()->setText(QStringLiteral("  kotle "));
    // Free text that names no group is searched after trimming, and the description label shows "-
    // výběr -".
    w->cboSkupina_Validate();
    EXPECT_EQ(w->lblPopis()->text(), QStringLiteral("- výběr -"));
    ASSERT_EQ(w->grdNormy()->recordset()->RecordCount(), 1);
    EXPECT_EQ(w->grdNormy()->recordset()->field(QStringLiteral("cislo_csn_cele")).toString(), QStringLiteral("UKÁZKA 06 0001"));

    w->cboSkupina()->setText(QStringLiteral("ČSN 07 (ukázka)"));
    // A group with a Null description empties the label and lists no standards.
    EXPECT_EQ(w->lblPopis()->text(), QString()) << "a Null description";
    EXPECT_EQ(w->grdNormy()->recordset()->RecordCount(), 0);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, StandardsWindow, bothEngines(), engineTestName);

}  // namespace
