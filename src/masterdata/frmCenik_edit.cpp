/*
 * Edits one price item in a dialog whose boxes are bound to columns of the price list, and hands
 * out a single reused instance. followListFlag reads the flag in Module1 to decide whether the
 * record works on the template list or on the current operator's list. It also sets which window's
 * grid follows a save and which refresh runs afterwards. It then makes sure the template recordset
 * is open and binds the code combo's rows to it. Choosing a code entry from the list splits it
 * into the code and the act's text.
 */
#include "frmCenik_edit.h"

#include "frmFirma.h"
#include "frmProvozovatele_new.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The template list also supplies the code combo's entries for both lists.
const QString kVzor = QStringLiteral("sqlCenik_vzor");
const QString kPodleProvozovatele = QStringLiteral("sqlCenik_podle_provozovatele");
// An entry gives its first 10 characters to the code and everything from index 11 to the act; the
// character at index 10 goes to neither. For a 30-character entry, the code takes characters 0 to
// 9 and the act 11 to 29.
constexpr int kCodeLength = 10;
constexpr int kActFrom = 11;   // the act's text from the 12th character of an entry
// Largest whole part the percent box accepts.
constexpr int kPercentLimit = 32767;

}  // namespace

frmCenik_edit& frmCenik_edit::instance()
{
    return editdialog::dialogInstance<frmCenik_edit>();
}

frmCenik_edit::frmCenik_edit(QWidget* parent) : EditDialog(QStringLiteral("frmCenik_edit"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout(this);
    kod_ = new data::DataCombo(this);
    kod_->setObjectName(QStringLiteral("txtKod"));
    kod_->setSource(&DE1());
    kod_->setListField(QStringLiteral("kod_ukon_objem"));
    kod_->setBoundColumn(QStringLiteral("kod_ukon_objem"));
    kod_->setMinimumWidth(320);
    ukon_ = new QLineEdit(this);
    ukon_->setObjectName(QStringLiteral("txtUkon"));
    const auto line = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaximumWidth(110);
        return box;
    };
    QLineEdit* objemMin = line("txtObjem_min");
    QLineEdit* objemMax = line("txtObjem_max");
    QLineEdit* cena = line("txtCena");
    procenta_ = new QCheckBox(QStringLiteral("Fakturační cenu vypočítat jako:"), this);
    procenta_->setObjectName(QStringLiteral("chkProcenta"));
    txtProcenta_ = line("txtProcenta");

    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    grid->addWidget(label("Kód:"), 0, 0, Qt::AlignRight);
    grid->addWidget(kod_, 0, 1, 1, 2);
    grid->addWidget(label("Úkon:"), 1, 0, Qt::AlignRight);
    grid->addWidget(ukon_, 1, 1, 1, 2);
    grid->addWidget(label("Objem od:"), 2, 0, Qt::AlignRight);
    grid->addWidget(objemMin, 2, 1);
    grid->addWidget(label("[L]"), 2, 2);
    grid->addWidget(label("Objem do:"), 3, 0, Qt::AlignRight);
    grid->addWidget(objemMax, 3, 1);
    grid->addWidget(label("[L]"), 3, 2);
    grid->addWidget(label("Základní sazba:"), 4, 0, Qt::AlignRight);
    grid->addWidget(cena, 4, 1);
    grid->addWidget(label("[Kč]"), 4, 2);
    grid->addWidget(procenta_, 5, 0, Qt::AlignRight);
    grid->addWidget(txtProcenta_, 5, 1);
    grid->addWidget(label("% ze základní sazby"), 5, 2);
    grid->setColumnStretch(2, 1);
    grid->addLayout(makeButtons(), 6, 0, 1, 3);

    using editdialog::BoxRule;
    using editdialog::EditBox;
    // The same kCodeLength is the length txtKod_Change cuts an entry's code to.
    addBox({QStringLiteral("kod"), kod_, QStringLiteral("Kód:"), kCodeLength, true});
    addBox({QStringLiteral("ukon"), ukon_, QStringLiteral("Úkon:"), 50, true});
    // One reader for every number box: "," or "." as the point, whatever follows ignored.
    const auto number = [](const QString& column, QWidget* box, const QString& boxLabel) {
        EditBox b{column, box, boxLabel};
        b.rule = BoxRule::LeadingNumber;
        return b;
    };
    addBox(number(QStringLiteral("objem_min"), objemMin, QStringLiteral("Objem od:")));
    addBox(number(QStringLiteral("objem_max"), objemMax, QStringLiteral("Objem do:")));
    EditBox price = number(QStringLiteral("cena"), cena, QStringLiteral("Základní sazba:"));
    price.unwrittenWhenEmpty = true;
    addBox(price);
    // A flag stored inverted in koruny: a checked box saves the opposite value.
    EditBox crowns{QStringLiteral("koruny"), procenta_, QStringLiteral("Fakturační cenu vypočítat jako:")};
    crowns.rule = BoxRule::Flag;
    crowns.inverted = true;
    addBox(crowns);
    EditBox percent = number(QStringLiteral("cena_procenta"), txtProcenta_, QStringLiteral("% ze základní sazby"));
    percent.wholeLimit = kPercentLimit;
    // The percent box depends on the checkbox through enabledBy.
    percent.enabledBy = procenta_;
    addBox(percent);

    connect(kod_, &data::DataCombo::Change, this, [this] { txtKod_Change(); });

    // These settings are fixed for the dialog's life; command, arguments, grid and refresh are set
    // again by each followListFlag call.
    editdialog::EditRecord& r = record();
    r.handlerIdentity = QStringLiteral("frmCenik_edit.Command1_Click(Index As Integer)");
    r.restoreRow = true;
    r.moveLastAfterAdd = true;
    // Called here so the record has a command and a grid before the first opening.
    followListFlag();
}

