/*
 * Lists mounted volumes through QStorageInfo, filters them down to the ones worth browsing, and
 * finds which volume in a given list holds a path.
 */
#include "Volumes.h"

#include <QDir>
#include <QStorageInfo>

namespace volumes {

QList<Volume> mounted()
{
    QList<Volume> list;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        list.append({s.rootPath(), QString::fromLatin1(s.fileSystemType()), s.isValid() && s.isReady(), s.isReadOnly()});
    return list;
}

bool isPseudoFileSystem(const QString& type)
{
    static const QStringList kPseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),      QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("tmpfs"),      QStringLiteral("ramfs"),
        QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),    QStringLiteral("securityfs"),
        QStringLiteral("debugfs"),    QStringLiteral("tracefs"),    QStringLiteral("pstore"),
        QStringLiteral("bpf"),        QStringLiteral("configfs"),   QStringLiteral("fusectl"),
        QStringLiteral("mqueue"),     QStringLiteral("hugetlbfs"),  QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"), QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("squashfs"),   QStringLiteral("iso9660")};
    return kPseudo.contains(type, Qt::CaseInsensitive);
}

QStringList browsable()
{
    QStringList list;
    for (const Volume& v : mounted())
        if (v.ready && !isPseudoFileSystem(v.fileSystem) && !list.contains(v.mountPoint))
            list << v.mountPoint;
    return list;
}

QString holding(const QStringList& volumes, const QString& path)
{
    const QString target = QDir::cleanPath(path);
    QString best;
    for (const QString& v : volumes) {
        const QString mount = QDir::cleanPath(v);
        // Root holds every path; the slash check keeps "/home" from holding "/homework".
        const bool holds = mount == QLatin1String("/") || target == mount
                        || target.startsWith(mount + QLatin1Char('/'));
        // The longest cleaned mount point wins: with "/", "/home" and "/home/a/b", the path
        // "/home/a/x" gives "/home". On equal length the earlier one stays, and the entry is
        // returned as given, uncleaned.
        if (holds && (best.isEmpty() || mount.size() > QDir::cleanPath(best).size()))
            best = v;
    }
    return best;
}

}  // namespace volumes
