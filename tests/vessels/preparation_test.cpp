/*
 * Drives the preparation window, frmTNS_pruvodce, for each engine. The tests cover opening it on
 * the chosen centre, the delayed load of spaces and reports after a vessel row changes, the
 * defects overview read back as PDF text, printing a chosen report, a cancelled chooser, an empty
 * centre, and reactivation. The fixture installs a RecordingPrinter as the inspection-report
 * printer around each test, so report prints are recorded rather than made. settle runs a pending
 * timer at once. addReport builds a report with its covered spaces and defect lines. Several tests
 * use a command hook on a second connection to change data between two reads.
 */
#include "RegisterFixture.h"

#include "report/ReportTestKit.h"

#include "core/faces/ReportFaces.h"
#include "platform/report/ReportRenderer.h"
#include "support/GridPoints.h"
#include "vessels/VesselDialogs.h"
#include "vessels/frmTNS_pruvodce.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QPushButton>

namespace {

// Records what the report printing was asked for.
class RecordingPrinter : public faces::InspectionReportPrinter {
public:
    // Keeps the id and the operator name that the module holds at the moment of the call, so a
    // test can tell which operator the report was printed for; it answers true.
    bool Tisk_revizni_zpravy(qint32 ID_revize) override
    {
        printed << ID_revize;
        names << Module1().nazev_provozovatele;
        return true;
    }
    QList<qint32> printed;
    QStringList names;
};

class PreparationWindow : public RegisterWindowTest, public ::testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }

    void SetUp() override
    {
        RegisterWindowTest::SetUp();
        // If setup was skipped or failed, the printer is not installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        faces::setInspectionReportPrinter(&printer);
    }

    void TearDown() override
    {
        // Removed before the base teardown because the printer is a member of this fixture and
        // would otherwise stay installed after the fixture is gone.
        faces::setInspectionReportPrinter(nullptr);
        RegisterWindowTest::TearDown();
    }

    frmTNS_pruvodce* openPreparation()
    {
        // open hands back the existing window when one is already open, as the first test checks.
        frmTNS_pruvodce* w = frmTNS_pruvodce::open(*main);
        settle(w);
        return w;
    }

    static void settle(frmTNS_pruvodce* w)
    {
        // Does nothing for null or an idle timer; otherwise it runs the timer's handler at once,
        // so the delayed load happens before the next check.
        if (w && w->Timer1()->isActive())
            w->Timer1_Timer();
    }

    // spaces must not be empty. Its first entry becomes the report's own space (id_tns), and every
    // entry is linked as a covered space. The report is marked printed, and a valid id forces the
    // row's id.
    qint32 addReport(const QString& number, const QDate& date, const QList<qint32>& spaces, int lines,
                     const QVariant& id = {})
    {
        QVariantMap values{{QStringLiteral("cislo"), number},
                           {QStringLiteral("dne"), date},
                           {QStringLiteral("druh"), QStringLiteral("Provozní revize")},
                           {QStringLiteral("provedl"), inspector},
                           {QStringLiteral("id_tns"), spaces.first()},
                           {QStringLiteral("vytistena"), 1}};
        if (id.isValid())
            values.insert(QStringLiteral("id"), id);
        const qint32 report = add(QStringLiteral("revize"), values);
        for (qint32 s : spaces)
            add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), report}, {QStringLiteral("id_tns"), s}});
        // Entered out of order: the overview orders them by their number.
        for (int i = lines; i >= 1; --i)
            add(QStringLiteral("revize_stav"), {{QStringLiteral("id_revize"), report},
                                                {QStringLiteral("cislo"), i},
                                                {QStringLiteral("stav"), QStringLiteral("Závada %1 zprávy %2").arg(i).arg(number)}});
        return report;
    }

    // The defects overview's pages read back from a PDF, blanks folded.
    QString overviewText(frmTNS_pruvodce* w)
    {
        // Records a failure and returns empty when no preview was made, instead of dereferencing
        // null.
        EXPECT_NE(w->lastPreview(), nullptr);
        if (!w->lastPreview())
            return {};
        const QString path = folder.file(QStringLiteral("zavady.pdf"));
        report::writePdf(w->lastPreview()->pages(), path);
        return reporttest::pdfLayoutText(path);
    }

    RecordingPrinter printer;
    ScriptedDialogs dialogs;
};

