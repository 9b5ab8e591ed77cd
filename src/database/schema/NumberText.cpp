/*
 * Scans a text once, as both engines read a number: blanks trimmed from both ends, then an
 * optional sign, digits, a decimal point, an exponent, and nothing after. The views returned point
 * into the caller's text, so they must not outlive it.
 */
#include "database/schema/NumberText.h"

namespace schema {

namespace {

// Space and the control characters tab through carriage return count as blanks.
bool isBlank(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isSign(QChar c) { return c == u'+' || c == u'-'; }

// Moves at past the digits from there; how many there were.
qsizetype skipDigits(QStringView text, qsizetype& at)
{
    const qsizetype from = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - from;
}

}  // namespace

std::optional<NumberText> numberText(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    NumberText found;
    found.number = text.sliced(from, to - from);
    const QStringView number = found.number;
    qsizetype at = 0;
    if (at < number.size() && isSign(number[at]))
        found.negative = number[at++] == u'-';
    const qsizetype whole = at;
    qsizetype digits = skipDigits(number, at);
    found.digits = number.sliced(whole, at - whole);
    if (at < number.size() && number[at] == u'.') {
        found.point = true;
        ++at;
        digits += skipDigits(number, at);
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." pass, while "", "+"
    // and "." do not.
    if (digits == 0)
        return std::nullopt;
    if (at < number.size() && (number[at] == u'e' || number[at] == u'E')) {
        found.exponent = true;
        ++at;
        if (at < number.size() && isSign(number[at]))
            ++at;
        if (skipDigits(number, at) == 0)
            return std::nullopt;
    }
    // Anything left over, such as the comma of "1,5" or the x of "0x1F", refuses the whole text.
    if (at != number.size())
        return std::nullopt;
    return found;
}

}  // namespace schema
