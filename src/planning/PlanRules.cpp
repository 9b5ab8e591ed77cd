/*
 * Turns one pressure space's performed inspections and per-kind cycles into the plan's text cells,
 * a row per plan year and a column per kind. planGrid writes performed cells first and then fills
 * only the cells still "-", so a performed cell is never overwritten. dueInMonth reads the due
 * marks back through their leading blank.
 */
#include "PlanRules.h"

#include "DueRule.h"

namespace planning {

namespace {

const QString kNone = QStringLiteral("-");
const QString kNotPeriodic = QStringLiteral("X");

// Only due cells begin with a blank (" 3"). Performed cells begin with the day, and "-" and "X"
// have no blank, so the first character tells them apart.
bool isDueCell(const QString& cell) { return cell.startsWith(QLatin1Char(' ')); }

}  // namespace

const QStringList& planKindSuffixes()
{
    static const QStringList suffixes{QStringLiteral("p"), QStringLiteral("v"), QStringLiteral("zt"),
                                      QStringLiteral("tz")};
    return suffixes;
}

QString performedCell(const PerformedInspection& inspection)
{
    QString cell = QStringLiteral("%1/%2").arg(inspection.dne.day()).arg(inspection.dne.month());
    if (inspection.vytistena)
        cell += QLatin1Char('T');
    if (inspection.fakturovano)
        cell += QLatin1Char('F');
    return cell;
}

std::optional<int> dueStartIndex(int lastYear, int period, int firstYear, int endYear)
{
    if (period <= 0 || lastYear >= endYear)
        return std::nullopt;
    // Rounds up to the first year after lastYear, in steps of period, that is not before
    // firstYear. Last 2001, period 5, plan from 2004: t 3, n 1, index 2 (2006). Last 1999 gives
    // index 0. Last 2005 with period 2 gives index 3.
    if (lastYear < firstYear) {
        const int t = firstYear - lastYear;
        const int n = (t + period - 1) / period;
        return lastYear + n * period - firstYear;
    }
    return lastYear + period - firstYear;
}

PlanGrid planGrid(int firstYear, int endYear, const QList<QList<PerformedInspection>>& performedByYear,
                  const std::array<std::optional<KindCycle>, kPlanKinds>& cycles)
{
    PlanGrid grid;
    for (auto& year : grid)
        year.fill(kNone);
    const QStringList& kinds = periodicKinds();
    for (int i = 0; i < kPlanYears && i < performedByYear.size(); ++i) {
        for (const PerformedInspection& inspection : performedByYear.at(i)) {
            // A kind outside periodicKinds() gets indexOf −1 and is left out of the grid.
            const int kind = int(kinds.indexOf(inspection.druh));
            if (kind >= 0)
                grid[size_t(i)][size_t(kind)] = performedCell(inspection);
        }
    }
    for (int kind = 0; kind < kPlanKinds; ++kind) {
        const std::optional<KindCycle>& cycle = cycles[size_t(kind)];
        if (!cycle)
            continue;
        // A negative period is no cycle either: it would never reach the end of the plan.
        if (!cycle->period || *cycle->period <= 0) {
            for (auto& year : grid)
                if (year[size_t(kind)] == kNone)
                    year[size_t(kind)] = kNotPeriodic;
            continue;
        }
        if (!cycle->last.isValid())
            continue;
        const int period = *cycle->period;
        const std::optional<int> start = dueStartIndex(cycle->last.year(), period, firstYear, endYear);
        const QString due = QStringLiteral(" %1").arg(cycle->last.month());
        // Without a start index the loop begins at kPlanYears and writes nothing. Otherwise every
        // period-th year from the start gets the due month: start 2 with period 5 marks indexes 2
        // and 7.
        for (int i = start.value_or(kPlanYears); i < kPlanYears; i += period)
            if (i >= 0 && grid[size_t(i)][size_t(kind)] == kNone)
                grid[size_t(i)][size_t(kind)] = due;
    }
    return grid;
}

OverviewCells overviewCells(const std::optional<KindCycle>& cycle)
{
    if (!cycle || !cycle->last.isValid() || !cycle->period)
        return {kNone, kNone};
    const QDate& d = cycle->last;
    return {QStringLiteral("%1/%2").arg(d.month()).arg(d.year()),
            QStringLiteral("%1/%2").arg(d.month()).arg(d.year() + *cycle->period)};
}

bool dueInMonth(const PlanGrid& grid, int month)
{
    // Only the first plan year is checked. Trimming the due cell's blank turns " 3" into 3, which
    // is then compared with month.
    for (const QString& cell : grid[0])
        if (isDueCell(cell) && cell.trimmed().toInt() == month)
            return true;
    return false;
}

QString nazevMesice(int month)
{
    static const QStringList names{
        QStringLiteral("leden"),  QStringLiteral("únor"),     QStringLiteral("březen"),   QStringLiteral("duben"),
        QStringLiteral("květen"), QStringLiteral("červen"),   QStringLiteral("červenec"), QStringLiteral("srpen"),
        QStringLiteral("září"),   QStringLiteral("říjen"),    QStringLiteral("listopad"), QStringLiteral("prosinec")};
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

QString monthHeading(int month, int year)
{
    return (nazevMesice(month) + QLatin1Char(' ') + planNumber(year)).toUpper();
}

QString planNumber(double value)
{
    // Precision 'g' 15 prints 2004 as "2004" and 2.5 as "2.5", with a point whatever the locale.
    // For 2004 the result is " 2004", which gives monthHeading its two blanks.
    const QString text = QString::number(value, 'g', 15);
    return value >= 0 ? QLatin1Char(' ') + text : text;
}

}  // namespace planning
