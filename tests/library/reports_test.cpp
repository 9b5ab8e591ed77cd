/*
 * Checks the four question-test report layouts and how the test window prints them. A
 * value-parameterised suite runs each layout factory in kLayouts through the same page-setup and
 * PDF-text checks. Single tests fill one report with synthetic rows from testRows. They then
 * either lay it out and read item rectangles or joined item lines, or export it and search its
 * flattened PDF text. The window tests drive frmTesty through its click handlers in a user's
 * order: count, draw, audience, print. They then inspect every ReportPreview top-level widget and
 * are instantiated with bothEngines().
 */
#include "WindowFixture.h"

#include "library/TestDraw.h"
#include "library/TestReports.h"
#include "library/frmTesty.h"
#include "platform/RuntimeError.h"
#include "platform/report/ReportRenderer.h"
#include "report/ReportTestKit.h"

#include <QRadioButton>
#include <QLineEdit>

using namespace report;

namespace {

using Factory = DataReport (*)();

// One row per report: the factory, the report width and caption it must have, and a title that
// must appear in its exported text; name becomes the parameter suffix of each test.
struct LayoutCase {
    const char* name;
    Factory make;
    int width;
    const char* caption;
    const char* title;
};

// The two question sheets share width and caption and differ only in their title, so only the
// title check tells them apart.
const LayoutCase kLayouts[] = {
    {"inspectors_sheet", library::rptTestyOtazky_revizaci, 9014, "Testové otázky", "TEST PRO REVIZNÍ TECHNIKY TNS"},
    {"staff_sheet", library::rptTestyOtazky_obsluhy, 9014, "Testové otázky", "TEST PRO OBSLUHY TNS"},
    {"answer_key", library::rptTestyOdpovedi, 9000, "Testové otázky - odpovědi", "Správné odpovědi"},
    {"evaluation", library::rptTestyZkouseni, 8790, "Testové otázky", "Vyhodnocení testu"},
};

// Test rows as the work table gives them: cislo 1..n, question i, key "b", answer as given.
std::shared_ptr<TableData> testRows(int n, const QString& answer = QString(), const QString& longText = QString())
{
    // Column order below must match these values, seven for seven; spravna is always "b", which
    // the answer-key test relies on.
    QList<QVariantList> rows;
    // Only row 1 takes longText, and only when it is non-empty; every other row is "Otázka i",
    // which later checks find printed as "i) Otázka i".
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{i, i == 1 && !longText.isEmpty() ? longText : QStringLiteral("Otázka %1").arg(i),
                             QStringLiteral("odpověď %1a").arg(i), QStringLiteral("odpověď %1b").arg(i),
                             QStringLiteral("odpověď %1c").arg(i), QStringLiteral("b"), answer};
    return std::make_shared<TableData>(QStringList{"cislo", "otazka", "odpoved1", "odpoved2", "odpoved3", "spravna",
                                                   "vybrana"},
                                       rows);
}

// Extracted PDF text breaks where the layout wraps, so newlines become spaces and simplified()
// collapses each run of whitespace to one space; "a) odpověď 1a\n  b)" becomes "a) odpověď 1a b)"
// and contains() still matches.
QString flat(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// folder gives each parameterised test its own temporary directory for exported PDFs.
class TestLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    TempFolder folder;
};

// The report default font is Arial, yet every control's own font must be Times New Roman; the
// streamed control name shows which one failed. The left margin must equal centredLeftMargin for
// the A4 short side and this report's width, so a change of width must move the margin too.
TEST_P(TestLayout, A4PortraitCentredTimesNewRoman)
{
    const DataReport r = GetParam().make();
    EXPECT_EQ(r.reportWidth(), GetParam().width);
    EXPECT_EQ(r.caption(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(r.pageSetup().orientation, QPageLayout::Portrait);
    EXPECT_EQ(r.pageSetup().leftMargin, centredLeftMargin(a4ShortSide, GetParam().width));
    EXPECT_EQ(r.font().name, QStringLiteral("Arial"));
    for (const ReportSection& s : r.sections())
        for (const ReportControl& c : s.controls())
            EXPECT_EQ(c.font->name, QStringLiteral("Times New Roman")) << c.name.toStdString();
}

// Three rows are exported and each must appear as its number, ") " and the question text side by
// side.
TEST_P(TestLayout, PrintsTitleAndEveryQuestionOfTheTest)
{
    DataReport r = GetParam().make();
    r.setData(testRows(3));
    const QString pdf = folder.file(QStringLiteral("test.pdf"));
    r.exportPdf(pdf);
    const QString text = flat(reporttest::pdfText(pdf));
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().title))) << text.toStdString();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("%1) Otázka %1").arg(i))) << text.toStdString();
}

