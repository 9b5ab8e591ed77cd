/*
 * Drives the inspection report editor through its widgets as a user would and then checks what
 * reached the tables, the number counter and the message boxes. Dialogs and message boxes are
 * answered by a ScriptedDialogs object that consumes its queued answers in order, so each test
 * queues every answer before the click that raises it. In add mode, Form_Load creates a
 * provisional report row, and Storno or the close box must remove it. In edit mode, the editor
 * loads the report named by Module1().aktualni_revize. The conflict tests change rows with
 * execute() between loading and saving, in the part of another workstation, and expect the editor
 * to tell the user and show what is stored.
 */
#include "InspectionFixture.h"

#include "core/Module1.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "inspections/InspectionCommands.h"
#include "inspections/frmRevizeTNS_form_edit.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/TabStrip.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReportPreview.h"
#include "support/GridPoints.h"
#include "vessels/frmTNS_dialog.h"
#include "vessels/frmTNS_new.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QTest>

namespace {

using Editor = frmRevizeTNS_form_edit;

// Shared setup for the editor tests. It registers the vessel picker and adds an inspector plus a
// second centre that has its own vessel. TearDown closes report previews and unregisters the
// picker, so that global hook does not carry into the next test.
class EditorTest : public InspectionTest {
protected:
    void SetUp() override
    {
        InspectionTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so this check is
        // what stops the rows below being added to a database the base never finished preparing.
        if (IsSkipped() || HasFatalFailure())
            return;
        registerVesselPicker();
        // The add form proposes this inspector in DataCombo1 as prijmeni then jmeno, "Dvořák
        // Karel", as the first test expects.
        add(QStringLiteral("revizaci"), {{QStringLiteral("prijmeni"), QStringLiteral("Dvořák")},
                                         {QStringLiteral("jmeno"), QStringLiteral("Karel")},
                                         {QStringLiteral("cis_opr_tns"), QStringLiteral("1234/7/16/TNS-R")}});
        // A second centre of the same operator with one vessel. The centre-switch test and the
        // register test use it to show that the picker lists only the editor's current centre.
        otherCentre_ = addCentre(operator_, QStringLiteral("Kotelna Sever"));
        addVessel(otherCentre_, QStringLiteral("Vzdušník"));
    }

    void TearDown() override
    {
        // Print tests leave previews open, so they are closed before the base teardown.
        closeReportPreviews();
        faces::setVesselPicker(nullptr);
        InspectionTest::TearDown();
    }

    // The picker's answer: Enter on its first vessel.
    static void queuePicker(ScriptedDialogs& dialogs)
    {
        // answerExec runs this callback in place of the picker's exec. Return in the register grid
        // picks the highlighted first vessel, and the callback hands back the dialog's result just
        // as exec would.
        dialogs.answerExec([](QDialog* d) {
            auto* picker = qobject_cast<frmTNS_dialog*>(d);
            // EXPECT rather than ASSERT, because ASSERT_* cannot be used inside a lambda that
            // returns a value.
            EXPECT_NE(picker, nullptr);
            QTest::keyClick(picker->registerView()->grdTNS()->view(), Qt::Key_Return);
            return int(d->result());
        });
    }

    // Chooses operator, centre and kind as the user does, then the vessel through the picker
    // (whose answer is queued already).
    static void chooseVessel(Editor& e, const QString& kind = QStringLiteral("Provozní revize"))
    {
        e.cmbProvozovatel()->setText(QStringLiteral("Teplárna Brno"));
        e.cmbStredisko()->setText(QStringLiteral("Kotelna Jih"));
        e.cmbRevize_druh()->setText(kind);
        // Command2 opens the picker modally, so its answer must already be queued; queuePicker is
        // always called before this helper.
        e.Command2()->click();
    }

    // Counts every revize row, including the provisional row that add mode creates at load.
    int reports() { return count(QStringLiteral("revize")); }

