/*
 * Replaces a file's whole content through QSaveFile, which writes a temporary file and renames it
 * over the target on commit. Files whose owner has no write permission are refused first.
 */
#include "FileReplace.h"

#include <QFileInfo>
#include <QSaveFile>

namespace filereplace {

bool isMarkedReadOnly(const QString& path)
{
    const QFileInfo info(path);
    // A file that does not exist is not read-only, so replaceContent may create it.
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool replaceContent(const QString& path, const QByteArray& content)
{
    return replaceContent(path, [&](QIODevice& file) { file.write(content); });
}

bool replaceContent(const QString& path, const std::function<void(QIODevice&)>& write)
{
    if (isMarkedReadOnly(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // If write throws, commit is never reached; QSaveFile's destructor then discards the temporary
    // file and the target is left untouched.
    write(file);
    return file.commit();
}

}  // namespace filereplace
