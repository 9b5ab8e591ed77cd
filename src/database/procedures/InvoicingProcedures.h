#pragma once
#include "Registry.h"

#include <QString>

// Procedures of invoicing: price lookup, the price stamped on a report, findings protocols.
namespace procedures {

// The error number of a protocol number that is stored already.
constexpr int kProtocolNumberTaken = 3022;

bool protocolNumberExists(Context& context, const QString& number);

void registerInvoicingProcedures();

}  // namespace procedures
