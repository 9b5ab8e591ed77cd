#pragma once
#include "core/faces/InspectionFaces.h"

#include <QDialog>

class frmTNS_new;

// The vessel picker "Výběr TNS": the register's window read-only over the vessels of
// cilove_stredisko; Enter or a double-click on a vessel hands it to the editor and closes.
class frmTNS_dialog : public QDialog {
    Q_OBJECT
public:
    explicit frmTNS_dialog(faces::VesselPickerTarget& target, QWidget* parent = nullptr);

    void Form_Load();
    // Enter or a double-click on the vessel grid; nothing without a current vessel.
    void handOver();

    frmTNS_new* registerView() const { return view_; }

    static constexpr int kWidth = 12000, kHeight = 8340;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    faces::VesselPickerTarget& target_;
    frmTNS_new* view_ = nullptr;
};

// Makes the picker reachable through its face.
void registerVesselPicker();
