/*
 * Parameterised tests, each run on both database engines, that open the vessel register, select a
 * row and press F6 to move or F5 to copy the selected vessel through the modal transfer wizard.
 * ScriptedDialogs answers the wizard's exec with a callback that fills the operator and centre
 * combos and then leaves the wizard, so an answer must be queued before the key press. Afterwards
 * each test checks the rows in tns_specifikace and tns_prostory, the register's centre and grid,
 * and the shared Module1 state. Further suites run the wizard beside another window whose delayed
 * row change fires during the wizard, or delete the vessel while the wizard is open.
 */
#include "RegisterFixture.h"

#include "platform/widgets/DataCombo.h"
#include "vessels/VesselWizards.h"
#include "vessels/frmTNS_dialog.h"
#include "vessels/frmTNS_pruvodce.h"

#include <QLabel>
#include <QPushButton>

namespace {

// How the user leaves the wizard.
enum class Finish { Ok, Storno, CloseBox };

// One table row: move selects F6 over F5, pickTarget whether Jih is chosen, finish how the wizard
// is left, and transferred whether a tns_specifikace row is expected on the other centre
// afterwards.
struct WizardCase {
    const char* name;
    bool move;
    bool pickTarget;
    Finish finish;
    bool transferred;
};

// CloseBox goes through QWidget::close rather than a button handler, so the window's own close
// path is exercised as well as OK and Storno.
void finishWizard(VesselTransferWizard* wizard, Finish finish)
{
    switch (finish) {
    case Finish::Ok: wizard->btnOk_Click(); break;
    case Finish::Storno: wizard->btnStorno_Click(); break;
    case Finish::CloseBox: wizard->close(); break;
    }
}

// Both combos are filled as text; with pickTarget false the wizard gets OK with no centre chosen,
// and that case expects no transfer.
void pickJih(VesselTransferWizard* wizard)
{
    wizard->cmbProvozovatel()->setText(QStringLiteral("Mlékárna"));
    wizard->cmbStrediska()->setText(QStringLiteral("Jih"));
}

// Drives the next wizard: picks Jih, lets meanwhile happen, then presses "OK".
void answerOkOnJih(ScriptedDialogs& dialogs, std::function<void()> meanwhile)
{
    // A dialog that is not the wizard is answered with 0 and left untouched; meanwhile runs after
    // Jih is picked and before OK, which is where events during the modal loop are simulated.
    dialogs.answerExec([meanwhile](QDialog* d) {
        auto* wizard = qobject_cast<VesselTransferWizard*>(d);
        if (!wizard)
            return 0;
        pickJih(wizard);
        meanwhile();
        wizard->btnOk_Click();
        return 1;
    });
}

class TransferWizard : public RegisterWindowTest, public ::testing::WithParamInterface<std::tuple<schema::Engine, WizardCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
    const WizardCase& testCase() const { return std::get<1>(GetParam()); }
    ScriptedDialogs dialogs;
};

TEST_P(TransferWizard, MovesOrCopiesAndTheRegisterShowsTheRightCentre)
{
    const WizardCase& c = testCase();
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 1);
    QString caption;
    // The answer is registered before pressKey because the wizard is executed modally inside the
    // key handler; the caption is captured by reference and compared once the handler returns.
    dialogs.answerExec([&](QDialog* d) {
        auto* wizard = qobject_cast<VesselTransferWizard*>(d);
        if (!wizard) {
            ADD_FAILURE() << "not a transfer wizard";
            return 0;
        }
        caption = wizard->windowTitle();
        EXPECT_FALSE(wizard->btnNewprovozovatel()->isVisibleTo(wizard));
        if (c.pickTarget)
            pickJih(wizard);
        finishWizard(wizard, c.finish);
        return 1;
    });
    pressKey(w->grdTNS(), c.move ? Qt::Key_F6 : Qt::Key_F5);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(caption, c.move ? QStringLiteral("Do jakého střediska přesunout TNS ?")
                              : QStringLiteral("Do jakého střediska kopírovat TNS ?"));

    // After a transfer exactly one row sits on the other centre: vesselB itself for a move, the
    // new copy for a copy.
    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("id_strediska = ?"), {other}),
              c.transferred ? 1 : 0);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM tns_specifikace WHERE id = ?"), {vesselB}).toInt(),
              c.transferred && c.move ? other : centre);
    if (c.transferred && !c.move) {
        // Finding the copy by centre alone relies on the count check above having found exactly
        // one such row.
        const qint32 copy = valueOf(QStringLiteral("SELECT id FROM tns_specifikace WHERE id_strediska = ?"), {other}).toInt();
        // A copy duplicates the child rows: the copy has three tns_prostory rows and vesselB keeps
        // its own three.
        EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {copy}), 3);
        EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {vesselB}), 3);
    }
    // The register follows the vessel to the target centre only on success; otherwise it stays on
    // its own centre.
    const qint32 shown = c.transferred ? other : centre;
    EXPECT_EQ(w->centre(), shown);
    EXPECT_EQ(Module1().aktualni_stredisko, shown);
    // Settling first lets the grid finish reloading, so the recordset read below is the one for
    // the shown centre.
    settle(w);
    const auto vessels = w->grdTNS()->recordset();
    ASSERT_GT(vessels->RecordCount(), 0);
    for (int row = 0; row < vessels->RecordCount(); ++row)
        EXPECT_EQ(vessels->valueAt(row, vessels->columnIndex(QStringLiteral("id_strediska"))).toInt(), shown);
    // After a move the current vessel is still vesselB, now on the other centre.
    if (c.transferred && c.move) {
        EXPECT_EQ(Module1().aktualni_specifikace.toInt(), vesselB);
    }
    if (!c.transferred) {
        // Left without a transfer, by the close box too, the register stays on its own centre under
        // its own header, and the current vessel stays the one selected.
        EXPECT_EQ(Module1().aktualni_specifikace.toInt(), vesselB);
        EXPECT_EQ(vessels->field(QStringLiteral("id")).toInt(), vesselB);
        EXPECT_TRUE(w->Label3(8)->text().contains(QStringLiteral("Sever")));
    }
}

