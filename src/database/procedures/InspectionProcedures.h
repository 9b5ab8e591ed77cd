#pragma once
#include "Registry.h"

#include <QString>
#include <optional>

// Procedures of the inspection records: the report row, its covered spaces, its three
// numbered lists and photo rows, the kinds, the report list and the stamp of an inspection
// on a pressure space.
namespace procedures {

// The date column of a pressure space that an inspection of the kind stamps: the four
// periodic kinds as the due rule reads them, "Výchozí revize" and "Stavební zkouška";
// nothing for any other text.
std::optional<QString> stampColumn(const QString& kind);

void registerInspectionProcedures();

}  // namespace procedures
