#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace data {
class DataCombo;
}

// The chooser "Průvodce - volba provozovatele a střediska": an operator, then one of its
// centres, handed on through aktualni_stredisko (0: none) and aktualni_provozovatel.
// Every opening is a fresh form; "OK" and "Storno" unload it. The move and copy wizards are
// this form under another name with another "OK".
class frmPruvodce_provozovatel : public QDialog {
    Q_OBJECT
public:
    explicit frmPruvodce_provozovatel(QWidget* parent = nullptr);

    void Form_Load();
    void cmbProvozovatel_Change();
    void cmbStrediska_Change();
    void btnOk_Click();
    void btnStorno_Click();

    data::DataCombo* cmbProvozovatel() const { return cmbProvozovatel_; }
    data::DataCombo* cmbStrediska() const { return cmbStrediska_; }
    QLineEdit* txtNadob() const { return txtNadob_; }
    QLineEdit* txtStredisko_nadob() const { return txtStredisko_nadob_; }
    QLabel* Label4(int index) const;   // 2 "nádob v evidenci", 3 "nádob ve středisku"
    QPushButton* btnNewprovozovatel() const { return btnNewprovozovatel_; }
    QPushButton* btnNewstredisko() const { return btnNewstredisko_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnStorno() const { return btnStorno_; }

protected:
    void unload();

private:

    data::DataCombo* cmbProvozovatel_ = nullptr;
    data::DataCombo* cmbStrediska_ = nullptr;
    QLineEdit* txtNadob_ = nullptr;
    QLineEdit* txtStredisko_nadob_ = nullptr;
    QLabel* label4_2_ = nullptr;
    QLabel* label4_3_ = nullptr;
    QPushButton* btnNewprovozovatel_ = nullptr;
    QPushButton* btnNewstredisko_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnStorno_ = nullptr;
};
