#pragma once
#include "core/EditDialog.h"

class QLineEdit;

// The staff member's edit dialog, with the proposal of the next training.
class frmObsluhy : public editdialog::EditDialog {
    Q_OBJECT
public:
    static frmObsluhy& instance();

    explicit frmObsluhy(QWidget* parent = nullptr);

    QLineEdit* txtposl_skoleni() const { return posl_skoleni_; }
    QLineEdit* txtpristi_skoleni() const { return pristi_skoleni_; }

    // Leaving the last-training box proposes the next training three years on.
    void txtposl_skoleni_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* posl_skoleni_ = nullptr;
    QLineEdit* pristi_skoleni_ = nullptr;
};
