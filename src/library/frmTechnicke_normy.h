#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class frmMain;

namespace data {
class DataCombo;
class DataGrid;
}

// The technical standards window "Technické normy": a group or a search text, the matching
// standards, and for the current one its amendments, harmonisations and comments.
class frmTechnicke_normy : public QWidget {
    Q_OBJECT
public:
    explicit frmTechnicke_normy(QWidget* parent = nullptr);
    ~frmTechnicke_normy() override;

    static frmTechnicke_normy* open(frmMain& main);
    static frmTechnicke_normy* instance();

    void cboSkupina_Change();
    void cboSkupina_Validate();
    void cboSkupina_KeyPress_Enter();
    void grdNormy_GotFocus();
    void grdNormy_RowColChange(const QVariant& lastRow);

    data::DataCombo* cboSkupina() const { return cboSkupina_; }
    data::DataGrid* grdNormy() const { return grdNormy_; }
    data::DataGrid* grdHarmonizace() const { return grdHarmonizace_; }
    QLabel* lblZmeny() const { return lblZmeny_; }
    QLabel* lblPopis() const { return lblPopis_; }
    QPlainTextEdit* txtKomentare() const { return txtKomentare_; }

private:
    void listStandards(const QString& predcisli, const QString& nazev);
    void runDetails();       // harmonisations and amendments of the current standard
    void showDetails();      // the harmonisation grid and the comments

    data::DataCombo* cboSkupina_ = nullptr;
    data::DataGrid* grdNormy_ = nullptr;
    data::DataGrid* grdHarmonizace_ = nullptr;
    QLabel* lblZmeny_ = nullptr;
    QLabel* lblPopis_ = nullptr;
    QPlainTextEdit* txtKomentare_ = nullptr;
};

// The amendments as one line: each trimmed, joined by ", ".
QString joinedAmendments(const QStringList& amendments);
