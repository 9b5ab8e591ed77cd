#include "DumpGrammar.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace backup::pgdump {

namespace {

bool skipText(const QString& text, qsizetype& at, QStringView expected)
{
    if (!QStringView(text).mid(at).startsWith(expected))
        return false;
    at += expected.size();
    return true;
}

bool isBareIdentifierChar(QChar c, bool first)
{
    return (c >= u'a' && c <= u'z') || c == u'_' || (!first && c >= u'0' && c <= u'9');
}

// An identifier as pg_dump writes it, from at on: lower-case letters, digits and "_" bare,
// anything else in double quotes with a quote doubled. Moves at past it; nullopt when none.
std::optional<QString> identifierAt(const QString& text, qsizetype& at)
{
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

// "public." with the schema's name bare or in double quotes (pg_dump --quote-all-identifiers).
bool skipPublic(const QString& text, qsizetype& at)
{
    qsizetype next = at;
    const std::optional<QString> schema = identifierAt(text, next);
    if (schema != QLatin1String("public") || !skipText(text, next, u"."))
        return false;
    at = next;
    return true;
}

// A name of the public schema, from at on.
std::optional<QString> publicNameAt(const QString& text, qsizetype& at)
{
    qsizetype next = at;
    if (!skipPublic(text, next))
        return std::nullopt;
    std::optional<QString> name = identifierAt(text, next);
    if (name)
        at = next;
    return name;
}

// A string literal as pg_dump writes it, from at on: in apostrophes, an apostrophe inside doubled,
// any other character (a line break, a tab) as it is. Moves at past it; nullopt when none.
std::optional<QString> literalAt(const QString& text, qsizetype& at)
{
    if (at >= text.size() || text.at(at) != u'\'')
        return std::nullopt;
    QString value;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text.at(i) != u'\'') {
            value += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == u'\'') {
            value += u'\'';
            ++i;
        } else {
            at = i + 1;
            return value;
        }
    }
    return std::nullopt;
}

// The name as pg_restore's list writes it: a line break or a carriage return as a blank.
QString listedName(QString name)
{
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    return name;
}

// Where the lines of text that start a statement begin: outside a quoted name or a literal, and
// no comment ("--" at a line's start).
QList<qsizetype> statementLineStarts(const QString& text)
{
    QList<qsizetype> starts;
    QChar quote;   // the quote open at i, none when null
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lineStart && quote.isNull()) {
            if (QStringView(text).mid(i).startsWith(u"--")) {
                const qsizetype lineBreak = text.indexOf(u'\n', i);
                if (lineBreak < 0)
                    break;
                i = lineBreak;
                continue;
            }
            starts << i;
        }
        const QChar c = text.at(i);
        lineStart = c == u'\n';
        if (quote.isNull() && (c == u'"' || c == u'\''))
            quote = c;
        else if (c == quote)
            quote = QChar();   // a doubled quote closes and opens again
    }
    return starts;
}

// The rest of text's line from at on, up to a line break outside quotes; at moves past the break.
QString definitionLineAt(const QString& text, qsizetype& at)
{
    QChar quote;
    qsizetype i = at;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quote.isNull() && c == u'\n')
            break;
        if (quote.isNull() && (c == u'"' || c == u'\''))
            quote = c;
        else if (c == quote)
            quote = QChar();
    }
    const QString line = text.mid(at, i - at);
    at = std::min(i + 1, text.size());
    return line;
}

