/*
 * Tests the inspection-plan window: its opening state, the switch between planning by centre and
 * by inspector, the checks "&Tisk" makes before printing, the printout of each mode, failures, and
 * writes from another connection while printing. The fixture adds inspector 40000 and assigns him
 * to the register's centre. It also records an inspection of the first space, then opens the
 * window from the menu. Tests set combos, option buttons and the year and month boxes, press Tisk,
 * and read the visible previews keyed by title together with the revize_plan table. Command hooks
 * on DE1 let a test run another connection's work when a named command runs during the print.
 */
#include "DesktopFixture.h"
#include "planning/PlanningCommands.h"
#include "planning/frmRevizePlan.h"
#include "platform/widgets/DataCombo.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "report/ReportTestKit.h"

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

using namespace registerfixture;

namespace {

// The plan window from the menu over the desktop's small register, today 20.12.2003. The
// centre Kotelna is looked after by the inspector Novák Jan (id 40,000); E-1 had its operating
// inspection on 5.3.2004, printed and invoiced.
class PlanWindow : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        if (HasFatalFailure())
            return;
        QSqlDatabase db = tdb_->db();
        // The id 40000 lies above the 16-bit signed range, which one printout test below relies
        // on.
        addInspector(db, 40000, QStringLiteral("Novák"), QStringLiteral("Jan"));
        // The register's one centre is given the new inspector, so planning by inspector finds its
        // vessels.
        setCentreInspector(db, scalarOf(db, QStringLiteral("SELECT id FROM strediska")).toInt(), 40000);
        const qint32 firstSpace = scalarOf(db, QStringLiteral("SELECT MIN(id) FROM tns_prostory")).toInt();
        // The inspection covers the lowest-numbered space; the two trues mark it printed and
        // invoiced, which the plan shows as "TF".
        addInspection(db, QDate(2004, 3, 5), QStringLiteral("Provozní revize"), {firstSpace}, true, true);
        makeDesktop();
        registerPlanning(*main_, desktop_.get());
        main_->mnuRevizePlan_Click();
        window_ = frmRevizePlan::instance();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        if (window_)
            window_->close();
        closePreviews();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopFixture::TearDown();
    }

    // Only visible previews count, so previews closed earlier are not reported again.
    static QList<report::ReportPreview*> previews()
    {
        QList<report::ReportPreview*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible())
                shown << p;
        return shown;
    }
    static void closePreviews()
    {
        for (report::ReportPreview* p : previews())
            p->close();
    }

    void chooseCentre()
    {
        window_->cboProvozovatel()->setText(QStringLiteral("Teplárna"));
        window_->cboStredisko()->setText(QStringLiteral("Kotelna"));
    }
    void chooseInspector()
    {
        window_->optRevizak()->click();
        window_->cboRevizak()->setText(QStringLiteral("Novák Jan"));
    }

    // Presses "&Tisk"; the previews it opened by caption, their pages kept.
    QMap<QString, report::PageLayout> print(ScriptedDialogs& dialogs)
    {
        // Closes older previews first, so the map holds only what this click opened.
        closePreviews();
        window_->Tisk()->click();
        QMap<QString, report::PageLayout> shown;
        for (report::ReportPreview* p : previews())
            shown.insert(p->windowTitle(), p->pages());
        // Every queued answer must have been used, so a message the print failed to show is caught
        // here.
        EXPECT_EQ(dialogs.remaining(), 0);
        return shown;
    }
    QMap<QString, report::PageLayout> print()
    {
        // No answers are queued, for prints that must show no message.
        ScriptedDialogs dialogs;
        return print(dialogs);
    }

    static QString textOf(const report::PageLayout& pages, const char* name)
    {
        const report::PageItem* item = pages.pages.isEmpty() ? nullptr : pages.pages[0].find(QLatin1String(name));
        return item ? item->text() : QStringLiteral("<none>");
    }
    static QStringList column(const report::PageLayout& pages, const char* name)
    {
        // Gathers the named item from every page in order, one entry per row printed.
        QStringList texts;
        for (const report::Page& page : pages.pages)
            for (const report::PageItem* item : page.findAll(QLatin1String(name)))
                texts << item->text();
        return texts;
    }

    // The number of rows the last print wrote to revize_plan.
    int planRows() { return scalarOf(tdb_->db(), QStringLiteral("SELECT COUNT(*) FROM revize_plan")).toInt(); }

    frmRevizePlan* window_ = nullptr;
};

