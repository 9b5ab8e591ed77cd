#include "Registry.h"

namespace procedures {

void registerCoreProcedures();
void registerMasterDataProcedures();
void registerDueProcedures();
void registerOperatorProcedures();

void registerAllProcedures()
{
    registerCoreProcedures();
    registerMasterDataProcedures();
    registerDueProcedures();
    registerOperatorProcedures();
}

}  // namespace procedures
