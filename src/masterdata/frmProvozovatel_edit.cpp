/*
 * Builds the operator's edit dialog as a grid of labelled boxes. Each box is registered through
 * addBox with its column name, its label and an optional cut length. Once the layout is done, the
 * record() hooks give the EditDialog base four things: the command name, an action to run after a
 * row is added, the grid to work on, and how to refresh that grid. The grid and the refresh are
 * both looked up on the operators window each time they are needed.
 */
#include "frmProvozovatel_edit.h"

#include "frmProvozovatele_new.h"
#include "core/catalogue/Catalogue.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Names the box so it can be found by object name, and caps how many characters can be typed into
// it.
QLineEdit* lineBox(QWidget* parent, const QString& name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

}  // namespace

frmProvozovatel_edit& frmProvozovatel_edit::instance()
{
    return editdialog::dialogInstance<frmProvozovatel_edit>();
}

frmProvozovatel_edit::frmProvozovatel_edit(QWidget* parent)
    : EditDialog(QStringLiteral("frmProvozovatel_edit"), parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Puts the label right-aligned in column 0 and the box across columns 1 and 2, then moves to
    // the next row. The cut value, 0 unless given, goes to addBox unchanged.
    const auto addRow = [&](const QString& label, QWidget* box, const QString& column, int cut = 0) {
        grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1, 1, 2);
        addBox({column, box, label, cut});
    };
    addRow(QStringLiteral("Název:"), lineBox(this, QStringLiteral("txtNazev"), 50), QStringLiteral("nazev"), 50);
    addRow(QStringLiteral("Adresa:"), lineBox(this, QStringLiteral("txtAdresa"), 50), QStringLiteral("adresa"));
    // The postcode and the city share one row: the postcode sits in column 1 at a fixed 700 twips,
    // the city in column 2. So both are registered with addBox by hand rather than through addRow.
    auto* psc = lineBox(this, QStringLiteral("txtPSC"), 5);
    auto* mesto = lineBox(this, QStringLiteral("txtMesto"), 30);
    psc->setFixedWidth(twips::toPixels(700));
    grid->addWidget(new QLabel(QStringLiteral("PSČ + Město:"), this), row, 0, Qt::AlignRight);
    grid->addWidget(psc, row, 1);
    grid->addWidget(mesto, row++, 2);
    addBox({QStringLiteral("psc"), psc, QStringLiteral("PSČ:")});
    addBox({QStringLiteral("mesto"), mesto, QStringLiteral("Město:"), 30});
    addRow(QStringLiteral("IČO:"), lineBox(this, QStringLiteral("txtICO"), 8), QStringLiteral("ico"));
    addRow(QStringLiteral("DIČ:"), lineBox(this, QStringLiteral("txtDIC"), 14), QStringLiteral("dic"));
    addRow(QStringLiteral("Telefon:"), lineBox(this, QStringLiteral("txtTelefon"), 30), QStringLiteral("telefon"));
    addRow(QStringLiteral("Fax:"), lineBox(this, QStringLiteral("txtFax"), 30), QStringLiteral("fax"));
    addRow(QStringLiteral("E-mail:"), lineBox(this, QStringLiteral("txtEmail"), 30), QStringLiteral("email"));
    addRow(QStringLiteral("Banka:"), lineBox(this, QStringLiteral("txtBanka"), 30), QStringLiteral("banka"));
    addRow(QStringLiteral("Smlouva číslo"), lineBox(this, QStringLiteral("txtsmlouva_cislo"), 20),
           QStringLiteral("smlouva_cislo"));
    auto* poznamka = new QPlainTextEdit(this);
    poznamka->setObjectName(QStringLiteral("txtPoznamka"));
    poznamka->setFixedHeight(twips::toPixels(900));
    poznamka->setTabChangesFocus(true);   // Tab goes on to the buttons, as in the other boxes
    // Keeps the note at most 255 characters long. setPlainText raises textChanged again, but that
    // second pass finds 255 characters and stops. For example, pasting 300 characters leaves the
    // first 255.
    connect(poznamka, &QPlainTextEdit::textChanged, poznamka, [poznamka] {
        if (poznamka->toPlainText().size() > 255)
            poznamka->setPlainText(poznamka->toPlainText().left(255));
    });
    addRow(QStringLiteral("Poznámky:"), poznamka, QStringLiteral("poznamka"));

    grid->addLayout(makeButtons(), row, 0, 1, 3);

    editdialog::EditRecord& r = record();
    r.handlerIdentity = QStringLiteral("frmProvozovatel_edit.Command1_Click(Index As Integer)");
    r.command = QStringLiteral("sqlProvozovatele");
    r.arguments = [] { return QVariantList(); };
    // After an add, the new row's id is passed to the command sqlCenik_novy.
    r.afterAdd = [](data::Recordset& rs) {
        const qint32 id = rs.field(QStringLiteral("id")).toInt();
        DE1().run(QStringLiteral("sqlCenik_novy"), {id});
    };
    // Both hooks depend on the operators window being open: the grid hook returns null without it,
    // and the refresh does nothing.
    r.grid = [] {
        frmProvozovatele_new* w = frmProvozovatele_new::instance();
        return w ? w->grdProvozovatele() : nullptr;
    };
    r.refresh = [] {
        if (frmProvozovatele_new* w = frmProvozovatele_new::instance())
            w->grdProvozovatele()->Refresh();
    };
}
