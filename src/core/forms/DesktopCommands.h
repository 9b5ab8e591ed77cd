#pragma once

class frmMain;
class frmPlocha;

// Connects the main window's items for the desktop and its small windows: "Úvodní strana",
// "Převodník jednotek", "O programu ...", and the five documents.
void installDesktopCommands(frmMain& main, frmPlocha& desktop);
