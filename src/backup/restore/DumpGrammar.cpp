/*
 * Reads the text that pg_restore writes, line by line. Each matcher moves a position `at` along
 * one line with skipText and identifierAt. identityLines, ownedByLine, copyLine and setvalLine
 * give nullopt unless the whole line has the expected shape, and they accept only the public
 * schema. listedEntries picks lines of a --list by kind and names them, and entriesOf puts them
 * back together in a chosen order as content for --use-list. frameLine and blockLine sort the
 * lines around and inside blocks of rows. Only the static regular expressions persist between
 * calls.
 */
#include "DumpGrammar.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace backup::pgdump {

namespace {

// Moves at only on a match and leaves it unchanged otherwise, so a caller can try another text
// from the same place, as setvalLine does with ", true);" and ", false);".
bool skipText(const QString& text, qsizetype& at, QStringView expected)
{
    if (!QStringView(text).mid(at).startsWith(expected))
        return false;
    at += expected.size();
    return true;
}

// A bare name starts with a lower-case letter or "_", and digits may follow. Any other character
// ends it, so "Foo" yields no bare name at all.
bool isBareIdentifierChar(QChar c, bool first)
{
    return (c >= u'a' && c <= u'z') || c == u'_' || (!first && c >= u'0' && c <= u'9');
}

// An identifier as pg_dump writes it, from at on: lower-case letters, digits and "_" bare,
// anything else in double quotes with a quote doubled. Moves at past it; nullopt when none.
std::optional<QString> identifierAt(const QString& text, qsizetype& at)
{
    // A quoted name turns a doubled quote into one: "a""b" gives a"b. An empty or unclosed quoted
    // name gives nullopt and leaves at where it was.
    if (at < text.size() && text.at(at) == u'"') {
        QString name;
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            if (text.at(i) != u'"') {
                name += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                name += u'"';
                ++i;
            } else {
                if (name.isEmpty())
                    return std::nullopt;
                at = i + 1;
                return name;
            }
        }
        return std::nullopt;
    }
    qsizetype end = at;
    while (end < text.size() && isBareIdentifierChar(text.at(end), end == at))
        ++end;
    if (end == at)
        return std::nullopt;
    const QString name = text.mid(at, end - at);
    at = end;
    return name;
}

