#pragma once

class frmMain;
class frmPlocha;

// The main window's commands of the master data: the operators window, the chooser and the
// new, edit and delete commands of operators, centres, contact persons and staff; the company
// window with its inspectors and price items.
namespace masterdata {

void mnuSeznam_Click(frmMain& main);
void mnuObsluhy_Click(frmMain& main);
void mnuRevize_priprava_Click(frmMain& main);

void mnuProvozovatel_novy_Click();
void mnuProvozovatel_opravit_Click();
void mnuProvozovatel_smazat_Click();
void mnuStredisko_nove_Click();
void mnuStredisko_opravit_Click();
void mnuStredisko_smazat_Click();
void mnuStredisko_kontakty_novy_Click();
void mnuStredisko_kontakty_opravit_Click();
void mnuStredisko_kontakty_smazat_Click();
void mnuObsluha_nova_Click();
void mnuObsluha_opravit_Click();
void mnuObsluha_smazat_Click();
void mnuNastaveni_Click(frmMain& main);
void mnuRevizaci_novy_Click();
void mnuRevizaci_opravit_Click();
void mnuRevizaci_smazat_Click();
void mnuCenik_nova_Click();
void mnuCenik_opravit_Click();
void mnuCenik_smazat_Click();

}  // namespace masterdata

// Connects the menu items and public handlers above to main, the desktop's buttons 0 and 1
// when a desktop is given, and registers the faces of the chooser and the centre's documents.
void registerMasterdata(frmMain& main, frmPlocha* desktop = nullptr);
