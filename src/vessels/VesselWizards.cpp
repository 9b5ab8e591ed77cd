#include "VesselWizards.h"

#include "VesselGrids.h"
#include "frmTNS_new.h"
#include "frmTNS_pruvodce.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/data/DataCombo.h"

#include <QPushButton>

namespace {

// The register, when loaded, lists the centre again from the shared list the wizard used.
void showInRegister(qint32 centre)
{
    if (frmTNS_new* w = frmTNS_new::instance())
        w->showCentre(centre);
}

// Started from the preparation window: that window lists its own centre again.
bool refreshPreparation()
{
    frmTNS_pruvodce* p = frmTNS_pruvodce::instance();
    if (!p || vessels::commandWindow() != vessels::CommandWindow::Preparation)
        return false;
    p->showOwnCentreAgain();
    return true;
}

}  // namespace

VesselTransferWizard::VesselTransferWizard(Transfer transfer, QWidget* parent)
    : frmPruvodce_provozovatel(parent), transfer_(transfer)
{
    const bool move = transfer == Transfer::Move;
    setObjectName(move ? QStringLiteral("frmPruvodce_provozovatel_presun_TNS")
                       : QStringLiteral("frmPruvodce_provozovatel_kopie_TNS"));
    setWindowTitle(move ? QStringLiteral("Do jakého střediska přesunout TNS ?")
                        : QStringLiteral("Do jakého střediska kopírovat TNS ?"));
    btnNewprovozovatel()->hide();
    btnNewstredisko()->hide();
    disconnect(btnOk(), &QPushButton::clicked, nullptr, nullptr);
    disconnect(btnStorno(), &QPushButton::clicked, nullptr, nullptr);
    connect(btnOk(), &QPushButton::clicked, this, [this] { btnOk_Click(); });
    connect(btnStorno(), &QPushButton::clicked, this, [this] { btnStorno_Click(); });
}

void VesselTransferWizard::btnOk_Click()
{
    const QString identity = objectName() + QStringLiteral(".btnOk_Click()");
    runHandled(identity, [this] {
        Module1State& m = Module1();
        if (cmbStrediska()->MatchedWithList()) {
            m.cilove_stredisko = cmbStrediska()->BoundText();
            m.aktualni_stredisko = m.cilove_stredisko;
        } else {
            m.cilove_stredisko = 0;
        }
        const qint32 vessel = m.aktualni_specifikace.toInt();
        if (m.cilove_stredisko != 0) {
            DE1().run(transfer_ == Transfer::Move ? QStringLiteral("spTNS_presunout") : QStringLiteral("spTNS_kopirovat"),
                      {vessel, m.cilove_stredisko});
        }
        if (refreshPreparation())
            return;
        frmTNS_new* w = frmTNS_new::instance();
        showInRegister(m.cilove_stredisko != 0 ? m.cilove_stredisko : (w ? w->centre() : m.aktualni_stredisko));
    });
    unload();
}

void VesselTransferWizard::btnStorno_Click()
{
    runHandled(objectName() + QStringLiteral(".btnStorno_Click()"), [] {
        if (refreshPreparation())
            return;
        if (frmTNS_new* w = frmTNS_new::instance())
            showInRegister(w->centre());
    });
    unload();
}
