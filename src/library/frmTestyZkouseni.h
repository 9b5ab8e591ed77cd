#pragma once
#include "TestDraw.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class frmMain;

namespace data {
class Recordset;
}

// frmTestyZkoušení, the examination "Zkoušení": one question of the current test at a time; the chosen letter
// is written into the question's row at once.
class frmTestyZkouseni : public QWidget {
    Q_OBJECT
public:
    explicit frmTestyZkouseni(frmMain* main, QWidget* parent = nullptr);
    ~frmTestyZkouseni() override;

    static frmTestyZkouseni* open(frmMain& main);
    static frmTestyZkouseni* instance();

    void Form_Activate();
    void Zobraz_otazku();
    void opt_Click(int answer);   // 0, 1, 2: a), b), c)
    void cmdDalsi_Click();
    void cmdPredchozi_Click();
    void cmdKonec_Click();

    QTextEdit* txtOtazka() const { return txtOtazka_; }
    QRadioButton* opt(int i) const { return opt_[i]; }
    QTextEdit* txt(int i) const { return txt_[i]; }
    QPushButton* cmdPredchozi() const { return cmdPredchozi_; }
    QPushButton* cmdDalsi() const { return cmdDalsi_; }
    QPushButton* cmdKonec() const { return cmdKonec_; }
    QLabel* lblPozice() const { return lblPozice_; }

private:
    std::shared_ptr<data::Recordset> test() const;
    void showRow(const data::Recordset& rs);

    frmMain* main_;
    QTextEdit* txtOtazka_ = nullptr;
    QRadioButton* opt_[3]{};
    QTextEdit* txt_[3]{};
    QPushButton* cmdPredchozi_ = nullptr;
    QPushButton* cmdDalsi_ = nullptr;
    QPushButton* cmdKonec_ = nullptr;
    QLabel* lblPozice_ = nullptr;
};

// frmTestyVyhodnocení, the evaluation "Vyhodnocení": the counts and the verdict, computed when it loads.
class frmTestyVyhodnoceni : public QWidget {
    Q_OBJECT
public:
    explicit frmTestyVyhodnoceni(QWidget* parent = nullptr);
    ~frmTestyVyhodnoceni() override;

    static frmTestyVyhodnoceni* open(frmMain& main);

    void cmdTisk_Click();
    void OKButton_Click();

    QLabel* txtCelkem() const { return txtCelkem_; }
    QLabel* txtSpravne() const { return txtSpravne_; }
    QLabel* txtChybne() const { return txtChybne_; }
    QLabel* lblHodnoceni() const { return lblHodnoceni_; }
    QPushButton* cmdTisk() const { return cmdTisk_; }
    QPushButton* OKButton() const { return okButton_; }

private:
    void Form_Load();

    QLabel* txtCelkem_ = nullptr;
    QLabel* txtSpravne_ = nullptr;
    QLabel* txtChybne_ = nullptr;
    QLabel* lblHodnoceni_ = nullptr;
    QPushButton* cmdTisk_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

// The scoring of the test's rows as they stand; the recordset ends on its last row.
library::Score scoreTest(data::Recordset& test);
