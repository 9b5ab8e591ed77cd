/*
 * Fills a benchmark database with a synthetic register of 25 operators with 4 centres each, the
 * same number of vessels in every centre, and two pressure spaces per vessel. Each space gets
 * random last dates for four inspection kinds and fixed periods. The random generator starts from
 * one constant seed on every call, so the sequence of dates repeats from run to run.
 */
#pragma once
#include "core/bench/WindowBench.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

// The register the due-list benchmarks share: 25 operators of 4 centres, vessels of two
// pressure spaces each, last dates up to eleven years before kToday (a tenth of them none).
namespace duebench {

inline const QDate kToday(2024, 6, 15);
constexpr int kOperators = 25;
constexpr int kCentresPerOperator = 4;
constexpr int kSpacesPerVessel = 2;

using windowbench::runBound;

inline QVariant lastDate(QRandomGenerator& random)
{
    // About one date in ten is a null QDate, bound as SQL NULL. The others lie 0 to 3999 days
    // before kToday.
    if (random.bounded(10) == 0)
        return QVariant(QMetaType::fromType<QDate>());
    return kToday.addDays(-int(random.bounded(4000)));
}

// Creates the schema in an empty database and fills it with about `spaces` pressure spaces.
inline void createRegister(QSqlDatabase& db, int spaces)
{
    // Each vessel per centre adds 25 × 4 × 2 = 200 spaces, so 10,000 gives 50 vessels per centre
    // and exactly 10,000 spaces. The division rounds down, and below 200 the qMax still makes one
    // vessel per centre, which gives 200 spaces.
    const int vesselsPerCentre = qMax(1, spaces / (kOperators * kCentresPerOperator * kSpacesPerVessel));
    windowbench::fill(db, [&] {
        QSqlQuery op(db), centre(db), vessel(db), space(db);
        op.prepare(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (?, ?)"));
        centre.prepare(QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (?, ?, ?)"));
        vessel.prepare(QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_evidencni_cislo, tns_nazev, "
                                      "tns_vyr_cislo, vyrazena) VALUES (?, ?, ?, ?, ?, ?)"));
        space.prepare(QStringLiteral("INSERT INTO tns_prostory (id_tns, tns_nazev, datum_provozni, perioda_provoz, "
                                     "datum_vnitrni, perioda_vnitrni, datum_zkouska_tesnosti, perioda_tesnost, "
                                     "datum_tlakova_zkouska, perioda_tlak) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QRandomGenerator random(20240615);
        int centreId = 0, vesselId = 0;
        for (int o = 1; o <= kOperators; ++o) {
            runBound(op, {o, QStringLiteral("Provozovatel %1").arg(o)});
            for (int c = 0; c < kCentresPerOperator; ++c) {
                runBound(centre, {++centreId, o, QStringLiteral("Středisko %1").arg(centreId)});
                for (int v = 0; v < vesselsPerCentre; ++v) {
                    // Centre and vessel ids count up across all operators, so each is unique.
                    // Vessel 42 gets the evidence number "EV-000042".
                    runBound(vessel, {++vesselId, centreId, QStringLiteral("EV-%1").arg(vesselId, 6, 10, QLatin1Char('0')),
                                      QStringLiteral("Vzdušník"), QStringLiteral("V%1").arg(vesselId), 0});
                    for (int s = 0; s < kSpacesPerVessel; ++s) {
                        // The four dates are drawn left to right within the braced list. The
                        // periods bound are 1, 5, 5 and 9, in the column order prepared above.
                        runBound(space, {vesselId, s == 0 ? QStringLiteral("plášť") : QStringLiteral("svazek"),
                                         lastDate(random), 1, lastDate(random), 5, lastDate(random), 5, lastDate(random), 9});
                    }
                }
            }
        }
    });
}

}  // namespace duebench
