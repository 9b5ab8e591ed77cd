#pragma once

class frmMain;
class frmPlocha;

// Connects the main window's new-report command and the desktop's button 5 to the editor.
void registerInspections(frmMain& main, frmPlocha* desktop = nullptr);
