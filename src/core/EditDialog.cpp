/*
 * Implements the record edit dialog. Boxes registered with addBox tie widgets to columns.
 * fillFromCurrentRow copies the target recordset's current row into them and remembers its id.
 * Command1_Click validates the boxes, writes through AddNew, a move to the remembered row, or
 * Delete, then runs the command again and rebinds the grid. Number boxes keep the text and value
 * they were filled with, so an untouched box writes the stored value back. Failures go to
 * recoverFromFailure, which cancels pending edits and may reload the stored record. runEditCommand
 * is the entry that sets the mode, fills or clears the boxes and shows the dialog.
 */
#include "EditDialog.h"

#include "StaffDates.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Rounding.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/data/RefusedWrite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

namespace editdialog {

namespace {

const QString kAdd = QStringLiteral("Přidat");
const QString kSave = QStringLiteral("Uložit");
const QString kDelete = QStringLiteral("Smazat");

// Reads a box as it is shown: a check box as "1" or "0". Any other widget type, or nullptr from an
// unknown column, gives a null QString.
QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    if (const auto* check = qobject_cast<const QCheckBox*>(box))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

// A flag's text: set for any number but 0 (and for "true"), clear for 0, "" and Null.
bool flagOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Any non-numeric text other than "false" counts as set: "yes" gives true, "0.0" gives false,
    // " 2 " gives true.
    return !ok || v != 0;
}

void setTextOf(QWidget* box, const QString& text)
{
    // A DataCombo gets its own setText ahead of the plain combo branch. An editable combo takes
    // the text as edit text; a fixed one selects the matching item.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setPlainText(text);
    else if (auto* dataCombo = qobject_cast<data::DataCombo*>(box))
        dataCombo->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->isEditable() ? combo->setEditText(text) : combo->setCurrentText(text);
    else if (auto* check = qobject_cast<QCheckBox*>(box))
        check->setChecked(flagOfText(text));
}

// A number column's box shows the number without grouping; other text as it is.
QString numberBoxText(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && !value.isNull() ? czech::formatNumber(number) : staffdates::boxText(value);
}

bool isNumberRule(BoxRule rule)
{
    return rule == BoxRule::RegionalNumber || rule == BoxRule::LeadingNumber || rule == BoxRule::Number;
}

// What a box shows for a stored value.
void fillBox(const EditBox& b, const QVariant& value)
{
    // An inverted flag box shows the opposite of the stored flag: a stored 0 fills "1" and a
    // nonzero value fills "0".
    if (b.rule == BoxRule::Flag && b.inverted)
        setTextOf(b.box, flagOfText(staffdates::boxText(value)) ? QStringLiteral("0") : QStringLiteral("1"));
    else
        setTextOf(b.box, isNumberRule(b.rule) ? numberBoxText(value) : staffdates::boxText(value));
}

// Whether a save writes the box's column.
bool written(const EditBox& b, const QString& text)
{
    // A box tied to a cleared check box is never written, whatever its text. An unwrittenWhenEmpty
    // box is skipped when it holds only blanks.
    if (b.enabledBy && !b.enabledBy->isChecked())
        return false;
    return !(b.unwrittenWhenEmpty && text.trimmed().isEmpty());
}

double wholeValue(const QString& text)
{
    // Reads the leading number and rounds it half to even: "2,5 kg" gives 2 and "3.5" gives 4.
    return rounding::halfToEven(czech::leadingNumberAnyPoint(text));
}

QString labelWithoutColon(QString label)
{
    // Drops one trailing colon so the refusal names the field cleanly: "Název:" becomes "Název".
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label;
}

std::shared_ptr<data::Recordset> openTarget(const QString& command)
{
    std::shared_ptr<data::Recordset> rs = DE1().recordset(command);
    // A missing or closed recordset raises the closed-recordset error, so no later step works on
    // nothing.
    if (!rs || !rs->isOpen())
        throw RuntimeError(data::errors::closedRecordset,
                           QStringLiteral("Operation is not allowed when the object is closed."), command);
    return rs;
}

}  // namespace

