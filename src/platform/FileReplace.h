#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace filereplace {

// True when the file exists and carries no write permission for its owner. Such a file is
// never written, whoever runs the program (a read-only mark holds for an administrator too).
bool isMarkedReadOnly(const QString& path);

// Replaces the file's content in one step (a crash leaves the old or the new content).
// False when the file is marked read-only or cannot be written.
bool replaceContent(const QString& path, const QByteArray& content);
// The same with the content that write puts into the device; when write raises, the old
// content stays and the exception goes on.
bool replaceContent(const QString& path, const std::function<void(QIODevice&)>& write);

}  // namespace filereplace
