#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The plan's cell rules: performed, due and not periodic inspections of a pressure space in
// a run of plan years, the overview of last and next dates, and the month filter. No
// database, no widgets.
namespace planning {

constexpr int kPlanYears = 11;
constexpr int kPlanKinds = 4;   // in the order of periodicKinds(): p, v, zt, tz

// Cells by year index (plan year F + index) and kind.
using PlanGrid = std::array<std::array<QString, kPlanKinds>, kPlanYears>;

// The column suffix of each kind: "p", "v", "zt", "tz".
const QStringList& planKindSuffixes();

// An inspection performed in a plan year, as the space's inspections of that year give it.
struct PerformedInspection {
    QDate dne;
    QString druh;
    bool vytistena = false;
    bool fakturovano = false;
};

// The last inspection of a kind and its period as the database gives them; a null value
// is an invalid date or no period.
struct KindCycle {
    QDate last;
    std::optional<int> period;
};

// "5/3TF": day and month of a performed inspection, "T" when printed, "F" when invoiced.
QString performedCell(const PerformedInspection& inspection);

// The index of the first due year not before F, or none when the last year reaches E.
std::optional<int> dueStartIndex(int lastYear, int period, int firstYear, int endYear);

// The grid of one pressure space. performedByYear holds the inspections of the years looked
// up (index 0 first; fewer than eleven years for the by-inspector plans), in the order the
// database returns them; cycles holds, by kind, the row the plan reads (none: no row).
// Performed cells win; a kind with period 0 or none shows "X" in its other cells, with a date
// or without; a kind without a row, or with a period but no date, stays "-".
PlanGrid planGrid(int firstYear, int endYear, const QList<QList<PerformedInspection>>& performedByYear,
                  const std::array<std::optional<KindCycle>, kPlanKinds>& cycles);

// The overview's two cells of a kind: last "10/2003" and next "10/2005"; "-" in both without
// a row, a date or a period.
struct OverviewCells {
    QString last;
    QString next;
};
OverviewCells overviewCells(const std::optional<KindCycle>& cycle);

// Whether any of the four cells of the first plan year is a due month equal to month.
bool dueInMonth(const PlanGrid& grid, int month);

// "leden" … "prosinec"; "" for any other number.
QString nazevMesice(int month);

// The monthly plan's heading: "BŘEZEN  2004" (the month's name, a blank, the year with a
// blank in front), in capitals.
QString monthHeading(int month, int year);

// A number as the plan prints it: a blank in front when not negative, a point as the
// decimal separator (" 2.5", "-1").
QString planNumber(double value);

}  // namespace planning
