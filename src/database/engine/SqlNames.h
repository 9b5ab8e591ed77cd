#pragma once
#include <QString>
#include <QStringList>

// Names and fixed texts written into a statement's text, as both engines read them.
namespace dbengine {

// name in double quotes, each double quote in it doubled: a table or column exactly as named.
QString quotedIdentifier(const QString& name);
// Each of names so quoted, joined by ", ": a statement's list of columns.
QString quotedIdentifiers(const QStringList& names);
// count parameters "?" joined by ", ": the values of such a list.
QString placeholders(qsizetype count);

// text in single quotes, each single quote in it doubled: for the few places that take no bound
// value (a trigger's message).
QString quotedText(const QString& text);

}  // namespace dbengine
