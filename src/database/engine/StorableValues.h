#pragma once
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

// What the program stores, on either engine: the one rule for a text, which every value read from
// outside (the value rules of the schema) and every value the program binds into a statement
// passes, so that what the program writes its own restore reads back.
namespace dbengine {

// The longest text the program stores, in UTF-16 code units: far above any name, note or protocol
// it keeps, far below what either engine or a restore reads.
inline constexpr qsizetype kLongestText = 1000000;

// What keeps a text from being stored: a NUL (a window or a report would cut the text there, and
// the server holds none), half of a surrogate pair (no character at all), or, the characters
// sound, more than kLongestText.
enum class TextFault { None, Nul, LoneSurrogate, TooLong };
TextFault textFault(QStringView text);

// kLongestText as a message writes it ("1 000 000").
QString longestTextShown();

// Why the program does not store value, in its own words; empty when it does: a text with a
// fault, a real number that is not finite, a date or a moment outside the years 1 to 9999.
QString unstorableReason(const QVariant& value);

// Raises RuntimeError(errors::statementFailed) with source and the first unstorableReason among
// values, before anything is written.
void requireStorable(const QVariantList& values, const QString& source);

}  // namespace dbengine
