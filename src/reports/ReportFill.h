#pragma once
#include "ReportRecord.h"

#include "platform/report/DataReport.h"

#include <optional>

// Choosing the layout of a report's kind and filling it from a report record. One filler
// serves every source: a new print picks the customer variant by the operator's name, a
// reprint from the archive always the standard layout.
namespace reports {

enum class LayoutChoice { CustomerByOperator, StandardOnly };

// The customer's variant is for operators whose name holds "harvel" in any letter case.
bool isCustomerOperator(const QString& operatorName);

// A fresh layout of the record's kind (compared exactly), filled; nullopt for another kind.
std::optional<report::DataReport> filledReport(const ReportRecord& record, const QString& operatorName,
                                               LayoutChoice choice);

// The seven kind texts, in the order they are tried.
QStringList reportKinds();

}  // namespace reports