// The name an entry's name and owner begin with: the longest of names, else the first word.
std::optional<QString> entryName(QStringView nameAndOwner, const QStringList& names)
{
    // A name matches when it is the whole text or is followed by a space, so "ab x" does not match
    // "a". With names "a" and "a b", the entry "a b owner" goes by "a b".
    std::optional<QString> found;
    for (const QString& name : names)
        if ((nameAndOwner == name || nameAndOwner.startsWith(name + u' ')) && (!found || name.size() > found->size()))
            found = name;
    if (found)
        return found;
    // Falls back to the first word. This fails when the text is empty, starts with whitespace, or
    // its first word is followed by anything but a space.
    static const QRegularExpression firstWord(QStringLiteral(R"(^(\S+)(?: .*|)$)"));
    const QRegularExpressionMatch m = firstWord.match(nameAndOwner.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// A line of a sequence's definition that gives it to a table's column as an identity, with the line after it.
std::optional<SequenceOwner> identityLines(const QString& line, const QString& next)
{
    qsizetype at = 0;
    if (!skipText(line, at, u"ALTER TABLE public."))
        return std::nullopt;
    const std::optional<QString> table = identifierAt(line, at);
    if (!table || !skipText(line, at, u" ALTER COLUMN "))
        return std::nullopt;
    const std::optional<QString> column = identifierAt(line, at);
    // The text between " ADD GENERATED " and " AS IDENTITY (" is not read.
    if (!column || !skipText(line, at, u" ADD GENERATED ") || !line.endsWith(QLatin1String(" AS IDENTITY (")))
        return std::nullopt;
    qsizetype nextAt = 0;
    // The next line must name the sequence and nothing after it. On the last line, next is empty
    // and this fails.
    if (!skipText(next, nextAt, u"    SEQUENCE NAME public."))
        return std::nullopt;
    const std::optional<QString> sequence = identifierAt(next, nextAt);
    if (!sequence || nextAt != next.size())
        return std::nullopt;
    return SequenceOwner{*sequence, *table, *column};
}

std::optional<SequenceOwner> ownedByLine(const QString& line)
{
    qsizetype at = 0;
    if (!skipText(line, at, u"ALTER SEQUENCE public."))
        return std::nullopt;
    const std::optional<QString> sequence = identifierAt(line, at);
    if (!sequence || !skipText(line, at, u" OWNED BY public."))
        return std::nullopt;
    const std::optional<QString> table = identifierAt(line, at);
    if (!table || !skipText(line, at, u"."))
        return std::nullopt;
    const std::optional<QString> column = identifierAt(line, at);
    // Table and column must be joined by "." and the line must end right after ";".
    if (!column || !skipText(line, at, u";") || at != line.size())
        return std::nullopt;
    return SequenceOwner{*sequence, *table, *column};
}

}  // namespace

QMultiMap<QString, QByteArray> listedEntries(const QString& listing, const QString& kind, const QStringList& names)
{
    // The kind must stand directly before "public", so "TABLE" does not pick "TABLE DATA" lines,
    // and "SEQUENCE" does not pick "SEQUENCE SET" lines.
    const QRegularExpression entry(QStringLiteral(R"(^\d+; \d+ \d+ %1 public (.*)$)").arg(kind),
                                   QRegularExpression::MultilineOption);
    QMultiMap<QString, QByteArray> entries;
    for (auto it = entry.globalMatch(listing); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Lines whose name cannot be found are dropped. Each kept line is stored with its line
        // break, ready to be written into a --use-list file.
        if (const std::optional<QString> name = entryName(m.capturedView(1), names))
            entries.insert(*name, m.captured(0).toUtf8() + '\n');
    }
    return entries;
}

QByteArray entriesOf(const QMultiMap<QString, QByteArray>& entries, const QStringList& names)
{
    QByteArray list;
    // A name absent from entries adds nothing, and a name given twice adds its lines twice.
    for (const QString& name : names)
        for (auto it = entries.constFind(name); it != entries.cend() && it.key() == name; ++it)
            list += it.value();
    return list;
}

QByteArray allEntries(const QString& listing, const QString& kind)
{
    const QMultiMap<QString, QByteArray> listed = listedEntries(listing, kind);
    // uniqueKeys is sorted, so the result follows the names in order, not the list's own order.
    return entriesOf(listed, listed.uniqueKeys());
}

QList<SequenceOwner> sequenceOwners(const QString& definitions)
{
    const QStringList lines = definitions.split(u'\n');
    QList<SequenceOwner> owners;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Tries the two-line identity form first. The line after an identity match then fails both
        // tests, so no owner is counted twice.
        std::optional<SequenceOwner> owner = identityLines(lines.at(i), lines.value(i + 1));
        if (!owner)
            owner = ownedByLine(lines.at(i));
        if (owner)
            owners << *owner;
    }
    return owners;
}

std::optional<CopyLine> copyLine(const QString& line)
{
    qsizetype at = 0;
    if (!skipText(line, at, u"COPY public."))
        return std::nullopt;
    const std::optional<QString> table = identifierAt(line, at);
    if (!table || !skipText(line, at, u" ("))
        return std::nullopt;
    CopyLine copy{*table, {}};
    // At least one column is required, and a column named twice refuses the line.
    do {
        const std::optional<QString> column = identifierAt(line, at);
        if (!column || copy.columns.contains(*column))
            return std::nullopt;
        copy.columns << *column;
    } while (skipText(line, at, u", "));
    // Nothing may follow "FROM stdin;".
    if (!skipText(line, at, u") FROM stdin;") || at != line.size())
        return std::nullopt;
    return copy;
}

