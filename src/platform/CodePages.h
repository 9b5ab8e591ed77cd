#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// The two Windows code pages the program reads and writes.
namespace codepages {

// One character of code page 1250 or 1252 (any other number reads as 1250) as Unicode.
QChar fromWindows(int codePage, unsigned char byte);

// The text in code page 1250; a character it cannot hold becomes "?".
QByteArray toWindows1250(const QString& text);
// The same, appended to out.
void appendWindows1250(QByteArray& out, QStringView text);

}  // namespace codepages
