#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box "O programu": the program's name, version and conditions of use.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    QLabel* lblVersion() const { return lblVersion_; }
    QPlainTextEdit* Text1() const { return Text1_; }
    QPushButton* cmdOK() const { return cmdOK_; }

    // "Verze " and the three version numbers joined by ".".
    static QString versionText();
    static const char* const kConditionsOfUse;

private:
    QLabel* lblVersion_ = nullptr;
    QPlainTextEdit* Text1_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

// Shows the About box modally, owned by owner (through the dialog hooks).
void showAbout(QWidget* owner);