    qint32 otherCentre_ = 0;
};

// Add mode proposes prefix plus counter, here "RZ" + "00041" = "RZ00041", and creates one
// provisional row. Leaving by either route must delete that row and its child rows and leave the
// counter untouched.
TEST_P(EditorTest, AddModeProposesTheSeriesNumberAndStornoLeavesNoRow)
{
    setCounter(QStringLiteral("RZ"), QStringLiteral("00041"));
    // Each closing route gets a fresh editor. The counter is still "00041" after the first pass,
    // so the second pass expects the same proposal.
    for (const bool closeBox : {false, true}) {
        ScriptedDialogs dialogs;
        Editor e(Editor::Mode::Add);
        e.Form_Load();
        EXPECT_EQ(e.Text1(14)->text(), QStringLiteral("RZ00041"));
        EXPECT_EQ(e.Text1(15)->text(), QStringLiteral("15.3.2026"));
        EXPECT_EQ(e.DataCombo1()->Text(), QStringLiteral("Dvořák Karel"));
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Nová revizní zpráva"));
        EXPECT_EQ(reports(), 1);
        // Child rows hang on the provisional report, so the check below shows that leaving removes
        // them along with it.
        add(QStringLiteral("revize_stav"), {{QStringLiteral("id_revize"), e.reportId()}, {QStringLiteral("cislo"), 1},
                                            {QStringLiteral("stav"), QStringLiteral("Koroze")}});
        add(QStringLiteral("revize_fotodokumentace"), {{QStringLiteral("id_revize"), e.reportId()}});
        if (closeBox) {
            e.close();
        } else {
            // With no vessel chosen, Storno first shows the "no TNS" message, whose answer must be
            // queued before the click.
            dialogs.answer(1);   // "Není vybrána žádná TNS" first
            e.Command1(1)->click();
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Není vybrána žádná TNS")});
        }
        EXPECT_EQ(reports(), 0);
        EXPECT_EQ(count(QStringLiteral("revize_stav")), 0);
        EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace")), 0);
        // Only a successful save advances the counter, as the save tests show going from "00099"
        // to "00100".
        EXPECT_EQ(counter(), QStringLiteral("00041"));
    }
}

TEST_P(EditorTest, PickerFillsTheVesselAndItsThreeSpaces)
{
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    queuePicker(dialogs);
    chooseVessel(e);
    EXPECT_EQ(e.cmbTNS()->text(), QStringLiteral("Zásobník"));
    EXPECT_EQ(e.cmbTNS_umisteni()->text(), QStringLiteral("kotelna"));
    EXPECT_EQ(e.cmbTNS_vyrcislo()->text(), QStringLiteral("Zásobník-V"));
    EXPECT_EQ(e.cmbTNS_evcislo()->text(), QStringLiteral("Zásobník-E"));
    EXPECT_EQ(e.cmbTNS_prostory_nazev()->Text(), QStringLiteral("Prostor 1"));
    EXPECT_EQ(e.cmbTNS_prostory_vyrcislo()->Text(), QStringLiteral("Prostor 1-S"));
    EXPECT_EQ(e.Text1(10)->text(), QStringLiteral("500"));
    EXPECT_EQ(e.grdTNS_prostory()->recordset()->RecordCount(), 3);
    // While the one-space box is unchecked, the report covers every space of the vessel, all three
    // fixture spaces in their order.
    EXPECT_EQ(e.coveredSpaces(), spaces_);
    // Choosing the second space by its serial number moves the name and the parameters along.
    e.cmbTNS_prostory_vyrcislo()->setText(QStringLiteral("Prostor 2-S"));
    EXPECT_EQ(e.cmbTNS_prostory_nazev()->Text(), QStringLiteral("Prostor 2"));
    EXPECT_EQ(e.currentSpace(), spaces_[1]);
    // Checking the one-space box narrows coverage to the current space and brings the parameter
    // panel to the front. Unchecking it restores both.
    e.chkRevize_1_prostor()->setChecked(true);
    EXPECT_EQ(e.coveredSpaces(), QList<qint32>{spaces_[1]});
    EXPECT_TRUE(e.parameterPanelInFront());
    e.chkRevize_1_prostor()->setChecked(false);
    EXPECT_FALSE(e.parameterPanelInFront());
    // The test ends with Storno so the provisional row is removed. The queued answer covers the
    // box Storno raises.
    dialogs.answer(1);
    e.Command1(1)->click();
}

// A new operator or centre clears the spaces, so a save never covers a vessel no longer shown.
TEST_P(EditorTest, NewOperatorOrCentreClearsTheSpaces)
{
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    queuePicker(dialogs);
    chooseVessel(e);
    // Changing the centre clears the vessel box and the covered spaces.
    e.cmbStredisko()->setText(QStringLiteral("Kotelna Sever"));
    EXPECT_TRUE(e.coveredSpaces().isEmpty());
    EXPECT_TRUE(e.cmbTNS()->text().isEmpty());
    dialogs.answer(1);
    // Command1(0) is the save button, captioned "Přidat" in add mode. With the vessel cleared it
    // refuses, so the dialog's result stays 0 and the provisional row remains.
    e.Command1(0)->click();
    EXPECT_EQ(dialogs.messages().value(0), QStringLiteral("Není vybrána žádná TNS"));
    EXPECT_EQ(e.result(), 0) << "the editor stays open";
    EXPECT_EQ(reports(), 1);
    dialogs.answer(1);
    e.Command1(1)->click();
}

TEST_P(EditorTest, PickerClosedWithoutChoiceChangesNothing)
{
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    queuePicker(dialogs);
    chooseVessel(e);
    // The first queued picker answer was used inside chooseVessel. This rejected answer serves the
    // second Command2 click, and the earlier choice has to survive it.
    dialogs.answerExec([](QDialog* d) { return int(QDialog::Rejected); });
    e.Command2()->click();
    EXPECT_EQ(e.cmbTNS()->text(), QStringLiteral("Zásobník"));
    EXPECT_EQ(e.coveredSpaces(), spaces_);
    dialogs.answer(1);
    e.Command1(1)->click();
}

// addReports opens editors modally one after another. The queue holds, in order: the first
// editor's script (which uses the picker answer next in line and saves), the picker answer, the
// second editor's script, and the answer to the no-vessel message its Storno raises.
TEST_P(EditorTest, AddStoresThreeSpacesAndReopensWithThePreset)
{
    ScriptedDialogs dialogs;
    QString reopenedNumber, reopenedKind, reopenedOperator, reopenedCentre;
    dialogs.answerExec([&](QDialog* d) {
        auto* e = qobject_cast<Editor*>(d);
        chooseVessel(*e);
        e->Text1(15)->setText(QStringLiteral("10.3.2026"));
        e->Command1(0)->click();
        return int(d->result());
    });
    queuePicker(dialogs);
    dialogs.answerExec([&](QDialog* d) {
        auto* e = qobject_cast<Editor*>(d);
        reopenedNumber = e->Text1(14)->text();
        reopenedKind = e->cmbRevize_druh()->Text();
        reopenedOperator = e->cmbProvozovatel()->Text();
        reopenedCentre = e->cmbStredisko()->Text();
        e->Command1(1)->click();
        return int(d->result());
    });
    dialogs.answer(1);   // Storno without a vessel
    inspections::addReports();
    EXPECT_EQ(reports(), 1);
    const QVariant id = valueOf(QStringLiteral("SELECT id FROM revize"));
    // The counter's starting value "00099" gives the saved number "RZ00099". The save then
    // advances the counter to "00100", which the reopened editor proposes.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize")).toString(), QStringLiteral("RZ00099"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT druh FROM revize")).toString(), QStringLiteral("Provozní revize"));
    EXPECT_EQ(count(QStringLiteral("revize_prostory"), QStringLiteral("id_revize = ?"), {id}), 3);
    // A "Provozní revize" save stamps the report date into datum_provozni of each covered space,
    // so all three spaces carry 10.3.2026.
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("datum_provozni = ?"), {QDate(2026, 3, 10)}), 3);
    EXPECT_EQ(counter(), QStringLiteral("00100"));
    EXPECT_EQ(reopenedNumber, QStringLiteral("RZ00100"));
    EXPECT_EQ(reopenedKind, QStringLiteral("Provozní revize"));
    EXPECT_EQ(reopenedOperator, QStringLiteral("Teplárna Brno"));
    EXPECT_EQ(reopenedCentre, QStringLiteral("Kotelna Jih"));
    // Nothing left in the queue proves exactly two editors, one picker and one message were shown.
    EXPECT_EQ(dialogs.remaining(), 0);
}

