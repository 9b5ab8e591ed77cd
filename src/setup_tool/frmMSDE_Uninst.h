#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// Removal of the engine's keys from the registry store, after a confirmation by the button.
class frmMSDE_Uninst : public QDialog {
    Q_OBJECT
public:
    explicit frmMSDE_Uninst(QWidget* parent = nullptr);

    void Command1_Click();

    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};
