#pragma once

class frmMain;
class frmPlocha;

// Connects the main window's "Archiv vytisknutých revizních zpráv" and, when a desktop is
// given, its button 10 to the archive window.
void registerArchive(frmMain& main, frmPlocha* desktop = nullptr);
