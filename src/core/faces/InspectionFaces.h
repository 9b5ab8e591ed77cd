#pragma once
#include <QString>

// What the vessel picker of the register and the inspection editor use of each other;
// app/ registers the picker at start-up.
namespace faces {

// The editor's vessel boxes and the two procedures the picker calls after filling them; both
// read the current row of the shared vessel list.
class VesselPickerTarget {
public:
    virtual ~VesselPickerTarget() = default;
    virtual void setVesselBoxes(const QString& nazev, const QString& umisteni, const QString& vyrCislo,
                                const QString& evCislo) = 0;
    virtual void aktualizuj_specifikaci_tns() = 0;
    virtual void aktualizuj_prostory_tns() = 0;
};

// The vessel picker frmTNS_dialog: lists the vessels of cilove_stredisko, shown modally; a
// vessel handed over goes to the target, a picker closed otherwise changes nothing there.
class VesselPicker {
public:
    virtual ~VesselPicker() = default;
    virtual void pickVessel(VesselPickerTarget& target) = 0;
};

namespace detail {
inline VesselPicker*& vesselPickerSlot()
{
    static VesselPicker* slot = nullptr;
    return slot;
}
}  // namespace detail

// nullptr until registered.
inline VesselPicker* vesselPicker() { return detail::vesselPickerSlot(); }
inline void setVesselPicker(VesselPicker* picker) { detail::vesselPickerSlot() = picker; }

}  // namespace faces