// A counter stored without leading zeros ("99") is proposed as it is issued, not as "RZ99", which
// the save then tells another user took.
TEST_P(EditorTest, ACounterWithoutLeadingZerosIsProposedAsItIsIssued)
{
    // A counter stored as "99" is padded to five digits, giving "RZ00099". The save must accept
    // that number without any message and store the counter back as "00100".
    setCounter(QStringLiteral("RZ"), QStringLiteral("99"));
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    EXPECT_EQ(e.Text1(14)->text(), QStringLiteral("RZ00099"));
    queuePicker(dialogs);
    chooseVessel(e);
    e.Text1(15)->setText(QStringLiteral("10.3.2026"));
    e.Command1(0)->click();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize")).toString(), QStringLiteral("RZ00099"));
    EXPECT_EQ(counter(), QStringLiteral("00100"));
}

TEST_P(EditorTest, KindOutsideTheListIsRefusedAndTheEditorStays)
{
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    queuePicker(dialogs);
    // "Revize" is not in the kind list, so the save must refuse it.
    chooseVessel(e, QStringLiteral("Revize"));
    dialogs.answer(1);
    e.Command1(0)->click();
    EXPECT_EQ(dialogs.messages().value(0), QStringLiteral("Vyberte druh revize ze seznamu."));
    // Closed rather than Saved marks a refused save. The provisional row keeps a null number.
    EXPECT_EQ(e.ending(), Editor::Ending::Closed);
    EXPECT_TRUE(valueOf(QStringLiteral("SELECT cislo FROM revize")).isNull());
    dialogs.answer(1);
    e.Command1(1)->click();
}

// Edit mode opens on the report's own space, not the vessel's first, so a re-save does not move the
// report.
TEST_P(EditorTest, EditModeOpensOnTheReportsOwnSpace)
{
    const qint32 id = addReport(QStringLiteral("RZ00050"), QStringLiteral("Provozní revize"), {spaces_[1]});
    // A stored 1.1.1900 shows as an empty box in txtRevize(3). The re-save below must keep that
    // stored value instead of writing what the empty box holds.
    execute(QStringLiteral("UPDATE revize SET kontrola_manometru = ?, kontrola_teploměru = ? WHERE id = ?"),
            {QDate(1900, 1, 1), QDate(2025, 5, 4), id});
    // Edit mode loads the report named by this shared current-report id.
    Module1().aktualni_revize = id;
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Edit);
    e.Form_Load();
    EXPECT_EQ(e.Text1(14)->text(), QStringLiteral("RZ00050"));
    EXPECT_EQ(e.Text1(15)->text(), QStringLiteral("1.6.2025"));
    EXPECT_EQ(e.cmbTNS()->text(), QStringLiteral("Zásobník"));
    EXPECT_EQ(e.cmbTNS_prostory_nazev()->Text(), QStringLiteral("Prostor 2"));
    EXPECT_TRUE(e.chkRevize_1_prostor()->isChecked());
    EXPECT_EQ(e.txtRevize(3)->text(), QString());
    EXPECT_EQ(e.txtRevize(4)->text(), QStringLiteral("4.5.2025"));
    EXPECT_EQ(e.DataCombo1()->Text(), QString()) << "no inspector stored";
    e.Command1(0)->click();
    EXPECT_EQ(e.ending(), Editor::Ending::Saved);
    // The report stays on spaces_[1], the one it was stored with, and only that one space gets a
    // datum_provozni stamp.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_tns FROM revize WHERE id = ?"), {id}).toInt(), spaces_[1]);
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("datum_provozni IS NOT NULL")), 1);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT kontrola_manometru FROM revize WHERE id = ?"), {id}).toDate(), QDate(1900, 1, 1));
    // Editing an existing report issues no number, so the counter stays at its starting "00099".
    EXPECT_EQ(counter(), QStringLiteral("00099"));
}