TEST_P(PreparationWindow, OpensOnTheChosenCentreAndStaysOneWindow)
{
    frmTNS_pruvodce* w = openPreparation();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Příprava na revizi"));
    EXPECT_EQ(w->Label3(6)->text(), QStringLiteral("   Základní údaje o TNS"));
    EXPECT_EQ(w->Label3(8)->text(), QStringLiteral("   Teplárna - Sever   "));
    EXPECT_EQ(w->Label3(7)->text(), QStringLiteral("Parametry jednotlivých tlakových prostorů TNS"));
    EXPECT_EQ(w->lblRevize(3)->text(), QStringLiteral("Seznam revizních zpráv"));
    EXPECT_EQ(w->Command2()->text(), QStringLiteral("Tisk závad"));
    EXPECT_EQ(w->Command1()->text(), QStringLiteral("Tisk vybrané revizní zprávy"));
    // The window opens maximised inside its sub-window.
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    // The register's flag is the register's alone.
    EXPECT_FALSE(Module1().otevrena_TNS);
    // The centre holds two vessels; the current vessel is vessel A, which has one space.
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 2);
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 1);
    EXPECT_EQ(Module1().aktualni_specifikace.toInt(), vesselA);
    EXPECT_EQ(Module1().aktualni_provozovatel, op);
    // No report yet: nothing to print.
    EXPECT_FALSE(w->Command1()->isEnabled());
    EXPECT_FALSE(w->Command2()->isEnabled());

    // A second open with a different chooser answer hands back the same window, still on its first
    // centre.
    chooser.centre = other;
    EXPECT_EQ(frmTNS_pruvodce::open(*main), w);
    EXPECT_EQ(w->centre(), centre);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, VesselChangeLoadsSpacesAndReportsAfterTheDelay)
{
    addReport(QStringLiteral("R-00001"), QDate(2025, 1, 10), {spacesB[0]}, 1);
    // The second report covers two spaces and is marked invoiced and unprinted, so the two reports
    // carry opposite flags.
    const qint32 invoiced = addReport(QStringLiteral("R-00002"), QDate(2025, 6, 1), {spacesB[1], spacesB[2]}, 0);
    execute(QStringLiteral("UPDATE revize SET fakturovano = 1, vytistena = 0 WHERE id = ?"), {invoiced});
    frmTNS_pruvodce* w = openPreparation();
    selectRow(w->grdTNS(), 1);
    // The row change only starts a 250 ms timer; the space grid keeps vessel A's single space
    // until settle runs the load.
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->Timer1()->interval(), 250);
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 1);
    settle(w);
    EXPECT_EQ(w->vessel(), vesselB);
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 3);
    EXPECT_EQ(w->grdTNS_prostory()->ScrollBars(), int(data::DataGrid::ScrollVertical));
    // With three spaces the vertical scrollbar appears and column 2 narrows to 2020, which is 230
    // less than the 2250 it has without a scrollbar.
    EXPECT_EQ(w->grdTNS_prostory()->column(2).width, 2020);
    ASSERT_EQ(w->grdRevize()->recordset()->RecordCount(), 2);
    const QAbstractItemModel* reports = w->grdRevize()->view()->model();
    // Newest first; "T" printed, "F" invoiced, nothing when false.
    EXPECT_EQ(reports->index(0, 0).data().toString(), QStringLiteral("R-00002"));
    EXPECT_EQ(reports->index(0, 6).data().toString(), QString());
    EXPECT_EQ(reports->index(0, 7).data().toString(), QStringLiteral("F"));
    EXPECT_EQ(reports->index(1, 6).data().toString(), QStringLiteral("T"));
    EXPECT_EQ(reports->index(1, 7).data().toString(), QString());
    // Column 2 holds the inspector; row 1 is the older report.
    EXPECT_EQ(reports->index(1, 2).data().toString(), QStringLiteral("Kovář Jan"));
    EXPECT_TRUE(w->Command1()->isEnabled());
    EXPECT_TRUE(w->Command2()->isEnabled());

    // Back on vessel A, which has no reports, both print buttons turn off again.
    selectRow(w->grdTNS(), 0);
    settle(w);
    EXPECT_EQ(w->grdTNS_prostory()->ScrollBars(), int(data::DataGrid::ScrollNone));
    EXPECT_EQ(w->grdTNS_prostory()->column(2).width, 2250);
    EXPECT_EQ(w->grdRevize()->recordset()->RecordCount(), 0);
    EXPECT_FALSE(w->Command1()->isEnabled());
    EXPECT_FALSE(w->Command2()->isEnabled());
}

