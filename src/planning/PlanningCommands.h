#pragma once

class frmMain;
class frmPlocha;

// Connects the main window's commands of the overdue inspections and of the plan, and the
// desktop's plan button, to their windows.
void registerPlanning(frmMain& main, frmPlocha* desktop = nullptr);