// The comparison is exact and case-sensitive. "OK" or any other caption gives None, because the
// mode lives only in the action button's caption.
EditMode modeOfCaption(const QString& caption)
{
    if (caption == kAdd)
        return EditMode::Add;
    if (caption == kSave)
        return EditMode::Save;
    if (caption == kDelete)
        return EditMode::Delete;
    return EditMode::None;
}

QString captionOfMode(EditMode mode)
{
    switch (mode) {
    case EditMode::Add: return kAdd;
    case EditMode::Save: return kSave;
    case EditMode::Delete: return kDelete;
    case EditMode::None: break;
    }
    // None shows as "OK", the caption makeButtons starts with.
    return QStringLiteral("OK");
}

QString nonNull(const QString& text)
{
    // A null QString becomes an empty one, so a Text column receives "" rather than Null.
    return text.isNull() ? QStringLiteral("") : text;
}

int viewRowOfKey(const data::Recordset& rs, const QVariant& key)
{
    // Scans the rows in view one by one, comparing ids as 64-bit integers. Without an id column,
    // or with a Null or invalid key, no row matches.
    const int keyColumn = rs.columnIndex(QStringLiteral("id"));
    if (keyColumn < 0 || key.isNull() || !key.isValid())
        return -1;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        if (rs.valueAt(row, keyColumn).toLongLong() == key.toLongLong())
            return row;
    }
    return -1;
}

void restoreGridRow(data::DataGrid* grid, int row)
{
    if (!grid || !grid->recordset() || !grid->recordset()->isOpen())
        return;
    const int count = grid->recordset()->RecordCount();
    if (count == 0)
        return;
    // A row past the end clamps to the last row: row 7 of a list now 5 rows long gives 4. A
    // negative row, such as -1 when there was no grid, gives 0.
    grid->setRow(std::clamp(row, 0, count - 1));
}

EditDialog::EditDialog(const QString& formName, QWidget* parent) : QDialog(parent)
{
    setObjectName(formName);
    setModal(true);
}

EditDialog::~EditDialog() = default;

