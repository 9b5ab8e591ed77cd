/*
 * Quotes names and texts for a statement's text by wrapping them in a quote character and doubling
 * that character inside.
 */
#include "SqlNames.h"

namespace dbengine {

namespace {

QString quotedWith(QChar quote, const QString& text)
{
    // E.g. a"b becomes "a""b".
    return quote + QString(text).replace(quote, QString(2, quote)) + quote;
}

}  // namespace

QString quotedIdentifier(const QString& name) { return quotedWith(u'"', name); }

QString quotedIdentifiers(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << quotedIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

// placeholders(3) gives "?, ?, ?"; a count of 0 gives an empty string.
QString placeholders(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")); }

QString quotedText(const QString& text) { return quotedWith(u'\'', text); }

}  // namespace dbengine
