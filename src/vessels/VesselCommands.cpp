/*
 * Wires the main window's vessel menu items and the desktop's buttons to their handlers, and holds
 * three handlers of its own: the copy wizard, the move wizard and the printed vessel list.
 * commandVessel picks the vessel from the window that raised the command, and each wizard is built
 * with it. The list report reads the centre's vessels and that centre's header row in one read and
 * shows them as a preview. registerVessels connects every vessel, space and part command, the part
 * commands coming from partItems with one handler per grid and command.
 */
#include "VesselCommands.h"

#include "VesselDialogs.h"
#include "VesselGrids.h"
#include "VesselWizards.h"
#include "frmTNS_dialog.h"
#include "frmTNS_new.h"
#include "frmTNS_pruvodce.h"
#include "rptTNS_seznam.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/StaffDates.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportPreview.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/DialogHooks.h"

#include <QPointer>

namespace vessels {

// The vessel the window that raised the command has selected, by its own id.
qint32 commandVessel()
{
    // The preparation window is used only when it raised the command and is open. When another
    // window raised it, the open register's vessel is used. When no such window is open, the
    // current specification in Module1 is used.
    if (commandWindow() == CommandWindow::Preparation) {
        if (frmTNS_pruvodce* p = frmTNS_pruvodce::instance())
            return p->vessel();
    } else if (frmTNS_new* w = frmTNS_new::instance()) {
        return w->vessel();
    }
    return Module1().aktualni_specifikace.toInt();
}

template <class Wizard>
void showWizard()
{
    // QPointer becomes null if the wizard is destroyed while its modal loop runs, so deleteLater
    // is only called on an object that still exists.
    QPointer<Wizard> wizard = new Wizard(commandVessel());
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

void mnuTNS_seznam_tisk_Click()
{
    runHandled(QStringLiteral("frmMain.mnuTNS_seznam_tisk_Click()"), [] {
        const QString list = QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp");
        const QString centreRecord = QStringLiteral("sqlStredisko_vyber_id");
        // The header and the rows of one centre, whatever another window left in the centre record,
        // read at one moment, whatever another workstation writes meanwhile.
        const qint32 centre = Module1().aktualni_stredisko;
        std::shared_ptr<data::Recordset> vessels, header;
        // Zavri_recordset closes each named recordset before it is run again with the centre id.
        // Both runs sit inside one readAtOneMoment, so the list and its header see the same state.
        DE1().readAtOneMoment([&] {
            Zavri_recordset(list);
            vessels = DE1().run(list, {centre});
            Zavri_recordset(centreRecord);
            header = DE1().run(centreRecord, {centre});
        });
        // A centre with no row raises noCurrentRow instead of printing a list without a header;
        // runHandled receives the error.
        if (!header || !header->isOpen() || header->Eof() || header->Bof())
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Středisko neexistuje."),
                               QStringLiteral("frmMain"));
        report::DataReport r = rptTNS_seznam();
        r.control(QStringLiteral("ReportHeader"), QStringLiteral("Label7"))
            .setCaption(staffdates::boxText(header->field(QStringLiteral("provozovatel_stredisko"))));
        r.setData(report::snapshotOf(vessels.get()));
        r.Show();
    });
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
    // Each entry of partItems, three per part kind, gets its own handler. The grid and the command
    // are copied into locals so that each lambda keeps its own values after the loop.
    for (const PartItem& p : partItems()) {
        const int grid = p.gridIndex;
        const PartCommand command = p.command;
        main.setHandler(p.item, [grid, command] { runPartCommand(grid, command); });
    }
    main.setHandler(QStringLiteral("mnuTNS_kopirovat"), mnuTNS_kopirovat_Click);
    main.setHandler(QStringLiteral("mnuTNS_presunout"), mnuTNS_presunout_Click);
    main.setHandler(QStringLiteral("mnuTNS_seznam_tisk"), mnuTNS_seznam_tisk_Click);
    // The desktop buttons are wired only when a desktop is passed: button 2 opens the register
    // with false, and button 4 opens the preparation window.
    if (desktop) {
        desktop->setButtonCommand(2, [m] { frmTNS_new::open(*m, false); });
        desktop->setButtonCommand(4, [m] { frmTNS_pruvodce::open(*m); });
    }
    registerVesselPicker();
}
