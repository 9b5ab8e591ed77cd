/*
 * Drives the operators window and its companion dialogs against the test database on both engines:
 * the delayed centre read, the centre and person boxes, popup menus, the decree and staff-record
 * previews, header sorting and the centre chooser. The fixtures share the Module1() globals, above
 * all the current operator and centre, and the DE1() data environment, whose procedures some tests
 * replace and whose command hook runs test code before a named command. ScriptedDialogs answers
 * message boxes and modal dialogs in the order they are queued, and its messages list records the
 * texts shown. Several tests open a second connection and change rows between the window's own
 * reads to check that documents and saves use the data read at the start.
 */
#include "WindowFixture.h"
#include "PersonPageSteps.h"

#include "core/ErrObject.h"
#include "core/faces/MasterdataFaces.h"
#include "database/procedures/Registry.h"
#include "masterdata/frmPruvodce_provozovatel.h"
#include "platform/RuntimeError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/TabStrip.h"
#include "report/ReportTestKit.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

// Adds a counting centre procedure, a preview text helper and scripted dialogs to the operators
// window fixture.
class OperatorsWindow : public OperatorsWindowTest {
protected:
    void TearDown() override
    {
        // Puts back the bodies a test wrapped.
        procedures::registerAllProcedures();
        // Procedures are restored before the base tear-down runs.
        OperatorsWindowTest::TearDown();
    }

    // Counts the runs of sqlStredisko_vyber.
    void countCentreRuns()
    {
        // Replaces sqlStredisko_vyber with the same query plus a counter; the test registers it
        // after openWindow, so the window's first read is not counted.
        procedures::registerProcedure(QStringLiteral("sqlStredisko_vyber"), procedures::Access::ReadOnly,
                                      [this](procedures::Context& c, const QVariantList& a) {
                                          // The closure captures the fixture, which outlives it
                                          // because TearDown re-registers the default procedures.
                                          ++centreRuns;
                                          return std::optional<procedures::Result>(c.select(
                                              QStringLiteral("SELECT * FROM strediska WHERE id_provozovatele = ? ORDER BY id"),
                                              {procedures::intArg(a, 0)}));
                                      });
    }

    // Text of a named item on one page of a preview, for comparing with what the window printed.
    QString textOf(const report::ReportPreview* preview, const QString& item, int page = 0)
    {
        const report::PageItem* found = preview->pages().pages.value(page).find(item);
        return found ? found->text() : QStringLiteral("<none>");
    }

    // Counts the replaced procedure's runs.
    int centreRuns = 0;
    ScriptedDialogs dialogs;
};

TEST_P(OperatorsWindow, HoldingDownReadsTheCentresOnceAfterTheDelay)
{
    QList<qint32> operators;
    for (int i = 1; i <= 20; ++i) {
        // Zero-padded names, "Provozovatel 01" to "Provozovatel 20", so their order by name
        // matches their creation order.
        operators << addOperator(QStringLiteral("Provozovatel %1").arg(i, 2, 10, QLatin1Char('0')));
        addCentre(operators.last(), QStringLiteral("Středisko %1").arg(i));
    }
    frmProvozovatele_new* w = openWindow();
    countCentreRuns();
    QTableView* view = w->grdProvozovatele()->view();
    view->setFocus();
    // Nineteen presses move from row 0 to row 19, the last operator.
    for (int i = 0; i < 19; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    }
    EXPECT_EQ(w->grdProvozovatele()->recordset()->currentViewRow(), 19);
    // No centre read happens while the key is held; each move restarts the timer instead.
    EXPECT_EQ(centreRuns, 0);
    EXPECT_TRUE(w->Timer1()->isActive());
    // The pending read waits 250 ms.
    EXPECT_EQ(w->Timer1()->interval(), 250);
    // Firing the timer slot by hand runs the delayed read once, for the row the cursor finally
    // rests on.
    w->Timer1_Timer();
    EXPECT_EQ(centreRuns, 1);
    EXPECT_FALSE(w->Timer1()->isActive());
    // Only the last operator became current, not the nineteen passed on the way.
    EXPECT_EQ(Module1().aktualni_provozovatel, operators.last());
}

TEST_P(OperatorsWindow, OperatorWithoutCentresShowsNoCentreAndKeepsTheLastOne)
{
    const qint32 op1 = addOperator(QStringLiteral("Teplárna"));
    const qint32 centre = addCentre(op1, QStringLiteral("Sever"));
    addCentre(op1, QStringLiteral("Jih"));
    addCentre(op1, QStringLiteral("Západ"));
    addOperator(QStringLiteral("Bez středisek"));
    addTemplateItem(QStringLiteral("A1"), 100);
    frmProvozovatele_new* w = openWindow();
    // Opening the window makes the first centre of the first operator current.
    EXPECT_EQ(Module1().aktualni_stredisko, centre);
    EXPECT_FALSE(w->novystrojInFront());
    // With centres listed, the centre grid shows a vertical scroll bar.
    EXPECT_EQ(w->grdProvozovatele_strediska()->ScrollBars(), int(data::DataGrid::ScrollVertical));

    // Row 1 is the operator without centres.
    selectOperator(w, 1);
    EXPECT_EQ(w->grdProvozovatele_strediska()->recordset()->RecordCount(), 0);
    // An empty centre list hides the scroll bar.
    EXPECT_EQ(w->grdProvozovatele_strediska()->ScrollBars(), int(data::DataGrid::ScrollNone));
    // The frame "Není zadáno žádné středisko" comes to the front over the pages.
    EXPECT_TRUE(w->novystrojInFront());
    // An empty centre list keeps the last centre current instead of clearing it.
    EXPECT_EQ(Module1().aktualni_stredisko, centre);

    // Tab indices start at 1 and frame indices at 0, so tab 2 shows Frame2(1).
    w->TabStrip1()->setSelectedItem(2);
    EXPECT_TRUE(w->Frame2(1)->isVisible());
    // Changing tabs takes the no-centre frame away from the front.
    EXPECT_FALSE(w->novystrojInFront());
    w->TabStrip1()->setSelectedItem(1);
    // Back on tab 1, the page of tab 2 is hidden again.
    EXPECT_FALSE(w->Frame2(0)->isVisible());
}

