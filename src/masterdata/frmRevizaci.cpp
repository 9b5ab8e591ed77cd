/*
 * Builds the inspector's edit dialog from the kBoxes table and decides whether an inspector may be
 * deleted. The constructor adds one labelled line edit for each table row and registers it with
 * EditDialog through addBox. It then fills the EditRecord with the command, frmFirma's inspector
 * grid and its refresh, and inspectorDeleteRefusal as the delete check.
 */
#include "frmRevizaci.h"

#include "frmFirma.h"
#include "core/catalogue/Catalogue.h"
#include "database/procedures/Registry.h"
#include "platform/widgets/DataGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// typed becomes the QLineEdit's maximum length, and cut is the length passed to addBox. For
// example, up to 30 characters of a surname can be typed, but only 20 are stored.
struct InspectorBox {
    const char* column;
    const char* name;
    const char* label;
    int typed;   // characters taken while typing
    int cut;     // characters stored
};

// In the dialog's order: the first name above the surname.
const InspectorBox kBoxes[] = {
    {"jmeno", "txtJmeno", "Jméno:", 20, 20},
    {"prijmeni", "txtPrijmeni", "Příjmení:", 30, 20},
    {"titul", "txtTitul", "Titul:", 50, 20},
    {"rc", "txtrc", "Rodné číslo:", 50, 14},
    {"cis_opr_kotle", "txtcis_opr_kotle", "Číslo oprávnění - kotle:", 30, 50},
    {"cis_opr_kotle_zkousky", "txtcis_opr_kotle_zkousky", "Číslo oprávnění - kotle - zkoušky:", 30, 50},
    {"cis_opr_tns", "txtcis_opr_tns", "Číslo oprávnění - TNS:", 30, 50},
    {"cis_opr_tns_zkousky", "txtcis_opr_tns_zkousky", "Číslo oprávnění - TNS - zkoušky:", 30, 50},
    {"cis_opr_plyn", "txtcis_opr_plyn", "Číslo oprávnění - plyn:", 30, 50},
};

const QString kRefused = QStringLiteral("Revizního technika nelze smazat, je uveden u střediska nebo revize.");

}  // namespace

namespace masterdata {

QString inspectorDeleteRefusal(const QVariant& inspector)
{
    // One scalar adds the centres that name the inspector to the inspections it performed. A
    // centre's id_revizaka of 0 is never counted. Any sum above 0 gives kRefused; for example, one
    // centre and no inspections sum to 1.
    procedures::Context c(DE1().connection());
    const qint32 id = inspector.toInt();
    const int named = c.scalar(QStringLiteral("SELECT (SELECT count(*) FROM strediska WHERE id_revizaka = ? AND id_revizaka <> 0)"
                                              " + (SELECT count(*) FROM revize WHERE provedl = ?)"),
                               {id, id})
                          .toInt();
    return named > 0 ? kRefused : QString();
}

}  // namespace masterdata

frmRevizaci& frmRevizaci::instance()
{
    return editdialog::dialogInstance<frmRevizaci>();
}

frmRevizaci::frmRevizaci(QWidget* parent) : EditDialog(QStringLiteral("frmRevizaci"), parent)
{
    // Closing does not delete this dialog.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const InspectorBox& b : kBoxes) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setMaxLength(b.typed);
        box->setMinimumWidth(220);
        grid->addWidget(new QLabel(QString::fromUtf8(b.label), this), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1);
        addBox({QString::fromLatin1(b.column), box, QString::fromUtf8(b.label), b.cut, true});
    }
    grid->addLayout(makeButtons(), row, 0, 1, 2);

    editdialog::EditRecord& r = record();
    r.handlerIdentity = QStringLiteral("frmRevizaci.Command1_Click(Index As Integer)");
    r.command = QStringLiteral("sqlRevizaci_SQL");
    // Both the grid and the refresh look frmFirma up at every call. While that window is not
    // loaded, they give nullptr or do nothing.
    r.grid = []() -> data::DataGrid* {
        frmFirma* w = frmFirma::instance();
        return w ? w->grdRevizaci() : nullptr;
    };
    r.restoreRow = true;
    r.moveLastAfterAdd = false;
    r.refresh = [] {
        if (frmFirma* w = frmFirma::instance())
            w->grdRevizaci()->Refresh();
    };
    r.refuseDelete = masterdata::inspectorDeleteRefusal;
}
