#pragma once
#include "Wizard.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kalmiset {

// The wizard's first step: a local installation or a client of a network server.
class frmStartUp : public WizardWindow {
    Q_OBJECT
public:
    explicit frmStartUp(QWidget* parent = nullptr);

    void lokal_Click();
    void sit_Click();
    void cmdNext_Click();

    QGroupBox* Frame1 = nullptr;
    QRadioButton* lokal = nullptr;
    QRadioButton* sit = nullptr;
    QLabel* lblSQLServer = nullptr;
    QLineEdit* txtSQLServer = nullptr;
    QLabel* lblLokal = nullptr;
    QLabel* lblSit = nullptr;
    QPushButton* cmdStorno = nullptr;
    QPushButton* cmdNext = nullptr;

private:
    void installLocally();
    void configureClient();
};

}  // namespace kalmiset
