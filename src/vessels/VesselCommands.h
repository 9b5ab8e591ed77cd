#pragma once

class frmMain;
class frmPlocha;

// Connects the register window to the main window's "Evidence TNS" and the desktop's
// button 2, and the main window's vessel, space and part commands to their dialogs.
namespace vessels {

// The copy and move wizards, shown modally.
void mnuTNS_kopirovat_Click();
void mnuTNS_presunout_Click();

// The list of the vessels of the centre in aktualni_stredisko, headed by that same centre,
// as a preview.
void mnuTNS_seznam_tisk_Click();

}  // namespace vessels

void registerVessels(frmMain& main, frmPlocha* desktop = nullptr);
