#pragma once

class frmMain;
class frmPlocha;

// Connects the knowledge base's menu items and desktop buttons: tests, laws, technical
// standards and the import of test questions.
void registerLibrary(frmMain& main, frmPlocha* desktop = nullptr);
