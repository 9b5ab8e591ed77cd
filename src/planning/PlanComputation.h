#pragma once
#include "PlanRules.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// The inspection plan of a centre or an inspector, computed from the register and the
// inspections done, and the shared work table Revize_plan rebuilt from it.
namespace planning {

enum class PlanMode { CentreAnnual, CentreLongTerm, CentreOverview, InspectorAnnual, InspectorMonthly };
enum class PlanOrder { Procedure, EvidencniCislo, VyrobniCislo, Nazev };

struct PlanRequest {
    PlanMode mode = PlanMode::CentreAnnual;
    qint32 stredisko = 0;   // by centre
    qint32 revizak = 0;     // by inspector
    int firstYear = 0;      // F; unused by the overview
    int month = 0;          // the monthly plan's month
    PlanOrder order = PlanOrder::EvidencniCislo;
};

// The 16 descriptive columns of Revize_plan, in table order after the 44 cells.
const QStringList& planSourceColumns();

// One row of Revize_plan: its 44 cells ("" in the overview's unused years) and 16 texts.
struct PlanRow {
    PlanGrid cells;
    QStringList source;

    bool operator==(const PlanRow&) const = default;
};

// The rows of the plan in the chosen order, read in a few set-based queries.
QList<PlanRow> computePlan(QSqlDatabase db, const PlanRequest& request);

// The same rows read through the procedures, space by space and kind by kind.
QList<PlanRow> computePlanThroughProcedures(QSqlDatabase db, const PlanRequest& request);

// Empties Revize_plan and writes the plan in one transaction holding the table alone;
// returns the number of rows. readBack runs last in that transaction, so that what it reads
// is this plan and what the plan was computed from, before another workstation can write the
// table again. On a failure nothing changes and the failure is raised.
int rebuildPlan(QSqlDatabase db, const PlanRequest& request, const std::function<void()>& readBack = {});

}  // namespace planning
