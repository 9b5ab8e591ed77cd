#include "SqlNames.h"

namespace dbengine {

namespace {

QString quotedWith(QChar quote, const QString& text)
{
    return quote + QString(text).replace(quote, QString(2, quote)) + quote;
}

}  // namespace

QString quotedIdentifier(const QString& name) { return quotedWith(u'"', name); }

QString quotedText(const QString& text) { return quotedWith(u'\'', text); }

}  // namespace dbengine
