#pragma once
#include <QString>

// Extracts one member of a ZIP archive into a folder; 0 on success, otherwise an error code.
// An existing file is replaced only when the user answers Yes.
qint16 Rozbal_ZIP(const QString& archivePath, const QString& memberName, const QString& targetFolder);