// Only the two OK-with-target rows expect a transfer; for example "move_storno_after_picking"
// picks Jih and presses Storno, so vesselB stays on centre and the register keeps showing centre.
const WizardCase kWizardCases[] = {
    {"move", true, true, Finish::Ok, true},
    {"copy", false, true, Finish::Ok, true},
    {"move_ok_without_target", true, false, Finish::Ok, false},
    {"move_storno_after_picking", true, true, Finish::Storno, false},
    {"copy_storno_after_picking", false, true, Finish::Storno, false},
    {"move_close_box_after_picking", true, true, Finish::CloseBox, false},
    {"copy_close_box_after_picking", false, true, Finish::CloseBox, false},
};

// Test names join the engine name and the case name, e.g. an engine name followed by
// "_copy_storno_after_picking".
INSTANTIATE_TEST_SUITE_P(Engines, TransferWizard, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kWizardCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, WizardCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Another window that follows the shared vessel list, open on one of the two centres.
enum class Other { Preparation, Picker };

// onTarget puts the other window on the other centre (the wizard's target) instead of the
// register's own centre.
struct OtherWindowCase {
    const char* name;
    bool move;
    Other other;
    bool onTarget;
};

class TransferBesideOtherWindows : public RegisterWindowTest,
                                   public ::testing::WithParamInterface<std::tuple<schema::Engine, OtherWindowCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
    const OtherWindowCase& testCase() const { return std::get<1>(GetParam()); }

    // What the modal wizard's event loop does meanwhile: the other window's row-change delay runs.
    void runOtherWindowsDelay()
    {
        // The delays are fired by hand because no event loop runs here, and only while their timer
        // is active, so a delay that already ran is not repeated.
        if (frmTNS_pruvodce* p = frmTNS_pruvodce::instance(); p && p->Timer1()->isActive())
            p->Timer1_Timer();
        if (picker && picker->registerView()->Timer1()->isActive())
            picker->registerView()->Timer1_Timer();
    }

    ScriptedDialogs dialogs;
    NoEditor editor;
    std::unique_ptr<frmTNS_dialog> picker;
};