// Two workstations: on both engines.
using EditorConflictTest = EditorTest;

// The later of two workstations' saves shows the report the other stored instead of overwriting it
// without a word.
TEST_P(EditorConflictTest, ReportChangedByAnotherWorkstationIsShownNotOverwritten)
{
    const qint32 id = addReport(QStringLiteral("RZ00050"), QStringLiteral("Provozní revize"), spaces_);
    Module1().aktualni_revize = id;
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Edit);
    e.Form_Load();
    // Shown, so typing reaches the boxes and visibility after a refused save can be checked.
    e.show();
    ASSERT_EQ(e.Text1(14)->text(), QStringLiteral("RZ00050"));
    ASSERT_FALSE(e.chkRevize_1_prostor()->isChecked());
    // selectAll followed by typing replaces the whole date, as a user overtyping it would.
    e.Text1(15)->selectAll();
    QTest::keyClicks(e.Text1(15), QStringLiteral("10.3.2026"));
    // Meanwhile the other workstation stores its save through its own connection.
    execute(QStringLiteral("UPDATE revize SET cislo = 'RZ00060', dne = ?, druh = 'Vnitřní revize', id_tns = ? WHERE id = ?"),
            {QDate(2026, 3, 12), spaces_[1], id});
    execute(QStringLiteral("DELETE FROM revize_prostory WHERE id_revize = ? AND id_tns <> ?"), {id, spaces_[1]});
    execute(QStringLiteral("UPDATE tns_prostory SET datum_vnitrni = ? WHERE id = ?"), {QDate(2026, 3, 12), spaces_[1]});
    // Answers the single conflict message the save raises.
    dialogs.answer(dialogs::vbOK);
    e.Command1(0)->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.")});
    EXPECT_EQ(e.ending(), Editor::Ending::Closed) << "the editor stays open";
    EXPECT_TRUE(e.isVisible()) << "the editor stays open";
    // Nothing of this save is stored, no stamp either.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize WHERE id = ?"), {id}).toString(), QStringLiteral("RZ00060"));
    EXPECT_EQ(count(QStringLiteral("revize_prostory"), QStringLiteral("id_revize = ?"), {id}), 1);
    // Because nothing of this save is stored, no space gets a datum_provozni stamp for the typed
    // date.
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("datum_provozni IS NOT NULL")), 0);
    // The boxes show the stored report.
    EXPECT_EQ(e.Text1(14)->text(), QStringLiteral("RZ00060"));
    EXPECT_EQ(e.Text1(15)->text(), QStringLiteral("12.3.2026"));
    EXPECT_EQ(e.cmbRevize_druh()->Text(), QStringLiteral("Vnitřní revize"));
    // The stored report now covers a single space, so the one-space box shows checked.
    EXPECT_TRUE(e.chkRevize_1_prostor()->isChecked());
    EXPECT_EQ(e.cmbTNS_prostory_nazev()->Text(), QStringLiteral("Prostor 2"));
    EXPECT_EQ(e.grdTNS_prostory()->recordset()->RecordCount(), 1);
    // Screenshots are taken only when the variable names a folder. The engine's name keeps the two
    // runs apart.
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        e.grab().save(shots + QStringLiteral("/editor_after_conflict_") + QString::fromStdString(engineName(GetParam())) +
                      QStringLiteral(".png"));
    // What the user sees now is what the next save writes over.
    e.Text1(15)->selectAll();
    QTest::keyClicks(e.Text1(15), QStringLiteral("13.3.2026"));
    // The second save goes over the refreshed values without any new message. Its stamp goes to
    // datum_vnitrni because the shown kind is now "Vnitřní revize".
    e.Command1(0)->click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(e.ending(), Editor::Ending::Saved);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(valueOf(QStringLiteral("SELECT dne FROM revize WHERE id = ?"), {id}).toDate(), QDate(2026, 3, 13));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT datum_vnitrni FROM tns_prostory WHERE id = ?"), {spaces_[1]}).toDate(),
              QDate(2026, 3, 13));
    EXPECT_EQ(count(QStringLiteral("revize_prostory"), QStringLiteral("id_revize = ?"), {id}), 1);
}

