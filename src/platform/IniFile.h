#pragma once
#include <QString>

// Private-profile files: [sections], key=value lines; names compared without regard to case,
// blanks around keys and values trimmed, every other line kept as it is.
namespace ini {

QString readValue(const QString& path, const QString& section, const QString& key, const QString& defaultValue);

// Creates the file, the section or the key when missing; false when the file cannot be written
// or is marked read-only.
bool writeValue(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace ini