std::optional<SetvalLine> setvalLine(const QString& line)
{
    qsizetype at = 0;
    if (!skipText(line, at, u"SELECT pg_catalog.setval('public."))
        return std::nullopt;
    const std::optional<QString> sequence = identifierAt(line, at);
    if (!sequence || !skipText(line, at, u"', "))
        return std::nullopt;
    // An optional minus, then digits. toLongLong fails on an empty run and on a value beyond 64
    // bits, which clears whole.
    qsizetype end = at < line.size() && line.at(at) == u'-' ? at + 1 : at;
    while (end < line.size() && line.at(end) >= u'0' && line.at(end) <= u'9')
        ++end;
    bool whole = false;
    const qint64 value = QStringView(line).mid(at, end - at).toLongLong(&whole);
    at = end;
    const bool called = skipText(line, at, u", true);");
    if (!whole || (!called && !skipText(line, at, u", false);")) || at != line.size()
        || (!called && value == std::numeric_limits<qint64>::min()))
        return std::nullopt;
    // A sequence not yet called gives out value next, so its last id is value - 1: false with 5
    // gives 4, and true with 5 gives 5. The minimum is refused because value - 1 would overflow.
    return SetvalLine{*sequence, called ? value : value - 1};
}

std::optional<FrameLine> frameLine(const QString& line)
{
    // Empty lines and "--" comments are frame lines.
    if (line.isEmpty() || line.startsWith(QLatin1String("--")))
        return FrameLine{};
    static const QRegularExpression restrictKey(QStringLiteral(R"(^\\(?:un)?restrict [A-Za-z0-9]+$)"));
    static const QRegularExpression setting(QStringLiteral(R"(^SET ([a-z_]+) = ('[A-Za-z0-9_]*'|[A-Za-z0-9_]+);$)"));
    static const QSet<QString> settings{
        QStringLiteral("statement_timeout"),   QStringLiteral("lock_timeout"),
        QStringLiteral("idle_in_transaction_session_timeout"), QStringLiteral("transaction_timeout"),
        QStringLiteral("client_encoding"),     QStringLiteral("standard_conforming_strings"),
        QStringLiteral("check_function_bodies"), QStringLiteral("xmloption"),
        QStringLiteral("client_min_messages"), QStringLiteral("row_security"),
        QStringLiteral("default_tablespace"),  QStringLiteral("default_table_access_method"),
        QStringLiteral("default_with_oids")};
    if (line == u"SELECT pg_catalog.set_config('search_path', '', false);" || restrictKey.match(line).hasMatch())
        return FrameLine{};
    const QRegularExpressionMatch m = setting.match(line);
    // Only the listed settings are accepted, each with a simple bare or single-quoted value.
    if (!m.hasMatch() || !settings.contains(m.captured(1)))
        return std::nullopt;
    if (m.captured(1) == u"client_encoding")
        return FrameLine{m.captured(2)};
    return FrameLine{};
}

BlockLine blockLine(QByteArrayView line)
{
    // The order matters: the exact end marker comes first, then a carriage return anywhere, and
    // only then any other line that starts with "\.".
    if (line == "\\.")
        return BlockLine::End;
    if (line.contains('\r'))
        return BlockLine::CarriageReturn;
    if (line.startsWith("\\."))
        return BlockLine::EndMarkerStart;
    return BlockLine::Row;
}

QList<QByteArrayView> rowFields(QByteArrayView row)
{
    QList<QByteArrayView> fields;
    for (qsizetype start = 0;;) {
        const qsizetype tab = row.indexOf('\t', start);
        fields << row.sliced(start, (tab < 0 ? row.size() : tab) - start);
        if (tab < 0)
            return fields;
        start = tab + 1;
    }
}

}  // namespace backup::pgdump
