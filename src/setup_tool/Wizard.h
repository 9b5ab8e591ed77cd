#pragma once
#include <QWidget>

// The installation wizard: three steps shown one at a time, and the progress window.
namespace kalmiset {

class frmStartUp;
class frmMain;
class frmFinish;
class frmInstall;

// A window of the wizard. Closing it ends the program when the tool was started with a
// command line; otherwise only this window is unloaded.
class WizardWindow : public QWidget {
    Q_OBJECT
public:
    explicit WizardWindow(const QString& objectName, QWidget* parent = nullptr);

    // Hides this step and shows the other one.
    void moveTo(QWidget* next);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The one instance of each window, created on first use.
frmStartUp* startUpStep();
frmMain* folderStep();
frmFinish* finishStep();
frmInstall* progressWindow();

// True while some window of the wizard is shown.
bool wizardShown();
void hideWizard();

// How long the engine's setup may run before it is stopped.
void setSetupTimeLimit(int milliseconds);   // 0: the default of ten minutes
int setupTimeLimit();

}  // namespace kalmiset