// A vessel or space deleted at another workstation before "Uložit" is told in Czech and nothing is
// stored, not the engine's English foreign-key error.
TEST_P(EditorConflictTest, VesselDeletedMeanwhileIsToldAndNothingIsStored)
{
    // One of the covered spaces first, then the whole vessel.
    const struct {
        QString deletion;
        qint32 id;
        QString message;
    } cases[] = {{QStringLiteral("DELETE FROM tns_prostory WHERE id = ?"), spaces_[2],
                  QStringLiteral("Tlakový prostor TNS mezitím smazal jiný uživatel, revizní zprávu nelze uložit.")},
                 {QStringLiteral("DELETE FROM tns_specifikace WHERE id = ?"), vessel_,
                  QStringLiteral("TNS mezitím smazal jiný uživatel, revizní zprávu nelze uložit.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deletion.toStdString());
        ScriptedDialogs dialogs;
        // Each case starts from a fresh add-mode editor, so the provisional row of the previous
        // case is gone first.
        Editor e(Editor::Mode::Add);
        e.Form_Load();
        e.show();
        queuePicker(dialogs);
        chooseVessel(e);
        ASSERT_FALSE(e.coveredSpaces().isEmpty());
        // The other workstation deletes it through its own connection.
        execute(c.deletion, {c.id});
        dialogs.answer(dialogs::vbOK);
        e.Command1(0)->click();
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_EQ(e.ending(), Editor::Ending::Closed) << "the editor stays open";
        EXPECT_TRUE(e.isVisible()) << "the editor stays open";
        // The refused save leaves only the provisional row, with null number and vessel, and does
        // not advance the counter.
        EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("cislo IS NULL AND id_tns IS NULL")), 1);
        EXPECT_EQ(count(QStringLiteral("revize_prostory")), 0);
        EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("datum_provozni IS NOT NULL")), 0);
        EXPECT_EQ(counter(), QStringLiteral("00099"));
        dialogs.answer(dialogs::vbOK);
        // Storno removes the provisional row, so the next case starts with zero reports.
        e.Command1(1)->click();
        EXPECT_EQ(reports(), 0);
    }
}

// The editor's lists that store what is typed, each on its tab, with the table it writes.
struct TypedListCase {
    const char* grid;
    data::DataGrid* (Editor::*of)() const;
    int tab;
    const char* table;
    const char* text;   // the typed column
    int column;         // its place in the grid
};
// The photo list shows its description in column 0 and has no cislo column, which the row-building
// code below allows for.
const TypedListCase kTypedLists[] = {
    {"grdStav", &Editor::grdStav, 1, "revize_stav", "stav", 1},
    {"grdVyjadreni", &Editor::grdVyjadreni, 2, "revize_vyjadreni", "vyjadreni", 1},
    {"grdDoporuceni", &Editor::grdDoporuceni, 3, "revize_doporuceni", "doporuceni", 1},
    {"grdFotodokumentace", &Editor::grdFotodokumentace, 4, "revize_fotodokumentace", "popis", 0},
};

// What the user does to a line that another workstation changed or deleted meanwhile.
enum class LineAct { TypedThenClickElsewhere, TypedThenSaved, Deleted };