// Must be called again whenever editace_vzoroveho_ceniku changes, because the record keeps the
// choice made at the last call.
void frmCenik_edit::followListFlag()
{
    editdialog::EditRecord& r = record();
    if (Module1().editace_vzoroveho_ceniku) {
        // Template items take no arguments and write no operator id on add; the company window's
        // grid follows, but only while that window exists.
        r.command = kVzor;
        r.arguments = {};
        r.writeAddOnly = {};
        r.grid = []() -> data::DataGrid* {
            frmFirma* w = frmFirma::instance();
            return w ? w->grdCenik() : nullptr;
        };
        r.refresh = {};
    } else {
        r.command = kPodleProvozovatele;
        r.arguments = [] { return QVariantList{Module1().aktualni_provozovatel}; };
        // An edited item stays in the list it belongs to.
        r.writeAddOnly = [](data::Recordset& rs) {
            rs.setField(QStringLiteral("id_provozovatel"), Module1().aktualni_provozovatel);
        };
        r.grid = []() -> data::DataGrid* {
            frmProvozovatele_new* w = frmProvozovatele_new::instance();
            return w ? w->grdCenik() : nullptr;
        };
        // After a save the operators grid of the operators window is refreshed too, if that window
        // is open.
        r.refresh = [] {
            if (frmProvozovatele_new* w = frmProvozovatele_new::instance())
                w->grdProvozovatele()->Refresh();
        };
    }
    // The template list is the code list of every list.
    const std::shared_ptr<data::Recordset> codes = DE1().recordset(kVzor);
    // Runs the template list only when it is missing or closed, so an open one keeps its rows.
    if (!codes || !codes->isOpen())
        DE1().run(kVzor);
    // Clearing the row member first makes setting the same name bind again to the recordset as it
    // is now.
    kod_->setRowMember(QString());
    kod_->setRowMember(kVzor);
}

void frmCenik_edit::txtKod_Change()
{
    // Returns on change events raised by its own edits, and on any text that is not a list entry.
    if (takingEntry_ || !kod_->MatchedWithList())
        return;
    logEscaped(QStringLiteral("frmCenik_edit.txtKod_Change()"), [this] {
        const QString entry = kod_->Text();
        // takingEntry_ is set around the two writes in case setEditText raises Change again; the
        // guard at the top returns on that call.
        takingEntry_ = true;
        kod_->setEditText(entry.left(kCodeLength));
        ukon_->setText(entry.mid(kActFrom));
        takingEntry_ = false;
    });
}
