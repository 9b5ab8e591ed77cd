#pragma once
#include "core/EditDialog.h"

class QCheckBox;
class QLineEdit;
namespace data {
class DataCombo;
}

// The price item's edit dialog, over the template list or the current operator's list as
// editace_vzoroveho_ceniku says.
class frmCenik_edit : public editdialog::EditDialog {
    Q_OBJECT
public:
    static frmCenik_edit& instance();

    explicit frmCenik_edit(QWidget* parent = nullptr);

    // Points the dialog at the list the flag names; every command calls it before filling.
    void followListFlag();

    // A text matching an entry of the code list takes its code and act.
    void txtKod_Change();

    data::DataCombo* txtKod() const { return kod_; }
    QLineEdit* txtUkon() const { return ukon_; }
    QCheckBox* chkProcenta() const { return procenta_; }
    QLineEdit* txtProcenta() const { return txtProcenta_; }

private:
    data::DataCombo* kod_ = nullptr;
    QLineEdit* ukon_ = nullptr;
    QCheckBox* procenta_ = nullptr;
    QLineEdit* txtProcenta_ = nullptr;
    bool takingEntry_ = false;
};
