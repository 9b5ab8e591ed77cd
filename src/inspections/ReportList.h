#pragma once
#include <QString>
#include <QtGlobal>

class frmMain;
class frmPlocha;

// The report list's commands on the shared recordset of sqlRevize_SQL: opening and filtering
// the list, and the report commands that re-run it and return to a definite report.
namespace inspections {

inline const QString kReportList = QStringLiteral("sqlRevize_SQL");

// A report of the list and its row in view (from 1); 0 for none.
struct ListPlace {
    qint64 id = 0;
    int row = 0;
};

// The list's current report, or none when the list is closed or has no current row.
ListPlace currentPlace();
// Closes and runs the list again (filter and sort stay) and rebinds the loaded window's grid,
// whose marked reports stay marked.
void requeryList();
// Moves the list to the report by id; when the list no longer shows it, to the row (the last
// row when fewer are left). False when neither could be found.
bool returnTo(const ListPlace& place);

// The opening and filtering commands.
void openArchive(frmMain& main);       // "Archiv revizních zpráv"
void openUnbilled(frmMain& main);      // "Fakturace"
void openUnprinted(frmMain& main);     // "Hromadná revize"
void showUnbilled(frmMain& main);      // "Nefakturované revize"
void showAllReports(frmMain& main);    // "Všechny revizní zprávy"
void openUnfiltered(frmMain& main);    // the desktop's list button

// New reports from the editor, then the list on the last one the editor made (or where it was).
void newReports();
// The editor on the list's current report, then the list back on that report.
void editCurrentReport();

// The popup's report commands: each first takes the row the user sees.
void copyCurrentReport();          // the copy becomes the current row
void deleteCurrentReport();        // asks first; then the row before the deleted one
void printCurrentReport();         // then back on the same report
void printSelectedDefects(frmMain& main);   // the selected reports; the current row stays

// Connects the list's items of the main window and the desktop's list button.
void registerReportList(frmMain& main, frmPlocha* desktop);

}  // namespace inspections
