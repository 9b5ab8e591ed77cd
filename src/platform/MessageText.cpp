#include "MessageText.h"

#include <QTextBoundaryFinder>

namespace messagetext {

namespace {

const QString kEllipsis = QStringLiteral("…");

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

// The last character boundary at or before limit; a character may take several code units
// (a surrogate pair, a letter with combining marks).
qsizetype characterBoundaryBefore(QStringView text, qsizetype limit)
{
    // A bounded piece around the limit: the finder reads the whole text it is given.
    const QString piece = text.left(limit + 32).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    finder.setPosition(limit);
    return finder.isAtBoundary() ? limit : qMax<qsizetype>(finder.toPreviousBoundary(), 0);
}

}  // namespace

QString shortenedOutsideText(QStringView text)
{
    text = text.trimmed();
    const qsizetype limit = cutLimit(text);
    if (text.size() <= limit)
        return text.toString();
    const qsizetype cut = characterBoundaryBefore(text, limit);
    return text.left(cut).trimmed().toString() + kEllipsis;
}

QString firstFewAndMore(const QStringList& names)
{
    if (names.size() <= kNamesListedWhole)
        return names.join(QStringLiteral(", "));
    return QStringLiteral("%1 a dalších %2")
        .arg(names.mid(0, kNamesListedFirst).join(QStringLiteral(", ")))
        .arg(names.size() - kNamesListedFirst);
}

}  // namespace messagetext
