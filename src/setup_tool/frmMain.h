#pragma once
#include "Wizard.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalmiset {

// The wizard's second step: the target volume and folder, its free space, and the folder that
// holds the setup program. (Not the main program's window of the same name.)
class frmMain : public WizardWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    void drvServer_Change();
    void Command4_Click();
    void cmdInstall_Click();
    void cmdExit_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* drvServer = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtServerDir = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblDrive = nullptr;
    QLabel* lblReqd = nullptr;
    QLabel* lblAvail = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtArchiv = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdInstall = nullptr;

private:
    void Form_Load();
};

}  // namespace kalmiset
