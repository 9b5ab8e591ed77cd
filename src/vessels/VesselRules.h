#pragma once
#include <QDate>
#include <QString>
#include <optional>

// Rules of the space dialog, without widgets.
namespace vessels {

// The test overpressure proposed for a working overpressure box: one and a half times its
// number, "0" for a text that is no number or whose one and a half times is none.
QString testPressureText(const QString& workingPressure);

// The date a new space takes for its tests: 1 January of the number at the start of the year
// box (a two-digit year as the date reader takes it, so an empty box gives 2000); nothing
// for a year that makes no date.
std::optional<QDate> newSpaceTestDate(const QString& yearText);

}  // namespace vessels
