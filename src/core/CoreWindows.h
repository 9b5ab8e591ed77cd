#pragma once

class frmMain;

// Connects the main window's items and exit hooks to the windows of the core.
void registerCoreWindows(frmMain& main);