// The name an entry's name and owner begin with: the longest of names, else the first word.
std::optional<QString> entryName(QStringView nameAndOwner, const QStringList& names)
{
    std::optional<QString> found;
    for (const QString& name : names)
        if (const QString listed = listedName(name);
            (nameAndOwner == listed || nameAndOwner.startsWith(listed + u' ')) && (!found || name.size() > found->size()))
            found = name;
    if (found)
        return found;
    static const QRegularExpression firstWord(QStringLiteral(R"(^(\S+)(?: .*|)$)"));
    const QRegularExpressionMatch m = firstWord.match(nameAndOwner.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// The statement at at of a sequence's definition that gives it to a table's column as an identity,
// with the line after it.
std::optional<SequenceOwner> identityAt(const QString& text, qsizetype at)
{
    if (!skipText(text, at, u"ALTER TABLE "))
        return std::nullopt;
    const std::optional<QString> table = publicNameAt(text, at);
    if (!table || !skipText(text, at, u" ALTER COLUMN "))
        return std::nullopt;
    const std::optional<QString> column = identifierAt(text, at);
    if (!column || !skipText(text, at, u" ADD GENERATED "))
        return std::nullopt;
    const qsizetype identity = text.indexOf(QLatin1String(" AS IDENTITY (\n"), at);
    if (identity < 0 || text.indexOf(u'\n', at) < identity)
        return std::nullopt;
    at = identity + 15;
    if (!skipText(text, at, u"    SEQUENCE NAME "))
        return std::nullopt;
    const std::optional<QString> sequence = publicNameAt(text, at);
    if (!sequence || (at != text.size() && text.at(at) != u'\n'))
        return std::nullopt;
    return SequenceOwner{*sequence, *table, *column};
}

std::optional<SequenceOwner> ownedByAt(const QString& text, qsizetype at)
{
    if (!skipText(text, at, u"ALTER SEQUENCE "))
        return std::nullopt;
    const std::optional<QString> sequence = publicNameAt(text, at);
    if (!sequence || !skipText(text, at, u" OWNED BY "))
        return std::nullopt;
    const std::optional<QString> table = publicNameAt(text, at);
    if (!table || !skipText(text, at, u"."))
        return std::nullopt;
    const std::optional<QString> column = identifierAt(text, at);
    if (!column || !skipText(text, at, u";") || (at != text.size() && text.at(at) != u'\n'))
        return std::nullopt;
    return SequenceOwner{*sequence, *table, *column};
}

// A column's type from the rest of its line in a table's definition: up to what follows a type.
QString columnType(QString rest)
{
    if (rest.endsWith(u','))
        rest.chop(1);
    for (const QLatin1String after : {QLatin1String(" COLLATE "), QLatin1String(" DEFAULT "), QLatin1String(" NOT NULL"),
                                      QLatin1String(" GENERATED "), QLatin1String(" CONSTRAINT ")}) {
        if (const qsizetype end = rest.indexOf(after); end >= 0)
            rest.truncate(end);
    }
    return rest;
}

}  // namespace

QMultiMap<QString, QByteArray> listedEntries(const QString& listing, const QString& kind, const QStringList& names)
{
    const QRegularExpression entry(QStringLiteral(R"(^\d+; \d+ \d+ %1 public (.*)$)").arg(kind),
                                   QRegularExpression::MultilineOption);
    QMultiMap<QString, QByteArray> entries;
    for (auto it = entry.globalMatch(listing); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (const std::optional<QString> name = entryName(m.capturedView(1), names))
            entries.insert(*name, m.captured(0).toUtf8() + '\n');
    }
    return entries;
}

QByteArray entriesOf(const QMultiMap<QString, QByteArray>& entries, const QStringList& names)
{
    QByteArray list;
    for (const QString& name : names)
        for (auto it = entries.constFind(name); it != entries.cend() && it.key() == name; ++it)
            list += it.value();
    return list;
}

QByteArray allEntries(const QString& listing, const QString& kind)
{
    const QMultiMap<QString, QByteArray> listed = listedEntries(listing, kind);
    return entriesOf(listed, listed.uniqueKeys());
}

QList<SequenceOwner> sequenceOwners(const QString& definitions)
{
    QList<SequenceOwner> owners;
    for (const qsizetype at : statementLineStarts(definitions)) {
        std::optional<SequenceOwner> owner = identityAt(definitions, at);
        if (!owner)
            owner = ownedByAt(definitions, at);
        if (owner)
            owners << *owner;
    }
    return owners;
}

QMap<QString, QMap<QString, QString>> columnTypes(const QString& definitions)
{
    QMap<QString, QMap<QString, QString>> tables;
    for (qsizetype at : statementLineStarts(definitions)) {
        if (!skipText(definitions, at, u"CREATE TABLE "))
            continue;
        const std::optional<QString> table = publicNameAt(definitions, at);
        if (!table || !skipText(definitions, at, u" (\n"))
            continue;
        QMap<QString, QString> columns;
        while (skipText(definitions, at, u"    ")) {
            const QString line = definitionLineAt(definitions, at);
            qsizetype in = 0;
            const std::optional<QString> column = identifierAt(line, in);
            if (column && skipText(line, in, u" "))
                columns.insert(*column, columnType(line.mid(in)));
        }
        tables.insert(*table, columns);
    }
    return tables;
}

std::optional<CopyLine> copyLine(const QString& line)
{
    qsizetype at = 0;
    if (!skipText(line, at, u"COPY "))
        return std::nullopt;
    const std::optional<QString> table = publicNameAt(line, at);
    if (!table || !skipText(line, at, u" ("))
        return std::nullopt;
    CopyLine copy{*table, {}};
    do {
        const std::optional<QString> column = identifierAt(line, at);
        if (!column || copy.columns.contains(*column))
            return std::nullopt;
        copy.columns << *column;
    } while (skipText(line, at, u", "));
    if (!skipText(line, at, u") FROM stdin;") || at != line.size())
        return std::nullopt;
    return copy;
}

std::optional<SetvalLine> setvalLine(const QString& line)
{
    qsizetype at = 0;
    if (!skipText(line, at, u"SELECT pg_catalog.setval("))
        return std::nullopt;
    const std::optional<QString> name = literalAt(line, at);
    if (!name || !skipText(line, at, u", "))
        return std::nullopt;
    qsizetype nameAt = 0;
    const std::optional<QString> sequence = publicNameAt(*name, nameAt);
    if (!sequence || nameAt != name->size())
        return std::nullopt;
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
    return SetvalLine{*sequence, called ? value : value - 1};
}

bool opensLiteral(QStringView text) { return text.count(u'\'') % 2 != 0; }

std::optional<FrameLine> frameLine(const QString& line)
{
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
    if (!m.hasMatch() || !settings.contains(m.captured(1)))
        return std::nullopt;
    if (m.captured(1) == u"client_encoding")
        return FrameLine{m.captured(2)};
    return FrameLine{};
}

BlockLine blockLine(QByteArrayView line)
{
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
