#pragma once
#include <QByteArray>
#include <QString>

namespace filereplace {

// True when the file exists and carries no write permission for its owner. Such a file is
// never written, whoever runs the program (a read-only mark holds for an administrator too).
bool isMarkedReadOnly(const QString& path);

// Replaces the file's content in one step (a crash leaves the old or the new content).
// False when the file is marked read-only or cannot be written.
bool replaceContent(const QString& path, const QByteArray& content);

}  // namespace filereplace