// A line typed after another workstation changed or deleted it was dropped without a word: the cell
// showed the old text, and "Uložit" pressed while it was still being typed closed the editor. The
// Delete key removed the line another workstation had just changed, its text with it.
TEST_P(EditorConflictTest, ALineChangedOrDeletedMeanwhileIsToldAndShownAsStored)
{
    // Each of the 4 lists, changed or deleted, and each of the 3 acts gives 4 × 2 × 3 = 24 runs.
    // Each run uses a fresh report.
    const QString typed = QStringLiteral("Moje poznamka");
    int report = 0;
    for (const TypedListCase& list : kTypedLists)
        for (const bool deleted : {false, true})
            for (const LineAct act : {LineAct::TypedThenClickElsewhere, LineAct::TypedThenSaved, LineAct::Deleted}) {
                const char* const acts[] = {"typed, a click elsewhere", "typed, Uložit while typing", "Delete key"};
                SCOPED_TRACE(std::string(list.grid) + (deleted ? " deleted, " : " changed, ") + acts[int(act)]);
                const QString table = QString::fromLatin1(list.table);
                const QString column = QString::fromLatin1(list.text);
                // Zero-padded to five digits, the running count gives "RZ00001" for the first run
                // up to "RZ00024" for the last, so no two reports share a number.
                const qint32 id = addReport(QStringLiteral("RZ%1").arg(++report, 5, 10, QLatin1Char('0')),
                                            QStringLiteral("Provozní revize"), spaces_);
                QList<qint32> lines;
                for (const char* text : {"Alfa", "Beta"}) {
                    QVariantMap row{{QStringLiteral("id_revize"), id}, {column, QString::fromLatin1(text)}};
                    // Lines other than photos get cislo 1 and 2, so "Alfa" and "Beta" keep that
                    // order in the grid.
                    if (table != QLatin1String("revize_fotodokumentace"))
                        row.insert(QStringLiteral("cislo"), int(lines.size()) + 1);
                    lines << add(table, row);
                }
                Module1().aktualni_revize = id;
                DE1().run(QStringLiteral("sqlRevize_SQL"));   // the report list as it shows the new report
                ScriptedDialogs dialogs;
                Editor e(Editor::Mode::Edit);
                e.Form_Load();
                e.show();
                // Selecting the list's tab makes its grid visible, which the clicks below need;
                // the assertion stops the run if they would go to a hidden grid.
                e.TabStrip1()->setSelectedItem(list.tab);
                data::DataGrid* grid = (e.*list.of)();
                ASSERT_TRUE(grid->isVisible());
                // The other workstation gets there first, through its own connection.
                execute(deleted ? QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table)
                                : QStringLiteral("UPDATE %1 SET %2 = 'Jejich text' WHERE id = ?").arg(table, column),
                        {lines[0]});
                // The click on the first line comes after the other change, so the editor still
                // holds the line as loaded.
                QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, gridpoints::cell(grid, 0, list.column));
                // Exactly one OK is queued, since exactly one message is expected per run.
                dialogs.answer(dialogs::vbOK);
                if (act == LineAct::Deleted) {
                    QTest::keyClick(grid->view(), Qt::Key_Delete);
                } else {
                    // The first character, typed to the view, opens the cell's edit box. The rest
                    // goes into that box, found as a QLineEdit under the viewport.
                    QTest::keyClicks(grid->view(), typed.left(1));
                    auto* box = grid->view()->viewport()->findChild<QLineEdit*>();
                    ASSERT_NE(box, nullptr) << "typing opens the cell's box";
                    QTest::keyClicks(box, typed.mid(1));
                    if (act == LineAct::TypedThenSaved)
                        e.Command1(0)->click();
                    else   // the box loses the focus to the next line
                        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                                          gridpoints::cell(grid, 1, list.column));
                }
                // Lets any events queued by the save, the click or the key run before the checks.
                QCoreApplication::processEvents();

                const QString told = deleted ? QStringLiteral("Záznam mezitím smazal jiný uživatel.")
                                             : QStringLiteral("Záznam mezitím změnil jiný uživatel. "
                                                              "Zobrazuji uložené hodnoty.");
                EXPECT_EQ(dialogs.messages(), QStringList{told});
                // The message box carries the edit-mode editor's caption as its title.
                EXPECT_EQ(dialogs.asked().value(0).title, QStringLiteral("Opravit revizní zprávu"));
                // After a deletion only "Beta" is stored. After a change, the other text sits on
                // the first line and "Beta" on the second.
                const QStringList stored = deleted ? QStringList{QStringLiteral("Beta")}
                                                   : QStringList{QStringLiteral("Jejich text"), QStringLiteral("Beta")};
                QStringList shown;
                for (int row = 0; row < grid->recordset()->RecordCount(); ++row)
                    shown << grid->view()->model()->index(row, list.column).data().toString();
                EXPECT_EQ(shown, stored);
                // No open edit box may still hold the typed text, and the typed text must appear
                // in no row of the table.
                EXPECT_EQ(gridpoints::openCellBoxes(grid), 0) << "no box holds the typed text";
                EXPECT_EQ(count(table, QStringLiteral("%1 = ?").arg(column), {typed}), 0);
                EXPECT_EQ(count(table, QStringLiteral("id_revize = ?"), {id}), stored.size());
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(e.ending(), Editor::Ending::Closed);
                if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
                    e.grab().save(QStringLiteral("%1/editor_refused_%2_%3_%4_%5.png")
                                      .arg(shots, QString::fromLatin1(list.grid),
                                           deleted ? QStringLiteral("deleted") : QStringLiteral("changed"),
                                           QString::number(int(act)), QString::fromStdString(engineName(GetParam()))));
                // A Delete over a changed line is refused once with the message. After the grid
                // shows the stored line, a second Delete removes it with no further message, and
                // Storno ends this run.
                if (act == LineAct::Deleted && !deleted) {
                    // Told and shown, the line is deleted knowingly with the next Delete.
                    QTest::keyClick(grid->view(), Qt::Key_Delete);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(dialogs.messages().size(), 1);
                    EXPECT_EQ(count(table, QStringLiteral("id = ?"), {lines[0]}), 0);
                    EXPECT_EQ(count(table, QStringLiteral("id_revize = ?"), {id}), 1);
                    e.Command1(1)->click();
                    continue;
                }
                // "Uložit" now saves the report as shown, and tells nothing more.
                e.Command1(0)->click();
                EXPECT_EQ(dialogs.messages().size(), 1);
                EXPECT_EQ(e.ending(), Editor::Ending::Saved);
                EXPECT_EQ(count(table, QStringLiteral("%1 = ?").arg(column), {typed}), 0);
                // The saving Uložit keeps the row count as stored, so it neither restores a
                // deleted line nor adds the typed one.
                EXPECT_EQ(count(table, QStringLiteral("id_revize = ?"), {id}), stored.size());
                if (!deleted) {
                    const QString stays = QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table);
                    EXPECT_EQ(valueOf(stays, {lines[0]}).toString(), QStringLiteral("Jejich text"));
                }
            }
    // Checked once after all 24 runs, so no run may have logged an error.
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// "Přečíslovat" after another workstation renumbered or deleted one of the lines was refused
// without a word (the reason only in the log) and left the list blank.
TEST_P(EditorConflictTest, RenumberingBesideAnotherWorkstationsChangeIsToldAndShowsTheStoredLines)
{
    // Lines numbered 1, 3 and 5, with Beta renumbered to 4 or deleted by the other workstation.
    // The refused renumbering must leave 1, 4, 5 or 1, 5 in the table and in the grid.
    struct {
        const char* name;
        const char* theirs;   // on the second line (Beta)
        const char* told;
        QList<std::pair<int, QString>> stored;
    } const cases[] = {
        {"renumbered", "UPDATE revize_stav SET cislo = 4 WHERE id = ?",
         "Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.",
         {{1, QStringLiteral("Alfa")}, {4, QStringLiteral("Beta")}, {5, QStringLiteral("Gama")}}},
        {"deleted", "DELETE FROM revize_stav WHERE id = ?", "Záznam mezitím smazal jiný uživatel.",
         {{1, QStringLiteral("Alfa")}, {5, QStringLiteral("Gama")}}},
    };
    int report = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = addReport(QStringLiteral("RZ%1").arg(++report, 5, 10, QLatin1Char('0')),
                                    QStringLiteral("Provozní revize"), spaces_);
        QList<qint32> lines;
        for (const auto& [number, text] : {std::pair{1, "Alfa"}, {3, "Beta"}, {5, "Gama"}})
            lines << add(QStringLiteral("revize_stav"), {{QStringLiteral("id_revize"), id},
                                                          {QStringLiteral("cislo"), number},
                                                          {QStringLiteral("stav"), QString::fromLatin1(text)}});
        // A line in another list, numbered 7. It shows that the refused renumbering touches no
        // list, while the accepted one numbers each list from 1 on its own.
        add(QStringLiteral("revize_vyjadreni"),
            {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), 7}, {QStringLiteral("vyjadreni"), QStringLiteral("Schopno")}});
        Module1().aktualni_revize = id;
        DE1().run(QStringLiteral("sqlRevize_SQL"));
        ScriptedDialogs dialogs;
        Editor e(Editor::Mode::Edit);
        e.Form_Load();
        e.show();
        execute(QString::fromLatin1(c.theirs), {lines[1]});
        dialogs.answer(dialogs::vbOK);
        // Přečíslovat reads the lines while the other change is already stored, so it must refuse
        // and reload.
        e.cmdPrecislovat()->click();
        QCoreApplication::processEvents();

        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.told)});
        EXPECT_EQ(dialogs.asked().value(0).title, QStringLiteral("Opravit revizní zprávu"));
        QList<std::pair<int, QString>> stored, shown;
        QSqlQuery q(db());
        // Ordered by id, which is insertion order, so rows compare as Alfa, Beta, Gama with the
        // cases' expected lists.
        q.prepare(QStringLiteral("SELECT cislo, stav FROM revize_stav WHERE id_revize = ? ORDER BY id"));
        q.addBindValue(id);
        q.exec();
        while (q.next())
            stored.append({q.value(0).toInt(), q.value(1).toString()});
        EXPECT_EQ(stored, c.stored) << "nothing of the renumbering is stored";
        EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize_vyjadreni WHERE id_revize = ?"), {id}).toInt(), 7);
        data::DataGrid* grid = e.grdStav();
        // A refused renumbering must leave the grid bound to a recordset, not blank.
        ASSERT_NE(grid->recordset(), nullptr) << "the list is not left blank";
        for (int row = 0; row < grid->recordset()->RecordCount(); ++row)
            shown.append({grid->view()->model()->index(row, 0).data().toInt(),
                          grid->view()->model()->index(row, 1).data().toString()});
        EXPECT_EQ(shown, c.stored);
        ASSERT_NE(e.grdVyjadreni()->recordset(), nullptr);
        EXPECT_EQ(e.grdVyjadreni()->recordset()->RecordCount(), 1);
        EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
        // Pressed again over the stored lines, it numbers them.
        e.cmdPrecislovat()->click();
        EXPECT_EQ(dialogs.messages().size(), 1);
        // Pressed again over the stored lines, it succeeds without another message. The list then
        // ends at its line count, 3 after the change or 2 after the deletion, and the other list's
        // 7 becomes 1.
        EXPECT_EQ(valueOf(QStringLiteral("SELECT MAX(cislo) FROM revize_stav WHERE id_revize = ?"), {id}).toInt(),
                  int(c.stored.size()));
        EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize_vyjadreni WHERE id_revize = ?"), {id}).toInt(), 1);
        e.Command1(1)->click();
    }
}