TEST_P(PreparationWindow, DefectsOverviewListsSpacesReportsAndLinesInOrder)
{
    const qint32 vessel = addVessel(centre, QStringLiteral("Kompresor"));
    // The vessel has no registration number, so that field stays blank in the overview.
    execute(QStringLiteral("UPDATE tns_specifikace SET tns_vyr_cislo = 'V-77', tns_evidencni_cislo = NULL WHERE id = ?"),
            {vessel});
    const qint32 withReports = vesselrows::addSpace(db(), vessel, QStringLiteral("plášť"));
    vesselrows::addSpace(db(), vessel, QStringLiteral("svazek"));
    // R-00001 gets three lines and R-00002 none; only the first space has reports.
    addReport(QStringLiteral("R-00001"), QDate(2025, 1, 10), {withReports}, 3);
    addReport(QStringLiteral("R-00002"), QDate(2025, 6, 1), {withReports}, 0);
    frmTNS_pruvodce* w = openPreparation();
    // Row 2 is the vessel added here.
    selectRow(w->grdTNS(), 2);
    settle(w);
    ASSERT_TRUE(w->Command2()->isEnabled());
    w->Command2_Click();
    EXPECT_EQ(w->lastPreview()->windowTitle(), QStringLiteral("Přehlad závad na TNS"));
    // Spaces are listed in order, with each space's reports newest first. R-00001's lines are
    // numbered 1 to 3, although addReport stored them from 3 down to 1. The second space appears
    // with no reports under it.
    EXPECT_EQ(overviewText(w).toStdString(),
              QStringLiteral("Závady na TNS: Kompresor Výrobní č.: V-77 Evidenční č.: Teplárna - Sever "
                             "Prostor: plášť Výr.č.: plášť-1 Objem [L]: 250,5 "
                             "Revizní zpráva č.: R-00002 Revize dne: 1.6.2025 "
                             "Revizní zpráva č.: R-00001 Revize dne: 10.1.2025 "
                             "1 Závada 1 zprávy R-00001 2 Závada 2 zprávy R-00001 3 Závada 3 zprávy R-00001 "
                             "Prostor: svazek Výr.č.: svazek-1 Objem [L]: 250,5")
                  .toStdString());
    EXPECT_EQ(errorLog(), QString());
}

// Right after a row change the defects print the newly selected vessel, its header and its data
// alike, not the data of the vessel of the delay before.
TEST_P(PreparationWindow, DefectsRightAfterARowChangePrintTheNewVessel)
{
    addReport(QStringLiteral("R-00005"), QDate(2025, 1, 10), {spaceA}, 1);
    addReport(QStringLiteral("R-00006"), QDate(2025, 2, 10), {spacesB[1]}, 1);
    frmTNS_pruvodce* w = openPreparation();
    ASSERT_TRUE(w->Command2()->isEnabled());
    selectRow(w->grdTNS(), 1);
    // The load is still pending when the button is pressed, so the overview must read the newly
    // selected row itself.
    ASSERT_TRUE(w->Timer1()->isActive());
    w->Command2_Click();
    const QString text = overviewText(w);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Závady na TNS: Vzdušník "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Prostor: komora"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("R-00006")));
    // R-00005 belongs to vessel A's space, which is the vessel shown before the change.
    EXPECT_FALSE(text.contains(QStringLiteral("R-00005")));
}

