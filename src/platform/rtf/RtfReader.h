#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

// A small reader of the RTF our documents use: paragraphs and their alignment, bold, italic,
// underline, font sizes, line breaks and tabs, characters as \'xx (code page 1250 unless the
// document names 1252) and \uN. Pictures, tables of fonts, colours and styles are skipped.
namespace rtf {

// Replaces the document's content. False (with the reason) when the data is not RTF.
// operations, when given, receives the reader's work: bytes read, characters and paragraphs
// written, and the paragraph settings (each tab stop one) applied.
bool read(const QByteArray& data, QTextDocument* document, QString* error = nullptr, qint64* operations = nullptr);

// Reads the file; false when it cannot be read or is not RTF.
bool readFile(const QString& path, QTextDocument* document, QString* error = nullptr);

}  // namespace rtf
