#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;
namespace data {
class DataCombo;
class DataGrid;
}

// "Přehled neprovedených revizí": the due and overdue inspections up to a date, for one
// operator and centre or for all, computed into the shared work table RevizeNeprovedene and
// shown through its one shared recordset (the desktop's list shows the same rows).
class frmRevizeNeprovedene : public QWidget {
    Q_OBJECT
public:
    // The open window, or nullptr.
    static frmRevizeNeprovedene* instance();
    // Shows the window maximised as a child of main; an open one is only brought forward.
    static frmRevizeNeprovedene* open(frmMain& main);

    explicit frmRevizeNeprovedene(QWidget* parent = nullptr);
    ~frmRevizeNeprovedene() override;

    // Handlers of the design.
    void Form_Load();
    void cmbProvozovatel_Change();
    bool txtDatum_Validate();   // false: the text is no date (and the message was shown)
    void grdSeznam_HeadClick(int colIndex);
    void Command1_Click();
    void cmdTisk_Click();   // the printout of the list, headed by the computation that wrote it

    data::DataGrid* grdSeznam() const { return grdSeznam_; }
    QLineEdit* txtDatum() const { return txtDatum_; }
    data::DataCombo* cmbProvozovatel() const { return cmbProvozovatel_; }
    data::DataCombo* cmbStredisko() const { return cmbStredisko_; }
    QPushButton* Command1() const { return Command1_; }
    QPushButton* cmdTisk() const { return cmdTisk_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    data::DataGrid* grdSeznam_ = nullptr;
    QLineEdit* txtDatum_ = nullptr;
    data::DataCombo* cmbProvozovatel_ = nullptr;
    data::DataCombo* cmbStredisko_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* cmdTisk_ = nullptr;
};
