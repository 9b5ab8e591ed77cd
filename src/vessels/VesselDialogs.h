#pragma once
#include "core/EditDialog.h"

#include <QStringList>

class QCheckBox;

// The register's record dialogs on the edit-dialog protocol: the vessel (frmTNS_specifikace),
// the pressure space (frmTNS_prostor) and the seven kinds of safety equipment and accessory
// (frmTNS_manometr … frmTNS_prislusenstvi). Each command opens a fresh dialog, so nothing of
// an earlier use shows through.
namespace vessels {

// One box of a dialog and the column it edits.
struct FieldSpec {
    const char* column;
    const char* control;   // the design's control name
    const char* label;
    enum Kind { Line, Combo, Plain, Check } kind = Line;
    int maxLength = 0;     // typing limit; 0: none
    QStringList items{};   // a combo's offered values
    editdialog::BoxRule rule = editdialog::BoxRule::Text;
    int cut = 0;           // characters written; 0: the whole text
    bool unwrittenWhenEmpty = false;
    bool keptWhenNull = false;
};

class VesselDialog : public editdialog::EditDialog {
    Q_OBJECT
public:
    VesselDialog(const QString& formName, const QList<FieldSpec>& fields, const QString& notFittedCaption = {},
                 QWidget* parent = nullptr);

    // The not-fitted tick of an add dialog, nullptr where the kind has none.
    QCheckBox* notFitted() const { return notFitted_; }
    // Its click: the kind's not-fitted values into the boxes, then the action button.
    void notFitted_Click();
    void setNotFittedValues(const QMap<QString, QString>& values) { notFittedValues_ = values; }

    using EditDialog::record;

private:
    QCheckBox* notFitted_ = nullptr;
    QMap<QString, QString> notFittedValues_;
};

// The main window's vessel, space and part commands (identities "frmMain.<name>()").
void mnuTNS_nova_Click();
void mnuTNS_opravit_Click();
void mnuTNS_smazat_Click();
void mnuTNS_prostor_novy_Click();
void mnuTNS_prostor_opravit_Click();
void mnuTNS_prostor_smazat_Click();

// The part kinds by the register's grid index (2 to 8): new, edit or delete.
enum class PartCommand { New, Edit, Delete };
void runPartCommand(int gridIndex, PartCommand command);

// Every part command's menu item and handler, for the main window.
struct PartItem {
    QString item;   // "mnuTNS_manometr_novy"
    int gridIndex;
    PartCommand command;
};
QList<PartItem> partItems();

// The refusal of a delete while inspections name the vessel or space: the text told, or
// empty when it may go.
QString vesselDeleteRefusal(qint32 vessel);
QString spaceDeleteRefusal(qint32 space);

}  // namespace vessels
