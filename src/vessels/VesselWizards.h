#pragma once
#include "masterdata/frmPruvodce_provozovatel.h"

// The wizards that move or copy the current vessel (aktualni_specifikace) to a centre the
// user picks: the chooser with another "OK". After "OK" with a target the register shows the
// target centre; after "Storno", or "OK" without one, it shows its own centre again.
class VesselTransferWizard : public frmPruvodce_provozovatel {
    Q_OBJECT
public:
    enum class Transfer { Move, Copy };
    VesselTransferWizard(Transfer transfer, QWidget* parent = nullptr);

    void btnOk_Click();
    void btnStorno_Click();

private:
    Transfer transfer_;
};

class frmPruvodce_provozovatel_presun_TNS : public VesselTransferWizard {
    Q_OBJECT
public:
    explicit frmPruvodce_provozovatel_presun_TNS(QWidget* parent = nullptr) : VesselTransferWizard(Transfer::Move, parent) {}
};

class frmPruvodce_provozovatel_kopie_TNS : public VesselTransferWizard {
    Q_OBJECT
public:
    explicit frmPruvodce_provozovatel_kopie_TNS(QWidget* parent = nullptr) : VesselTransferWizard(Transfer::Copy, parent) {}
};