// Chosen on the price tab, an operator without centres shows its price list, not "Není zadáno žádné
// středisko": the empty centre list is no centre change.
TEST_P(OperatorsWindow, OperatorWithoutCentresOnThePriceTabShowsItsPrices)
{
    const qint32 op1 = addOperator(QStringLiteral("Teplárna"));
    const qint32 centre = addCentre(op1, QStringLiteral("Sever"));
    addContact(centre, QStringLiteral("Eva"));
    addOperator(QStringLiteral("Bez středisek"));
    addTemplateItem(QStringLiteral("A1"), 100);
    frmProvozovatele_new* w = openWindow();
    // The price tab is chosen before the operator without centres.
    w->TabStrip1()->setSelectedItem(2);
    ASSERT_TRUE(w->Frame2(1)->isVisible());

    // Row 1 is the operator without centres.
    selectOperator(w, 1);
    EXPECT_TRUE(w->Frame2(1)->isVisible());
    EXPECT_FALSE(w->novystrojInFront());
    EXPECT_EQ(Module1().aktualni_stredisko, centre);
    // The hidden contact page still holds the last centre's contacts.
    EXPECT_EQ(w->grdBez_vys_manometr()->DataMember().toStdString(), "sqlStrediska_kontakty");
}

// Boxes of a centre whose person columns are NULL must be cleared, not left holding the previous
// centre's values.
TEST_P(OperatorsWindow, CentreWithNullsShowsEmptyBoxesNeverThePreviousOnes)
{
    const qint32 inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    addCentre(op, QStringLiteral("Sever"), inspector);
    const qint32 bare = addCentre(op, QStringLiteral("Jih"));
    // The second centre loses its person data after being created.
    execute(QStringLiteral("UPDATE strediska SET prijmeni = NULL, jmeno = NULL, rc = NULL WHERE id = ?"), {bare});
    addStaff(bare, QStringLiteral("Dvořák"));
    frmProvozovatele_new* w = openWindow();
    // The first centre's filled boxes make the later empty check meaningful.
    ASSERT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Nováková"));
    ASSERT_EQ(w->cmbRevizak()->Text(), QStringLiteral("Kovář Jan"));
    // Row 1 of the centre grid is the bare centre.
    selectCentre(w, 1);
    EXPECT_EQ(Module1().aktualni_stredisko, bare);
    // All three person boxes must be empty.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->txtOsobazodp(i)->text().toStdString(), "") << i;
    EXPECT_EQ(w->cmbRevizak()->Text().toStdString(), "");
    // The staff grid follows the new centre and shows its one member.
    EXPECT_EQ(w->grdProvozovatele_obsluhy()->recordset()->RecordCount(), 1);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(OperatorsWindow, FocusedGridColoursItsCaption)
{
    // One operator with one centre is enough for the focus colours.
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    frmProvozovatele_new* w = openWindow();
    w->grdProvozovatele()->setFocus();
    // The focus signals are emitted directly, as focus changes may not deliver them in an unshown
    // window.
    emit w->grdProvozovatele()->GotFocus();
    // Dark blue while the grid has focus, light blue after it loses focus.
    EXPECT_TRUE(w->Label3(8)->styleSheet().contains(QStringLiteral("rgb(0, 0, 192)")));
    emit w->grdProvozovatele()->LostFocus();
    EXPECT_TRUE(w->Label3(8)->styleSheet().contains(QStringLiteral("rgb(128, 128, 255)")));
}

TEST_P(OperatorsWindow, SavedPersonGoesToTheCentreTheBoxesShow)
{
    const qint32 inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    const qint32 op1 = addOperator(QStringLiteral("Teplárna"));
    addCentre(op1, QStringLiteral("Sever"), inspector);
    // Both centres of the first operator have the inspector, so the combo shows "Kovář Jan" for
    // either.
    const qint32 shown = addCentre(op1, QStringLiteral("Jih"), inspector);
    const qint32 other = addOperator(QStringLiteral("Mlékárna"));
    const qint32 foreign = addCentre(other, QStringLiteral("Cizí"));
    frmProvozovatele_new* w = openWindow();
    // Row 1 makes "Jih" the centre the boxes show.
    selectCentre(w, 1);
    EXPECT_EQ(w->cmbRevizak()->Text(), QStringLiteral("Kovář Jan"));
    EXPECT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Nováková"));

    // Focus leaves the boxes for the save button before the shared list is moved.
    w->Command2()->setFocus();
    // The shared list moved to another operator's centres (the chooser ran it).
    DE1().run(QStringLiteral("sqlStredisko_vyber"), {other});
    // Moving the shared list must not refill the boxes with the other operator's centre.
    EXPECT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Nováková"));
    // Surname changed, the third box and the inspector combo cleared.
    w->txtOsobazodp(0)->setText(QStringLiteral("Černý"));
    w->txtOsobazodp(2)->setText(QString());
    w->cmbRevizak()->setText(QString());
    w->Command2_Click();
    // The save goes to the centre the boxes were filled from, not to the current row of the moved
    // list.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {shown}).toString(), QStringLiteral("Černý"));
    // A cleared "rc" box is stored as an empty string, not NULL.
    EXPECT_EQ(count(QStringLiteral("strediska"), QStringLiteral("id = ? AND rc = ''"), {shown}), 1);
    // No inspector chosen: none stored.
    EXPECT_TRUE(valueOf(QStringLiteral("SELECT id_revizaka FROM strediska WHERE id = ?"), {shown}).isNull());
    // The other operator's centre keeps its default surname.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {foreign}).toString(), QStringLiteral("Nováková"));
    // Exactly one row was written.
    EXPECT_EQ(count(QStringLiteral("strediska"), QStringLiteral("prijmeni = 'Černý'")), 1);
    // After the save the centre grid again lists this operator's two centres, with "Jih" still on
    // row 1.
    EXPECT_EQ(w->grdProvozovatele_strediska()->recordset()->RecordCount(), 2);
    EXPECT_EQ(w->grdProvozovatele_strediska()->Row(), 1);
    EXPECT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Černý"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(OperatorsWindow, RightButtonOpensThePopupWithItemsByRows)
{
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    frmProvozovatele_new* w = openWindow();
    // A right click on the contact grid opens its popup menu.
    w->grid_MouseUp(w->grdBez_vys_manometr(), Qt::RightButton, QPoint(10, 10));
    QMenu* contacts = main->menu(QStringLiteral("mnuStredisko_kontakty_editace"));
    EXPECT_TRUE(contacts->isVisible());
    // The centre has no contacts, so edit and delete are disabled while new stays enabled.
    EXPECT_FALSE(main->action(QStringLiteral("mnuStredisko_kontakty_opravit"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("mnuStredisko_kontakty_smazat"))->isEnabled());
    EXPECT_TRUE(main->action(QStringLiteral("mnuStredisko_kontakty_novy"))->isEnabled());
    contacts->hide();
    // The flag is set beforehand to show that the price grid's popup clears it.
    Module1().editace_vzoroveho_ceniku = true;
    w->grid_MouseUp(w->grdCenik(), Qt::RightButton, QPoint(10, 10));
    EXPECT_FALSE(Module1().editace_vzoroveho_ceniku);
    main->menu(QStringLiteral("mnuCenik_editace"))->hide();
    // A left click opens no menu.
    w->grid_MouseUp(w->grdProvozovatele(), Qt::LeftButton, QPoint(10, 10));
    EXPECT_FALSE(main->menu(QStringLiteral("mnuProvozovatel_editace"))->isVisible());
    w->grid_MouseUp(w->grdProvozovatele(), Qt::RightButton, QPoint(10, 10));
    // The operator row exists, so delete is enabled in the operator popup.
    EXPECT_TRUE(main->action(QStringLiteral("mnuProvozovatel_smazat"))->isEnabled());
    main->menu(QStringLiteral("mnuProvozovatel_editace"))->hide();
}

TEST_P(OperatorsWindow, DecreeOpensThreePreviewsWithTheDecreeInFront)
{
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    const qint32 centre = addCentre(op, QStringLiteral("Sever"));
    // Forty vessels make annex 1 run over two pages.
    for (int i = 1; i <= 40; ++i)
        addVessel(centre, QStringLiteral("Nádoba %1").arg(i));
    const qint32 other = addCentre(addOperator(QStringLiteral("Mlékárna")), QStringLiteral("Cizí"));
    // The window opens on tab 4.
    frmProvozovatele_new* w = openWindow(4);
    Module1().aktualni_stredisko = other;   // another window chose another centre
    w->btnJmendekret()->click();
    const auto previews = w->lastPreviews();
    // Three previews, opened as annex 2, annex 1 and the decree; the decree, opened last, is in
    // front.
    ASSERT_EQ(previews.size(), 3) << errorLog().toStdString();
    EXPECT_EQ(previews[0]->pages().caption, QStringLiteral("Příloha 2 - Lhůty revizí"));
    EXPECT_EQ(previews[1]->pages().caption, QStringLiteral("Příloha 1 - Seznam TNS"));
    EXPECT_EQ(previews[2]->pages().caption, QStringLiteral("Jmenovací dekret"));
    // Printing the decree makes the window's own centre current again.
    EXPECT_EQ(Module1().aktualni_stredisko, centre);
    EXPECT_EQ(textOf(previews[2], QStringLiteral("txtJmeno")), QStringLiteral("Jana Nováková"));
    const report::PageLayout& annex = previews[1]->pages();
    ASSERT_GE(annex.pageCount(), 2);
    // The annex header repeats the person on its last page.
    EXPECT_EQ(textOf(previews[1], QStringLiteral("Label3"), annex.pageCount() - 1), QStringLiteral("Jana Nováková"));
    // Page 2 (index 1) states the total number of annex pages.
    EXPECT_EQ(textOf(previews[1], QStringLiteral("lblPocetStran"), 1), QString::number(annex.pageCount()));
    // Annex 2 holds fixed texts and fits one page.
    EXPECT_EQ(previews[0]->pages().pageCount(), 1);
    EXPECT_TRUE(previews[2]->isVisible());
}

// Another workstation names another responsible person between the reads of the centre and of
// its vessels: the decree named one person and its annex 1 another.
TEST_P(OperatorsWindow, DecreeAndItsAnnexesAreOfOneMoment)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    addVessel(centre, QStringLiteral("Nádoba 1"));
    frmProvozovatele_new* w = openWindow(4);
    // A second connection stands in for another workstation.
    QSqlDatabase other = database().openAnotherConnection();
    // The hook runs before each DE1 command; just before the vessels are read for annex 1, the
    // other connection renames the centre's person.
    DE1().setCommandHook([&](const QString& command) {
        if (command == QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp"))
            executeOn(other, QStringLiteral("UPDATE strediska SET jmeno = ?, prijmeni = ? WHERE id = ?"),
                      {QStringLiteral("Petr"), QStringLiteral("Malý"), centre});
    });
    w->btnJmendekret()->click();
    // The hook is cleared right after the click, so later commands run unchanged.
    DE1().setCommandHook({});
    const auto previews = w->lastPreviews();
    ASSERT_EQ(previews.size(), 3) << errorLog().toStdString();
    // Previews 1 and 2 are annex 1 and the decree, the two that name the person.
    for (int i : {1, 2}) {
        const QString pdf = folder.file(QStringLiteral("decree%1.pdf").arg(i));
        // Each preview's pages are written to PDF and read back, so the check covers what would
        // print.
        report::writePdf(previews[i]->pages(), pdf);
        const QString text = reporttest::pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Jana Nováková"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Malý"))) << text.toStdString();
    }
    // The database does hold the new name, so the documents kept the state from before it changed.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {centre}).toString(), QStringLiteral("Malý"));
}

