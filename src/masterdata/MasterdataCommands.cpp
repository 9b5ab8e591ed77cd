/*
 * Binds the main window's master-data menu commands and desktop buttons to their handlers. It also
 * registers the centre chooser and the centre-document printers with faces, so other modules can
 * reach them. Most edit commands pass an identity string, a dialog singleton, an EditMode and a
 * caption to runEditCommand. Some also pass a follow-up that refreshes the operators window.
 * registerMasterdata needs the main window to exist, and its handlers keep a pointer to it.
 */
#include "MasterdataCommands.h"

#include "CentreDocuments.h"
#include "frmCenik_edit.h"
#include "frmCenik_kopirovat.h"
#include "frmFirma.h"
#include "frmKontakty_Stredisko_edit.h"
#include "frmObsluhy.h"
#include "frmProvozovatel_edit.h"
#include "frmProvozovatele_new.h"
#include "frmPruvodce_provozovatel.h"
#include "frmRevizaci.h"
#include "frmStredisko_edit.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/faces/MasterdataFaces.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/data/Recordset.h"

#include <QPointer>
#include <QPushButton>

namespace masterdata {

using editdialog::EditMode;

namespace {

// The operators window takes in its operator and centres again after a change.
void operatorsWindowFollowUp()
{
    // Does nothing when instance() returns null.
    if (frmProvozovatele_new* w = frmProvozovatele_new::instance())
        w->grdProvozovatele_zmena();
}

// Runs the chooser modally with its new-operator and new-centre buttons hidden.
class ChooserFace : public faces::CentreChooser {
public:
    void chooseCentre() override
    {
        // Held by QPointer because the dialog may be destroyed during execModal. deleteLater runs
        // only if the dialog still exists, so it is never deleted twice.
        QPointer<frmPruvodce_provozovatel> chooser = new frmPruvodce_provozovatel();
        chooser->btnNewprovozovatel()->hide();
        chooser->btnNewstredisko()->hide();
        dialogs::execModal(chooser);
        if (chooser)
            chooser->deleteLater();
    }
};

// Forwards each printing request to the free functions of CentreDocuments, so callers through
// faces get the same previews in the same order.
class DocumentsFace : public faces::CentreDocuments {
public:
    Previews printDecree(qint32 centre) override { return masterdata::printDecree(centre); }
    Previews printTrainingRecord(qint32 member) override { return masterdata::printTrainingRecord(member); }
    Previews printReexaminationRecord(qint32 member) override { return masterdata::printReexaminationRecord(member); }
};

// The inspector dialog is loaded afresh for each command.
void runInspectorCommand(const QString& identity, editdialog::EditMode mode, const QString& caption)
{
    // instance() is called once, and its result is used both for the command and for deleteLater,
    // so the dialog acted on is the one removed afterwards.
    frmRevizaci& dialog = frmRevizaci::instance();
    runEditCommand(identity, dialog, mode, caption);
    dialog.deleteLater();
}

// The price dialog acts on the list the flag names.
void runPriceCommand(const QString& identity, editdialog::EditMode mode, const QString& caption,
                     const std::function<void()>& followUp = {})
{
    frmCenik_edit& dialog = frmCenik_edit::instance();
    // Runs under runHandled with the command's identity, before runEditCommand opens the dialog.
    runHandled(identity, [&] { dialog.followListFlag(); });
    runEditCommand(identity, dialog, mode, caption, {}, followUp);
}

}  // namespace

void mnuSeznam_Click(frmMain& main)
{
    // Opens the operators window with 1. mnuObsluhy passes 3, and desktop button 0 passes 0.
    frmProvozovatele_new::open(main, 1);
}

void mnuObsluhy_Click(frmMain& main)
{
    frmProvozovatele_new::open(main, 3);
}

// One chooser child window: every command brings the same one forward.
void mnuRevize_priprava_Click(frmMain& main)
{
    // Static, so the window survives between commands. Once it has been destroyed, the QPointer
    // reads null and a new window is made.
    static QPointer<frmPruvodce_provozovatel> chooser;
    if (!chooser)
        chooser = new frmPruvodce_provozovatel();
    main.showChild(chooser, true);
}

void mnuProvozovatel_novy_Click()
{
    // Of the operator commands, only adding refreshes the operators window; correcting and
    // deleting pass no follow-up.
    runEditCommand(QStringLiteral("frmMain.mnuProvozovatel_novy_Click()"), frmProvozovatel_edit::instance(),
                   EditMode::Add, QStringLiteral("Nový provozovatel"), {}, operatorsWindowFollowUp);
}

void mnuProvozovatel_opravit_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuProvozovatel_opravit_Click()"), frmProvozovatel_edit::instance(),
                   EditMode::Save, QStringLiteral("Opravit údaje o provozovateli"));
}