// Another workstation renames the centre between the read of the overview and that of the
// centre: the overview stood under the centre's new name.
TEST_P(PreparationWindow, DefectsOverviewAndTheCentreThatHeadsItAreOfOneMoment)
{
    addReport(QStringLiteral("R-00005"), QDate(2025, 1, 10), {spaceA}, 1);
    frmTNS_pruvodce* w = openPreparation();
    ASSERT_TRUE(w->Command2()->isEnabled());
    QSqlDatabase another = database().openAnotherConnection();
    // Renames the centre from the other connection as soon as the centre record is read, which
    // falls between the overview's read and the header's read.
    DE1().setCommandHook([&](const QString& command) {
        if (command == QStringLiteral("sqlStredisko_vyber_id"))
            executeOn(another, QStringLiteral("UPDATE strediska SET nazev = ? WHERE id = ?"), {QStringLiteral("Západ"), centre});
    });
    w->Command2_Click();
    DE1().setCommandHook({});
    const QString text = overviewText(w);
    EXPECT_TRUE(text.contains(QStringLiteral("Teplárna - Sever"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Západ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Závada 1 zprávy R-00005"))) << text.toStdString();
    // The rename was committed, yet the overview still carries the old name that was read together
    // with its rows.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM strediska WHERE id = ?"), {centre}).toString(), QStringLiteral("Západ"));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, ChosenReportPrintsWithAThirtyTwoBitIdAndItsOwnOperator)
{
    // A second operator with its own centre, vessel and space.
    const qint32 far = addCentre(addOperator(QStringLiteral("Cukrovar")), QStringLiteral("Západ"));
    const qint32 farVessel = addVessel(far, QStringLiteral("Odlučovač"));
    const qint32 farSpace = vesselrows::addSpace(db(), farVessel, QStringLiteral("plášť"));
    // The report counts for vessel A through a covered space, but its own space is elsewhere.
    const qint32 id = addReport(QStringLiteral("R-40000"), QDate(2025, 3, 1), {farSpace, spaceA}, 1, 40000);
    ASSERT_EQ(id, 40000);
    // The module holds a different operator's name before the print; the printer must see the
    // report's own operator instead.
    Module1().nazev_provozovatele = QStringLiteral("Mlékárna");
    frmTNS_pruvodce* w = openPreparation();
    ASSERT_TRUE(w->Command1()->isEnabled());
    w->Command1_Click();
    EXPECT_EQ(printer.printed, QList<qint32>{40000});
    // Cukrovar owns farSpace, the report's own space, even though the report was found through
    // vessel A's space.
    EXPECT_EQ(printer.names, QStringList{QStringLiteral("Cukrovar")});
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, CancelledChooserLeavesAnInertWindow)
{
    // Centre 0 stands for a cancelled chooser.
    chooser.centre = 0;
    frmTNS_pruvodce* w = openPreparation();
    EXPECT_TRUE(w->stredisko_nevybrano());
    EXPECT_EQ(w->Label3(8)->text(), QString());
    for (data::DataGrid* g : {w->grdTNS(), w->grdTNS_prostory(), w->grdRevize()})
        EXPECT_EQ(g->view()->model() ? g->view()->model()->rowCount() : 0, 0);
    EXPECT_FALSE(w->Command1()->isEnabled());
    EXPECT_FALSE(w->Command2()->isEnabled());
    // With no centre chosen, right clicks on the vessel and space grids raise no popup, and
    // activation does not fail.
    w->grid_MouseUp(w->grdTNS(), Qt::RightButton, QPoint());
    w->grid_MouseUp(w->grdTNS_prostory(), Qt::RightButton, QPoint());
    EXPECT_FALSE(main->menu(QStringLiteral("mnuTNS_editace"))->isVisible());
    EXPECT_FALSE(main->menu(QStringLiteral("mnuTNS_prostor_editace"))->isVisible());
    w->Form_Activate();
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, CentreWithoutVesselsStillOffersANewVessel)
{
    chooser.centre = addCentre(op, QStringLiteral("Sklad"));
    frmTNS_pruvodce* w = openPreparation();
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 0);
    // With no vessel, the space grid is bound to nothing.
    EXPECT_EQ(w->grdTNS_prostory()->DataMember(), QString());
    EXPECT_FALSE(w->Command1()->isEnabled());
    EXPECT_FALSE(w->Command2()->isEnabled());
    w->grid_MouseUp(w->grdTNS(), Qt::RightButton, QPoint(10, 10));
    QMenu* popup = main->menu(QStringLiteral("mnuTNS_editace"));
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    // Only the new-vessel entry is enabled; editing and deleting need a vessel.
    EXPECT_TRUE(main->action(QStringLiteral("mnuTNS_nova"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("mnuTNS_opravit"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("mnuTNS_smazat"))->isEnabled());
    // No vessel: the space grid raises nothing.
    w->grid_MouseUp(w->grdTNS_prostory(), Qt::RightButton, QPoint(10, 10));
    EXPECT_FALSE(main->menu(QStringLiteral("mnuTNS_prostor_editace"))->isVisible());
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, ActivationShowsTheOwnCentreAndANewVesselGoesThere)
{
    frmTNS_pruvodce* w = openPreparation();
    chooser.centre = other;
    // Opening the register on the other centre reloads the vessel list that the two windows share,
    // so the preparation grid shows that centre's rows.
    frmTNS_new* reg = openRegister();
    ASSERT_EQ(reg->centre(), other);
    // The shared list now holds the other centre's vessels.
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 0);
    // Activating the window reloads its own centre's vessels and header.
    main->showChild(w, true);
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 2);
    EXPECT_EQ(w->Label3(8)->text(), QStringLiteral("   Teplárna - Sever   "));

    // A scripted answer for the vessel dialog: it fills in the name, confirms with its first
    // button and returns 1 as the result of exec.
    dialogs.answerExec([](QDialog* d) {
        auto* dialog = qobject_cast<vessels::VesselDialog*>(d);
        dialog->setBoxText(QStringLiteral("tns_nazev"), QStringLiteral("Nový zásobník"));
        dialog->Command1_Click(0);
        return 1;
    });
    // The right click sets up the popup's entries; the menu is hidden before New is triggered, so
    // no menu is left open.
    w->grid_MouseUp(w->grdTNS(), Qt::RightButton, QPoint(10, 10));
    main->menu(QStringLiteral("mnuTNS_editace"))->hide();
    main->action(QStringLiteral("mnuTNS_nova"))->trigger();
    // The new vessel goes to the preparation window's centre, not the register's.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM tns_specifikace WHERE tns_nazev = ?"),
                      {QStringLiteral("Nový zásobník")})
                  .toInt(),
              centre);
    settle(w);
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 3);
    // The register keeps its own centre.
    EXPECT_EQ(reg->centre(), other);
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, ActivationReturnsToTheShownVessel)
{
    addReport(QStringLiteral("R-00007"), QDate(2025, 2, 10), {spacesB[0]}, 1);
    frmTNS_pruvodce* w = openPreparation();
    selectRow(w->grdTNS(), 1);
    settle(w);
    // Another window moves the shared list to its first row.
    DE1().run(QStringLiteral("sqlTNS_specifikace"), {centre});
    // Activation must bring the list back to vessel B and reload its one report.
    w->Form_Activate();
    settle(w);
    EXPECT_EQ(w->vessel(), vesselB);
    EXPECT_EQ(w->grdTNS()->recordset()->field(QStringLiteral("id")).toInt(), vesselB);
    EXPECT_EQ(w->grdRevize()->recordset()->RecordCount(), 1);
}

