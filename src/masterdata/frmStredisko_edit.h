/*
 * Declares the centre's edit dialog and its static instance() accessor.
 */
#pragma once
#include "core/EditDialog.h"

// The centre's edit dialog.
class frmStredisko_edit : public editdialog::EditDialog {
    Q_OBJECT
public:
    static frmStredisko_edit& instance();

    explicit frmStredisko_edit(QWidget* parent = nullptr);
};
