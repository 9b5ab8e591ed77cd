#pragma once
#include "platform/data/RefusedWrite.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;
class QPushButton;

namespace data {
class DataGrid;
class Recordset;
}  // namespace data

// The edit-dialog protocol shared by every record dialog: the action button's caption is
// the mode, the handler writes the record through the command's shared recordset, runs the
// command again, rebinds the grid and hides itself. A refused write is logged, leaves the
// recordset with nothing pending, tells the user and keeps the dialog open; after a conflict
// the boxes show the stored record.
namespace editdialog {

enum class EditMode { None, Add, Save, Delete };

EditMode modeOfCaption(const QString& caption);   // "Přidat", "Uložit", "Smazat"
QString captionOfMode(EditMode mode);

// How a box's text is written into its column.
enum class BoxRule {
    Text,             // the text ("" for an empty box), cut where the box says
    RegionalNumber,   // a number by the regional rule; any other text writes 0
    LeadingNumber,    // the number at the start of the text, "," or "." as the point; filled without grouping
    Number,           // a number by the regional rule; any other text is refused
    Flag,             // a check box: 0 or 1
};

// One box and the column it edits.
struct EditBox {
    QString column;
    QWidget* box = nullptr;       // QLineEdit, QPlainTextEdit, a QComboBox (its text) or a QCheckBox
    QString label{};              // named in a refusal
    int cut = 0;                  // characters kept when saved; 0: no cut
    bool cutWhenAdding = false;   // the cut applies to "Přidat" too, not only to "Uložit"
    bool date = false;            // saved by the date rule
    BoxRule rule = BoxRule::Text;
    bool unwrittenWhenEmpty = false;   // an empty box leaves its column as it is
    bool keptWhenNull = false;         // a Null column leaves the box as the boxes filled before it set it
    // LeadingNumber: rounded half to even to a whole number; beyond ±wholeLimit the save is refused.
    int wholeLimit = 0;
    bool inverted = false;             // Flag: ticked when the column is clear or Null, written so
    // Enabled exactly while this check box is ticked; while it is cleared the column is not
    // written and keeps its stored value.
    QCheckBox* enabledBy = nullptr;
};

// What a record gives the protocol.
struct EditRecord {
    QString handlerIdentity;                       // "frmX.Command1_Click(Index As Integer)"
    QString command;                               // the target command
    std::function<QVariantList()> arguments;       // its parameters when run again
    // Columns written only by an add, right after AddNew (a parent's id, a default).
    std::function<void(data::Recordset&)> writeAddOnly;
    // Further work after the added record is saved (its id is read back by then).
    std::function<void(data::Recordset&)> afterAdd;
    std::function<data::DataGrid*()> grid;         // rebound after the re-run; may give nullptr
    bool restoreRow = false;                       // the grid's row kept through ulozeny_radek
    bool moveLastAfterAdd = true;
    std::function<void()> refresh;                 // the last step, after either button
    // Asked before a delete with the record's key: a text tells why it may not go (the
    // dialog stays), an empty one lets the delete go on.
    std::function<QString(const QVariant& key)> refuseDelete;
};

class EditDialog : public QDialog {
    Q_OBJECT
public:
    EditDialog(const QString& formName, QWidget* parent = nullptr);
    ~EditDialog() override;

    QPushButton* Command1(int index) const;
    const QList<EditBox>& boxes() const { return boxes_; }
    QWidget* box(const QString& column) const;
    QString boxText(const QString& column) const;
    void setBoxText(const QString& column, const QString& text);

    EditMode mode() const;
    void setMode(EditMode mode);

    // Empties every box (a new record).
    void clearBoxes();
    // Fills every box from the current row of the target recordset and remembers the row's
    // key, which the handler writes by. Raises when there is no current row.
    void fillFromCurrentRow();
    QVariant rememberedKey() const { return key_; }

    // The dialog's handler; index 0 is the action button, 1 "Storno".
    void Command1_Click(int index);

    // Shows the dialog modally (through the dialog hooks) and returns when it is hidden.
    int showModal();

protected:
    void addBox(const EditBox& box);
    EditRecord& record() { return record_; }
    const EditRecord& record() const { return record_; }
    // Laid out by the dialogs: the two buttons side by side.
    QHBoxLayout* makeButtons();  // OK and Storno, centred in a row

private:
    void focusFirstBox();
    bool boxesAccepted();
    bool refuse(const EditBox& box, const QString& message);
    void syncEnabledBoxes();
    void writeBoxes(data::Recordset& rs, EditMode mode);
    void moveToRememberedRow(data::Recordset& rs) const;
    void runAgainAndRebind(int rowBefore);
    void finish(EditMode mode);
    void recoverFromFailure(EditMode mode, int number, const QString& reason, int rowBefore);
    bool showStoredRecord(int rowBefore);   // false when the record is gone

    QList<EditBox> boxes_;
    // The text each number box was filled with and the value behind it: a box left
    // unchanged stores that value, not the fifteen digits it shows.
    struct FilledNumber {
        QString text;
        QVariant value;
    };
    QHash<const QWidget*, FilledNumber> filledNumbers_;
    EditRecord record_;
    QPushButton* buttons_[2] = {nullptr, nullptr};
    QVariant key_;
};

// The three commands of a record: under the error convention, sets the mode, fills the
// boxes (prepareNew after emptying them for a new record), sets the caption, shows the
// dialog modally and runs the follow-up.
void runEditCommand(const QString& identity, EditDialog& dialog, EditMode mode, const QString& caption,
                    const std::function<void()>& prepareNew = {}, const std::function<void()>& followUp = {});

// What the action button of mode writes, as the refusal of a write is read.
data::WriteKind writeKindOf(EditMode mode);

// What the user is told when the database refused the action button's write; a conflict reads as
// a record changed meanwhile, whose stored values the caller shows.
QString failureMessage(EditMode mode, int number, const QString& reason);

// A text that is never Null ("" for an empty box).
QString nonNull(const QString& text);

// The row in view whose "id" is key, -1 when there is none.
int viewRowOfKey(const data::Recordset& rs, const QVariant& key);

// Puts the grid on row (counted among the rows in view), or on its last row when the list
// has become shorter; an empty list leaves no row current.
void restoreGridRow(data::DataGrid* grid, int row);

// A record dialog's one instance: hidden between uses, created again after it was deleted.
template <class Dialog>
Dialog& dialogInstance()
{
    static QPointer<Dialog> form;
    if (!form)
        form = new Dialog();
    return *form;
}

}  // namespace editdialog