TEST_F(PlanWindow, OpensByCentreWithThisYearAndMonthAndTheInspectorBoxesOff)
{
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Plán revizí"));
    EXPECT_TRUE(window_->parentWidget()->isMaximized()) << "the menu shows it maximised";
    // All four year boxes start at the fixture's year 2003, and the month at 12.
    for (QLineEdit* year : {window_->txtPRok(), window_->txtPDlouhodobyRok(), window_->txtRRok1(), window_->txtRRok2()})
        EXPECT_EQ(year->text(), QStringLiteral("2003"));
    EXPECT_EQ(window_->txtRMesic2()->text(), QStringLiteral("12"));
    EXPECT_TRUE(window_->optStredisko()->isChecked());
    EXPECT_TRUE(window_->optPRok()->isChecked());
    EXPECT_TRUE(window_->optRRocni()->isChecked());
    EXPECT_TRUE(window_->optEvCis()->isChecked());
    EXPECT_TRUE(window_->cboStredisko()->isEnabled());
    EXPECT_FALSE(window_->cboRevizak()->isEnabled());
    EXPECT_FALSE(window_->txtRRok1()->isEnabled());
    EXPECT_TRUE(window_->optRMesicni()->isEnabled()) << "as designed until the first switch";
    QApplication::processEvents();
    // Focus starts on the centre option once events have run.
    EXPECT_EQ(QApplication::focusWidget(), window_->optStredisko());
    EXPECT_EQ(window_->txtPRok()->maxLength(), 4);
    EXPECT_EQ(window_->txtRMesic2()->maxLength(), 2);
}

// The mode switch enables one side's controls, disables the other's, and clears no choice on
// either side.
TEST_F(PlanWindow, ModeSwitchEnablesOneSideAndKeepsEveryChoice)
{
    chooseCentre();
    window_->txtPRok()->setText(QStringLiteral("1999"));
    window_->optRevizak()->click();
    EXPECT_FALSE(window_->cboProvozovatel()->isEnabled());
    EXPECT_FALSE(window_->optPPrehled()->isEnabled());
    EXPECT_FALSE(window_->txtPDlouhodobyRok()->isEnabled());
    EXPECT_TRUE(window_->cboRevizak()->isEnabled());
    EXPECT_TRUE(window_->txtRMesic2()->isEnabled());
    // The order option is shared, so it stays enabled in both modes.
    EXPECT_TRUE(window_->optEvCis()->isEnabled()) << "the order serves both modes";
    window_->cboRevizak()->setText(QStringLiteral("Novák Jan"));
    EXPECT_TRUE(window_->optRevizak()->isChecked());
    EXPECT_FALSE(window_->optStredisko()->isChecked());
    // Each option group keeps its own choice, so the plan kind stays selected after the switch.
    EXPECT_TRUE(window_->optPRok()->isChecked()) << "each group keeps its own choice";

    window_->optStredisko()->click();
    EXPECT_FALSE(window_->optRRocni()->isEnabled());
    EXPECT_FALSE(window_->cboRevizak()->isEnabled());
    EXPECT_TRUE(window_->txtPRok()->isEnabled());
    EXPECT_EQ(window_->cboStredisko()->Text(), QStringLiteral("Kotelna"));
    EXPECT_EQ(window_->cboRevizak()->Text(), QStringLiteral("Novák Jan"));
    EXPECT_EQ(window_->txtPRok()->text(), QStringLiteral("1999"));
    // The click handler is recorded in the event queue that FrontaUdalosti lists.
    EXPECT_TRUE(FrontaUdalosti().VypisFronty().contains(QStringLiteral("FrmRevizePlan.optStredisko_Click()")));
}

