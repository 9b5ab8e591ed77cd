/*
 * A modal dialog that copies one price list over another operator's list. Form_Load opens the
 * operators query when needed and binds the combo to it. It then fixes the source as 0 when
 * editace_vzoroveho_ceniku is set, otherwise as the operator selected in the operators window, and
 * clears the flag. cmdKopirovat_Click checks the target and the source, asks for confirmation,
 * runs spCenik_kopirovat and closes. mnuCenik_kopirovat_Click builds and loads the window, runs it
 * modally, then has the operators window refresh.
 */
#include "frmCenik_kopirovat.h"

#include "frmProvozovatele_new.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/MessageText.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Kopírování ceníku");
const QString kProvozovatele = QStringLiteral("sqlProvozovatele");

// The operator selected in the operators window, as it handed it over; none without a row.
qint32 selectedOperator()
{
    frmProvozovatele_new* w = frmProvozovatele_new::instance();
    const std::shared_ptr<data::Recordset> rs = w ? w->grdProvozovatele()->recordset() : nullptr;
    // Any one of these gives kNoSource: no operators window, a closed recordset, a recordset not
    // on a row, or a current operator of 0 or less. The returned id is
    // Module1().aktualni_provozovatel, not a value read from the grid row.
    if (!rs || !rs->isOpen() || rs->Eof() || rs->Bof() || Module1().aktualni_provozovatel <= 0)
        return frmCenik_kopirovat::kNoSource;
    return Module1().aktualni_provozovatel;
}

}  // namespace

frmCenik_kopirovat::frmCenik_kopirovat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCenik_kopirovat"));
    setWindowTitle(kTitle);
    setModal(true);
    combo_ = new data::DataCombo(this);
    combo_->setObjectName(QStringLiteral("cmbProvozovatel"));
    combo_->setSource(&DE1());
    combo_->setListField(QStringLiteral("nazev"));
    combo_->setBoundColumn(QStringLiteral("id"));
    combo_->setMinimumWidth(300);
    button_ = new QPushButton(QStringLiteral("Kopírovat"), this);
    button_->setObjectName(QStringLiteral("cmdKopirovat"));
    button_->setAutoDefault(false);
    auto* row = new QHBoxLayout(this);
    row->addWidget(combo_, 1);
    row->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] { cmdKopirovat_Click(); });
}

void frmCenik_kopirovat::Form_Load()
{
    runHandled(QStringLiteral("frmCenik_kopirovat.Form_Load()"), [this] {
        const std::shared_ptr<data::Recordset> operators = DE1().recordset(kProvozovatele);
        // The query runs only when its recordset is missing or closed, so an already open list is
        // kept as it is.
        if (!operators || !operators->isOpen())
            DE1().run(kProvozovatele);
        combo_->setRowMember(kProvozovatele);
        combo_->setEditText(QString());
        // Form_Load must run before the dialog is shown. The flag is consumed here, so the next
        // opening uses the selected operator unless something sets the flag again.
        source_ = Module1().editace_vzoroveho_ceniku ? 0 : selectedOperator();
        Module1().editace_vzoroveho_ceniku = false;
    });
}

void frmCenik_kopirovat::cmdKopirovat_Click()
{
    const QVariant target = combo_->boundValue();
    // With no target chosen, a warning is shown and the dialog stays open for another choice.
    if (target.isNull() || !target.isValid()) {
        dialogs::MsgBox(QStringLiteral("Vyberte provozovatele, do kterého se má ceník zkopírovat."), dialogs::vbExclamation,
                        kTitle);
        return;
    }
    // With no source, the dialog closes as Rejected after the warning.
    if (source_ == kNoSource) {
        dialogs::MsgBox(QStringLiteral("Není vybrán provozovatel, jehož ceník se má kopírovat."), dialogs::vbExclamation,
                        kTitle);
        done(QDialog::Rejected);
        return;
    }
    const QString prompt = QStringLiteral("Opravdu zkopírovat ceník do provozovatele:\r\n\r\n")
                           + messagetext::shortenedOutsideText(combo_->Text())
                           + QStringLiteral("\r\n\r\nPůvodní ceník bude smazán !");
    if (dialogs::MsgBox(prompt, 292, QStringLiteral(" Varování")) == dialogs::vbYes) {
        // copied is false when the procedure call failed inside runHandled, and only then does the
        // failure message follow.
        const bool copied = runHandled(QStringLiteral("frmCenik_kopirovat.cmdKopirovat_Click()"), [&] {
            // The procedure takes the target operator first and the source second; a source of 0
            // names the template list.
            DE1().run(QStringLiteral("spCenik_kopirovat"), {target.toInt(), source_});
        });
        if (!copied)
            dialogs::MsgBox(QStringLiteral("Kopírování ceníku se nezdařilo, ceník zůstal beze změny."),
                            dialogs::vbExclamation, kTitle);
    }
    // A declined prompt, a copy and a failed copy all close the dialog as Accepted.
    done(QDialog::Accepted);
}

namespace masterdata {

void mnuCenik_kopirovat_Click()
{
    // The QPointer becomes null if the window is destroyed during the modal run, so deleteLater is
    // called only on a live window.
    QPointer<frmCenik_kopirovat> window = new frmCenik_kopirovat();
    window->Form_Load();
    dialogs::execModal(window);
    if (window)
        window->deleteLater();
    // The operators grid is refreshed and its change handler rerun after every run of the dialog,
    // even when nothing was copied.
    if (frmProvozovatele_new* w = frmProvozovatele_new::instance()) {
        logEscaped(QStringLiteral("frmMain.mnuCenik_kopirovat_Click()"), [w] {
            w->grdProvozovatele()->Refresh();
            w->grdProvozovatele_zmena();
        });
    }
}

}  // namespace masterdata
