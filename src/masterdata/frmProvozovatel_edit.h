#pragma once
#include "core/EditDialog.h"

// The operator's edit dialog.
class frmProvozovatel_edit : public editdialog::EditDialog {
    Q_OBJECT
public:
    static frmProvozovatel_edit& instance();   // loaded on first use, hidden between uses

    explicit frmProvozovatel_edit(QWidget* parent = nullptr);
};
