#pragma once

class frmMain;
class frmPlocha;

// Connects the main window's commands of the overdue inspections to their window.
void registerPlanning(frmMain& main, frmPlocha* desktop = nullptr);