TEST_F(PlanWindow, OperatorChoiceReloadsTheCentresAndAnUnknownOneIsRefused)
{
    window_->cboProvozovatel()->setText(QStringLiteral("Teplárna"));
    EXPECT_EQ(window_->cboStredisko()->count(), 1);
    window_->cboStredisko()->setText(QStringLiteral("Kotelna"));
    ScriptedDialogs dialogs;
    // One OK answer for the refusal of the unknown operator.
    dialogs.answer(dialogs::vbOK);
    window_->cboProvozovatel()->setText(QStringLiteral("Nikdo"));
    EXPECT_EQ(dialogs.messages(), QStringList{"Tento provozovatel není v evidenci"});
    EXPECT_EQ(dialogs.asked().value(0).style, dialogs::vbOKOnly);
    // The refusal leaves the earlier centre choice in place.
    EXPECT_EQ(window_->cboStredisko()->Text(), QStringLiteral("Kotelna"));
}

// ---- the checks of "&Tisk"

struct CheckCase {
    const char* name;
    bool byInspector;
    const char* kind;       // the option of the plan kind
    bool chooseCentre;
    bool chooseInspector;
    const char* year;
    const char* month;
    const char* message;    // "" when the plan is printed
    const char* title;
};

const char* const kNoCentre = "Nebylo zadáno středisko, nelze pokračovat.";
const char* const kNoInspector = "Nebylo vybrán revizní technik, nelze pokračovat.";
const char* const kBadValue = "Zadaná hodnota je nepřípustná.";
const char* const kIncomplete = "Neúplné zadání";
const char* const kWrong = "Chybné zadání";

// The order of the checks shows in these cases: by centre, a missing centre is reported before a
// bad year; by inspector, a bad year or month comes before a missing inspector. The overview reads
// no year, the annual plan by inspector reads no month, year 0 is refused and "01" is accepted.
const CheckCase kChecks[] = {
    {"NoCentreBeforeABadYear", false, "optPRok", false, false, "rok", "1", kNoCentre, kIncomplete},
    {"NoCentreInTheOverview", false, "optPPrehled", false, false, "2004", "1", kNoCentre, kIncomplete},
    {"BadAnnualYear", false, "optPRok", true, false, "20x4", "1", kBadValue, kWrong},
    {"BadLongTermYear", false, "optPDlouhodoby", true, false, "", "1", kBadValue, kWrong},
    {"YearZero", false, "optPRok", true, false, "0", "1", kBadValue, kWrong},
    {"OverviewNeedsNoYear", false, "optPPrehled", true, false, "x", "1", "", ""},
    {"BadYearBeforeNoInspector", true, "optRRocni", false, false, "x", "1", kBadValue, kWrong},
    {"NoInspector", true, "optRRocni", false, false, "2004", "1", kNoInspector, kIncomplete},
    {"BadMonthBeforeNoInspector", true, "optRMesicni", false, false, "2004", "m", kBadValue, kWrong},
    {"MonthWithLeadingZero", true, "optRMesicni", false, true, "2004", "01", "", ""},
    {"AnnualByInspector", true, "optRRocni", false, true, "2004", "m", "", ""},
};

class PlanChecks : public PlanWindow, public testing::WithParamInterface<CheckCase> {};

