#pragma once
#include "ArchiveExport.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The spreadsheet export: table "Revize" of 72 typed columns in an .xlsx workbook.
namespace archive {

// The 72 column names, in order.
QStringList workbookColumns();

// The 72 cells of one archive row by the column rules: a QString, a double (numbers, and
// dates as serial days) or an invalid QVariant for an empty cell. A value the cell cannot
// hold (too long, a whole number out of range) is left empty and counted in emptied.
QVariantList workbookCells(const struct ArchiveRows& rows, int row, int& emptied);

// The data rows of a workbook that this export wrote and nothing has changed since;
// nullopt for any other file and for one past what an append takes.
std::optional<QList<QVariantList>> readOwnWorkbook(const QString& path);

// Writes the selected rows as a new workbook, or after the rows of an existing one of our
// own, through a temporary file beside path that then replaces it. The rows there are read
// one at a time as they are copied. Raises when the existing file is not our own untouched
// workbook, when it is past what an append takes (256 MiB of sheet, four million cells with
// a value, or no room left for the rows) — it is left as it is — or when writing fails.
ExportCount writeWorkbookExport(const QString& path, const QList<qint32>& ids);

}  // namespace archive
