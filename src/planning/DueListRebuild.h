#pragma once
#include "DueRule.h"

#include <QDate>
#include <QSqlDatabase>

#include <optional>

// Rebuilds the shared work table RevizeNeprovedene in one transaction that holds the table
// exclusively, so no reader or second workstation ever sees a partial or mixed list. The rows
// are numbered 1, 2, … in the list's order, and the list gets a number of its own, one more than
// the list before, stored with its choices.
namespace planning {

struct RebuildRequest {
    qint32 provozovatel = 0;   // 0: every operator
    qint32 stredisko = 0;      // 0: every centre
    QDate horizon;
    LeapDayRule leapDay = LeapDayRule::AlwaysTwentyEighth;
};

// The choices of the computation that wrote the list, stored with it.
struct DueListComputation {
    QDate horizon;
    qint32 provozovatel = 0;
    qint32 stredisko = 0;
};

// Returns the number of rows written. On a failure the transaction is rolled back, the
// previous list stays, and the failure (dbengine::SqlFailure or RuntimeError) is raised.
int rebuildDueList(QSqlDatabase db, const RebuildRequest& request);

// The choices stored by the last rebuild; none before the first one.
std::optional<DueListComputation> lastDueListComputation(QSqlDatabase db);

// The rows the rebuild writes for the database's current register (no write, no lock).
QList<DueRow> computeDueList(QSqlDatabase db, const RebuildRequest& request);

}  // namespace planning
