/*
 * Shows a centre's responsible person in three boxes and its inspector in a list-bound combo, and
 * saves them onto the centre's current row. fill records what it showed, the combo's activated
 * signal records a user pick, and store re-reads the row and refuses to write when it no longer
 * matches what fill showed. The inspector is told apart by its list row and stored by id, so two
 * inspectors of one name stay distinct. readInspectors should run before fill, so the combo has
 * rows to match.
 */
#include "CentrePersonPage.h"

#include "core/EditDialog.h"
#include "core/catalogue/Catalogue.h"
#include "platform/DateBox.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/data/Recordset.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kRevizaci = QStringLiteral("sqlRevizaci");
// The centre's columns the page shows and writes: the three boxes, then the inspector.
const char* const kColumns[] = {"prijmeni", "jmeno", "rc", "id_revizaka"};

// Equal when both or neither are null and their string forms agree, so an id read as 7 from one
// query and "7" from another compare equal.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

}  // namespace

namespace masterdata {

// Shows an exclamation box: what changed, then that the stored data is shown and the changes must
// be entered again. store calls it for both kinds of conflict.
void tellChangedMeanwhile(const QString& what)
{
    dialogs::MsgBox(what + QStringLiteral(" mezitím změnil jiný uživatel. Zobrazují se uložené údaje, "
                                          "změny zadejte znovu."),
                    dialogs::vbExclamation);
}

}  // namespace masterdata

CentrePersonPage::CentrePersonPage(const QString& decreeButton, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CentrePersonPage"));
    auto* frame3 = new QFrame(this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    frame3->setFrameShape(QFrame::Box);
    frame3->setGeometry(twips::rect({150, 150, 7485, 1665}));
    auto* title3 = new QLabel(QStringLiteral(" Osoba zodpovědná "), frame3);
    title3->move(twips::toPixels(120), 0);
    const char* const labels[] = {"Příjmení:", "Jméno:", "Funkce:"};
    const int labelTops[] = {435, 765, 1125};
    const QRect boxRects[] = {{1530, 405, 2940, 285}, {1530, 735, 2175, 285}, {1530, 1065, 2175, 285}};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), frame3);
        label->setGeometry(twips::rect({420, labelTops[i], 1080, 240}));
        auto* box = new QLineEdit(frame3);
        box->setObjectName(QStringLiteral("txtOsobazodp_%1").arg(i));
        box->setGeometry(twips::rect(boxRects[i]));
        boxes_.append(box);
    }
    btnJmendekret_ = new QPushButton(QStringLiteral("Jmenovací dekret"), frame3);
    btnJmendekret_->setObjectName(decreeButton);
    btnJmendekret_->setGeometry(twips::rect({5130, 375, 1725, 330}));
    auto* revizakLabel = new QLabel(QStringLiteral("Revizní technik:"), this);
    revizakLabel->setObjectName(QStringLiteral("Label4"));
    revizakLabel->setGeometry(twips::rect({405, 1980, 1230, 285}));
    cmbRevizak_ = new data::DataCombo(this);
    cmbRevizak_->setObjectName(QStringLiteral("cmbRevizak"));
    cmbRevizak_->setGeometry(twips::rect({1665, 1935, 2940, 315}));
    cmbRevizak_->setSource(&DE1());
    cmbRevizak_->setListField(QStringLiteral("prijmeni_jmeno"));
    cmbRevizak_->setBoundColumn(QStringLiteral("id"));
    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::Box);
    frame1->setGeometry(twips::rect({7830, 1170, 1905, 1095}));
    command2_ = new QPushButton(QStringLiteral("Uložit změny"), frame1);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(twips::rect({270, 405, 1275, 330}));

    // Only the user's own choice counts: a re-read list selects the first entry of a name.
    connect(cmbRevizak_, &QComboBox::activated, this, [this](int index) {
        // QComboBox::activated fires only on a user's choice, not on setCurrentIndex. It keeps the
        // id of the exact row chosen together with its text, and chosenInspector trusts that id
        // only while the box still shows this text.
        pickedInspector_ = inspectorAt(index);
        pickedText_ = cmbRevizak_->itemText(index);
    });
}

