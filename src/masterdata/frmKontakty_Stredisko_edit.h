/*
 * Declares the contact person's edit dialog, reached as a single instance through instance().
 */
#pragma once
#include "core/EditDialog.h"

// The contact person's edit dialog.
class frmKontakty_Stredisko_edit : public editdialog::EditDialog {
    Q_OBJECT
public:
    static frmKontakty_Stredisko_edit& instance();

    explicit frmKontakty_Stredisko_edit(QWidget* parent = nullptr);
};
