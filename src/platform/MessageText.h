#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// Texts put into messages and the error log, kept to what a message box shows on a screen.
namespace messagetext {

inline constexpr qsizetype kOutsideTextChars = 300;
inline constexpr qsizetype kOutsideTextLines = 8;
// A message box breaks lines only at blanks: the longest run without one that is kept whole.
inline constexpr qsizetype kOutsideRunChars = 60;

// A text from outside the program (a driver's error, a tool's output, a name read from data).
// Every run without a blank longer than kOutsideRunChars keeps its start and its end around "…";
// then the text is cut after kOutsideTextChars characters or kOutsideTextLines lines with "…".
// Never cut inside a character. Its direction controls (embeddings, overrides, isolates) are
// dropped, and a text that holds a character written right to left (a right-to-left mark too)
// stands between kFirstStrongIsolate and kPopDirectionalIsolate, so that the message's own words
// after it are never turned.
QString shortenedOutsideText(QStringView text);
inline constexpr char16_t kFirstStrongIsolate = 0x2068;
inline constexpr char16_t kPopDirectionalIsolate = 0x2069;

inline constexpr qsizetype kNamesListedWhole = 10;
inline constexpr qsizetype kNamesListedFirst = 5;

// Names, each shortened as an outside text, joined by ", "; beyond kNamesListedWhole only the
// first kNamesListedFirst, and never more than fit in kOutsideTextChars, with how many more
// ("RZ-1, RZ-2, RZ-3, RZ-4, RZ-5 a dalších 995").
QString firstFewAndMore(const QStringList& names);

}  // namespace messagetext
