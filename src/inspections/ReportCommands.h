#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

// What the report list's commands do to the reports they act on. Each raises on a failure
// (the caller runs it under the error convention) and leaves the data as it was.
namespace inspections {

// Copies a report with its covered spaces and three lists (no photos) in one transaction:
// the copy gets the series' next number and the original's date, is neither invoiced nor
// printed and has no price. Returns the copy's id.
qint64 copyReport(qint64 id);

// Deletes a report with its links, lines and photo rows in one transaction, then its photo
// files. Asks nothing; raises when the report is no longer there, and with
// data::errors::rowConflict when its stored columns no longer hold what asRead holds.
void deleteReport(qint64 id, const QVariantMap& asRead = {});

// Prints a report for the operator of that name; marks it printed only when its preview was
// shown, and says whether it was.
bool printReport(qint64 id, const QString& operatorName);

// The batch defect report of the selected reports in the order given: the first 20 of them
// (the user is told when there are more, and given a hint when there are none), marked
// printed once the preview is shown.
void printBatchDefects(const QList<qint64>& selectedIds);

// The most reports the batch defect report takes.
constexpr int kBatchLimit = 20;

// The hint shown when a command on selected reports finds none selected.
void tellNoReportSelected();

}  // namespace inspections
