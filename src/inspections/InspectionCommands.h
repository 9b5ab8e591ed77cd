#pragma once

class frmMain;
class frmPlocha;

// Connects the editor, the report list and pricing to the main window and the desktop.
void registerInspections(frmMain& main, frmPlocha* desktop = nullptr);
