#pragma once
#include "PlanComputation.h"

#include <QWidget>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmMain;
namespace data {
class DataCombo;
}

// "Plán revizí": the choices of a printed inspection plan, by centre (annual, long-term,
// overview) or by inspector (annual, monthly), and its order. "&Tisk" computes the plan into
// the shared work table Revize_plan and opens its printout; the window stays as it was.
class frmRevizePlan : public QWidget {
    Q_OBJECT
public:
    static frmRevizePlan* instance();   // the open window, or nullptr
    // Shows the window as a child of main, maximised or at its design size; an open one is only
    // brought forward.
    static frmRevizePlan* open(frmMain& main, bool maximized);

    explicit frmRevizePlan(QWidget* parent = nullptr);
    ~frmRevizePlan() override;

    // Handlers of the design.
    void Form_Load();
    void optStredisko_Click();
    void optRevizak_Click();
    void cboProvozovatel_Change();
    void Tisk_Click();
    void cmdStorno_Click();

    // The entries checked as "&Tisk" checks them: the plan to compute, or none after the message.
    std::optional<planning::PlanRequest> checkedRequest();

    QRadioButton* optStredisko() const { return optStredisko_; }
    QRadioButton* optRevizak() const { return optRevizak_; }
    QRadioButton* optPRok() const { return optPRok_; }
    QRadioButton* optPDlouhodoby() const { return optPDlouhodoby_; }
    QRadioButton* optPPrehled() const { return optPPrehled_; }
    QRadioButton* optRRocni() const { return optRRocni_; }
    QRadioButton* optRMesicni() const { return optRMesicni_; }
    QRadioButton* optEvCis() const { return optEvCis_; }
    QRadioButton* optVyrCis() const { return optVyrCis_; }
    QRadioButton* optNazev() const { return optNazev_; }
    data::DataCombo* cboProvozovatel() const { return cboProvozovatel_; }
    data::DataCombo* cboStredisko() const { return cboStredisko_; }
    data::DataCombo* cboRevizak() const { return cboRevizak_; }
    QLineEdit* txtPRok() const { return txtPRok_; }
    QLineEdit* txtPDlouhodobyRok() const { return txtPDlouhodobyRok_; }
    QLineEdit* txtRRok1() const { return txtRRok1_; }
    QLineEdit* txtRMesic2() const { return txtRMesic2_; }
    QLineEdit* txtRRok2() const { return txtRRok2_; }
    QPushButton* Tisk() const { return Tisk_; }
    QPushButton* cmdStorno() const { return cmdStorno_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enableMode(bool byCentre);

    QRadioButton* optStredisko_ = nullptr;
    QRadioButton* optRevizak_ = nullptr;
    QRadioButton* optPRok_ = nullptr;
    QRadioButton* optPDlouhodoby_ = nullptr;
    QRadioButton* optPPrehled_ = nullptr;
    QRadioButton* optRRocni_ = nullptr;
    QRadioButton* optRMesicni_ = nullptr;
    QRadioButton* optEvCis_ = nullptr;
    QRadioButton* optVyrCis_ = nullptr;
    QRadioButton* optNazev_ = nullptr;
    data::DataCombo* cboProvozovatel_ = nullptr;
    data::DataCombo* cboStredisko_ = nullptr;
    data::DataCombo* cboRevizak_ = nullptr;
    QLineEdit* txtPRok_ = nullptr;
    QLineEdit* txtPDlouhodobyRok_ = nullptr;
    QLineEdit* txtRRok1_ = nullptr;
    QLineEdit* txtRMesic2_ = nullptr;
    QLineEdit* txtRRok2_ = nullptr;
    QPushButton* Tisk_ = nullptr;
    QPushButton* cmdStorno_ = nullptr;
};
