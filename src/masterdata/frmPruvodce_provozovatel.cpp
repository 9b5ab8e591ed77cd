/*
 * Lets the user pick an operator and then one of its centres, shows vessel counts beside each
 * choice, and hands the result on through Module1's aktualni_provozovatel and aktualni_stredisko.
 * The constructor builds the layout, connects the two combos' Change signals and the OK and Storno
 * buttons, then calls Form_Load to bind both combos to their row commands. Picking an operator
 * reruns the centre command with that operator's id and rebinds the centre combo, so the centre
 * list follows the operator. Both buttons end in unload.
 */
#include "frmPruvodce_provozovatel.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/data/Recordset.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// kStrediska names both the centre combo's row member and the command that the operator change
// reruns with the operator's id.
const QString kStrediska = QStringLiteral("sqlStredisko_vyber");
const QString kPocet = QStringLiteral("sqlPocet_TNS_provozovatele");
const QString kNadoby = QStringLiteral("sqlTNS_specifikace");

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

frmPruvodce_provozovatel::frmPruvodce_provozovatel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPruvodce_provozovatel"));
    setWindowTitle(QStringLiteral("Průvodce - volba provozovatele a střediska"));
    // Closing deletes the dialog, so no choice carries over to the next opening.
    setAttribute(Qt::WA_DeleteOnClose);

    cmbProvozovatel_ = new data::DataCombo(this);
    cmbProvozovatel_->setObjectName(QStringLiteral("cmbProvozovatel"));
    cmbStrediska_ = new data::DataCombo(this);
    cmbStrediska_->setObjectName(QStringLiteral("cmbStrediska"));
    // Both combos are bound to the id column, which the handlers read through BoundText().
    for (data::DataCombo* combo : {cmbProvozovatel_, cmbStrediska_}) {
        combo->setSource(&DE1());
        combo->setListField(QStringLiteral("nazev"));
        combo->setBoundColumn(QStringLiteral("id"));
        combo->setMinimumWidth(twips::toPixels(4500));
    }
    btnNewprovozovatel_ = new QPushButton(QStringLiteral("Nový"), this);
    btnNewprovozovatel_->setObjectName(QStringLiteral("btnNewprovozovatel"));
    btnNewstredisko_ = new QPushButton(QStringLiteral("Nový"), this);
    btnNewstredisko_->setObjectName(QStringLiteral("btnNewstredisko"));
    txtNadob_ = new QLineEdit(this);
    txtNadob_->setObjectName(QStringLiteral("txtNadob"));
    txtStredisko_nadob_ = new QLineEdit(this);
    txtStredisko_nadob_->setObjectName(QStringLiteral("txtStredisko_nadob"));
    for (QLineEdit* count : {txtNadob_, txtStredisko_nadob_}) {
        count->setReadOnly(true);
        count->setFixedWidth(twips::toPixels(800));
    }
    label4_2_ = new QLabel(QStringLiteral("nádob v evidenci"), this);
    label4_3_ = new QLabel(QStringLiteral("nádob ve středisku"), this);
    // Each caption after a count stays hidden until its combo first matches a list row.
    label4_2_->hide();
    label4_3_->hide();
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnStorno_ = new QPushButton(QStringLiteral("Storno"), this);
    btnStorno_->setObjectName(QStringLiteral("btnStorno"));
    for (QPushButton* b : {btnNewprovozovatel_, btnNewstredisko_, btnOk_, btnStorno_})
        b->setAutoDefault(false);
    dialogs::pressFocusedButtonOnEnter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(boldLabel(QStringLiteral("Provozovatel:"), this), 0, 0);
    grid->addWidget(cmbProvozovatel_, 0, 1, 1, 2);
    grid->addWidget(btnNewprovozovatel_, 0, 3);
    grid->addWidget(txtNadob_, 1, 1);
    grid->addWidget(label4_2_, 1, 2);
    grid->addWidget(boldLabel(QStringLiteral("Středisko:"), this), 2, 0);
    grid->addWidget(cmbStrediska_, 2, 1, 1, 2);
    grid->addWidget(btnNewstredisko_, 2, 3);
    grid->addWidget(txtStredisko_nadob_, 3, 1);
    grid->addWidget(label4_3_, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnStorno_);
    grid->addLayout(buttons, 4, 0, 1, 4);
    QWidget::setTabOrder(cmbProvozovatel_, cmbStrediska_);
    QWidget::setTabOrder(cmbStrediska_, btnNewprovozovatel_);
    QWidget::setTabOrder(btnNewprovozovatel_, btnNewstredisko_);
    QWidget::setTabOrder(btnNewstredisko_, btnOk_);
    QWidget::setTabOrder(btnOk_, btnStorno_);

    connect(cmbProvozovatel_, &data::DataCombo::Change, this, [this] { cmbProvozovatel_Change(); });
    connect(cmbStrediska_, &data::DataCombo::Change, this, [this] { cmbStrediska_Change(); });
    connect(btnOk_, &QPushButton::clicked, this, [this] { btnOk_Click(); });
    connect(btnStorno_, &QPushButton::clicked, this, [this] { btnStorno_Click(); });
    Form_Load();
}