// Auto-default is off on both buttons so neither becomes the dialog's default button, and Enter is
// left to the dialog hook. Each click reaches Command1_Click with its index.
QHBoxLayout* EditDialog::makeButtons()
{
    buttons_[0] = new QPushButton(QStringLiteral("OK"), this);
    buttons_[0]->setObjectName(QStringLiteral("Command1_0"));
    buttons_[1] = new QPushButton(QStringLiteral("Storno"), this);
    buttons_[1]->setObjectName(QStringLiteral("Command1_1"));
    buttons_[0]->setAutoDefault(false);
    buttons_[1]->setAutoDefault(false);
    dialogs::pressFocusedButtonOnEnter(this);
    connect(buttons_[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons_[0]);
    row->addWidget(buttons_[1]);
    row->addStretch();
    return row;
}

QPushButton* EditDialog::Command1(int index) const
{
    // Any index other than 0 gives Storno, so the array is never read out of range.
    return buttons_[index == 0 ? 0 : 1];
}

void EditDialog::addBox(const EditBox& box)
{
    boxes_.append(box);
    // From now on the box follows its check box, and it takes the check box's current state at
    // once.
    if (box.enabledBy) {
        QWidget* target = box.box;
        connect(box.enabledBy, &QCheckBox::toggled, target, [target](bool ticked) { target->setEnabled(ticked); });
        target->setEnabled(box.enabledBy->isChecked());
    }
}

void EditDialog::syncEnabledBoxes()
{
    // Re-applies each tie after a fill or clear, so every box matches its check box even when no
    // toggled signal came.
    for (const EditBox& b : boxes_)
        if (b.enabledBy)
            b.box->setEnabled(b.enabledBy->isChecked());
}

QWidget* EditDialog::box(const QString& column) const
{
    for (const EditBox& b : boxes_) {
        // Column names match regardless of case. With duplicate columns the first box registered
        // wins. An unknown column gives nullptr, which boxText reads as null text and setBoxText
        // ignores.
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            return b.box;
    }
    return nullptr;
}

QString EditDialog::boxText(const QString& column) const
{
    return textOf(box(column));
}

void EditDialog::setBoxText(const QString& column, const QString& text)
{
    setTextOf(box(column), text);
}

EditMode EditDialog::mode() const
{
    return modeOfCaption(Command1(0)->text());
}

void EditDialog::setMode(EditMode mode)
{
    Command1(0)->setText(captionOfMode(mode));
}

void EditDialog::clearBoxes()
{
    for (const EditBox& b : boxes_)
        setTextOf(b.box, QString());
    // Forgetting the filled numbers and the key makes a later write treat every number as typed
    // and leaves no remembered row.
    filledNumbers_.clear();
    syncEnabledBoxes();
    key_ = QVariant();
}

void EditDialog::fillFromCurrentRow()
{
    std::shared_ptr<data::Recordset> rs = openTarget(record_.command);
    const QVariant key = rs->field(QStringLiteral("id"));
    filledNumbers_.clear();
    for (const EditBox& b : boxes_) {
        const QVariant value = rs->field(b.column);
        if (b.keptWhenNull && value.isNull())
            continue;
        fillBox(b, value);
        // Remembers the shown text with the exact value. If the text is still the same at save
        // time, writeBoxes writes the value itself rather than a re-parse of its text.
        if (isNumberRule(b.rule) && !value.isNull())
            filledNumbers_.insert(b.box, {textOf(b.box), value});
    }
    syncEnabledBoxes();
    // The key is stored only after every box is filled, so a failure while filling keeps the
    // previous key.
    key_ = key;
}

int EditDialog::showModal()
{
    focusFirstBox();
    return dialogs::execModal(this);
}

// A hidden dialog keeps its last focus (the action button): each showing starts where the
// first one did, on the first control of the tab order that takes the focus.
void EditDialog::focusFirstBox()
{
    // Walks the focus chain from the dialog until it wraps back. It stops at the first enabled,
    // visible descendant that accepts Tab focus.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) && isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool EditDialog::refuse(const EditBox& b, const QString& message)
{
    // Warns, puts the focus on the offending box and returns false, so boxesAccepted can return
    // this result directly.
    dialogs::MsgBox(message, dialogs::vbExclamation, windowTitle());
    b.box->setFocus();
    return false;
}

bool EditDialog::boxesAccepted()
{
    for (const EditBox& b : boxes_) {
        const QString text = textOf(b.box);
        if (!written(b, text))
            continue;
        const QString label = labelWithoutColon(b.label);
        // Checks run in box order and stop at the first failure. Boxes that would not be written
        // are never checked.
        if (b.rule == BoxRule::Number && !czech::parseNumber(text))
            return refuse(b, QStringLiteral("V poli %1 není číslo.").arg(label));
        // With wholeLimit 100, "100,4" rounds to 100 and passes, while "100,6" rounds to 101 and
        // is refused.
        if (b.rule == BoxRule::LeadingNumber && b.wholeLimit > 0 && std::fabs(wholeValue(text)) > b.wholeLimit)
            return refuse(b, QStringLiteral("V poli \"%1\" musí být celé číslo od -%2 do %2.").arg(label).arg(b.wholeLimit));
        if (b.date && !staffdates::readDateBox(text).accepted)
            return refuse(b, boxes::notADateMessage(label, text));
    }
    return true;
}

void EditDialog::writeBoxes(data::Recordset& rs, EditMode mode)
{
    // An unchanged number box writes its filled value. Edited text is parsed by the regional rule,
    // and unparsable text gives 0.
    const auto number = [this](const EditBox& b, const QString& text) {
        const auto filled = filledNumbers_.constFind(b.box);
        if (filled != filledNumbers_.cend() && filled->text == text)
            return filled->value;
        return QVariant(czech::parseNumber(text).value_or(0.0));
    };
    for (const EditBox& b : boxes_) {
        const QString text = nonNull(textOf(b.box));
        if (!written(b, text))
            continue;
        // The date test comes before the rule switch, so a date box's rule is never applied.
        if (b.date) {
            rs.setField(b.column, staffdates::readDateBox(text).value);
            continue;
        }
        switch (b.rule) {
        // The flag is stored as a 16-bit 0 or 1, flipped for inverted boxes: a ticked inverted box
        // writes 0.
        case BoxRule::Flag: rs.setField(b.column, qint16(flagOfText(text) != b.inverted ? 1 : 0)); continue;
        case BoxRule::RegionalNumber: rs.setField(b.column, number(b, text)); continue;
        case BoxRule::LeadingNumber:
            // With a limit, the rounded whole number is written as an int. Without one, the
            // leading number is written as read.
            rs.setField(b.column, b.wholeLimit > 0 ? QVariant(int(wholeValue(text)))
                                                   : QVariant(czech::leadingNumberAnyPoint(text)));
            continue;
        case BoxRule::Number: rs.setField(b.column, number(b, text)); continue;
        case BoxRule::Text: break;
        }
        // The cut always applies on Save, and on Add only with cutWhenAdding. With cut 10,
        // "abcdefghijkl" is stored as "abcdefghij".
        const bool cut = b.cut > 0 && (mode == EditMode::Save || b.cutWhenAdding);
        rs.setField(b.column, cut ? text.left(b.cut) : text);
    }
}

// The record the boxes were filled from, wherever the shared recordset stands now.
void EditDialog::moveToRememberedRow(data::Recordset& rs) const
{
    // Found by id, so Save and Delete never land on a row the recordset was moved to. A missing
    // record raises the no-current-row error before anything is written.
    const int row = viewRowOfKey(rs, key_);
    if (row >= 0) {
        rs.setBookmark(rs.bookmarkAt(row));
        return;
    }
    throw RuntimeError(data::errors::noCurrentRow,
                       QStringLiteral("Záznam, který dialog zobrazuje, v seznamu už není."), record_.command);
}

void EditDialog::runAgainAndRebind(int rowBefore)
{
    data::DataGrid* grid = record_.grid ? record_.grid() : nullptr;
    // The row goes through ulozeny_radek only when a grid exists and the record asks for it. The
    // restore below reads it back from there, not from rowBefore.
    if (record_.restoreRow && grid)
        Module1().ulozeny_radek = qint16(rowBefore);
    Zavri_recordset(record_.command);
    DE1().run(record_.command, record_.arguments ? record_.arguments() : QVariantList());
    if (!grid)
        return;
    // Clearing and then setting the data member makes the grid bind again to the recordset just
    // run.
    grid->setDataMember(QString());
    grid->setDataMember(record_.command);
    if (record_.restoreRow)
        restoreGridRow(grid, Module1().ulozeny_radek.toInt());
}

void EditDialog::finish(EditMode mode)
{
    done(QDialog::Accepted);
    // A new record is made current by moving to the last row, and only when the list run again has
    // rows.
    if (mode == EditMode::Add && record_.moveLastAfterAdd) {
        std::shared_ptr<data::Recordset> rs = DE1().recordset(record_.command);
        if (data::isOpenWithRows(rs))
            rs->MoveLast();
    }
    if (record_.refresh)
        record_.refresh();
}

void EditDialog::Command1_Click(int index)
{
    // The mode is read from the caption once, before any step of the handler can change it.
    const EditMode m = mode();
    // The grid's row before the change: a deleted row has no row number any more.
    data::DataGrid* grid = record_.grid ? record_.grid() : nullptr;
    const int rowBefore = grid ? grid->Row() : -1;
    // Errors raised by these steps reach the second callable as an ErrObject and go to
    // recoverFromFailure. finish is then skipped, so the dialog stays open.
    runHandled(
        record_.handlerIdentity,
        [&] {
            // Storno skips the write and the re-run and only finishes, so the refresh still runs.
            if (index == 0) {
                switch (m) {
                case EditMode::Add: {
                    // A refused box returns from the handler, leaving the dialog open with the
                    // focus on that box.
                    if (!boxesAccepted())
                        return;
                    std::shared_ptr<data::Recordset> rs = openTarget(record_.command);
                    rs->AddNew();
                    // Add-only columns are written before the boxes, so a box for the same column
                    // overrides them.
                    if (record_.writeAddOnly)
                        record_.writeAddOnly(*rs);
                    writeBoxes(*rs, m);
                    rs->Update();
                    // afterAdd sees the recordset right after Update, before the re-run replaces
                    // it.
                    if (record_.afterAdd)
                        record_.afterAdd(*rs);
                    break;
                }
                case EditMode::Save: {
                    if (!boxesAccepted())
                        return;
                    std::shared_ptr<data::Recordset> rs = openTarget(record_.command);
                    moveToRememberedRow(*rs);
                    writeBoxes(*rs, m);
                    rs->Update();
                    break;
                }
                case EditMode::Delete:
                    if (record_.refuseDelete) {
                        const QString refusal = record_.refuseDelete(key_);
                        if (!refusal.isEmpty()) {
                            dialogs::MsgBox(refusal, dialogs::vbExclamation, windowTitle());
                            return;
                        }
                    }
                    // Only a Yes answer deletes. Any other answer still runs the list again and
                    // finishes the dialog.
                    if (dialogs::MsgBox(QStringLiteral("Opravdu smazat?"), 276, QStringLiteral(" Varování")) ==
                        dialogs::vbYes) {
                        std::shared_ptr<data::Recordset> rs = openTarget(record_.command);
                        moveToRememberedRow(*rs);
                        rs->Delete();
                    }
                    break;
                case EditMode::None: break;
                }
                // Runs for every action mode, None included, so the grid is rebound even when
                // nothing was written.
                runAgainAndRebind(rowBefore);
            }
            finish(m);
        },
        [&](const ErrObject& error) { recoverFromFailure(m, error.Number, error.Description, rowBefore); });
}

// After a refused write the dialog stays open over a clean recordset, and the user is told.
void EditDialog::recoverFromFailure(EditMode mode, int number, const QString& reason, int rowBefore)
{
    logEscaped(record_.handlerIdentity, [&] {
        std::shared_ptr<data::Recordset> rs = DE1().recordset(record_.command);
        // Pending edits left by a failed AddNew or field write are cancelled before the list is
        // run again. This step is wrapped in logEscaped.
        if (rs && rs->isOpen() && rs->editMode() != data::Recordset::EditNone)
            rs->CancelUpdate();
    });
    // A record that cannot be shown again for another failure counts as still stored.
    const data::RefusedWrite refusal = data::classifyRefusal(number, reason, writeKindOf(mode), rowBefore, [&] {
        bool stored = true;
        logEscaped(record_.handlerIdentity, [&] { stored = showStoredRecord(rowBefore); });
        return stored;
    });
    dialogs::MsgBox(data::refusalMessage(refusal), dialogs::vbExclamation, windowTitle());
}

// The stored values of the remembered record; when it is gone the list is simply run again.
bool EditDialog::showStoredRecord(int rowBefore)
{
    // Runs the command again and seeks the remembered id. On a match the boxes are refilled with
    // the stored values; otherwise false tells the classifier there is no stored record to show.
    runAgainAndRebind(rowBefore);
    std::shared_ptr<data::Recordset> rs = openTarget(record_.command);
    const int row = viewRowOfKey(*rs, key_);
    if (row < 0)
        return false;
    rs->setBookmark(rs->bookmarkAt(row));
    fillFromCurrentRow();
    return true;
}

data::WriteKind writeKindOf(EditMode mode)
{
    switch (mode) {
    case EditMode::Add: return data::WriteKind::Add;
    case EditMode::Delete: return data::WriteKind::Delete;
    case EditMode::Save: case EditMode::None: break;
    }
    // Save and None both count as a Store write.
    return data::WriteKind::Store;
}

QString failureMessage(EditMode mode, int number, const QString& reason)
{
    // With no grid row (-1) and a callback that always reports the record as stored, the message
    // is built without reading anything again.
    return data::refusalMessage(data::classifyRefusal(number, reason, writeKindOf(mode), -1, [] { return true; }));
}

void runEditCommand(const QString& identity, EditDialog& dialog, EditMode mode, const QString& caption,
                    const std::function<void()>& prepareNew, const std::function<void()>& followUp)
{
    runHandled(identity, [&] {
        dialog.setMode(mode);
        // Add empties the boxes and forgets the key before prepareNew sets defaults. The other
        // modes need a current row; without one fillFromCurrentRow raises and the dialog is not
        // shown.
        if (mode == EditMode::Add) {
            dialog.clearBoxes();
            if (prepareNew)
                prepareNew();
        } else {
            dialog.fillFromCurrentRow();
        }
        dialog.setWindowTitle(caption);
        dialog.showModal();
        // The follow-up runs only after the modal dialog has returned.
        if (followUp)
            followUp();
    });
}

}  // namespace editdialog
