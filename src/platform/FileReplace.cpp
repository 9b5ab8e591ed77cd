#include "FileReplace.h"

#include <QFileInfo>
#include <QSaveFile>

namespace filereplace {

bool isMarkedReadOnly(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool replaceContent(const QString& path, const QByteArray& content)
{
    if (isMarkedReadOnly(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

}  // namespace filereplace
