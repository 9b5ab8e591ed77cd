/*
 * Shows the vessel register in Picker role as the whole client area of a fixed-size modal dialog.
 * A double-click on the vessel grid, or Enter or Return in its view, calls handOver. handOver
 * copies four fields of the current vessel into the target's boxes, asks the target to refresh,
 * and accepts. The Picker adapter builds, loads and runs the dialog modally for the VesselPicker
 * face.
 */
#include "frmTNS_dialog.h"

#include "frmTNS_new.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "platform/DateBox.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QKeyEvent>
#include <QTableView>

frmTNS_dialog::frmTNS_dialog(faces::VesselPickerTarget& target, QWidget* parent) : QDialog(parent), target_(target)
{
    setObjectName(QStringLiteral("frmTNS_dialog"));
    setWindowTitle(QStringLiteral("Výběr TNS"));
    // No main window and the dialog as parent. In Picker role the register hides its save and
    // document buttons and makes every grid non-updatable.
    view_ = new frmTNS_new(nullptr, this, frmTNS_new::Role::Picker);
    view_->move(0, 0);
    setFixedSize(twips::toPixels(frmTNS_new::kClientWidth), twips::toPixels(frmTNS_new::kPickerClientHeight));
    data::DataGrid* vessels = view_->grdTNS();
    // Key presses reach the grid's inner view, not the DataGrid itself, so the filter sits on the
    // view.
    vessels->view()->installEventFilter(this);
    connect(vessels, &data::DataGrid::DblClick, this, [this] { handOver(); });
}

void frmTNS_dialog::Form_Load() { view_->Form_Load(); }

void frmTNS_dialog::handOver()
{
    logEscaped(QStringLiteral("frmTNS_dialog.grdTNS_KeyPress(KeyAscii As Integer)"), [this] {
        const auto vessels = DE1().recordset(QStringLiteral("sqlTNS_Specifikace"));
        // With no open list, the cursor at either end, or no current view row, nothing is handed
        // over and the dialog stays open.
        if (!vessels || !vessels->isOpen() || vessels->Eof() || vessels->Bof() || vessels->currentViewRow() < 0)
            return;
        // Each field goes through boxes::boxText, so the target receives the text its boxes show.
        const auto field = [&](const char* column) { return boxes::boxText(vessels->field(QString::fromLatin1(column))); };
        target_.setVesselBoxes(field("tns_nazev"), field("umisteni"), field("tns_vyr_cislo"), field("tns_evidencni_cislo"));
        // The target's boxes are set first, so the two refreshes that follow work from the handed
        // vessel.
        target_.aktualizuj_specifikaci_tns();
        target_.aktualizuj_prostory_tns();
        // Accepting only after the refreshes ends the modal run that Picker::pickVessel started.
        accept();
    });
}

bool frmTNS_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == view_->grdTNS()->view()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            handOver();
            // Returning true consumes the Enter, so the grid never sees that key press.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

class Picker : public faces::VesselPicker {
public:
    void pickVessel(faces::VesselPickerTarget& target) override
    {
        // The dialog has no parent and lives on the stack just for the modal run; the target is
        // held by reference and must outlive it.
        frmTNS_dialog picker(target);
        picker.Form_Load();
        dialogs::execModal(&picker);
    }
};

}  // namespace

void registerVesselPicker()
{
    // A function-local static gives one picker for the program's life, so the pointer handed to
    // faces stays valid; a second call registers the same object again.
    static Picker picker;
    faces::setVesselPicker(&picker);
}