// Only indices 2 and 3 exist; any other index gives nullptr.
QLabel* frmPruvodce_provozovatel::Label4(int index) const
{
    return index == 2 ? label4_2_ : index == 3 ? label4_3_ : nullptr;
}

// Only setting the row members runs under runHandled; the placeholder texts and the cleared counts
// follow it.
void frmPruvodce_provozovatel::Form_Load()
{
    runHandled(QStringLiteral("frmPruvodce_provozovatel.Form_Load()"), [this] {
        cmbProvozovatel_->setRowMember(QStringLiteral("sqlProvozovatele"));
        cmbStrediska_->setRowMember(kStrediska);
    });
    cmbProvozovatel_->setText(QStringLiteral("-- všichni --"));
    cmbStrediska_->setText(QStringLiteral("-- všechna --"));
    txtNadob_->clear();
    txtStredisko_nadob_->clear();
}

// Nothing happens until the text matches a list row. The centre combo's row member is cleared
// before it is set again, so the combo binds anew to the rerun command, and its text is blanked so
// that no centre of the previous operator stays chosen. The operator count is empty when the count
// command gives no recordset or no row. The centre count is cleared because it belonged to the old
// centre.
void frmPruvodce_provozovatel::cmbProvozovatel_Change()
{
    // This identity takes the object's name, so a renamed form reports under its own name; the
    // other handlers keep this class's name.
    runHandled(objectName() + QStringLiteral(".cmbProvozovatel_Change()"), [this] {
        if (!cmbProvozovatel_->MatchedWithList())
            return;
        Zavri_recordset(kStrediska);
        Module1().aktualni_provozovatel = cmbProvozovatel_->BoundText();
        DE1().run(kStrediska, {Module1().aktualni_provozovatel});
        cmbStrediska_->setRowMember(QString());
        cmbStrediska_->setRowMember(kStrediska);
        cmbStrediska_->setText(QString());
        Zavri_recordset(kPocet);
        const auto count = DE1().run(kPocet, {cmbProvozovatel_->BoundText()});
        txtNadob_->setText(count && !count->Eof() ? count->field(QStringLiteral("pocet_tns")).toString() : QString());
        label4_2_->show();
        txtStredisko_nadob_->clear();
    });
}

// The count is the record count of kNadoby run with the centre's id, or 0 when no recordset comes
// back.
void frmPruvodce_provozovatel::cmbStrediska_Change()
{
    runHandled(QStringLiteral("frmPruvodce_provozovatel.cmbStrediska_Change()"), [this] {
        if (!cmbStrediska_->MatchedWithList())
            return;
        Zavri_recordset(kNadoby);
        const auto vessels = DE1().run(kNadoby, {cmbStrediska_->BoundText()});
        txtStredisko_nadob_->setText(QString::number(vessels ? vessels->RecordCount() : 0));
        label4_3_->show();
    });
}

// The centre handed on is its id when the combo's text matches a row, else 0.
// aktualni_provozovatel keeps what the last matching operator change set.
void frmPruvodce_provozovatel::btnOk_Click()
{
    runHandled(QStringLiteral("frmPruvodce_provozovatel.btnOk_Click()"), [this] { Zavri_recordset(kNadoby); });
    Module1().aktualni_stredisko = cmbStrediska_->MatchedWithList() ? cmbStrediska_->BoundText() : 0;
    unload();
}

void frmPruvodce_provozovatel::btnStorno_Click()
{
    Module1().aktualni_stredisko = 0;
    unload();
}

// Inside an MDI subwindow only the subwindow is closed. Otherwise the dialog finishes as Accepted
// for OK and Storno alike, so only aktualni_stredisko tells the two apart.
void frmPruvodce_provozovatel::unload()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
        return;
    }
    done(QDialog::Accepted);
    close();
}