// A centre without vessels gets its decree all the same.
TEST_P(OperatorsWindow, CentreWithoutVesselsStillGetsItsDecree)
{
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    // The firma table is emptied before the decree is printed.
    execute(QStringLiteral("DELETE FROM firma"));
    frmProvozovatele_new* w = openWindow(4);
    w->btnJmendekret_Click();
    const auto previews = w->lastPreviews();
    ASSERT_EQ(previews.size(), 3) << errorLog().toStdString();
    // Annex 1 still names the person and ends with "Konec seznamu" with no vessel rows.
    EXPECT_EQ(textOf(previews[1], QStringLiteral("Label3")), QStringLiteral("Jana Nováková"));
    EXPECT_EQ(textOf(previews[1], QStringLiteral("Label7")), QStringLiteral("energetička"));
    EXPECT_EQ(textOf(previews[1], QStringLiteral("lblKonec")), QStringLiteral("Konec seznamu"));
    EXPECT_EQ(previews[0]->pages().pageCount(), 1);
    // Annex 2 prints its fixed texts on one page.
    EXPECT_NE(previews[0]->pages().pages[0].find(QStringLiteral("lblText3")), nullptr);
    // After the decree the firma table holds one row again.
    EXPECT_EQ(count(QStringLiteral("firma")), 1);
}

