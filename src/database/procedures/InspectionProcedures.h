#pragma once
#include "Registry.h"

#include <QString>
#include <QStringList>
#include <optional>

// Procedures of the inspection records: the report row, its covered spaces, its three
// numbered lists and photo rows, the kinds, the report list and the stamp of an inspection
// on a pressure space.
namespace procedures {

// The date column of a pressure space that an inspection of the kind stamps: the four
// periodic kinds as the due rule reads them, "Výchozí revize" and "Stavební zkouška";
// nothing for any other text.
std::optional<QString> stampColumn(const QString& kind);

// Appends texts to a report's numbered list (revize_stav, revize_vyjadreni or revize_doporuceni,
// its text in textColumn), numbered on from the list's highest number. The report row is held
// first, so that two workstations adding at once number one after the other.
void appendNumberedLines(Context& context, const QString& table, const QString& textColumn, qint32 report,
                         const QStringList& texts);

void registerInspectionProcedures();

}  // namespace procedures
