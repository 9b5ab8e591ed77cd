#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// The due-inspection rule: from a pressure space's last inspection of a kind and its period,
// the due months up to a horizon. No database, no widgets.
namespace planning {

// How a last date of 29 February moves: the desktop always uses the 28th, the overdue
// window only when the due year is not a leap year.
enum class LeapDayRule { AlwaysTwentyEighth, TwentyEighthUnlessLeapYear };

// The four periodic kinds, in the order they are computed.
const QStringList& periodicKinds();

// The last inspection of one kind of one pressure space, as the database gives it.
struct LastInspection {
    QDate date;   // only day, month and year count
    int period = 0;   // years
};

// One pressure space as the selection of spaces gives it (nulls already as empty texts).
struct PressureSpace {
    qint32 id = 0;
    QString evidencniCislo;   // tns_evidencni_cislo
    QString provozovatel;     // pnazev
    QString stredisko;        // snazev
    QString tnsNazev;         // tns_nazev (the vessel)
    QString vyrobniCislo;     // tns_vyr_cislo
    QString prostorNazev;     // prostory_nazev
};

// One row of the work table RevizeNeprovedene, its nine columns in insert order.
struct DueRow {
    QString druh;
    QString mesic;
    QString evidencniCislo;
    QString provozovatel;
    QString stredisko;
    QString tnsNazev;
    QString vyrobniCislo;
    QString prostorNazev;
    QDate pristiRevize;

    bool operator==(const DueRow&) const = default;
};

// "3/04": month without a leading zero, the year's last two digits with one.
QString monthText(int month, int year);
// The same text written to out (room for kMonthTextSize bytes); returns its length.
constexpr int kMonthTextSize = 16;
int writeMonthText(int month, int year, char* out);

// The next due date N, or none when the period gives no due dates (0 or less).
std::optional<QDate> nextDueDate(const QDate& last, int period, LeapDayRule rule);

// The due years of one kind: from N's year in steps of the period up to the horizon's year,
// the horizon's year always included; empty unless 1.1.1920 < N < horizon.
QList<int> dueYears(const LastInspection& last, const QDate& horizon, LeapDayRule rule);

// The last inspection of each periodic kind of one space, in the order of periodicKinds().
using SpaceLastInspections = std::array<std::optional<LastInspection>, 4>;

// One due month of a space: the kind's index in periodicKinds(), the month and the year.
struct DueMonth {
    int kind = 0;
    int month = 0;
    int year = 0;
};

// The due months of one space in the list's order: by kind in the fixed order, by ascending year.
QList<DueMonth> dueMonths(const SpaceLastInspections& last, const QDate& horizon, LeapDayRule rule);

// The work-table row of one due month of a space.
DueRow dueRow(const PressureSpace& space, const DueMonth& due);

// Where the rule asks for the last inspection of a kind; nullopt: no row, or a null value.
using LastInspectionLookup = std::function<std::optional<LastInspection>(qint32 spaceId, const QString& kind)>;

// Every due row for the spaces, grouped by space in their order, by kind in the fixed order,
// by ascending year.
QList<DueRow> dueRows(const QList<PressureSpace>& spaces, const LastInspectionLookup& lookup,
                      const QDate& horizon, LeapDayRule rule);

}  // namespace planning
