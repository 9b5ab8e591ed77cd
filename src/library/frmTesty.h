#pragma once
#include "TestDraw.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class frmMain;

namespace data {
class DataCombo;
}

// The test window "Testy": audience, circuit and count; draws the test into the work table,
// prints its question sheet and answer key and starts the examination. One instance.
class frmTesty : public QWidget {
    Q_OBJECT
public:
    explicit frmTesty(frmMain* main, QWidget* parent = nullptr);
    ~frmTesty() override;

    // Shows the one window maximized inside main, loading it when it is not loaded.
    static frmTesty* open(frmMain& main);
    static frmTesty* instance();

    // The draw's random numbers (a clock-seeded generator unless a test sets its own).
    static void setRandomSource(library::RandomSource random);

    void Option1_Click();
    void Option2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    QRadioButton* Option1() const { return option1_; }
    QRadioButton* Option2() const { return option2_; }
    data::DataCombo* cmbOkruhy() const { return cmbOkruhy_; }
    QLineEdit* txtPocOtazek() const { return txtPocOtazek_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QPushButton* Command3() const { return command3_; }
    QPushButton* Command4() const { return command4_; }

private:
    void listCircuits(library::Audience audience);
    void draw();

    frmMain* main_;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    data::DataCombo* cmbOkruhy_ = nullptr;
    QLineEdit* txtPocOtazek_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
};
