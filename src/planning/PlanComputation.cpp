/*
 * Computes the rows of the inspection plan and rewrites the shared work table from them. Both
 * computePlan and computePlanThroughProcedures fill a SpaceInputs with lookups for one space.
 * computePlan answers them from a few whole-selection queries read up front.
 * computePlanThroughProcedures calls a procedure per space and kind. computeRows then turns every
 * space into a grid and its 16 texts. The lambdas in SpaceInputs capture the computing function's
 * locals by reference, so they are only valid while that function runs. rebuildPlan runs
 * computePlan, the DELETE, the batched inserts and readBack, in that order, inside one exclusive
 * rewrite.
 */
#include "PlanComputation.h"

#include "DueRule.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/WorkTableLock.h"
#include "database/procedures/PlanProcedures.h"
#include "platform/CzechFormat.h"
#include "platform/data/Recordset.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace planning {

namespace {

const QString kSource = QStringLiteral("frmRevizePlan.Tisk_Click()");
const QString kPlan = QStringLiteral("revize_plan");
const QString kFirstOperating = QStringLiteral("1. Provozní revize");
// Each row binds its cells and its 16 source texts, so a full statement carries this many rows of
// values.
constexpr int kRowsPerInsert = 16;   // 960 values per statement

using Cycles = std::array<std::optional<KindCycle>, kPlanKinds>;

// Every mode but the centre overview builds a year grid from inspections performed and due cycles.
bool isGridMode(PlanMode mode) { return mode != PlanMode::CentreOverview; }
bool byInspector(PlanMode mode) { return mode == PlanMode::InspectorAnnual || mode == PlanMode::InspectorMonthly; }

// E: the end of the due cells; the by-inspector plans look at one year only.
int endYear(const PlanRequest& r) { return byInspector(r.mode) ? r.firstYear : r.firstYear + kPlanYears; }
// The number of year lists of performed inspections read per space: one for the inspector plans,
// kPlanYears otherwise.
int performedYears(const PlanRequest& r) { return byInspector(r.mode) ? 1 : kPlanYears; }
// The centre and the inspector filters are exclusive; the unused one is passed as 0.
qint32 centreOf(const PlanRequest& r) { return byInspector(r.mode) ? 0 : r.stredisko; }
qint32 inspectorOf(const PlanRequest& r) { return byInspector(r.mode) ? r.revizak : 0; }

// PlanOrder::Procedure gives an empty field, so sortedSpaces sets no sort and the rows keep the
// order the query returned.
QString sortField(PlanOrder order)
{
    switch (order) {
    case PlanOrder::EvidencniCislo: return QStringLiteral("tns_evidencni_cislo");
    case PlanOrder::VyrobniCislo: return QStringLiteral("tns_vyr_cislo");
    case PlanOrder::Nazev: return QStringLiteral("prostory_nazev");
    case PlanOrder::Procedure: break;
    }
    return {};
}

// A string is cut to its first 10 characters before ISO parsing, so "2021-05-03 00:00:00" gives 3
// May 2021. An unparseable string gives an invalid date, as does null.
QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

// Null stays distinct from a period of 0, which later decides whether a stored cycle counts.
std::optional<int> periodOf(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// Null maps to an empty but non-null string.
QString textOf(const QVariant& v) { return v.isNull() ? QString(QStringLiteral("")) : v.toString(); }

// The spaces of the selection in the chosen order (the client-side sort of the shared recordset).
std::unique_ptr<data::Recordset> sortedSpaces(procedures::Result spaces, PlanOrder order)
{
    auto recordset = std::make_unique<data::Recordset>(data::RecordsetData{spaces.columns, spaces.rows, {}});
    const QString field = sortField(order);
    if (!field.isEmpty())
        recordset->setSort(field + QStringLiteral(" ASC"));
    return recordset;
}

// The order of these 16 texts must match planSourceColumns(), since insertRows binds them
// positionally. The tns_evidencni_cislo value fills both the first column (porcis) and the last
// one.
QStringList sourceTexts(const data::Recordset& spaces, int row)
{
    const auto value = [&](const char* field) { return spaces.valueAt(row, spaces.columnIndex(QLatin1String(field))); };
    // An unknown pressure or volume prints empty.
    const auto number = [&](const char* field) {
        const QVariant v = value(field);
        return v.isNull() ? QString(QStringLiteral("")) : planNumber(v.toDouble());
    };
    return {textOf(value("tns_evidencni_cislo")), textOf(value("umisteni")), textOf(value("tns_nazev")),
            textOf(value("tns_vyr_cislo")), textOf(value("tns_rok_vyroby")), number("tns_max_prac_pretlak"),
            number("tns_objem"), textOf(value("tns_max_prac_teplota")), czech::formatDate(dateOf(value("datum_vychozi"))),
            czech::formatDate(dateOf(value("datum_1_tz"))), textOf(value("prostory_nazev")), textOf(value("snazev")),
            textOf(value("pnazev")), textOf(value("pid")), textOf(value("revizak_jmeno")),
            textOf(value("tns_evidencni_cislo"))};
}

// Where the plan's inputs of one space come from.
struct SpaceInputs {
    // Index 0 is request.firstYear; the list holds performedYears(request) years.
    std::function<QList<QList<PerformedInspection>>(qint32 space)> performed;   // by year index
    std::function<std::optional<KindCycle>(qint32 space, const QString& kind)> latest;   // performed, with period
    std::function<std::optional<KindCycle>(qint32 space, const QString& kind)> stored;   // the register's, dated and periodic
    std::function<std::optional<KindCycle>(qint32 space, int kind)> registered;          // the register's, as it stands
};

// Only the first two year rows are used: row 0 gets the last inspection and row 1 the next, as
// overviewCells derives them. The other years stay "". The first kind (index 0) falls back to the
// kFirstOperating record when it has no stored cycle of its own.
PlanGrid overviewGrid(qint32 space, const SpaceInputs& inputs)
{
    PlanGrid grid;
    for (auto& year : grid)
        year.fill(QString(QStringLiteral("")));
    const QStringList& kinds = periodicKinds();
    for (int k = 0; k < kPlanKinds; ++k) {
        std::optional<KindCycle> cycle = inputs.stored(space, kinds.at(k));
        if (!cycle && k == 0)
            cycle = inputs.stored(space, kFirstOperating);
        const OverviewCells cells = overviewCells(cycle);
        grid[0][size_t(k)] = cells.last;
        grid[1][size_t(k)] = cells.next;
    }
    return grid;
}

// Rows follow the recordset's row order. In the monthly inspector plan, a space with nothing due
// in request.month is left out entirely, so the result can be shorter than the selection.
QList<PlanRow> computeRows(const data::Recordset& spaces, const PlanRequest& request, const SpaceInputs& inputs)
{
    QList<PlanRow> rows;
    rows.reserve(spaces.RecordCount());
    const int idColumn = spaces.columnIndex(QStringLiteral("id"));
    for (int row = 0; row < spaces.RecordCount(); ++row) {
        const qint32 space = spaces.valueAt(row, idColumn).toInt();
        PlanGrid grid;
        if (isGridMode(request.mode)) {
            Cycles cycles;
            for (int k = 0; k < kPlanKinds; ++k) {
                const QString& kind = periodicKinds().at(k);
                cycles[size_t(k)] = inputs.latest(space, kind);
                // Without an inspection the register's period decides, whether or not it has a date.
                if (!cycles[size_t(k)])
                    cycles[size_t(k)] = inputs.registered(space, k);
            }
            // The grid covers the years from request.firstYear up to endYear, one year for the
            // inspector plans.
            grid = planGrid(request.firstYear, endYear(request), inputs.performed(space), cycles);
            if (request.mode == PlanMode::InspectorMonthly && !dueInMonth(grid, request.month))
                continue;
        } else {
            grid = overviewGrid(space, inputs);
        }
        rows.append(PlanRow{std::move(grid), sourceTexts(spaces, row)});
    }
    return rows;
}

// The register's dates and periods by space, in the kind order of periodicKinds(), from a
// result whose first column is the space's id and whose last eight are the register's.
using RegisterCycles = QHash<qint32, std::array<KindCycle, kPlanKinds>>;

// The first column is the space id and the register's pairs start eight columns from the end. With
// 20 columns, first is 12, and kind 2 reads its date from column 16 and its period from 17. A
// repeated id replaces the earlier row's cycles.
RegisterCycles registerCycles(const procedures::Result& result)
{
    RegisterCycles cycles;
    const int first = int(result.columns.size()) - 2 * kPlanKinds;
    for (const QVariantList& row : result.rows) {
        std::array<KindCycle, kPlanKinds> kinds;
        for (int k = 0; k < kPlanKinds; ++k)
            kinds[size_t(k)] = KindCycle{dateOf(row.at(first + 2 * k)), periodOf(row.at(first + 2 * k + 1))};
        cycles.insert(row.at(0).toInt(), kinds);
    }
    return cycles;
}

// An unknown space gives nullopt; a known one gives its cycle even when the date is invalid or the
// period absent.
std::optional<KindCycle> registeredCycle(const RegisterCycles& cycles, qint32 space, int kind)
{
    const auto it = cycles.constFind(space);
    return it == cycles.constEnd() ? std::nullopt : std::optional<KindCycle>((*it)[size_t(kind)]);
}

// From column first come the date, then two integer flags (non-zero means true), then the text at
// first+3.
PerformedInspection performedOf(const QVariantList& row, int first)
{
    return {dateOf(row.at(first)), textOf(row.at(first + 3)), row.at(first + 1).toInt() != 0,
            row.at(first + 2).toInt() != 0};
}

// Only the first row counts: column 0 is the date and column 1 the period. No rows means no cycle.
std::optional<KindCycle> firstCycle(const procedures::Result& r)
{
    if (r.rows.isEmpty())
        return std::nullopt;
    return KindCycle{dateOf(r.rows.first().value(0)), periodOf(r.rows.first().value(1))};
}

}  // namespace

const QStringList& planSourceColumns()
{
    static const QStringList columns{
        QStringLiteral("porcis"),   QStringLiteral("umisteni"),       QStringLiteral("nazev"),
        QStringLiteral("vyr_cis"),  QStringLiteral("rok_vyr"),        QStringLiteral("tlak"),
        QStringLiteral("objem"),    QStringLiteral("teplota"),        QStringLiteral("vychozi"),
        QStringLiteral("1tz"),      QStringLiteral("prostory_nazev"), QStringLiteral("snazev"),
        QStringLiteral("pnazev"),   QStringLiteral("pid"),            QStringLiteral("revizak_jmeno"),
        QStringLiteral("tns_evidencni_cislo")};
    return columns;
}

// The number of round trips grows with the selection. Each space makes performedYears calls to
// bylaRevize and up to one posledniRevize per kind. The stored lookup adds one zjistiRevizi per
// kind, used by the overview only. The register is read once for all spaces through
// dueInputs(context, 0, 0).
QList<PlanRow> computePlanThroughProcedures(QSqlDatabase db, const PlanRequest& request)
{
    procedures::Context context(db);
    const auto spaces =
        sortedSpaces(procedures::tnsPlan(context, centreOf(request), inspectorOf(request)), request.order);
    SpaceInputs inputs;
    inputs.performed = [&](qint32 space) {
        QList<QList<PerformedInspection>> years;
        for (int i = 0; i < performedYears(request); ++i) {
            QList<PerformedInspection> year;
            for (const QVariantList& row : procedures::bylaRevize(context, space, request.firstYear + i).rows)
                year << performedOf(row, 0);
            years << year;
        }
        return years;
    };
    inputs.latest = [&](qint32 space, const QString& kind) {
        // The latest-inspection procedure is asked for the kind with an 'X' prefix.
        return firstCycle(procedures::posledniRevize(context, space, QLatin1Char('X') + kind));
    };
    inputs.stored = [&](qint32 space, const QString& kind) {
        return firstCycle(procedures::zjistiRevizi(context, space, kind));
    };
    const auto registers = registerCycles(procedures::dueInputs(context, 0, 0));
    inputs.registered = [&](qint32 space, int kind) { return registeredCycle(registers, space, kind); };
    return computeRows(*spaces, request, inputs);
}

// The spaces query also carries the register's date and period columns as its last eight. It
// therefore serves as both the stored cycles, kept only when dated and periodic, and the
// registered ones, taken as they stand.
QList<PlanRow> computePlan(QSqlDatabase db, const PlanRequest& request)
{
    procedures::Context context(db);
    const qint32 centre = centreOf(request);
    const qint32 inspector = inspectorOf(request);
    const procedures::Statement spacesStatement = procedures::planSpacesStatement(centre, inspector);
    const procedures::Result spacesResult = context.select(spacesStatement.sql, spacesStatement.values);
    const auto spaces = sortedSpaces(spacesResult, request.order);

    const RegisterCycles stored = registerCycles(spacesResult);
    const auto storedCycle = [&](qint32 space, const QString& kind) -> std::optional<KindCycle> {
        // "1. Provozní revize" reads the operating inspection's columns, as the procedure does.
        const int k = kind == kFirstOperating ? 0 : int(periodicKinds().indexOf(kind));
        const auto it = stored.constFind(space);
        if (k < 0 || it == stored.constEnd() || !(*it)[size_t(k)].last.isValid() || !(*it)[size_t(k)].period)
            return std::nullopt;
        return (*it)[size_t(k)];
    };

    SpaceInputs inputs;
    inputs.stored = storedCycle;
    inputs.registered = [&](qint32 space, int kind) { return registeredCycle(stored, space, kind); };
    QHash<qint32, QList<QList<PerformedInspection>>> performed;
    QHash<qint32, std::array<QDate, kPlanKinds>> latest;
    if (isGridMode(request.mode)) {
        const int years = performedYears(request);
        const procedures::Statement p =
            procedures::planPerformedStatement(centre, inspector, request.firstYear, request.firstYear + years - 1);
        for (const QVariantList& row : context.select(p.sql, p.values).rows) {
            const PerformedInspection inspection = performedOf(row, 1);
            auto& byYear = performed[row.at(0).toInt()];
            // The first inspection of a space sizes its list to all the years, so every year index
            // exists even if empty. The year index is the inspection's year minus firstYear: with
            // firstYear 2024, a 2026 inspection goes to index 2.
            if (byYear.isEmpty())
                byYear.resize(years);
            byYear[inspection.dne.year() - request.firstYear] << inspection;
        }
        const procedures::Statement l = procedures::planLatestStatement(centre, inspector);
        for (const QVariantList& row : context.select(l.sql, l.values).rows) {
            // Only the first row for a space and kind sets its date, so the query's row order
            // decides which date wins.
            const int k = int(periodicKinds().indexOf(row.at(1).toString()));
            QDate& date = latest[row.at(0).toInt()][size_t(k)];
            if (!date.isValid())
                date = dateOf(row.at(2));
        }
    }
    // A space with no performed inspection gets an empty list.
    inputs.performed = [&](qint32 space) { return performed.value(space); };
    inputs.latest = [&](qint32 space, const QString& kind) -> std::optional<KindCycle> {
        const int k = int(periodicKinds().indexOf(kind));
        const auto it = latest.constFind(space);
        if (it == latest.constEnd() || !(*it)[size_t(k)].isValid())
            return std::nullopt;
        // The period is the register's, whether or not it has a date.
        const auto register_ = stored.constFind(space);
        const std::optional<int> period =
            register_ == stored.constEnd() ? std::nullopt : (*register_)[size_t(k)].period;
        return KindCycle{(*it)[size_t(k)], period};
    };
    return computeRows(*spaces, request, inputs);
}

namespace {

// The columns are r1 with every kind suffix, then r2, and so on up to kPlanYears, followed by the
// source columns. The VALUES clause repeats one placeholder group per row.
QString insertStatement(int rows)
{
    QStringList columns;
    for (int i = 1; i <= kPlanYears; ++i)
        for (const QString& suffix : planKindSuffixes())
            columns << QStringLiteral("r%1%2").arg(i).arg(suffix);
    columns << planSourceColumns();
    const QString one = QLatin1Char('(') + dbengine::placeholders(columns.size()) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(kPlan, dbengine::quotedIdentifiers(columns)) +
           QStringList(rows, one).join(QStringLiteral(", "));
}

// The values are bound positionally, year by year, then kind within year, then the texts, which
// relies on PlanGrid iterating in insertStatement's column order. Full batches share one query
// prepared at the first full batch, and a short final batch is prepared on its own. With 40 rows,
// the two batches of 16 reuse the full query and the last 8 prepare rest. Any failed prepare or
// exec throws SqlFailure.
void insertRows(QSqlDatabase& db, const QList<PlanRow>& rows)
{
    QSqlQuery full(db);
    bool fullPrepared = false;
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerInsert) {
        const int count = int(std::min<qsizetype>(kRowsPerInsert, rows.size() - first));
        QSqlQuery rest(db);
        QSqlQuery& q = count == kRowsPerInsert ? full : rest;
        if (count != kRowsPerInsert || !fullPrepared) {
            if (!q.prepare(insertStatement(count)))
                throw dbengine::SqlFailure(q, db, kSource, kPlan);
            fullPrepared = fullPrepared || count == kRowsPerInsert;
        }
        int v = 0;
        for (qsizetype r = first; r < first + count; ++r) {
            const PlanRow& row = rows.at(r);
            for (const auto& year : row.cells)
                for (const QString& cell : year)
                    q.bindValue(v++, cell.isNull() ? QString(QStringLiteral("")) : cell);   // never Null
            for (const QString& text : row.source)
                q.bindValue(v++, text.isNull() ? QString(QStringLiteral("")) : text);
        }
        if (!q.exec())
            throw dbengine::SqlFailure(q, db, kSource, kPlan);
    }
}

}  // namespace

// The plan is computed inside the exclusive rewrite, before the table is emptied, so a failed
// computation leaves the old rows. The count is set only after every insert has succeeded.
int rebuildPlan(QSqlDatabase db, const PlanRequest& request, const std::function<void()>& readBack)
{
    int written = 0;
    dbengine::rewriteExclusively(db, kPlan, kSource, [&] {
        const QList<PlanRow> rows = computePlan(db, request);
        QSqlQuery empty(db);
        if (!empty.exec(QStringLiteral("DELETE FROM %1").arg(kPlan)))
            throw dbengine::SqlFailure(empty, db, kSource);
        insertRows(db, rows);
        written = int(rows.size());
        if (readBack)
            readBack();
    });
    return written;
}

}  // namespace planning