// A save that prints marks the report printed only once its preview has opened.
TEST_P(EditorTest, SaveAndPrintMarksOnlyWhenThePreviewOpened)
{
    // A kind that exists in the kind table but cannot be printed, used to reach the path where the
    // save succeeds and the preview does not open.
    execute(QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, 'Jiná prohlídka')"));
    for (const char* kind : {"Provozní revize", "Jiná prohlídka"}) {
        ScriptedDialogs dialogs;
        dialogs.answerExec([&](QDialog* d) {
            auto* e = qobject_cast<Editor*>(d);
            chooseVessel(*e, QString::fromUtf8(kind));
            // Command1(2) saves and prints.
            e->Command1(2)->click();
            return int(d->result());
        });
        queuePicker(dialogs);
        // Only "Provozní revize" is expected to print. For the other kind, one answer is queued
        // for the message explaining why not.
        const bool printable = QString::fromUtf8(kind) == QStringLiteral("Provozní revize");
        if (!printable)
            dialogs.answer(1);   // why the report cannot be printed
        inspections::addReports();
        const QVariant printed = valueOf(QStringLiteral("SELECT vytistena FROM revize WHERE druh = ?"), {QString::fromUtf8(kind)});
        // vytistena is 1 only when the preview opened, and 0 when printing was refused.
        EXPECT_EQ(printed.toInt(), printable ? 1 : 0) << kind;
        if (!printable) {
            EXPECT_TRUE(dialogs.messages().value(0).startsWith(QStringLiteral("Revizní zprávu nelze vytisknout: ")));
        }
        EXPECT_EQ(dialogs.remaining(), 0);
    }
}

