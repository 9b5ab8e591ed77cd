#pragma once
#include "masterdata/frmPruvodce_provozovatel.h"

// The wizards that move or copy a vessel to a centre the user picks: the chooser with another
// "OK". The vessel is the one the window that raised the command had selected, taken by id when
// the wizard opens: picking a centre re-runs the shared vessel list, and other windows follow it.
// After "OK" with a target that stored the vessel the register shows the target centre; after
// "Storno", the close box, "OK" without a target or a transfer that stored nothing, it shows
// its own centre again.
class VesselTransferWizard : public frmPruvodce_provozovatel {
    Q_OBJECT
public:
    enum class Transfer { Move, Copy };
    VesselTransferWizard(Transfer transfer, qint32 vessel, QWidget* parent = nullptr);

    void btnOk_Click();
    void btnStorno_Click();

    qint32 vessel() const { return vessel_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool runTransfer(qint32 target);
    void showOwnCentreAgain();

    Transfer transfer_;
    qint32 vessel_ = 0;
    qint32 startCentre_ = 0;
    bool finished_ = false;   // "OK" or "Storno" ran: the close that follows is theirs
};

class frmPruvodce_provozovatel_presun_TNS : public VesselTransferWizard {
    Q_OBJECT
public:
    explicit frmPruvodce_provozovatel_presun_TNS(qint32 vessel, QWidget* parent = nullptr)
        : VesselTransferWizard(Transfer::Move, vessel, parent) {}
};

class frmPruvodce_provozovatel_kopie_TNS : public VesselTransferWizard {
    Q_OBJECT
public:
    explicit frmPruvodce_provozovatel_kopie_TNS(qint32 vessel, QWidget* parent = nullptr)
        : VesselTransferWizard(Transfer::Copy, vessel, parent) {}
};
