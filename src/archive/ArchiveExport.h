#pragma once
#include <QList>
#include <QString>

// The two exports of archived reports: a ";" text file and a workbook.
namespace archive {

// A stored list text with every CR replaced by one blank, then every LF removed.
QString cleanedText(const QString& text);

// The text file's header line, with its CR LF.
QString textHeaderLine();

struct ExportCount {
    int rows = 0;           // rows written
    int skipped = 0;        // selected rows that no longer exist
    int emptied = 0;        // values left empty because the cell could not hold them
    qint32 lastId = 0;      // id of the last row written; 0 when none
};

// Writes the header and a record per row of ids, in their order, in code page 1250, to a
// temporary file beside path that then replaces it. Raises when the file cannot be written.
ExportCount writeTextExport(const QString& path, const QList<qint32>& ids);

// What the user is told after an export: rows no longer there and values left empty; empty
// when everything was written.
QString exportSummary(const ExportCount& done);

// The file-name rule of both exports: the extension is added unless the name ends exactly
// in it; an empty name (the dialog was cancelled) gives an empty result.
QString exportPath(const QString& chosen, const QString& extension);

}  // namespace archive
