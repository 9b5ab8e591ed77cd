#pragma once
#include <QList>
#include <QPointer>

namespace data {
class DataGrid;
}
namespace report {
class ReportPreview;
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
// register is open (otevrena_TNS); set while the register is loaded, nullptr otherwise.
class RegisterStaffGrids {
public:
    virtual ~RegisterStaffGrids() = default;
    virtual data::DataGrid* grdTNSobsluhy() = 0;
    virtual data::DataGrid* grdTNS() = 0;
};

// The documents of a centre and its staff, which the register prints as the operators
// window does; each gives its previews in the order shown (the last in front).
class CentreDocuments {
public:
    using Previews = QList<QPointer<report::ReportPreview>>;
    virtual ~CentreDocuments() = default;
    virtual Previews printDecree(qint32 centre) = 0;
    virtual Previews printTrainingRecord(qint32 member) = 0;
    virtual Previews printReexaminationRecord(qint32 member) = 0;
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
inline CentreDocuments*& centreDocumentsSlot()
{
    static CentreDocuments* slot = nullptr;
    return slot;
}
}  // namespace detail

// nullptr until registered.
inline CentreChooser* centreChooser() { return detail::centreChooserSlot(); }
inline void setCentreChooser(CentreChooser* chooser) { detail::centreChooserSlot() = chooser; }
inline RegisterStaffGrids* registerStaffGrids() { return detail::registerStaffGridsSlot(); }
inline void setRegisterStaffGrids(RegisterStaffGrids* grids) { detail::registerStaffGridsSlot() = grids; }

inline CentreDocuments* centreDocuments() { return detail::centreDocumentsSlot(); }
inline void setCentreDocuments(CentreDocuments* documents) { detail::centreDocumentsSlot() = documents; }

}  // namespace faces
