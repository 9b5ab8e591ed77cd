#include "MessageText.h"

#include <QTextBoundaryFinder>

namespace messagetext {

namespace {

// Constant, not built at start-up: texts made while other files' globals start use them too.
constexpr QChar kEllipsis = u'…';
constexpr QLatin1String kListSeparator(", ");
// A shortened run keeps this many characters of its start and the rest but "…" of its end.
constexpr qsizetype kRunStartChars = kOutsideRunChars / 2;
constexpr qsizetype kRunEndChars = kOutsideRunChars - kRunStartChars - 1;

// A blank at which a message box may break the line; the non-breaking ones (a Czech number's
// thousands) hold their neighbours together.
bool isBreakingBlank(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

// Where the text may be cut at most: after the last allowed line, or at the character limit.
qsizetype cutLimit(QStringView text)
{
    qsizetype at = -1;
    for (qsizetype line = 0; line < kOutsideTextLines; ++line) {
        at = text.indexOf(u'\n', at + 1);
        if (at < 0 || at >= kOutsideTextChars)
            return kOutsideTextChars;
    }
    return at;
}

// The character boundary at position, else the nearest one before it (or after it); a character
// may take several code units (a surrogate pair, a letter with combining marks).
qsizetype characterBoundary(QStringView text, qsizetype position, bool after)
{
    // A bounded piece around the position: the finder reads the whole text it is given.
    constexpr qsizetype kAround = 32;
    const qsizetype from = qMax<qsizetype>(0, position - kAround);
    const QString piece = text.mid(from, position - from + kAround).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    finder.setPosition(position - from);
    if (finder.isAtBoundary())
        return position;
    const qsizetype found = after ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (found < 0)
        return after ? from + piece.size() : from;
    return from + found;
}

// A run without a blank, as its start and its end around "…" when it is too long to keep.
QString shortenedRun(QStringView run)
{
    if (run.size() <= kOutsideRunChars)
        return run.toString();
    const qsizetype startEnds = characterBoundary(run, kRunStartChars, false);
    const qsizetype endStarts = characterBoundary(run, run.size() - kRunEndChars, true);
    return run.left(startEnds).toString() + kEllipsis + run.mid(endStarts).toString();
}

// The text with its long runs shortened, read only until the result is longer than enough.
QString withShortenedRuns(QStringView text, qsizetype enough)
{
    QString shortened;
    qsizetype at = 0;
    while (at < text.size() && shortened.size() <= enough) {
        const qsizetype run = at;
        while (at < text.size() && !isBreakingBlank(text[at]))
            ++at;
        shortened += shortenedRun(text.mid(run, at - run));
        const qsizetype blanks = at;
        while (at < text.size() && isBreakingBlank(text[at]))
            ++at;
        shortened += text.mid(blanks, qMin(at - blanks, enough + 1));
    }
    return shortened;
}

// The explicit embeddings, overrides and isolates: inside an outside text they could end the
// isolate around it or turn the message after it.
bool isDirectionControl(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Whether a character of text is written right to left (a right-to-left mark too) or is a
// digit of such scripts.
bool holdsRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN)
            return true;
    }
    return false;
}

// The text without direction controls, between FSI and PDI when it holds a character written
// right to left: the message's own words around it keep their direction.
QString isolated(QString text)
{
    text.removeIf([](QChar c) { return isDirectionControl(c.unicode()); });
    if (!holdsRightToLeft(text))
        return text;
    return QChar(kFirstStrongIsolate) + text + QChar(kPopDirectionalIsolate);
}

}  // namespace

QString shortenedOutsideText(QStringView text)
{
    const QString runsShortened = withShortenedRuns(text.trimmed(), kOutsideTextChars);
    const QStringView shortened(runsShortened);
    const qsizetype limit = cutLimit(shortened);
    if (shortened.size() <= limit)
        return isolated(runsShortened);
    const qsizetype cut = characterBoundary(shortened, limit, false);
    return isolated(shortened.left(cut).trimmed().toString() + kEllipsis);
}

QString firstFewAndMore(const QStringList& names)
{
    const qsizetype most = names.size() <= kNamesListedWhole ? names.size() : kNamesListedFirst;
    QString listed;
    qsizetype count = 0;
    for (; count < most; ++count) {
        const QString name = shortenedOutsideText(names.at(count));
        if (count > 0 && listed.size() + kListSeparator.size() + name.size() > kOutsideTextChars)
            break;
        if (count > 0)
            listed += kListSeparator;
        listed += name;
    }
    if (count == names.size())
        return listed;
    return QStringLiteral("%1 a dalších %2").arg(listed, QString::number(names.size() - count));
}

}  // namespace messagetext