TEST_P(TransferBesideOtherWindows, ActsOnTheRegistersOwnVessel)
{
    const OtherWindowCase& c = testCase();
    // A vessel on the other centre gives a window open there its own current vessel, which the
    // wizard must not act on.
    const qint32 vesselJih = addVessel(other, QStringLiteral("Kotel Jih"));
    const qint32 otherCentre = c.onTarget ? other : centre;
    if (c.other == Other::Preparation) {
        // The chooser's centre is switched only while the preparation window opens and is then set
        // back, so openRegister still opens on centre.
        chooser.centre = otherCentre;
        frmTNS_pruvodce* p = frmTNS_pruvodce::open(*main);
        ASSERT_NE(p, nullptr);
        // The window's initial row-change delay is fired once so it has settled on a vessel before
        // the register opens.
        if (p->Timer1()->isActive())
            p->Timer1_Timer();
        chooser.centre = centre;
    }
    frmTNS_new* w = openRegister();
    if (c.other == Other::Picker) {
        // The picker opens on the centre held in cilove_stredisko, so this chooses which centre it
        // shows.
        Module1().cilove_stredisko = otherCentre;
        picker = std::make_unique<frmTNS_dialog>(editor);
        picker->Form_Load();
        picker->show();
        runOtherWindowsDelay();
        // The user comes back to the register, which takes its own lists back.
        w->Form_Activate();
    }
    selectRow(w->grdTNS(), 1);
    settle(w);
    // Row 1 must be vesselB, so any later change of the current vessel comes from the other
    // window's delay.
    ASSERT_EQ(w->vessel(), vesselB);
    // The other window's delay fires inside the wizard, after the target is picked and before OK.
    answerOkOnJih(dialogs, [this] { runOtherWindowsDelay(); });
    pressKey(w->grdTNS(), c.move ? Qt::Key_F6 : Qt::Key_F5);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'|').toStdString();

    // The register's vessel is copied or moved, not the preparation window's, and a Jih vessel is
    // not "moved" to Jih.
    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("tns_nazev = ?"), {QStringLiteral("Kotel Jih")}), 1);
    // Kotel Jih is neither duplicated nor moved: one row with that name, still on the other
    // centre.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM tns_specifikace WHERE id = ?"), {vesselJih}).toInt(), other);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM tns_specifikace WHERE id = ?"), {vesselB}).toInt(),
              c.move ? other : centre);
    // Whether moved or copied, exactly one Vzdušník row ends up on the other centre.
    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("tns_nazev = ? AND id_strediska = ?"),
                    {QStringLiteral("Vzdušník"), other}),
              1);
    EXPECT_EQ(w->centre(), other);
    picker.reset();
}

// Covers each combination of move or copy, window kind, and target or own centre: eight rows.
const OtherWindowCase kOtherWindowCases[] = {
    {"move_preparation_on_target", true, Other::Preparation, true},
    {"copy_preparation_on_target", false, Other::Preparation, true},
    {"move_preparation_on_own_centre", true, Other::Preparation, false},
    {"copy_preparation_on_own_centre", false, Other::Preparation, false},
    {"move_picker_on_target", true, Other::Picker, true},
    {"copy_picker_on_target", false, Other::Picker, true},
    {"move_picker_on_own_centre", true, Other::Picker, false},
    {"copy_picker_on_own_centre", false, Other::Picker, false},
};

INSTANTIATE_TEST_SUITE_P(Engines, TransferBesideOtherWindows,
                         ::testing::Combine(bothEngines(), ::testing::ValuesIn(kOtherWindowCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, OtherWindowCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class TransferOfAVanishedVessel : public RegisterWindowTest,
                                  public ::testing::WithParamInterface<std::tuple<schema::Engine, bool>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
    ScriptedDialogs dialogs;
};

TEST_P(TransferOfAVanishedVessel, SaysSoAndStaysOnItsCentre)
{
    const bool move = std::get<1>(GetParam());
    // A third vessel on centre; selecting row 2 and the assert below confirm it is the one under
    // the cursor.
    const qint32 empty = addVessel(centre, QStringLiteral("Prázdná"));
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 2);
    settle(w);
    ASSERT_EQ(w->vessel(), empty);
    // Another workstation deletes the vessel meanwhile.
    answerOkOnJih(dialogs, [&] { execute(QStringLiteral("DELETE FROM tns_specifikace WHERE id = ?"), {empty}); });
    // Queues the answer for the message box shown after the failed transfer; messages() records
    // its text.
    dialogs.answer(1);
    pressKey(w->grdTNS(), move ? Qt::Key_F6 : Qt::Key_F5);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    // Nothing is stored: the user is told so, and the register stays on its centre.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0], move ? QStringLiteral("TNS nebyla přesunuta, nic se neuložilo.")
                                          : QStringLiteral("TNS nebyla zkopírována, nic se neuložilo."));
    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("id_strediska = ?"), {other}), 0);
    EXPECT_EQ(w->centre(), centre);
    EXPECT_EQ(Module1().aktualni_stredisko, centre);
    settle(w);
    const auto vessels = w->grdTNS()->recordset();
    // After the deletion the grid keeps two rows, each still on the register's own centre.
    ASSERT_EQ(vessels->RecordCount(), 2);
    for (int row = 0; row < vessels->RecordCount(); ++row)
        EXPECT_EQ(vessels->valueAt(row, vessels->columnIndex(QStringLiteral("id_strediska"))).toInt(), centre);
}

// Bool yields copy (false) and move (true), named with a "_copy" or "_move" suffix.
INSTANTIATE_TEST_SUITE_P(Engines, TransferOfAVanishedVessel, ::testing::Combine(bothEngines(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, bool>>& info) {
                             return engineName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_move" : "_copy");
                         });

}  // namespace
