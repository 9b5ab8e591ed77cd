/*
 * Declares the registration function of each procedure module. registerAllProcedures calls all
 * twelve of them in one fixed order, so that a single call adds every module's procedures to the
 * registry.
 */
#include "Registry.h"

namespace procedures {

void registerCoreProcedures();
void registerMasterDataProcedures();
void registerDueProcedures();
void registerOperatorProcedures();
void registerVesselProcedures();
void registerPlanProcedures();
void registerReportProcedures();
void registerLibraryProcedures();
void registerCompanyProcedures();
void registerInspectionProcedures();
void registerReportCommandProcedures();
void registerInvoicingProcedures();

// Call this once before any procedure is looked up by name.
void registerAllProcedures()
{
    registerCoreProcedures();
    registerMasterDataProcedures();
    registerDueProcedures();
    registerOperatorProcedures();
    registerVesselProcedures();
    registerPlanProcedures();
    registerReportProcedures();
    registerLibraryProcedures();
    registerCompanyProcedures();
    registerInspectionProcedures();
    registerReportCommandProcedures();
    registerInvoicingProcedures();
}

}  // namespace procedures
