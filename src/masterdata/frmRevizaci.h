#pragma once
#include "core/EditDialog.h"

// The inspector's edit dialog. It is loaded afresh for every command.
class frmRevizaci : public editdialog::EditDialog {
    Q_OBJECT
public:
    static frmRevizaci& instance();

    explicit frmRevizaci(QWidget* parent = nullptr);
};

namespace masterdata {

// Why an inspector may not be deleted: named by a centre or by an inspection; "" when free.
QString inspectorDeleteRefusal(const QVariant& inspector);

}  // namespace masterdata
