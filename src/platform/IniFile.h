#pragma once
#include <QString>

// Private-profile files: [sections], key=value lines; names compared without regard to case,
// blanks around keys and values trimmed, every other line kept as it is.
namespace ini {

// Larger than any real configuration file; a bigger one is not read.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// Readable: a regular file of at most kMaxFileSize bytes, not UTF-16 (by its byte-order mark).
// Unreadable: anything else that exists (a folder, a pipe, a device, a larger file, no rights).
enum class FileState { Missing, Readable, Unreadable };
FileState fileState(const QString& path);

// The default also when the file is missing or unreadable.
QString readValue(const QString& path, const QString& section, const QString& key, const QString& defaultValue);

// Creates the file, the section or the key when missing; false when the file cannot be written,
// is marked read-only or is unreadable (it is then left as it is).
bool writeValue(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace ini
