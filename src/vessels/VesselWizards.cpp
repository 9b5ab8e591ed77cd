/*
 * Implements the move and copy wizards on the centre chooser. The constructor hides the chooser's
 * two "new" buttons and replaces the OK and Storno handlers with this class's own. OK takes the
 * picked centre into the module state, runs the stored procedure in one transaction and checks by
 * counting whether the vessel landed there. That outcome decides which window lists which centre
 * again. finished_ links the buttons to closeEvent, so the close that follows either button skips
 * a second Storno refresh. reject goes through Storno.
 */
#include "VesselWizards.h"

#include "VesselGrids.h"
#include "frmTNS_new.h"
#include "frmTNS_pruvodce.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "database/procedures/Registry.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/widgets/DataCombo.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

// Counts the vessels of a centre. The copy check compares this count before and after the
// procedure.
const QString kVesselsOfCentre = QStringLiteral("SELECT COUNT(*) FROM tns_specifikace WHERE id_strediska = ?");
// Non-zero only when the vessel id now belongs to the target centre; this is the check after a
// move.
const QString kVesselInCentre =
    QStringLiteral("SELECT COUNT(*) FROM tns_specifikace WHERE id = ? AND id_strediska = ?");

// The register, when loaded, lists the centre again from the shared list the wizard used.
void showInRegister(qint32 centre)
{
    if (frmTNS_new* w = frmTNS_new::instance())
        w->showCentre(centre);
}

// Started from the preparation window: that window lists its own centre again.
bool refreshPreparation()
{
    // Taken only when the preparation window exists and it raised the command; otherwise the
    // caller falls back to the register.
    frmTNS_pruvodce* p = frmTNS_pruvodce::instance();
    if (!p || vessels::commandWindow() != vessels::CommandWindow::Preparation)
        return false;
    p->showOwnCentreAgain();
    return true;
}

}  // namespace

VesselTransferWizard::VesselTransferWizard(Transfer transfer, qint32 vessel, QWidget* parent)
    : frmPruvodce_provozovatel(parent), transfer_(transfer), vessel_(vessel), startCentre_(Module1().aktualni_stredisko)
{
    const bool move = transfer == Transfer::Move;
    setObjectName(move ? QStringLiteral("frmPruvodce_provozovatel_presun_TNS")
                       : QStringLiteral("frmPruvodce_provozovatel_kopie_TNS"));
    setWindowTitle(move ? QStringLiteral("Do jakého střediska přesunout TNS ?")
                        : QStringLiteral("Do jakého střediska kopírovat TNS ?"));
    btnNewprovozovatel()->hide();
    btnNewstredisko()->hide();
    // Every slot already connected to the two buttons is dropped, so a click runs only this
    // class's handlers.
    disconnect(btnOk(), &QPushButton::clicked, nullptr, nullptr);
    disconnect(btnStorno(), &QPushButton::clicked, nullptr, nullptr);
    connect(btnOk(), &QPushButton::clicked, this, [this] { btnOk_Click(); });
    connect(btnStorno(), &QPushButton::clicked, this, [this] { btnStorno_Click(); });
}

// Runs the move or copy in one transaction and tells whether it stored the vessel in the target.
bool VesselTransferWizard::runTransfer(qint32 target)
{
    const bool move = transfer_ == Transfer::Move;
    bool stored = false;
    DE1().inTransaction([&](procedures::Context& c) {
        // The counts run on the transaction's context while the procedure runs through DE1. For a
        // copy, an unchanged count means nothing was stored: 4 vessels before and 4 after gives
        // false.
        const int before = c.scalar(kVesselsOfCentre, {target}).toInt();
        DE1().run(move ? QStringLiteral("spTNS_presunout") : QStringLiteral("spTNS_kopirovat"), {vessel_, target});
        stored = move ? c.scalar(kVesselInCentre, {vessel_, target}).toInt() > 0
                      : c.scalar(kVesselsOfCentre, {target}).toInt() > before;
    });
    return stored;
}

void VesselTransferWizard::showOwnCentreAgain()
{
    // The preparation window refreshes when it raised the command; otherwise the register lists
    // again the centre it currently shows.
    if (refreshPreparation())
        return;
    if (frmTNS_new* w = frmTNS_new::instance())
        showInRegister(w->centre());
}

void VesselTransferWizard::btnOk_Click()
{
    // Set before the handler runs, so the close caused by unload does not run the Storno refresh
    // again.
    finished_ = true;
    const QString identity = objectName() + QStringLiteral(".btnOk_Click()");
    runHandled(identity, [this] {
        Module1State& m = Module1();
        // Only a centre matched with the list is taken. Text that matches no entry leaves the
        // target at 0 and skips the transfer.
        if (cmbStrediska()->MatchedWithList()) {
            m.cilove_stredisko = cmbStrediska()->BoundText();
            // The current centre moves to the target before the transfer; it is put back to
            // startCentre_ below when nothing was stored.
            m.aktualni_stredisko = m.cilove_stredisko;
        } else {
            m.cilove_stredisko = 0;
        }
        // A zero target short-circuits runTransfer, so no transaction starts.
        const bool stored = m.cilove_stredisko != 0 && runTransfer(m.cilove_stredisko);
        // The warning is shown only when a target was picked and the transfer stored nothing. A
        // missing target goes back silently.
        if (m.cilove_stredisko != 0 && !stored) {
            dialogs::MsgBox(transfer_ == Transfer::Move ? QStringLiteral("TNS nebyla přesunuta, nic se neuložilo.")
                                                        : QStringLiteral("TNS nebyla zkopírována, nic se neuložilo."),
                            dialogs::vbExclamation);
        }
        if (!stored) {
            m.aktualni_stredisko = startCentre_;
            showOwnCentreAgain();
            return;
        }
        // After a stored transfer the register shows the target only when the preparation window
        // did not take the refresh.
        if (refreshPreparation())
            return;
        showInRegister(m.cilove_stredisko);
    });
    // unload runs after the handler, also after its early returns.
    unload();
}

void VesselTransferWizard::btnStorno_Click()
{
    finished_ = true;
    runHandled(objectName() + QStringLiteral(".btnStorno_Click()"), [this] { showOwnCentreAgain(); });
    unload();
}

void VesselTransferWizard::closeEvent(QCloseEvent* event)
{
    // The close box is "Storno": the windows list their own centres again.
    if (!finished_) {
        // Marks the close as handled, so any later close event skips the refresh.
        finished_ = true;
        runHandled(objectName() + QStringLiteral(".btnStorno_Click()"), [this] { showOwnCentreAgain(); });
    }
    frmPruvodce_provozovatel::closeEvent(event);
}

void VesselTransferWizard::reject()
{
    // Dismissal through reject runs the whole Storno path: the refresh, then unload.
    btnStorno_Click();
}