TEST_P(PlanChecks, RefuseBeforeAnythingChanges)
{
    const CheckCase& c = GetParam();
    QSqlQuery q(tdb_->db());
    // A marker row shows whether the print rewrote revize_plan: it survives a refusal and is gone
    // after a print.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO revize_plan (porcis) VALUES ('předchozí')")));
    if (c.chooseCentre)
        chooseCentre();
    if (c.byInspector)
        window_->optRevizak()->click();
    if (c.chooseInspector)
        window_->cboRevizak()->setText(QStringLiteral("Novák Jan"));
    // The option is found by its object name and checked directly, without a click.
    window_->findChild<QRadioButton*>(QLatin1String(c.kind))->setChecked(true);
    // All four boxes get the same year, so whichever box the mode reads gets the case's value.
    for (QLineEdit* year : {window_->txtPRok(), window_->txtPDlouhodobyRok(), window_->txtRRok1(), window_->txtRRok2()})
        year->setText(QString::fromUtf8(c.year));
    window_->txtRMesic2()->setText(QString::fromUtf8(c.month));

    ScriptedDialogs dialogs;
    // An empty message marks a case that must print.
    const bool refused = *c.message != '\0';
    if (refused)
        dialogs.answer(dialogs::vbOK);
    const auto shown = print(dialogs);
    if (refused) {
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.asked()[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(dialogs.asked()[0].style, dialogs::vbExclamation);
        EXPECT_TRUE(shown.isEmpty());
        // A refusal comes before any write, so the marker is still the only content of the table.
        EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT porcis FROM revize_plan")).toString(),
                  QStringLiteral("předchozí"));
    } else {
        EXPECT_EQ(shown.size(), 1);
        EXPECT_EQ(scalarOf(tdb_->db(), QStringLiteral("SELECT COUNT(*) FROM revize_plan WHERE porcis = 'předchozí'"))
                      .toInt(),
                  0);
    }
    // The wait cursor is restored on both paths, and the window stays open.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
    EXPECT_EQ(frmRevizePlan::instance(), window_) << "the window stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanChecks, testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the printouts of the five modes

TEST_F(PlanWindow, AnnualPlanOfTheCentre)
{
    chooseCentre();
    window_->txtPRok()->setText(QStringLiteral("2004"));
    const auto shown = print();
    // The annual plan opens one preview, titled "Sestava".
    ASSERT_EQ(shown.keys(), QStringList{"Sestava"});
    const report::PageLayout& pages = shown.first();
    EXPECT_EQ(pages.setup.orientation, QPageLayout::Landscape);
    EXPECT_EQ(textOf(pages, "lblRok1"), QStringLiteral("2004"));
    EXPECT_EQ(textOf(pages, "lbl_p_nazev"), QStringLiteral("Teplárna"));
    EXPECT_EQ(textOf(pages, "lbl_s_nazev"), QStringLiteral("Kotelna"));
    // Both vessels of the centre are printed, in evidence-number order (the default option).
    EXPECT_EQ(column(pages, "txtporcis"), (QStringList{"E-1", "E-2"}));
    // A kind with neither a date nor a period is not periodic: "X".
    EXPECT_EQ(column(pages, "txtr1p"), (QStringList{"5/3TF", "X"}));
    // The second vessel's kind falls due in the first year, printed as " 1".
    EXPECT_EQ(column(pages, "txtr1v"), (QStringList{"X", " 1"}));
    // The annual plan has no initial-inspection column.
    EXPECT_EQ(textOf(pages, "txtvychozi"), QStringLiteral("<none>")) << "no initial-inspection column";
}

TEST_F(PlanWindow, LongTermPlanOpensBothPartsWithElevenYears)
{
    chooseCentre();
    window_->optPDlouhodoby()->setChecked(true);
    window_->txtPDlouhodobyRok()->setText(QStringLiteral("2004"));
    const auto shown = print();
    // Eleven years split over two previews whose titles differ even in spacing: years one to six
    // (2004–2009) in the first, seven to eleven (2010–2014) in the second.
    ASSERT_EQ(shown.keys(), (QStringList{"Sestava - 1. díl", "Sestava - 2.díl"}));
    const report::PageLayout& first = shown.value(QStringLiteral("Sestava - 1. díl"));
    const report::PageLayout& second = shown.value(QStringLiteral("Sestava - 2.díl"));
    EXPECT_EQ(textOf(first, "lblRok1"), QStringLiteral("2004"));
    EXPECT_EQ(textOf(first, "lblRok6"), QStringLiteral("2009"));
    EXPECT_EQ(textOf(second, "lblRok7"), QStringLiteral("2010"));
    EXPECT_EQ(textOf(second, "lblRok11"), QStringLiteral("2014"));
    EXPECT_EQ(textOf(first, "lblRok7"), QStringLiteral("<none>"));
    EXPECT_EQ(column(first, "txtr2p"), (QStringList{" 3", "X"})) << "a period after the inspection of 5.3.2004";
    EXPECT_EQ(column(second, "txtr11v"), (QStringList{"X", " 1"}));
    // The legend is printed only under the second part.
    EXPECT_EQ(textOf(first, "lblLegendaT"), QStringLiteral("<none>"));
    EXPECT_EQ(textOf(second, "lblLegendaT"), QStringLiteral("T - Vytištěno"));
    EXPECT_EQ(textOf(second, "lblLegendaF"), QStringLiteral("F - Fakturováno"));
    EXPECT_EQ(textOf(second, "lblNadpis"), QStringLiteral("<none>")) << "the second part has no title";
}

TEST_F(PlanWindow, OverviewOfLastAndNextDates)
{
    chooseCentre();
    window_->optPPrehled()->setChecked(true);
    // optNazev switches the ordering to the space's name.
    window_->optNazev()->setChecked(true);
    const auto shown = print();
    ASSERT_EQ(shown.keys(), QStringList{"Sestava - přehled plánovaných revizí"});
    const report::PageLayout& pages = shown.first();
    EXPECT_EQ(column(pages, "txtprostory_nazev"), (QStringList{"dno", "plášť"})) << "ordered by the space's name";
    // Dates here are month/year; "-" marks no date.
    EXPECT_EQ(column(pages, "txtr1v"), (QStringList{"1/2003", "-"}));
    EXPECT_EQ(column(pages, "txtr2v"), (QStringList{"1/2004", "-"}));
    EXPECT_EQ(column(pages, "txtr2p"), (QStringList{"-", "12/2003"}));
    EXPECT_EQ(textOf(pages, "lbl_s_nazev"), QStringLiteral("Kotelna"));
}

TEST_F(PlanWindow, AnnualPlanOfAnInspectorAboveTheSixteenBitRange)
{
    // Planning by inspector 40000, whose id does not fit in 16 bits.
    chooseInspector();
    window_->txtRRok1()->setText(QStringLiteral("2004"));
    const auto shown = print();
    ASSERT_EQ(shown.size(), 1);
    const report::PageLayout& pages = shown.first();
    EXPECT_EQ(textOf(pages, "lblRok1"), QStringLiteral("2004"));
    EXPECT_EQ(textOf(pages, "lbl_revizak_jmeno"), QStringLiteral("Novák Jan"));
    // The inspector's plan has no operator header; the operator's name is printed on each row
    // instead.
    EXPECT_EQ(textOf(pages, "lbl_p_nazev"), QStringLiteral("<none>"));
    EXPECT_EQ(column(pages, "txtporcis"), (QStringList{"E-1", "E-2"}));
    EXPECT_EQ(column(pages, "txtpnazev"), (QStringList{"Teplárna", "Teplárna"}));
}

// month is typed into txtRMesic2; heading is the expected month heading; rows are the evidence
// numbers expected, which is also the number of rows written to the table.
struct MonthCase {
    const char* name;
    const char* month;
    const char* heading;
    QStringList rows;
};

class PlanMonths : public PlanWindow, public testing::WithParamInterface<MonthCase> {};

// A performed inspection never makes a row pass: E-1 is due in December but was done in March.
TEST_P(PlanMonths, KeepOnlyTheRowsDueInTheMonth)
{
    chooseInspector();
    window_->optRMesicni()->setChecked(true);
    window_->txtRMesic2()->setText(QString::fromUtf8(GetParam().month));
    window_->txtRRok2()->setText(QStringLiteral("2004"));
    const auto shown = print();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(textOf(shown.first(), "lblMesic"), QString::fromUtf8(GetParam().heading));
    EXPECT_EQ(column(shown.first(), "txtporcis"), GetParam().rows);
    EXPECT_EQ(planRows(), GetParam().rows.size());
}

// "01" takes its leading zero; month 13 gives an empty month name in the heading and no rows.
INSTANTIATE_TEST_SUITE_P(Cases, PlanMonths,
                         testing::Values(MonthCase{"January", "01", "LEDEN  2004", {"E-2"}},
                                         MonthCase{"March", "3", "BŘEZEN  2004", {}},
                                         MonthCase{"December", "12", "PROSINEC  2004", {}},
                                         MonthCase{"Thirteen", "13", "  2004", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A month the heading cannot take, or a failed write, ends the run in the log without a report.
TEST_F(PlanWindow, FailureIsLoggedWithoutAReport)
{
    chooseCentre();
    window_->txtPRok()->setText(QStringLiteral("2004"));
    QSqlQuery q(tdb_->db());
    // The trigger refuses every insert into revize_plan, so the rewrite fails.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON revize_plan "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // The failure gives no preview and leaves the cursor restored; the handler's name reaches both
    // the log file and the event queue.
    EXPECT_TRUE(print().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QFile log(folder_.path() + QStringLiteral("/velunlog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromLocal8Bit(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("frmRevizePlan.Tisk_Click()"))) << logged.toStdString();
    EXPECT_TRUE(FrontaUdalosti().VypisFronty().contains(QStringLiteral("FrmRevizePlan.Tisk_Click()")));

    // The second half repeats the run without the trigger, with a month of -1 that the heading
    // cannot take; this also ends without a report.
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TRIGGER refuse")));
    chooseInspector();
    window_->optRMesicni()->setChecked(true);
    window_->txtRMesic2()->setText(QStringLiteral("-1"));
    EXPECT_TRUE(print().isEmpty());
}

// The plan window over either engine.
class PlanWindowOnEngine : public PlanWindow, public testing::WithParamInterface<schema::Engine> {
protected:
    // Runs each test of this suite once per engine from bothEngines().
    schema::Engine engine() const override { return GetParam(); }
};

// Another workstation plans the centre Sklad between this plan's rewrite and its read: the
// printout was Sklad's vessels under the header of Kotelna.
TEST_P(PlanWindowOnEngine, PrintsTheCentresOwnPlanWhileAnotherWorkstationPlansAnother)
{
    QSqlDatabase db = tdb_->db();
    // A second operator and centre, Sklad, with one vessel S-9 whose space had an inspection in
    // June 2003, so Sklad has a plan to write.
    const qint32 sklad = addCentre(db, addOperator(db, QStringLiteral("Mlékárna")), QStringLiteral("Sklad"));
    addSpace(db, addVessel(db, sklad, QStringLiteral("S-9"), QStringLiteral("Zásobník"), QStringLiteral("V9")),
             QStringLiteral("plášť"),
             SpaceDates{QDate(2003, 6, 1), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
    planning::PlanRequest theirs;
    theirs.stredisko = sklad;
    theirs.firstYear = 2004;
    // This connection does not wait for locks, so a write that would have to wait is refused
    // instead.
    QSqlDatabase other = tdb_->openConnectionThatNeverWaits();
    QStringList attempts;
    // When this print runs its Revize_plan command, the other connection tries to write Sklad's
    // plan and records whether it got through.
    DE1().setCommandHook([&](const QString& command) {
        if (command != QLatin1String("Revize_plan"))
            return;
        try {
            planning::rebuildPlan(other, theirs);
            attempts << QStringLiteral("written");
        } catch (const RuntimeError& e) {
            attempts << QStringLiteral("refused: ") + e.description();
        }
    });
    chooseCentre();
    window_->txtPRok()->setText(QStringLiteral("2004"));
    const auto shown = print();
    DE1().setCommandHook({});

    ASSERT_EQ(attempts.size(), 1);
    // The other write is refused while this print still holds the plan it wrote.
    EXPECT_TRUE(attempts[0].startsWith(QStringLiteral("refused"))) << attempts[0].toStdString();
    ASSERT_EQ(shown.size(), 1);
    const report::PageLayout& pages = shown.first();
    const QString pdf = folder_.path() + QStringLiteral("/plan.pdf");
    report::writePdf(pages, pdf);
    // The check is made on the text of a PDF written from the pages, so only what actually prints
    // counts.
    const QString text = reporttest::pdfText(pdf).simplified();
    for (const char* wanted : {"Teplárna", "Kotelna", "E-1", "E-2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in " << text.toStdString();
    for (const char* other : {"Mlékárna", "Sklad", "S-9"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(other))) << other << " in " << text.toStdString();
    // The other workstation's plan follows once this one is read.
    EXPECT_EQ(planning::rebuildPlan(other, theirs), 1);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT porcis FROM revize_plan")).toString(), QStringLiteral("S-9"));

    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty()) {
        QImage first(1123, 794, QImage::Format_RGB32);   // A4 landscape at 15 twips a pixel
        first.fill(Qt::white);
        QPainter painter(&first);
        painter.scale(1.0 / 15, 1.0 / 15);
        report::paintPage(painter, pages.pages.first());
        painter.end();
        first.save(shots + QStringLiteral("/plan_printout_%1.png").arg(QString::fromStdString(engineName(GetParam()))));
    }
}

// Another workstation renames the centre as this plan reads the names that head it: read after
// the rewrite committed, the header named the centre as renamed, over rows of the name before.
TEST_P(PlanWindowOnEngine, HeadsThePlanWithTheCentreAsOfTheRewrite)
{
    QSqlDatabase db = tdb_->db();
    const qint32 centre = scalarOf(db, QStringLiteral("SELECT id FROM strediska")).toInt();
    QSqlDatabase other = tdb_->openConnectionThatNeverWaits();
    QStringList attempts;
    // When the command that reads the operator and centre names runs, the other connection renames
    // the centre.
    DE1().setCommandHook([&](const QString& command) {
        if (command != QLatin1String("sqlProvozovatelStrediska"))
            return;
        QSqlQuery rename(other);
        rename.prepare(QStringLiteral("UPDATE strediska SET nazev = ? WHERE id = ?"));
        rename.addBindValue(QStringLiteral("Výměníková stanice"));
        rename.addBindValue(centre);
        attempts << (rename.exec() ? QStringLiteral("written") : QStringLiteral("refused: ") + rename.lastError().text());
    });
    chooseCentre();
    window_->txtPRok()->setText(QStringLiteral("2004"));
    const auto shown = print();
    DE1().setCommandHook({});

    ASSERT_EQ(attempts.size(), 1);
    // The server lets the rename in beside the rewrite; the embedded file holds it off until the end.
    if (GetParam() == schema::Engine::PostgreSQL) {
        EXPECT_EQ(attempts[0], QStringLiteral("written"));
    }
    ASSERT_EQ(shown.size(), 1);
    const report::PageLayout& pages = shown.first();
    // The header keeps the name from the time of the rewrite, and the new name appears nowhere in
    // the PDF.
    EXPECT_EQ(textOf(pages, "lbl_s_nazev"), QStringLiteral("Kotelna"));
    const QString pdf = folder_.path() + QStringLiteral("/plan.pdf");
    report::writePdf(pages, pdf);
    const QString text = reporttest::pdfText(pdf).simplified();
    EXPECT_FALSE(text.contains(QStringLiteral("Výměníková"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PlanWindowOnEngine, bothEngines(), engineTestName);

TEST_F(PlanWindow, DesktopButtonOpensItAtDesignSizeAndStornoOrEscCloseIt)
{
    window_->txtPRok()->setText(QStringLiteral("1999"));
    // Storno closes the window; after the deferred delete no instance is left.
    window_->cmdStorno()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmRevizePlan::instance(), nullptr);

    // Button 6 on the desktop opens the window afresh, at design size instead of maximised, with
    // the year back at 2003.
    desktop_->Command1_Click(6);
    window_ = frmRevizePlan::instance();
    ASSERT_NE(window_, nullptr);
    EXPECT_FALSE(window_->parentWidget()->isMaximized());
    EXPECT_EQ(window_->txtPRok()->text(), QStringLiteral("2003")) << "opened afresh";
    desktop_->Command1_Click(6);
    EXPECT_EQ(frmRevizePlan::instance(), window_) << "an open window is only brought forward";

    // Escape in a year box closes the window as Storno does.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    window_->txtPRok()->setFocus();
    QApplication::sendEvent(window_->txtPRok(), &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmRevizePlan::instance(), nullptr);
    // Cleared so TearDown does not close a window that was already deleted.
    window_ = nullptr;
}

}  // namespace