TEST_P(OperatorsWindow, EachStaffDocumentTakesOneNumberAndTheReexaminationNamesThePrevious)
{
    // Numbers are the prefix followed by the counter, so the next one is "OB-00007".
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_pre = ?, c_vyskoleni_post = ?"),
            {QStringLiteral("OB-"), QStringLiteral("00007")});
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    // Last training on 5 March 2004, which the re-examination prints as 5.3.2004.
    const qint32 member = addStaff(centre, QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    // The window opens on tab 3.
    frmProvozovatele_new* w = openWindow(3);

    w->btnObsluhy()->click();
    ASSERT_EQ(w->lastPreviews().size(), 1) << errorLog().toStdString();
    // The training record takes OB-00007 and the stored counter moves on to 00008.
    EXPECT_EQ(textOf(w->lastPreviews()[0], QStringLiteral("txtProtokol")), QStringLiteral("OB-00007"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00008"));

    w->btnObsluhy_prezkouseni()->click();
    ASSERT_EQ(w->lastPreviews().size(), 1) << errorLog().toStdString();
    const report::ReportPreview* record = w->lastPreviews()[0];
    EXPECT_EQ(textOf(record, QStringLiteral("Label26")), QStringLiteral("Datum předcházejího přezkoušeni: 5.3.2004"));
    // The previous number is the one the training record just issued.
    EXPECT_EQ(textOf(record, QStringLiteral("Label1")), QStringLiteral("Číslo předcházejího protokolu: OB-00007"));
    EXPECT_EQ(textOf(record, QStringLiteral("txtProtokol")), QStringLiteral("OB-00008"));
    // The member's row holds the newest number, OB-00008, and the counter moves on to 00009.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {member}).toString(), QStringLiteral("OB-00008"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00009"));

    // With no last training date the line keeps its caption with no date after it.
    execute(QStringLiteral("UPDATE obsluhy SET posl_skoleni = NULL"));
    w->btnObsluhy_prezkouseni_Click();
    EXPECT_EQ(textOf(w->lastPreviews()[0], QStringLiteral("Label26")), QStringLiteral("Datum předcházejího přezkoušeni:"));
}

// A member whose record was previewed can be deleted: the record renews the member's number in the
// database, and a delete that matches the old number fails with "Row cannot be located for
// updating".
TEST_P(OperatorsWindow, AMemberWhoseRecordWasPreviewedCanBeDeletedAndTheGridShowsTheNewNumber)
{
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_pre = ?, c_vyskoleni_post = ?"),
            {QStringLiteral("OB-"), QStringLiteral("00007")});
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    addStaff(centre, QStringLiteral("Adámek"));
    const qint32 member = addStaff(centre, QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    addStaff(centre, QStringLiteral("Zedník"));
    frmProvozovatele_new* w = openWindow(3);
    data::DataGrid* grid = w->grdProvozovatele_obsluhy();
    // Members are Adámek, Dvořák and Zedník, so row 1 is Dvořák.
    grid->setRow(1);
    ASSERT_EQ(grid->recordset()->field(QStringLiteral("id")).toInt(), member);

    // After each record the grid's cached number must match the stored one, so a later delete
    // finds the row.
    for (QPushButton* button : {w->btnObsluhy(), w->btnObsluhy_prezkouseni()}) {
        button->click();
        const QString stored = valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {member}).toString();
        // The grid stays on the member after each preview.
        EXPECT_EQ(grid->Row(), 1) << button->objectName().toStdString();
        EXPECT_EQ(grid->recordset()->field(QStringLiteral("id")).toInt(), member);
        EXPECT_EQ(grid->recordset()->field(QStringLiteral("protokol")).toString(), stored);
    }
    // Training took OB-00007, the re-examination OB-00008.
    EXPECT_EQ(grid->recordset()->field(QStringLiteral("protokol")).toString(), QStringLiteral("OB-00008"));

    ScriptedDialogs dialogs;
    // The staff dialog is answered with button 0 and the question with Yes.
    dialogs.answerExec(press(0));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuObsluha_smazat_Click();
    EXPECT_EQ(count(QStringLiteral("obsluhy"), QStringLiteral("id = ?"), {member}), 0);
    EXPECT_EQ(count(QStringLiteral("obsluhy")), 2);
    // Only the confirmation was shown, so the delete raised no error message.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Opravdu smazat?")});
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(OperatorsWindow, StaffDocumentsDoNothingWithoutStaff)
{
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    frmProvozovatele_new* w = openWindow(3);
    // Both buttons with an empty staff grid.
    w->btnObsluhy_Click();
    w->btnObsluhy_prezkouseni_Click();
    EXPECT_TRUE(w->lastPreviews().isEmpty());
    // No number is issued when there is no member, so the counter stays at 00000.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00000"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Without the guard the refused sort escapes from the header's click into the event loop.
TEST_P(OperatorsWindow, AHeaderClickWhoseSortFailsIsLoggedAndTheListStaysUsable)
{
    addOperator(QStringLiteral("Cukrovar"));
    addOperator(QStringLiteral("Akumulátory"));
    // The list comes without the address column that the grid's second column shows.
    procedures::registerProcedure(QStringLiteral("sqlProvozovatele"), procedures::Access::ReadOnly,
                                  [](procedures::Context& c, const QVariantList&) -> std::optional<procedures::Result> {
                                      return c.select(QStringLiteral("SELECT id, nazev FROM provozovatel ORDER BY id"));
                                  });
    frmProvozovatele_new* w = openWindow();
    const auto operators = w->grdProvozovatele()->recordset();
    ASSERT_TRUE(operators && operators->isOpen());
    // Column 1 is bound to the missing column.
    ASSERT_EQ(w->grdProvozovatele()->column(1).field, QStringLiteral("adresa"));

    // The signal is emitted directly, as a real click would; the error must not leave the slot.
    EXPECT_NO_THROW(w->grdProvozovatele()->view()->horizontalHeader()->sectionClicked(1));
    // The error log names the handler the failure came from.
    EXPECT_TRUE(errorLog().contains(QStringLiteral(
        "K chybě došlo v objektu: frmProvozovatele_new.grdProvozovatele_HeadClick(ByVal ColIndex As Integer)")))
        << errorLog().toStdString();
    // The failed sort leaves the recordset unsorted.
    EXPECT_EQ(operators->Sort(), QString());
    // The error number is cleared, so later code does not see a stale error.
    EXPECT_EQ(Err().Number, 0);

    // Column 0 still sorts after the failure.
    w->grdProvozovatele()->view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(operators->Sort(), QStringLiteral("nazev ASC"));
    EXPECT_EQ(operators->valueAt(0, operators->columnIndex(QStringLiteral("nazev"))).toString(),
              QStringLiteral("Akumulátory"));
}

// One run of the modal centre chooser: the texts typed into its two combos and the button pressed.
struct ChooserCase {
    const char* name;
    const char* operatorText;
    const char* centreText;
    bool ok;
    bool expectCentre;   // the matched centre, else 0
};

// Runs every case on both engines.
class Chooser : public MasterdataBase,
                public ::testing::WithParamInterface<std::tuple<schema::Engine, ChooserCase>> {
protected:
    // The engine is the first half of the parameter tuple.
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

TEST_P(Chooser, GivesTheCurrentCentre)
{
    const ChooserCase& c = std::get<1>(GetParam());
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    addCentre(op, QStringLiteral("Sever"));
    // Only "Jih" has vessels, two of them, so both counts below read "2".
    const qint32 jih = addCentre(op, QStringLiteral("Jih"));
    addVessel(jih, QStringLiteral("A"));
    addVessel(jih, QStringLiteral("B"));
    // Values no centre or operator has, so the checks below show what the chooser wrote.
    Module1().aktualni_stredisko = 77;
    Module1().aktualni_provozovatel = 55;
    ScriptedDialogs dialogs;
    QString operatorCount, centreCount;
    bool newButtonsHidden = false;
    // Plays the modal chooser: checks its start state, types both texts, records the vessel counts
    // shown, then presses OK or Storno.
    dialogs.answerExec([&](QDialog* d) {
        auto* chooser = static_cast<frmPruvodce_provozovatel*>(d);
        // The modal chooser hides both buttons for creating new operators and centres.
        newButtonsHidden = chooser->btnNewprovozovatel()->isHidden() && chooser->btnNewstredisko()->isHidden();
        EXPECT_EQ(chooser->cmbProvozovatel()->Text(), QStringLiteral("-- všichni --"));
        chooser->cmbProvozovatel()->setText(QString::fromUtf8(c.operatorText));
        operatorCount = chooser->txtNadob()->text();
        chooser->cmbStrediska()->setText(QString::fromUtf8(c.centreText));
        centreCount = chooser->txtStredisko_nadob()->text();
        if (c.ok)
            chooser->btnOk()->click();
        else
            chooser->btnStorno()->click();
        // Returned as the dialog's exec result.
        return 1;
    });
    // The frmMain built here keeps its settings under the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.file(QStringLiteral("settings")));
    frmMain main;
    registerMasterdata(main);
    // registerMasterdata installs the centre chooser face used next.
    ASSERT_NE(faces::centreChooser(), nullptr);
    faces::centreChooser()->chooseCentre();
    EXPECT_TRUE(newButtonsHidden);
    // A centre is taken only on OK with an exact name; "Ji" or Storno gives 0.
    EXPECT_EQ(Module1().aktualni_stredisko, c.expectCentre ? jih : 0);
    // The operator typed becomes current in all three cases, including Storno.
    EXPECT_EQ(Module1().aktualni_provozovatel, op);
    // The operator's vessel count covers all its centres.
    EXPECT_EQ(operatorCount, QStringLiteral("2"));
    if (c.expectCentre) {
        EXPECT_EQ(centreCount, QStringLiteral("2"));
    }
    // Runs pending deleteLater calls, so the chooser is destroyed before main goes out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const ChooserCase kChooserCases[] = {
    {"ok_with_a_matching_centre", "Teplárna", "Jih", true, true},
    {"ok_with_an_unmatched_text", "Teplárna", "Ji", true, false},
    {"storno_after_a_match", "Teplárna", "Jih", false, false},
};

// The two ways a centre becomes current while the window shows an operator without centres.
enum class CentreTakenIn { FirstCentreThroughItsDialog, OperatorWithCentresSelected };

struct NoCentreFrameCase {
    const char* name;
    CentreTakenIn way;
    // The tab chosen before the centre arrives: 1 is contacts, 4 is persons.
    int tab;
};

class NoCentreFrameBase : public MasterdataBase, public ::testing::WithParamInterface<NoCentreFrameCase> {
protected:
    // These cases run on SQLite only.
    schema::Engine engine() const override { return schema::Engine::SQLite; }
};

class NoCentreFrame : public OperatorsWindowOn<NoCentreFrameBase> {
protected:
    // What the user sees of the page area, with and without "Není zadáno žádné středisko".
    static bool frameShows(frmProvozovatele_new* w)
    {
        // The area the no-centre frame covers, grabbed once with and once without the frame.
        const QRect area = w->fraNovystroj()->geometry();
        const QImage seen = w->grab(area).toImage();
        w->fraNovystroj()->hide();
        const QImage without = w->grab(area).toImage();
        w->fraNovystroj()->show();
        // Differing images mean the frame is really visible, not only raised in the widget order.
        return seen != without;
    }
};

// With a centre taken in, "Není zadáno žádné středisko" goes behind the page of the persons tab.
TEST_P(NoCentreFrame, GoesBehindThePageWhenACentreIsTakenIn)
{
    const NoCentreFrameCase& c = GetParam();
    addOperator(QStringLiteral("Bez středisek"));
    qint32 centre = 0;
    // Only this way adds an operator with a centre; the window opens on the operator without
    // centres.
    if (c.way == CentreTakenIn::OperatorWithCentresSelected)
        centre = addCentre(addOperator(QStringLiteral("Se středisky")), QStringLiteral("Sever"));
    frmProvozovatele_new* w = openWindow();
    w->TabStrip1()->setSelectedItem(c.tab);
    // Both checks must hold before the centre arrives, or the after-state proves nothing.
    ASSERT_TRUE(w->novystrojInFront());
    ASSERT_TRUE(frameShows(w));

    if (c.way == CentreTakenIn::OperatorWithCentresSelected) {
        // Row 1 is the operator with the centre.
        selectOperator(w, 1);
    } else {
        ScriptedDialogs dialogs;
        // The popup is opened on the centre grid and closed again before the new centre is created
        // through the menu.
        w->grdProvozovatele_strediska()->setFocus();
        w->grid_MouseUp(w->grdProvozovatele_strediska(), Qt::RightButton, QPoint());
        main->menu(QStringLiteral("mnuStredisko_editace"))->hide();
        // The new-centre dialog is answered with button 0 and the name "První".
        dialogs.answerExec(press(0, {{QStringLiteral("nazev"), QStringLiteral("První")}}));
        main->mnuStredisko_nove_Click();
        ASSERT_EQ(w->grdProvozovatele_strediska()->recordset()->RecordCount(), 1);
        // The new centre's id is read back, since the dialog created it.
        centre = valueOf(QStringLiteral("SELECT id FROM strediska WHERE nazev = ?"), {QStringLiteral("První")}).toInt();
    }
    EXPECT_EQ(Module1().aktualni_stredisko, centre);
    // The chosen tab's page (tab minus 1) is visible again.
    EXPECT_TRUE(w->Frame2(c.tab - 1)->isVisible());
    EXPECT_FALSE(w->novystrojInFront());
    // On screen the frame no longer shows.
    EXPECT_FALSE(frameShows(w));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Each way crossed with each of the two tabs.
const NoCentreFrameCase kNoCentreFrameCases[] = {
    {"first_centre_on_contacts", CentreTakenIn::FirstCentreThroughItsDialog, 1},
    {"first_centre_on_persons", CentreTakenIn::FirstCentreThroughItsDialog, 4},
    {"operator_with_centres_on_contacts", CentreTakenIn::OperatorWithCentresSelected, 1},
    {"operator_with_centres_on_persons", CentreTakenIn::OperatorWithCentresSelected, 4},
};

INSTANTIATE_TEST_SUITE_P(Embedded, NoCentreFrame, ::testing::ValuesIn(kNoCentreFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string chooserName(const ::testing::TestParamInfo<std::tuple<schema::Engine, ChooserCase>>& info)
{
    // E.g. the engine name, "_" and "storno_after_a_match".
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Every OperatorsWindow test runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorsWindow, bothEngines(), engineTestName);
// Every chooser case runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, Chooser, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kChooserCases)),
                         chooserName);

// ---- a staff record while another workstation issues the member's next number

struct StaffRecordCase {
    const char* name;
    const char* button;
    // The training record reads the member's row once, the re-examination twice.
    int reads;                   // of the member's row, before each of which the other workstation tries
    // nullptr for the training record, which names no previous number.
    const char* previousNumber;  // the line naming the number before, on the re-examination record only
};

// The member's old number OB-00006 is the previous one the re-examination must name.
const StaffRecordCase kStaffRecordCases[] = {
    {"training", "btnObsluhy", 1, nullptr},
    {"reexamination", "btnObsluhy_prezkouseni", 2, "Číslo předcházejího protokolu: OB-00006"},
};

class StaffRecordBase : public MasterdataBase,
                        public ::testing::WithParamInterface<std::tuple<schema::Engine, StaffRecordCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

using StaffRecordWhileAnotherIssues = OperatorsWindowOn<StaffRecordBase>;

// Another workstation issues the member's next number between this record's issue and its read:
// the record printed the other workstation's number, and the re-examination, held only from its
// issue, named the other's number as the previous one.
TEST_P(StaffRecordWhileAnotherIssues, PrintsTheNumberIssuedHere)
{
    const StaffRecordCase& c = std::get<1>(GetParam());
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_pre = ?, c_vyskoleni_post = ?"),
            {QStringLiteral("OB-"), QStringLiteral("00007")});
    // One member of one centre, last trained on 5 March 2004.
    const qint32 member = addStaff(addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever")),
                                   QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    // The member already holds OB-00006, so a wrong previous number would show.
    execute(QStringLiteral("UPDATE obsluhy SET protokol = ? WHERE id = ?"), {QStringLiteral("OB-00006"), member});
    // The other connection's attempt is expected to be refused rather than to block, as the loop
    // below checks.
    QSqlDatabase other = database().openConnectionThatNeverWaits();
    // Issues the member's next number from the other connection.
    const auto issueThere = [&] { procedures::call(other, QStringLiteral("spObsluhy_protokol_update"), {member}); };
    frmProvozovatele_new* w = openWindow(3);
    QStringList attempts;
    // Before each read of the member's row, the other connection tries to issue.
    DE1().setCommandHook([&](const QString& command) {
        if (command != QStringLiteral("sqlObsluhy_podle_id"))
            return;
        try {
            // A successful issue is recorded as "written", a refusal with its description.
            issueThere();
            attempts << QStringLiteral("written");
        } catch (const RuntimeError& e) {
            attempts << QStringLiteral("refused: ") + e.description();
        }
    });
    // The case's button is found by object name.
    w->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
    // Cleared at once, so issueThere below runs outside the hook.
    DE1().setCommandHook({});

    // One attempt per read of the member's row.
    ASSERT_EQ(attempts.size(), c.reads) << attempts.join(u'|').toStdString();
    // Every attempt was refused, so no number from the other connection came between this record's
    // issue and its reads.
    for (const QString& attempt : attempts)
        EXPECT_TRUE(attempt.startsWith(QStringLiteral("refused"))) << attempt.toStdString();
    ASSERT_EQ(w->lastPreviews().size(), 1) << errorLog().toStdString();
    const QString pdf = folder.file(QStringLiteral("record.pdf"));
    report::writePdf(w->lastPreviews()[0]->pages(), pdf);
    const QString text = reporttest::pdfText(pdf).simplified();
    // The record printed the number issued here.
    EXPECT_TRUE(text.contains(QStringLiteral("OB-00007"))) << text.toStdString();
    if (c.previousNumber) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.previousNumber))) << text.toStdString();
    } else {
        // The training record names the number it issued alone, never the member's one before.
        EXPECT_FALSE(text.contains(QStringLiteral("předcházejího"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("OB-00006"))) << text.toStdString();
    }
    // The other connection's number never reached the record.
    EXPECT_FALSE(text.contains(QStringLiteral("OB-00008"))) << text.toStdString();
    // The other workstation's number follows.
    issueThere();
    // The other connection's issue gives the next number, OB-00008.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {member}).toString(),
              QStringLiteral("OB-00008"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StaffRecordWhileAnotherIssues,
                         ::testing::Combine(bothEngines(), ::testing::ValuesIn(kStaffRecordCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, StaffRecordCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

namespace {

// The operators window with scripted dialogs, on both engines.
class OperatorsWindowMore : public OperatorsWindowTest {
protected:
    ScriptedDialogs dialogs;
};

// Sorting by the name header gives ascending order each time, never toggling to descending.
TEST_P(OperatorsWindowMore, HeaderClickSortsAscendingAlsoTwice)
{
    addOperator(QStringLiteral("Cukrovar"));
    addOperator(QStringLiteral("Akumulátory"));
    addOperator(QStringLiteral("Brusírna"));
    frmProvozovatele_new* w = openWindow();
    const auto operators = w->grdProvozovatele()->recordset();
    const int name = operators->columnIndex(QStringLiteral("nazev"));
    // Two clicks on the same header.
    for (int click = 0; click < 2; ++click) {
        w->grdProvozovatele_HeadClick(0);
        EXPECT_EQ(operators->Sort(), QStringLiteral("nazev ASC"));
        // Rows 0 and 2 show the order Akumulátory, Brusírna, Cukrovar.
        EXPECT_EQ(operators->valueAt(0, name).toString(), QStringLiteral("Akumulátory"));
        EXPECT_EQ(operators->valueAt(2, name).toString(), QStringLiteral("Cukrovar"));
    }
}

TEST_P(OperatorsWindowMore, ChooserFromTheMenuIsAChildWindowWithItsNewButtons)
{
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    // A current centre that the chooser's Storno must clear.
    Module1().aktualni_stredisko = 5;
    main->mnuRevize_priprava_Click();
    // Opened from the menu, the chooser is an MDI child and the active subwindow.
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* chooser = qobject_cast<frmPruvodce_provozovatel*>(sub->widget());
    ASSERT_NE(chooser, nullptr);
    // This chooser shows its new-operator button, unlike the modal one.
    EXPECT_FALSE(chooser->btnNewprovozovatel()->isHidden());
    EXPECT_TRUE(chooser->Label4(2)->isHidden());
    // The centre combo starts at "-- všechna --".
    EXPECT_EQ(chooser->cmbStrediska()->Text(), QStringLiteral("-- všechna --"));
    chooser->btnStorno()->click();
    // Storno leaves no current centre.
    EXPECT_EQ(Module1().aktualni_stredisko, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the deferred delete no subwindow is left.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

// A choice in another window re-runs the shared centre list: the operators window, not the active
// one, takes no centre of another operator into its pages.
TEST_P(OperatorsWindowMore, CentreListRunByAnotherWindowTakesNoCentreIn)
{
    const qint32 op1 = addOperator(QStringLiteral("Teplárna"));
    const qint32 sever = addCentre(op1, QStringLiteral("Sever"));
    const qint32 op2 = addOperator(QStringLiteral("Mlékárna"));
    const qint32 foreign = addCentre(op2, QStringLiteral("Cizí"));
    // The foreign centre's person differs, so taking it in would show in the boxes.
    execute(QStringLiteral("UPDATE strediska SET prijmeni = 'Cizinec' WHERE id = ?"), {foreign});
    frmProvozovatele_new* w = openWindow();
    // Row 0 makes "Sever" current.
    selectCentre(w, 0);
    ASSERT_EQ(Module1().aktualni_stredisko, sever);

    main->mnuRevize_priprava_Click();
    auto* chooser = qobject_cast<frmPruvodce_provozovatel*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(chooser, nullptr);
    // Typing an operator in the chooser re-runs the shared centre list.
    chooser->cmbProvozovatel()->setText(QStringLiteral("Mlékárna"));
    EXPECT_EQ(Module1().aktualni_provozovatel, op2);
    // The current centre stays the operators window's centre.
    EXPECT_EQ(Module1().aktualni_stredisko, sever);
    // The operators window's boxes still show its own centre's person.
    EXPECT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Nováková"));
    chooser->btnStorno()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The register window's grids as the staff dialog sees them.
class FakeRegister : public faces::RegisterStaffGrids {
public:
    // Both grids read from DE1, as the register window's grids do.
    FakeRegister()
    {
        staff.setSource(&DE1());
        vessels.setSource(&DE1());
    }
    // Returns the member grid, so the staff dialog works on it in place of the register window.
    data::DataGrid* grdTNSobsluhy() override { return &staff; }
    data::DataGrid* grdTNS() override { return &vessels; }
    // Owned by the fake, so they live as long as it does.
    data::DataGrid staff;
    data::DataGrid vessels;
};

TEST_P(OperatorsWindowMore, WithTheRegisterOpenTheStaffDialogRebindsTheRegistersGrid)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    addStaff(centre, QStringLiteral("Dvořák"));
    frmProvozovatele_new* w = openWindow(3);
    FakeRegister reg;
    // Installed before the menu click, so the dialog finds the register's grids.
    faces::setRegisterStaffGrids(&reg);
    // Marks the register window as open.
    Module1().otevrena_TNS = true;
    // The staff dialog is answered with button 0 and the first name "Pavel".
    dialogs.answerExec(press(0, {{QStringLiteral("jmeno"), QStringLiteral("Pavel")}}));
    main->mnuObsluha_opravit_Click();
    // Uninstalled before reg goes out of scope.
    faces::setRegisterStaffGrids(nullptr);
    // The register's staff grid is rebound to the centre's staff and rests on row 0.
    EXPECT_EQ(reg.staff.DataMember(), QStringLiteral("sqlObsluhy_podle_strediska"));
    EXPECT_EQ(reg.staff.Row(), 0);
    // The edit was saved to the member of this centre.
    EXPECT_EQ(count(QStringLiteral("obsluhy"), QStringLiteral("jmeno = 'Pavel' AND id_strediska = ?"), {centre}), 1);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    // The window is opened only for its state; its pointer is not used.
    Q_UNUSED(w);
}

INSTANTIATE_TEST_SUITE_P(Engines, OperatorsWindowMore, bothEngines(), engineTestName);

struct OperatorsPersonCase {
    const char* name;
    // Whether the centre stores the second of two inspectors with the same name.
    bool storedIsTheSecondOfTheName;
    // Whether the user leaves the inspector alone or picks the other of the same name.
    personpage::Inspector inspector;
};

// The person page steps run on the operators window over the masterdata base.
class OperatorsPersonPage : public personpage::On<OperatorsWindowOn<MasterdataBase>>,
                            public ::testing::WithParamInterface<std::tuple<schema::Engine, OperatorsPersonCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

TEST_P(OperatorsPersonPage, SavingKeepsTheStoredInspectorUnlessTheUserChoseAnother)
{
    const OperatorsPersonCase& c = std::get<1>(GetParam());
    const qint32 first = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    // Two inspectors with one name, so the combo text alone cannot tell them apart.
    const qint32 twin = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    // The inspector the shown centre stores.
    const qint32 stored = c.storedIsTheSecondOfTheName ? twin : first;
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    addCentre(op, QStringLiteral("Sever"), first);
    // "Jih" stores the chosen inspector; "Sever" always stores the first.
    const qint32 shown = addCentre(op, QStringLiteral("Jih"), stored);
    // The window opens on tab 4.
    frmProvozovatele_new* w = openWindow(4);
    selectCentre(w, 1);
    ASSERT_EQ(Module1().aktualni_stredisko, shown);
    // The combo shows the name, whichever of the two is stored.
    EXPECT_EQ(w->cmbRevizak()->Text(), QStringLiteral("Kovář Jan"));

    // With two inspectors of one name the save keeps the one meant, not the first.
    saveAndCheck(*w->personPage(), shown, c.inspector, stored, first, twin);
}

// Both stored inspectors, each left alone or swapped for the other of the same name.
const OperatorsPersonCase kOperatorsPersonCases[] = {
    {"second_of_one_name", true, personpage::Inspector::Untouched},
    {"first_of_one_name", false, personpage::Inspector::Untouched},
    {"user_picks_the_first_of_one_name", true, personpage::Inspector::PickOtherOfTheSameName},
    {"user_picks_the_second_of_one_name", false, personpage::Inspector::PickOtherOfTheSameName},
};

// Each case runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorsPersonPage,
                         ::testing::Combine(bothEngines(), ::testing::ValuesIn(kOperatorsPersonCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, OperatorsPersonCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
