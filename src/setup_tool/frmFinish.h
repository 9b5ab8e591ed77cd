#pragma once
#include "Wizard.h"

class QLabel;
class QPushButton;

namespace kalmiset {

// The wizard's last step: what was chosen, and the run of the engine's setup.
class frmFinish : public WizardWindow {
    Q_OBJECT
public:
    explicit frmFinish(QWidget* parent = nullptr);

    void cmdExit_Click();
    void cmdInstall_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblTyp = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblSlozka = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdInstall = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool runSetup();
    void setButtonsEnabled(bool enabled);
};

// Writes one key of the response file's copy; says so when it cannot.
void WriteSetupIss(const QString& section, const QString& key, const QString& value);

}  // namespace kalmiset