void mnuProvozovatel_smazat_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuProvozovatel_smazat_Click()"), frmProvozovatel_edit::instance(),
                   EditMode::Delete, QStringLiteral("Smazat provozovatele"));
}

void mnuStredisko_nove_Click()
{
    // All three centre commands refresh the operators window afterwards. Among the contact
    // commands, only adding does.
    runEditCommand(QStringLiteral("frmMain.mnuStredisko_nove_Click()"), frmStredisko_edit::instance(), EditMode::Add,
                   QStringLiteral("Nové středisko"), {}, operatorsWindowFollowUp);
}

void mnuStredisko_opravit_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuStredisko_opravit_Click()"), frmStredisko_edit::instance(),
                   EditMode::Save, QStringLiteral("Opravit údaje o středisku"), {}, operatorsWindowFollowUp);
}

void mnuStredisko_smazat_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuStredisko_smazat_Click()"), frmStredisko_edit::instance(),
                   EditMode::Delete, QStringLiteral("Smazat středisko"), {}, operatorsWindowFollowUp);
}

void mnuStredisko_kontakty_novy_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuStredisko_kontakty_novy_Click()"),
                   frmKontakty_Stredisko_edit::instance(), EditMode::Add, QStringLiteral("Nový kontakt ve středisku"),
                   {}, operatorsWindowFollowUp);
}

void mnuStredisko_kontakty_opravit_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuStredisko_kontakty_opravit_Click()"),
                   frmKontakty_Stredisko_edit::instance(), EditMode::Save,
                   QStringLiteral("Opravit kontakt ve středisku"));
}

void mnuStredisko_kontakty_smazat_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuStredisko_kontakty_smazat_Click()"),
                   frmKontakty_Stredisko_edit::instance(), EditMode::Delete,
                   QStringLiteral("Smazat kontakt ve středisku"));
}

void mnuObsluha_nova_Click()
{
    // The fourth argument fills a new member's vyskolen_pro box with a fixed prefix and the
    // provozovatel_stredisko text of the centre in aktualni_stredisko. That text is read by
    // closing sqlStredisko_vyber_id and running it again.
    frmObsluhy& dialog = frmObsluhy::instance();
    runEditCommand(QStringLiteral("frmMain.mnuObsluha_nova_Click()"), dialog, EditMode::Add,
                   QStringLiteral("Nová obsluha"), [&dialog] {
                       Zavri_recordset(QStringLiteral("sqlStredisko_vyber_id"));
                       const auto centre =
                           DE1().run(QStringLiteral("sqlStredisko_vyber_id"), {Module1().aktualni_stredisko});
                       dialog.setBoxText(QStringLiteral("vyskolen_pro"),
                                         QStringLiteral("Vyhrazené tlakové zařízení provozovatele: ") +
                                             centre->field(QStringLiteral("provozovatel_stredisko")).toString());
                   });
}

void mnuObsluha_opravit_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuObsluha_opravit_Click()"), frmObsluhy::instance(), EditMode::Save,
                   QStringLiteral("Opravit údaje obsluhy"));
}

void mnuObsluha_smazat_Click()
{
    runEditCommand(QStringLiteral("frmMain.mnuObsluha_smazat_Click()"), frmObsluhy::instance(), EditMode::Delete,
                   QStringLiteral("Smazat obsluhu"));
}

void mnuNastaveni_Click(frmMain& main)
{
    frmFirma::open(main);
}

void mnuRevizaci_novy_Click()
{
    runInspectorCommand(QStringLiteral("frmMain.mnuRevizaci_novy_Click()"), EditMode::Add,
                        QStringLiteral("Přidat revizního technika"));
}

void mnuRevizaci_opravit_Click()
{
    runInspectorCommand(QStringLiteral("frmMain.mnuRevizaci_opravit_Click()"), EditMode::Save,
                        QStringLiteral("Opravit údaje o revizním techniku"));
}

void mnuRevizaci_smazat_Click()
{
    runInspectorCommand(QStringLiteral("frmMain.mnuRevizaci_smazat_Click()"), EditMode::Delete,
                        QStringLiteral("Smazat záznam o revizním techniku"));
}

