/*
 * An edit dialog for the contact people of the current centre, reached as a single instance
 * through dialogInstance. The constructor builds four labelled boxes, registers each with its
 * column through addBox, and then fills the EditRecord. That record reads sqlStrediska_kontakty
 * for the current centre, writes id_strediska only on an add, and takes its grid from the
 * operators window. After a change it refreshes the operators grid.
 */
#include "frmKontakty_Stredisko_edit.h"

#include "frmProvozovatele_new.h"
#include "core/Module1.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

frmKontakty_Stredisko_edit& frmKontakty_Stredisko_edit::instance()
{
    return editdialog::dialogInstance<frmKontakty_Stredisko_edit>();
}

frmKontakty_Stredisko_edit::frmKontakty_Stredisko_edit(QWidget* parent)
    : EditDialog(QStringLiteral("frmKontakty_Stredisko_edit"), parent)
{
    auto* grid = new QGridLayout(this);
    const struct {
        const char* label;
        const char* name;
        const char* column;
        int maxLength;
    } rows[] = {{"Jméno:", "txtJmeno", "Jmeno", 50},
                {"Funkce:", "txtFunkce", "funkce", 30},
                {"Telefon:", "txtTelefon", "telefon", 30},
                {"E-mail:", "txtEmail", "email", 30}};
    int row = 0;
    for (const auto& r : rows) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(r.name));
        box->setMaxLength(r.maxLength);
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1);
        // Each box is registered with its column and label for the EditDialog base.
        addBox({QString::fromLatin1(r.column), box, QString::fromUtf8(r.label)});
    }
    grid->addLayout(makeButtons(), row, 0, 1, 2);

    editdialog::EditRecord& r = record();
    r.handlerIdentity = QStringLiteral("frmKontakty_Stredisko_edit.Command1_Click(Index As Integer)");
    r.command = QStringLiteral("sqlStrediska_kontakty");
    // The lambda reads the current centre each time the arguments are asked for.
    r.arguments = [] { return QVariantList{Module1().aktualni_stredisko}; };
    // The parent is written only by an add: an edited contact stays with its centre.
    r.writeAddOnly = [](data::Recordset& rs) {
        rs.setField(QStringLiteral("id_strediska"), Module1().aktualni_stredisko);
    };
    r.grid = [] {
        // The grid is nullptr when the operators window is not loaded.
        frmProvozovatele_new* w = frmProvozovatele_new::instance();
        return w ? w->grdBez_vys_manometr() : nullptr;
    };
    r.restoreRow = true;
    // The refresh targets grdProvozovatele, not the contacts grid.
    r.refresh = [] {
        if (frmProvozovatele_new* w = frmProvozovatele_new::instance())
            w->grdProvozovatele()->Refresh();
    };
}