TEST_P(EditorTest, PickerListsTheEditorsCentreAndTheRegisterTakesItsOwnBack)
{
    // A stub centre chooser. Whenever the register asks for a centre, it sets the shared current
    // centre to otherCentre_.
    struct OtherCentre : faces::CentreChooser {
        qint32 centre = 0;
        void chooseCentre() override { Module1().aktualni_stredisko = centre; }
    } chooser;
    chooser.centre = otherCentre_;
    faces::setCentreChooser(&chooser);
    frmTNS_new registerWindow(nullptr);
    registerWindow.Form_Load();
    // The stub is installed only around the register's load and timer tick, so any centre choice
    // they make lands on otherCentre_.
    registerWindow.Timer1_Timer();
    faces::setCentreChooser(nullptr);
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    queuePicker(dialogs);
    chooseVessel(e);
    // The picker queried vessels for the editor's own centre, not the centre the register last
    // chose.
    EXPECT_EQ(DE1().lastArguments(QStringLiteral("sqlTNS_specifikace")).value(0).toInt(), centre_);
    // On activation the register reloads its own centre, so it lists only that centre's single
    // vessel, "Vzdušník".
    registerWindow.Form_Activate();
    const auto vessels = registerWindow.grdTNS()->recordset();
    ASSERT_TRUE(vessels && vessels->RecordCount() == 1);
    EXPECT_EQ(vessels->valueAt(0, vessels->columnIndex(QStringLiteral("tns_nazev"))).toString(), QStringLiteral("Vzdušník"));
    dialogs.answer(1);
    e.Command1(1)->click();
}

TEST_P(EditorTest, MenuItemAndDesktopButtonOpenTheEditor)
{
    frmMain main;
    frmPlocha desktop(&main);
    // Registering wires the menu item and the desktop buttons. The menu item must no longer be
    // listed as inert afterwards.
    registerInspections(main, &desktop);
    EXPECT_FALSE(main.inertItems().contains(QStringLiteral("mnuRevize_nova")));
    ScriptedDialogs dialogs;
    QString caption;
    dialogs.answerExec([&](QDialog* d) {
        caption = d->windowTitle() + QLatin1Char('|') + qobject_cast<Editor*>(d)->Command1(0)->text();
        d->close();
        return int(d->result());
    });
    // Desktop button 5 opens the editor in add mode. Its caption and save-button text are read
    // before the close box ends it.
    desktop.Command1(5)->click();
    EXPECT_EQ(caption, QStringLiteral("Nová revizní zpráva|Přidat"));
    EXPECT_EQ(reports(), 0) << "the close box removes the provisional report";
}

TEST_P(EditorTest, EveryLabelShowsItsWholeText)
{
    Editor e(Editor::Mode::Edit);
    // Every label with text, except Image1, must be at least as wide as its size hint. No visible
    // non-label sibling in the same parent may overlap it.
    for (const QLabel* label : e.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label == e.Image1())
            continue;
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        for (const QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != label && !qobject_cast<const QLabel*>(sibling) && sibling->isVisibleTo(&e)) {
                EXPECT_FALSE(sibling->geometry().intersects(label->geometry()))
                    << label->text().toStdString() << " under " << sibling->objectName().toStdString();
            }
    }
}

TEST_P(EditorTest, ListGridsShowSelectorsAndScrollBarsOnlyWithTheFocus)
{
    Editor e(Editor::Mode::Edit);
    // The three list grids, not the photo grid, show record selectors and automatic scroll bars
    // only while focused. Sending the focus events directly needs no shown or active window.
    for (data::DataGrid* grid : {e.grdStav(), e.grdVyjadreni(), e.grdDoporuceni()}) {
        EXPECT_FALSE(grid->RecordSelectors());
        EXPECT_EQ(grid->ScrollBars(), data::DataGrid::ScrollNone);
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(grid->view(), &in);
        EXPECT_TRUE(grid->RecordSelectors());
        EXPECT_EQ(grid->ScrollBars(), data::DataGrid::ScrollAutomatic);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(grid->view(), &out);
        EXPECT_FALSE(grid->RecordSelectors());
        EXPECT_EQ(grid->ScrollBars(), data::DataGrid::ScrollNone);
    }
}

// Non-conflict tests run on SQLite only. The conflict suite runs on every engine bothEngines()
// yields.
INSTANTIATE_TEST_SUITE_P(Engines, EditorTest, ::testing::Values(schema::Engine::SQLite), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, EditorConflictTest, bothEngines(), engineTestName);

}  // namespace
