#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// Texts put into messages and the error log, kept to what a message box shows on a screen.
namespace messagetext {

inline constexpr qsizetype kOutsideTextChars = 300;
inline constexpr qsizetype kOutsideTextLines = 8;

// A text from outside the program (a driver's error, a tool's output), cut after
// kOutsideTextChars characters or kOutsideTextLines lines with "…"; never inside a character.
QString shortenedOutsideText(QStringView text);

inline constexpr qsizetype kNamesListedWhole = 10;
inline constexpr qsizetype kNamesListedFirst = 5;

// Names joined by ", "; beyond kNamesListedWhole only the first kNamesListedFirst and how many
// more ("RZ-1, RZ-2, RZ-3, RZ-4, RZ-5 a dalších 995").
QString firstFewAndMore(const QStringList& names);

}  // namespace messagetext
