/*
 * Turns a space's last inspection of each periodic kind into due months up to a horizon and
 * formats them as work-table rows. nextDueDate moves the last date forward by the period, with a
 * rule for 29 February. dueYears steps from that date's year up to the horizon's year. dueMonths
 * collects the years kind by kind, and dueRow and dueRows build the rows' texts and first days.
 */
#include "DueRule.h"

#include <charconv>

namespace planning {

const QStringList& periodicKinds()
{
    static const QStringList kinds{QStringLiteral("Provozní revize"), QStringLiteral("Vnitřní revize"),
                                   QStringLiteral("Zkouška těsnosti"), QStringLiteral("Tlaková zkouška")};
    return kinds;
}

int writeMonthText(int month, int year, char* out)
{
    // The month takes at most 13 bytes, leaving room for "/YY"; no terminator is written. For
    // example, month 3 and year 2004 give "3/04" and return 4.
    char* end = std::to_chars(out, out + kMonthTextSize - 3, month).ptr;
    // Kept in 0 to 99 for negative years as well: year -5 gives 95.
    const int yy = ((year % 100) + 100) % 100;
    *end++ = '/';
    *end++ = char('0' + yy / 10);
    *end++ = char('0' + yy % 10);
    return int(end - out);
}

QString monthText(int month, int year)
{
    char text[kMonthTextSize];
    return QString::fromLatin1(text, writeMonthText(month, year, text));
}

std::optional<QDate> nextDueDate(const QDate& last, int period, LeapDayRule rule)
{
    if (!last.isValid() || period <= 0)
        return std::nullopt;
    int day = last.day();
    const int month = last.month();
    const int year = last.year() + period;
    // For example, 29 Feb 2020 with period 4 gives 28 Feb 2024 under AlwaysTwentyEighth and 29 Feb
    // 2024 under the other rule. With period 1 both rules give 28 Feb 2021.
    if (day == 29 && month == 2) {
        if (rule == LeapDayRule::AlwaysTwentyEighth || !QDate::isLeapYear(year))
            day = 28;
    }
    return QDate(year, month, day);
}

QList<int> dueYears(const LastInspection& last, const QDate& horizon, LeapDayRule rule)
{
    QList<int> years;
    const std::optional<QDate> next = nextDueDate(last.date, last.period, rule);
    static const QDate earliest(1920, 1, 1);
    // For example, 10 May 2018 with period 2 and horizon 15 Jan 2025 gives the next date 10 May
    // 2020 and the years 2020, 2022 and 2024; 2026 is past 2025.
    if (!next || !(*next > earliest && *next < horizon))
        return years;
    for (int y = next->year(); y <= horizon.year(); y += last.period)
        years << y;
    return years;
}

QList<DueMonth> dueMonths(const SpaceLastInspections& last, const QDate& horizon, LeapDayRule rule)
{
    QList<DueMonth> months;
    for (int kind = 0; kind < int(last.size()); ++kind) {
        if (!last[size_t(kind)])
            continue;
        // Every due year of a kind keeps the month of its last inspection, which nextDueDate does
        // not change.
        const int month = last[size_t(kind)]->date.month();
        for (int year : dueYears(*last[size_t(kind)], horizon, rule))
            months << DueMonth{kind, month, year};
    }
    return months;
}

DueRow dueRow(const PressureSpace& space, const DueMonth& due)
{
    return DueRow{periodicKinds().at(due.kind), monthText(due.month, due.year), space.evidencniCislo,
                  space.provozovatel, space.stredisko, space.tnsNazev, space.vyrobniCislo, space.prostorNazev,
                  QDate(due.year, due.month, 1)};
}

QList<DueRow> dueRows(const QList<PressureSpace>& spaces, const LastInspectionLookup& lookup,
                      const QDate& horizon, LeapDayRule rule)
{
    QList<DueRow> rows;
    for (const PressureSpace& space : spaces) {
        SpaceLastInspections last;
        // The lookup is called once per kind for each space, four times in all, in the order of
        // periodicKinds().
        for (int kind = 0; kind < int(last.size()); ++kind)
            last[size_t(kind)] = lookup(space.id, periodicKinds().at(kind));
        for (const DueMonth& due : dueMonths(last, horizon, rule))
            rows << dueRow(space, due);
    }
    return rows;
}

}  // namespace planning
