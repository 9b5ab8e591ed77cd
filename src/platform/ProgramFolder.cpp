/*
 * Gives the program's folder, or a folder set in its place, and paths of files inside it.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace programfolder {

namespace {
QString& overridden()
{
    static QString folder;
    return folder;
}
}  // namespace

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    // Before any application object exists, the current directory is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString file(const QString& name) { return path() + QLatin1Char('/') + name; }

void setOverride(const QString& folder)
{
    QString f = QDir::cleanPath(folder);
    overridden() = folder.isEmpty() ? QString() : f;
}

}  // namespace programfolder