// Every return reads the reports again, on the same vessel too: a report added or re-dated
// elsewhere shows without a click on the vessel row.
TEST_P(PreparationWindow, EveryReturnReadsTheReportsAgainOnTheSameVesselAndReport)
{
    const qint32 older = addReport(QStringLiteral("R-00001"), QDate(2025, 1, 10), {spacesB[0]}, 0);
    addReport(QStringLiteral("R-00002"), QDate(2025, 6, 1), {spacesB[0]}, 0);
    frmTNS_pruvodce* w = openPreparation();
    selectRow(w->grdTNS(), 1);
    settle(w);
    QTableView* reports = w->grdRevize()->view();
    ASSERT_EQ(reports->model()->rowCount(), 2);
    // The second row is the older report, because the list shows the newest first.
    QTest::mouseClick(reports->viewport(), Qt::LeftButton, Qt::NoModifier, gridpoints::cell(w->grdRevize(), 1, 0));
    ASSERT_EQ(w->grdRevize()->recordset()->field(QStringLiteral("ID")).toInt(), older);
    // Making the main window active and letting events run sets up the return that is checked
    // later.
    QApplication::setActiveWindow(main.get());
    QCoreApplication::processEvents();

    // Another window, or another workstation, adds a report and re-dates one meanwhile.
    QWidget elsewhere;
    // A plain widget takes activation away from the main window, as another window would.
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QCoreApplication::processEvents();
    addReport(QStringLiteral("R-00003"), QDate(2025, 9, 1), {spacesB[0]}, 0);
    execute(QStringLiteral("UPDATE revize SET dne = ? WHERE id = ?"), {QDate(2024, 12, 1), older});
    elsewhere.hide();
    // Returning to the main window is the only thing that triggers the reread.
    QApplication::setActiveWindow(main.get());
    QCoreApplication::processEvents();

    EXPECT_EQ(w->vessel(), vesselB);
    // The new report heads the list, the selection stays on the older report, and that report's
    // changed date is read.
    ASSERT_EQ(reports->model()->rowCount(), 3);
    EXPECT_EQ(reports->model()->index(0, 0).data().toString(), QStringLiteral("R-00003"));
    EXPECT_EQ(w->grdRevize()->recordset()->field(QStringLiteral("ID")).toInt(), older);
    EXPECT_EQ(w->grdRevize()->recordset()->field(QStringLiteral("dne")).toDate(), QDate(2024, 12, 1));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(PreparationWindow, HeaderClickSortsByAnyColumnButTheNote)
{
    frmTNS_pruvodce* w = openPreparation();
    w->grdTNS_HeadClick(1);
    // Column 1 sorts by tns_nazev ascending, which moves the list to Boiler, the first by name.
    EXPECT_EQ(w->grdTNS()->recordset()->Sort(), QStringLiteral("tns_nazev ASC"));
    EXPECT_EQ(w->grdTNS()->recordset()->field(QStringLiteral("tns_nazev")).toString(), QStringLiteral("Boiler"));
    // Column 12 is the note, and clicking it leaves the sort as it was.
    w->grdTNS_HeadClick(12);
    EXPECT_EQ(w->grdTNS()->recordset()->Sort(), QStringLiteral("tns_nazev ASC"));
}

TEST_P(PreparationWindow, FocusTurnsTheCaptionStripsDark)
{
    frmTNS_pruvodce* w = openPreparation();
    // Focus on the vessel grid darkens both of its caption strips; moving focus to the space grid
    // lightens strip 6 and darkens strip 7.
    w->grid_GotFocus(w->grdTNS());
    EXPECT_TRUE(w->Label3(6)->styleSheet().contains(QStringLiteral("rgb(0, 0, 192)")));
    EXPECT_TRUE(w->Label3(8)->styleSheet().contains(QStringLiteral("rgb(0, 0, 192)")));
    w->grid_LostFocus(w->grdTNS());
    w->grid_GotFocus(w->grdTNS_prostory());
    EXPECT_TRUE(w->Label3(6)->styleSheet().contains(QStringLiteral("rgb(128, 128, 255)")));
    EXPECT_TRUE(w->Label3(7)->styleSheet().contains(QStringLiteral("rgb(0, 0, 192)")));
}

// The preparation window leaves the register's flag alone, so the staff dialog refreshes the open
// register, not the operators window.
TEST_P(PreparationWindow, StaffDialogFollowsTheRegisterAlone)
{
    frmTNS_new* reg = openRegister();
    frmTNS_pruvodce* w = openPreparation();
    // Closing the sub-window and flushing deferred deletes destroys the window, after which
    // instance() is null.
    w->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTNS_pruvodce::instance(), nullptr);
    // The flag belongs to the register, which is still open, and the staff grids to refresh are
    // the register's.
    EXPECT_TRUE(Module1().otevrena_TNS);
    EXPECT_EQ(faces::registerStaffGrids(), reg);
    reg->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the register clears its flag.
    EXPECT_FALSE(Module1().otevrena_TNS);

    openPreparation();
    // Opening only the preparation window leaves the flag clear.
    EXPECT_FALSE(Module1().otevrena_TNS);
    dialogs.answerExec([](QDialog* d) {
        auto* dialog = qobject_cast<editdialog::EditDialog*>(d);
        dialog->setBoxText(QStringLiteral("prijmeni"), QStringLiteral("Procházka"));
        dialog->Command1_Click(0);
        return 1;
    });
    // Adding staff through the main menu with no register open stores one row and opens no
    // register.
    main->mnuObsluha_nova_Click();
    EXPECT_EQ(count(QStringLiteral("obsluhy"), QStringLiteral("prijmeni = ?"), {QStringLiteral("Procházka")}), 1);
    EXPECT_EQ(frmTNS_new::instance(), nullptr);
    EXPECT_EQ(errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, PreparationWindow, bothEngines(), engineTestName);

}  // namespace