// The lambda names each instance after its case, so a failure reads ".../staff_sheet" rather than
// "/1".
INSTANTIATE_TEST_SUITE_P(Layouts, TestLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Twelve rows must fill exactly two pages, and the ASSERT stops the loop, which assumes two. Each
// page must repeat "strana p z 2", both signature labels and a 37-dot line, so these print on
// every page and not once per report.
TEST(QuestionSheet, EveryPageCarriesItsNumberAndTheSignatureLines)
{
    TempFolder folder;
    DataReport r = library::rptTestyOtazky_obsluhy();
    r.setData(testRows(12));
    const QString pdf = folder.file(QStringLiteral("sheet.pdf"));
    r.exportPdf(pdf);
    ASSERT_EQ(reporttest::pdfPageCount(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QString text = flat(reporttest::pdfText(pdf, page));
        EXPECT_TRUE(text.contains(QStringLiteral("strana %1 z 2").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Datum zkoušky"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Zkoušená osoba"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString(37, QLatin1Char('.'))));
    }
    // Question 1's three answers must follow it in a), b), c) order on one flattened line.
    const QString first = flat(reporttest::pdfText(pdf, 1));
    EXPECT_TRUE(first.contains(QStringLiteral("a) odpověď 1a b) odpověď 1b c) odpověď 1c"))) << first.toStdString();
}

TEST(QuestionSheet, LongQuestionGrowsAndPushesTheAnswersDown)
{
    // The 40 'x' characters are each replaced by "slovo ", giving forty words that must wrap
    // inside the question box.
    const QString longText = QStringLiteral("Velmi dlouhá otázka ") + QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("slovo "));
    DataReport r = library::rptTestyOtazky_revizaci();
    r.setData(testRows(1, QString(), longText));
    // layOut() gives item rectangles without exporting a PDF.
    const PageLayout pages = r.layOut();
    QRect question, answerA;
    // Items are picked by control name: txtotazka for the question box and Label1 for the a)
    // label, which the messages below rely on.
    for (const PageItem& item : pages.pages.at(0).items) {
        if (item.name == QLatin1String("txtotazka"))
            question = item.rect;
        if (item.name == QLatin1String("Label1"))
            answerA = item.rect;
    }
    EXPECT_GT(question.height(), 240) << "the box grew";
    // Traced: a box at top 1000 grown to height 720 has bottom() 1719, so a) must start at 1719 -
    // 240 + 284 = 1763 or lower; the label keeps its offset from the bottom of the grown box.
    EXPECT_GE(answerA.top(), question.bottom() - 240 + 284) << "a) moved down with it";
}

TEST(Evaluation, UnansweredQuestionPrintsNoLetter)
{
    DataReport r = library::rptTestyZkouseni();
    // Empty vybrana: every row is unanswered.
    r.setData(testRows(2, QString()));
    QStringList keys, answers;
    const PageLayout pages = r.layOut();
    for (const PageItem& item : pages.pages.at(0).items) {
        // Wrapped values come as several lines, so each item's lines are joined before comparing;
        // txtodpoved2 must carry the key and txtodpoved1 the chosen answer.
        if (item.name == QLatin1String("txtodpoved2"))
            keys << item.lines.join(QString());
        if (item.name == QLatin1String("txtodpoved1"))
            answers << item.lines.join(QString());
    }
    EXPECT_EQ(keys, (QStringList{"b", "b"}));
    EXPECT_EQ(answers, (QStringList{"", ""}));
    // describePages flattens every item on the pages into strings, so the summary label and the
    // absent verdict can be searched in one text.
    const QString all = reporttest::describePages(pages).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Odpovězeno:")));
    EXPECT_FALSE(all.contains(QStringLiteral("Výborně"))) << "no verdict on the printout";
}

TEST(AnswerKey, LetterFollowedByParenthesis)
{
    TempFolder folder;
    DataReport r = library::rptTestyOdpovedi();
    r.setData(testRows(1));
    const QString pdf = folder.file(QStringLiteral("key.pdf"));
    r.exportPdf(pdf);
    const QString text = flat(reporttest::pdfText(pdf));
    // The key prints the question followed only by the correct letter and ")"; no answer text such
    // as "odpověď 1a" may appear.
    EXPECT_TRUE(text.contains(QStringLiteral("1) Otázka 1 b)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("odpověď 1a")));
}

// ---- the test window prints the sheet of the audience chosen when printing

using PrintFromWindow = LibraryWindowTest;

// The audience switches to Option2 after the draw (Command1) and before both prints (Command2,
// Command3). The sheet must show the staff title, so the audience is read when printing, not when
// drawing.
TEST_P(PrintFromWindow, SheetFollowsTheAudienceAtPrintTime)
{
    main->mnuTesty_Click();
    frmTesty* w = frmTesty::instance();
    w->txtPocOtazek()->setText(QStringLiteral("3"));
    w->Command1_Click();
    w->Option2()->setChecked(true);
    w->Option2_Click();
    w->Command2_Click();
    w->Command3_Click();
    QStringList shown;
    // Each preview becomes "title: page descriptions"; filtering on "TEST PRO" finds the sheet,
    // and the caption prefix proves it is the question sheet.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ReportPreview*>(t))
            shown << p->windowTitle() + QStringLiteral(": ") + reporttest::describePages(p->pages()).join(QLatin1Char(' '));
    // Exactly two previews must be open: the question sheet and the answer key.
    ASSERT_EQ(shown.size(), 2);
    const QString sheet = shown.filter(QStringLiteral("TEST PRO")).value(0);
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("Testové otázky:"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("TEST PRO OBSLUHY TNS"))) << "the audience chosen at print time";
    EXPECT_EQ(shown.filter(QStringLiteral("Testové otázky - odpovědi: page 1")).size(), 1);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Another workstation draws between this draw's rewrite and its read, and again before the
// prints: the sheets printed the table read afresh, another workstation's test.
TEST_P(PrintFromWindow, SheetsPrintTheTestDrawnHereWhateverAnotherWorkstationDraws)
{
    // The bank holds two staff questions and one inspector-only question, so any print showing the
    // inspector-only text came from the other draw.
    execute(QStringLiteral("DELETE FROM testy_otázky"));
    addQuestion(QStringLiteral("Otázka pro obsluhu 1"), true);
    addQuestion(QStringLiteral("Otázka pro obsluhu 2"), true);
    addQuestion(QStringLiteral("Otázka jen pro revizní techniky"), false);
    // The competing draw runs on a separate connection from the window's.
    QSqlDatabase other = database().openConnectionThatNeverWaits();
    library::DrawRequest theirs;   // inspectors: every question
    theirs.n = 3;
    const auto drawThere = [&] {
        // The generator yields (i % 3) / 3, that is 0, 1/3, 2/3, 0, …, so the other draw is the
        // same on every run.
        return library::drawTest(other, theirs, [i = 0]() mutable { return (i++ % 3) / 3.0; }).outcome;
    };
    QStringList attempts;
    // The hook acts only on the "Testy_zkoušení" command, while this window's draw is in progress.
    // A draw from the other connection there must be refused, and a RuntimeError is caught and
    // logged as "refused: " plus its description, so it never leaves the hook.
    DE1().setCommandHook([&](const QString& command) {
        if (command != QStringLiteral("Testy_zkoušení"))
            return;
        try {
            drawThere();
            attempts << QStringLiteral("written");
        } catch (const RuntimeError& e) {
            attempts << QStringLiteral("refused: ") + e.description();
        }
    });
    main->mnuTesty_Click();
    frmTesty* w = frmTesty::instance();
    w->Option2()->setChecked(true);
    w->Option2_Click();
    w->txtPocOtazek()->setText(QStringLiteral("2"));
    w->Command1_Click();
    // Clearing the hook keeps later runs of the command from drawing again; exactly one attempt
    // must have been logged.
    DE1().setCommandHook({});
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_TRUE(attempts[0].startsWith(QStringLiteral("refused"))) << attempts[0].toStdString();
    // After this draw finishes, the other draw succeeds and replaces the table with its three
    // rows. The sheets below can show this window's two staff questions only if they do not print
    // the table's current rows.
    ASSERT_EQ(drawThere(), library::DrawOutcome::Drawn) << "the other test follows";
    EXPECT_EQ(count(QStringLiteral("testy_zkoušení")), 3);

    w->Command2_Click();
    w->Command3_Click();
    int printed = 0;
    // Each preview is written to its own file, print1.pdf then print2.pdf, and both must show the
    // staff questions and not the inspector-only one.
    for (QWidget* t : QApplication::topLevelWidgets()) {
        auto* p = qobject_cast<ReportPreview*>(t);
        if (!p)
            continue;
        const QString pdf = folder.file(QStringLiteral("print%1.pdf").arg(++printed));
        writePdf(p->pages(), pdf);
        const QString text = flat(reporttest::pdfText(pdf));
        EXPECT_TRUE(text.contains(QStringLiteral("1) Otázka pro obsluhu 1"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2) Otázka pro obsluhu 2"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("jen pro revizní techniky"))) << text.toStdString();
    }
    EXPECT_EQ(printed, 2);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintFromWindow, bothEngines(), engineTestName);

}  // namespace
