#pragma once
#include <QtGlobal>

// What other subsystems use of the inspection report printing; app/ registers it at start-up.
namespace faces {

class InspectionReportPrinter {
public:
    virtual ~InspectionReportPrinter() = default;
    // Prints the report of one inspection (the caller sets nazev_provozovatele first);
    // true when its preview was shown.
    virtual bool Tisk_revizni_zpravy(qint32 ID_revize) = 0;
};

namespace detail {
inline InspectionReportPrinter*& inspectionReportPrinterSlot()
{
    static InspectionReportPrinter* slot = nullptr;
    return slot;
}
}  // namespace detail

// nullptr until registered.
inline InspectionReportPrinter* inspectionReportPrinter() { return detail::inspectionReportPrinterSlot(); }
inline void setInspectionReportPrinter(InspectionReportPrinter* printer)
{
    detail::inspectionReportPrinterSlot() = printer;
}

}  // namespace faces
