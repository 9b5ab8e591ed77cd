#include "RegisterFixture.h"

#include "platform/data/DataCombo.h"
#include "vessels/VesselWizards.h"

#include <QPushButton>

namespace {

struct WizardCase {
    const char* name;
    bool move;
    bool pickTarget;
    bool ok;
    bool transferred;
};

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
    dialogs.answerExec([&](QDialog* d) {
        auto* wizard = qobject_cast<VesselTransferWizard*>(d);
        if (!wizard) {
            ADD_FAILURE() << "not a transfer wizard";
            return 0;
        }
        caption = wizard->windowTitle();
        EXPECT_FALSE(wizard->btnNewprovozovatel()->isVisibleTo(wizard));
        if (c.pickTarget) {
            wizard->cmbProvozovatel()->setText(QStringLiteral("Mlékárna"));
            wizard->cmbStrediska()->setText(QStringLiteral("Jih"));
        }
        if (c.ok)
            wizard->btnOk_Click();
        else
            wizard->btnStorno_Click();
        return 1;
    });
    pressKey(w->grdTNS(), c.move ? Qt::Key_F6 : Qt::Key_F5);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(caption, c.move ? QStringLiteral("Do jakého střediska přesunout TNS ?")
                              : QStringLiteral("Do jakého střediska kopírovat TNS ?"));

    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("id_strediska = ?"), {other}),
              c.transferred ? 1 : 0);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM tns_specifikace WHERE id = ?"), {vesselB}).toInt(),
              c.transferred && c.move ? other : centre);
    if (c.transferred && !c.move) {
        const qint32 copy = valueOf(QStringLiteral("SELECT id FROM tns_specifikace WHERE id_strediska = ?"), {other}).toInt();
        EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {copy}), 3);
        EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {vesselB}), 3);
    }
    const qint32 shown = c.transferred ? other : centre;
    EXPECT_EQ(w->centre(), shown);
    EXPECT_EQ(Module1().aktualni_stredisko, shown);
    settle(w);
    const auto vessels = w->grdTNS()->recordset();
    ASSERT_GT(vessels->RecordCount(), 0);
    for (int row = 0; row < vessels->RecordCount(); ++row)
        EXPECT_EQ(vessels->valueAt(row, vessels->columnIndex(QStringLiteral("id_strediska"))).toInt(), shown);
    if (c.transferred && c.move)
        EXPECT_EQ(Module1().aktualni_specifikace.toInt(), vesselB);
}

const WizardCase kWizardCases[] = {
    {"move", true, true, true, true},
    {"copy", false, true, true, true},
    {"move_ok_without_target", true, false, true, false},
    {"move_storno_after_picking", true, true, false, false},
    {"copy_storno_after_picking", false, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Engines, TransferWizard, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kWizardCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, WizardCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