void CentrePersonPage::readInspectors()
{
    Zavri_recordset(kRevizaci);
    DE1().run(kRevizaci);
    // The binding is cleared before it is set again to the same list name, so the combo binds anew
    // to the list just run.
    cmbRevizak_->setRowMember(QString());
    cmbRevizak_->setRowMember(kRevizaci);
}

// Returns the id in the list row at a combo index. Returns a null QVariant when the list is
// missing or closed, or when the index is outside 0..RecordCount()-1, such as -1 for no entry.
QVariant CentrePersonPage::inspectorAt(int index) const
{
    const auto list = cmbRevizak_->rowRecordset();
    if (!list || !list->isOpen() || index < 0 || index >= list->RecordCount())
        return QVariant();
    return list->valueAt(index, list->columnIndex(QStringLiteral("id")));
}

QList<QVariant> CentrePersonPage::storedValues(const data::Recordset& centre) const
{
    QList<QVariant> values;
    for (const char* column : kColumns)
        values.append(centre.field(QString::fromLatin1(column)));
    return values;
}

void CentrePersonPage::fill(const data::Recordset& centre)
{
    shown_ = storedValues(centre);
    for (int i = 0; i < 3; ++i)
        boxes_[i]->setText(boxes::boxText(shown_[i]));
    // The entry of the stored id, not the first of its name.
    const QVariant inspector = shown_[3];
    // Searches the list rows in order for the stored id. A null id skips the search, which leaves
    // entry at -1 and the box empty.
    int entry = -1;
    for (int i = 0; !inspector.isNull() && i < cmbRevizak_->count(); ++i) {
        if (sameValue(inspectorAt(i), inspector)) {
            entry = i;
            break;
        }
    }
    if (entry >= 0)
        cmbRevizak_->setCurrentIndex(entry);
    else
        cmbRevizak_->setText(QString());
    shownInspector_ = cmbRevizak_->Text();
    // Drops any earlier pick, so it cannot carry over to the next centre filled.
    pickedInspector_ = QVariant();
    pickedText_.clear();
}

QVariant CentrePersonPage::chosenInspector() const
{
    // A null QVariant typed as Int, returned when no inspector is chosen.
    const QVariant none(QMetaType(QMetaType::Int));
    // The checks run in order: a live pick, then the text as filled, then a text match. Example:
    // the user picks the second of two "Novák" rows, with id 17. The box still reads "Novák", so
    // 17 is returned, not the first Novák's id that a text match would give.
    const QString text = cmbRevizak_->Text();
    // The entry the user picked from the list, while the box still shows it.
    if (!pickedInspector_.isNull() && text.compare(pickedText_, Qt::CaseInsensitive) == 0)
        return pickedInspector_;
    // Unchanged text keeps the stored id, even when a re-read list would match the text to another
    // row of that name. value(3, none) yields none if the page was never filled.
    if (text == shownInspector_)
        return shown_.value(3, none);
    // Another text: the entry it names, none when it names no entry.
    return cmbRevizak_->MatchedWithList() ? cmbRevizak_->boundValue() : none;
}

bool CentrePersonPage::store(data::Recordset& centre)
{
    const QString what = QStringLiteral("Osobu zodpovědnou a revizního technika střediska");
    // Re-reads the four columns from the row as it is now. Any difference from shown_, such as an
    // inspector id another user set, refuses the save before anything is written.
    const QList<QVariant> stored = storedValues(centre);
    bool unchanged = stored.size() == shown_.size();
    for (int i = 0; unchanged && i < stored.size(); ++i)
        unchanged = sameValue(stored[i], shown_[i]);
    if (!unchanged) {
        masterdata::tellChangedMeanwhile(what);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        centre.setField(QString::fromLatin1(kColumns[i]), editdialog::nonNull(boxes_[i]->text()));
    centre.setField(QString::fromLatin1(kColumns[3]), chosenInspector());
    try {
        centre.Update();
    } catch (const RuntimeError& e) {
        // Only a row conflict from Update becomes a refusal; any other error goes on to the
        // caller.
        if (e.number() != data::errors::rowConflict)
            throw;
        centre.CancelUpdate();
        masterdata::tellChangedMeanwhile(what);
        return false;
    }
    return true;
}