void mnuCenik_nova_Click()
{
    // Read once, when the command starts. The follow-up refreshes the operators window only if
    // editace_vzoroveho_ceniku was false at that moment, even if it changes during editing.
    const bool operatorList = !Module1().editace_vzoroveho_ceniku;
    runPriceCommand(QStringLiteral("frmMain.mnuCenik_nova_Click()"), EditMode::Add, QStringLiteral("Nová položka ceníku"),
                    [operatorList] {
                        if (operatorList)
                            operatorsWindowFollowUp();
                    });
}

void mnuCenik_opravit_Click()
{
    // Correcting or deleting a price item passes no follow-up.
    runPriceCommand(QStringLiteral("frmMain.mnuCenik_opravit_Click()"), EditMode::Save,
                    QStringLiteral("Opravit položku ceníku"));
}

void mnuCenik_smazat_Click()
{
    runPriceCommand(QStringLiteral("frmMain.mnuCenik_smazat_Click()"), EditMode::Delete,
                    QStringLiteral("Smazat položku ceníku"));
}

}  // namespace masterdata

void registerMasterdata(frmMain& main, frmPlocha* desktop)
{
    using namespace masterdata;
    // Handlers that need the main window capture this raw pointer, so main must outlive them.
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuSeznam"), [m] { mnuSeznam_Click(*m); });
    main.setHandler(QStringLiteral("mnuObsluhy"), [m] { mnuObsluhy_Click(*m); });
    main.setHandler(QStringLiteral("mnuRevize_priprava"), [m] { mnuRevize_priprava_Click(*m); });
    main.setHandler(QStringLiteral("mnuProvozovatel_novy"), mnuProvozovatel_novy_Click);
    main.setHandler(QStringLiteral("mnuProvozovatel_opravit"), mnuProvozovatel_opravit_Click);
    main.setHandler(QStringLiteral("mnuProvozovatel_smazat"), mnuProvozovatel_smazat_Click);
    main.setHandler(QStringLiteral("mnuStredisko_nove"), mnuStredisko_nove_Click);
    main.setHandler(QStringLiteral("mnuStredisko_opravit"), mnuStredisko_opravit_Click);
    main.setHandler(QStringLiteral("mnuStredisko_smazat"), mnuStredisko_smazat_Click);
    main.setHandler(QStringLiteral("mnuStredisko_kontakty_novy"), mnuStredisko_kontakty_novy_Click);
    main.setHandler(QStringLiteral("mnuStredisko_kontakty_opravit"), mnuStredisko_kontakty_opravit_Click);
    main.setHandler(QStringLiteral("mnuStredisko_kontakty_smazat"), mnuStredisko_kontakty_smazat_Click);
    main.setHandler(QStringLiteral("mnuObsluha_nova"), mnuObsluha_nova_Click);
    main.setHandler(QStringLiteral("mnuObsluha_opravit"), mnuObsluha_opravit_Click);
    main.setHandler(QStringLiteral("mnuObsluha_smazat"), mnuObsluha_smazat_Click);
    main.setHandler(QStringLiteral("mnuNastaveni"), [m] { mnuNastaveni_Click(*m); });
    main.setHandler(QStringLiteral("mnuRevizaci_novy"), mnuRevizaci_novy_Click);
    main.setHandler(QStringLiteral("mnuRevizaci_opravit"), mnuRevizaci_opravit_Click);
    main.setHandler(QStringLiteral("mnuRevizaci_smazat"), mnuRevizaci_smazat_Click);
    main.setHandler(QStringLiteral("mnuCenik_nova"), mnuCenik_nova_Click);
    main.setHandler(QStringLiteral("mnuCenik_opravit"), mnuCenik_opravit_Click);
    main.setHandler(QStringLiteral("mnuCenik_smazat"), mnuCenik_smazat_Click);
    main.setHandler(QStringLiteral("mnuCenik_kopirovat"), mnuCenik_kopirovat_Click);
    // desktop may be null, and its two buttons are then left unset. Button 0 opens the operators
    // window with 0, and button 1 does what mnuObsluhy does.
    if (desktop) {
        desktop->setButtonCommand(0, [m] { frmProvozovatele_new::open(*m, 0); });
        desktop->setButtonCommand(1, [m] { mnuObsluhy_Click(*m); });
    }
    // Function-local statics live for the rest of the program, so the pointers handed to faces
    // stay valid. A second call re-registers the same two objects.
    static ChooserFace chooser;
    faces::setCentreChooser(&chooser);
    static DocumentsFace documents;
    faces::setCentreDocuments(&documents);
}
