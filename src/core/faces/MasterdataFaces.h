#pragma once

namespace data {
class DataGrid;
}

// What other subsystems use of the master-data windows, and what the master-data dialogs use
// of the register window; app/ registers the implementations at start-up.
namespace faces {

// The operator and centre chooser, for windows that work on one centre.
class CentreChooser {
public:
    virtual ~CentreChooser() = default;
    // Shows the chooser modally without its "Nový" buttons; the choice is then in
    // aktualni_stredisko (0: no centre) and a matched operator in aktualni_provozovatel.
    virtual void chooseCentre() = 0;
};

// The register window's grids that the staff dialog rebinds and refreshes while the
// register is open (otevrena_TNS).
class RegisterStaffGrids {
public:
    virtual ~RegisterStaffGrids() = default;
    virtual data::DataGrid* grdTNSobsluhy() = 0;
    virtual data::DataGrid* grdTNS() = 0;
};

namespace detail {
inline CentreChooser*& centreChooserSlot()
{
    static CentreChooser* slot = nullptr;
    return slot;
}
inline RegisterStaffGrids*& registerStaffGridsSlot()
{
    static RegisterStaffGrids* slot = nullptr;
    return slot;
}
}  // namespace detail

// nullptr until registered.
inline CentreChooser* centreChooser() { return detail::centreChooserSlot(); }
inline void setCentreChooser(CentreChooser* chooser) { detail::centreChooserSlot() = chooser; }
inline RegisterStaffGrids* registerStaffGrids() { return detail::registerStaffGridsSlot(); }
inline void setRegisterStaffGrids(RegisterStaffGrids* grids) { detail::registerStaffGridsSlot() = grids; }

}  // namespace faces
