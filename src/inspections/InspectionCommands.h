#pragma once

class frmMain;
class frmPlocha;

// Connects the editor and the report list to the main window and the desktop.
void registerInspections(frmMain& main, frmPlocha* desktop = nullptr);
