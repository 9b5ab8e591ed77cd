#include "VesselCommands.h"

#include "VesselDialogs.h"
#include "VesselWizards.h"
#include "frmTNS_new.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/DialogHooks.h"

#include <QPointer>

namespace vessels {

template <class Wizard>
void showWizard()
{
    QPointer<Wizard> wizard = new Wizard();
    dialogs::execModal(wizard);
    if (wizard)
        wizard->deleteLater();
}

void mnuTNS_kopirovat_Click()
{
    showWizard<frmPruvodce_provozovatel_kopie_TNS>();
}

void mnuTNS_presunout_Click()
{
    showWizard<frmPruvodce_provozovatel_presun_TNS>();
}

}  // namespace vessels

void registerVessels(frmMain& main, frmPlocha* desktop)
{
    using namespace vessels;
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuTNS_evidence"), [m] { frmTNS_new::open(*m, true); });
    main.setHandler(QStringLiteral("mnuTNS_nova"), mnuTNS_nova_Click);
    main.setHandler(QStringLiteral("mnuTNS_opravit"), mnuTNS_opravit_Click);
    main.setHandler(QStringLiteral("mnuTNS_smazat"), mnuTNS_smazat_Click);
    main.setHandler(QStringLiteral("mnuTNS_prostor_novy"), mnuTNS_prostor_novy_Click);
    main.setHandler(QStringLiteral("mnuTNS_prostor_opravit"), mnuTNS_prostor_opravit_Click);
    main.setHandler(QStringLiteral("mnuTNS_prostor_smazat"), mnuTNS_prostor_smazat_Click);
    for (const PartItem& p : partItems()) {
        const int grid = p.gridIndex;
        const PartCommand command = p.command;
        main.setHandler(p.item, [grid, command] { runPartCommand(grid, command); });
    }
    main.setHandler(QStringLiteral("mnuTNS_kopirovat"), mnuTNS_kopirovat_Click);
    main.setHandler(QStringLiteral("mnuTNS_presunout"), mnuTNS_presunout_Click);
    if (desktop)
        desktop->setButtonCommand(2, [m] { frmTNS_new::open(*m, false); });
}
