/*
 * Builds the centre's edit dialog from four length-limited boxes (nazev, adresa, psc, mesto), each
 * registered with EditDialog under its column. The EditRecord runs sqlStredisko_vyber with the
 * current operator and edits rows of frmProvozovatele_new's centres grid. After a change, it
 * refreshes that window's operator grid.
 */
#include "frmStredisko_edit.h"

#include "frmProvozovatele_new.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

frmStredisko_edit& frmStredisko_edit::instance()
{
    return editdialog::dialogInstance<frmStredisko_edit>();
}

frmStredisko_edit::frmStredisko_edit(QWidget* parent) : EditDialog(QStringLiteral("frmStredisko_edit"), parent)
{
    auto* grid = new QGridLayout(this);
    // Each box's maximum length only limits typing; unlike frmRevizaci, no stored length is passed
    // to addBox.
    const auto box = [this](const QString& name, int maxLength) {
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        b->setMaxLength(maxLength);
        return b;
    };
    auto* nazev = box(QStringLiteral("txtNazev"), 50);
    auto* adresa = box(QStringLiteral("txtAdresa"), 30);
    auto* psc = box(QStringLiteral("txtPSC"), 5);
    auto* mesto = box(QStringLiteral("txtMesto"), 20);
    psc->setFixedWidth(twips::toPixels(700));
    grid->addWidget(new QLabel(QStringLiteral("Název:"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(nazev, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Adresa:"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(adresa, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("PSČ + Město:"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(psc, 2, 1);
    grid->addWidget(mesto, 2, 2);
    addBox({QStringLiteral("nazev"), nazev, QStringLiteral("Název:")});
    addBox({QStringLiteral("adresa"), adresa, QStringLiteral("Adresa:")});
    addBox({QStringLiteral("psc"), psc, QStringLiteral("PSČ:")});
    addBox({QStringLiteral("mesto"), mesto, QStringLiteral("Město:")});

    grid->addLayout(makeButtons(), 3, 0, 1, 3);

    editdialog::EditRecord& r = record();
    r.handlerIdentity = QStringLiteral("frmStredisko_edit.Command1_Click(Index As Integer)");
    r.command = QStringLiteral("sqlStredisko_vyber");
    // This runs at every execution, so the command follows whichever operator
    // aktualni_provozovatel names at that time.
    r.arguments = [] { return QVariantList{Module1().aktualni_provozovatel}; };
    // The parent is written only by an add: a saved centre stays with its operator.
    r.writeAddOnly = [](data::Recordset& rs) {
        // A new centre gets the id of the first row sqlRevizaci gives as its inspector, or no
        // inspector when that command gives no rows.
        Zavri_recordset(QStringLiteral("sqlRevizaci"));
        const auto inspectors = DE1().run(QStringLiteral("sqlRevizaci"));
        if (inspectors && !inspectors->Eof())
            rs.setField(QStringLiteral("id_revizaka"), inspectors->field(QStringLiteral("id")));
        rs.setField(QStringLiteral("id_provozovatele"), Module1().aktualni_provozovatel);
    };
    // The window is looked up at every call, giving nullptr or skipping the refresh while it is
    // not loaded. The refresh goes to the operator grid, not the centres grid.
    r.grid = [] {
        frmProvozovatele_new* w = frmProvozovatele_new::instance();
        return w ? w->grdProvozovatele_strediska() : nullptr;
    };
    r.refresh = [] {
        if (frmProvozovatele_new* w = frmProvozovatele_new::instance())
            w->grdProvozovatele()->Refresh();
    };
}
