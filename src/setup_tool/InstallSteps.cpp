/*
 * Computes, without any window, the registry entries, volume lists, free space and paths that the
 * set-up tool needs to install and remove the engine. Each registry call opens its own
 * RegistryStore on registryPath(), always under the local-machine root. Volumes and free space
 * come from one VolumeSource held in a function-local static. When its functions are empty, the
 * mounted volumes and QStorageInfo are used instead.
 */
#include "InstallSteps.h"

#include "platform/Registry.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QStorageInfo>

namespace kalmiset {

namespace {

const RegistryStore::Root kRoot = RegistryStore::LocalMachine;

VolumeSource& volumeSource()
{
    static VolumeSource source;
    return source;
}

qint64 systemBytesAvailable(const QString& mountPoint)
{
    const QStorageInfo s(mountPoint);
    // Gives -1 when the mount point is invalid or not ready, which freeUnits reports as 0.
    return s.isValid() && s.isReady() ? s.bytesAvailable() : -1;
}

}  // namespace

QString registryPath() { return RegistryStore::defaultPath(); }

bool ZapisDoRegistru(const QString& key, const QString& valueName, QString& data)
{
    RegistryStore store(registryPath());
    if (!store.createKey(kRoot, key))
        return false;
    // An empty value is stored as one blank, and the caller's variable is changed to match.
    if (data.isEmpty())
        data = QStringLiteral(" ");
    return store.setString(kRoot, key, valueName, data);
}

ServerAlias serverAlias(const QString& serverName)
{
    const QString name = serverName.trimmed();
    QString host = name;
    int port = kDefaultServerPort;
    // Only the text after the last colon is tried as a port. "srv:6000" gives host "srv" and data
    // "DBMSSOCN,srv,6000". "srv:x" keeps "srv:x" as the host and uses port 5432.
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int typed = name.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = typed;
            host = name.left(colon);
        }
    }
    return {host, QStringLiteral("DBMSSOCN,") + host + QLatin1Char(',') + QString::number(port)};
}

bool removeEngineKeys()
{
    RegistryStore store(registryPath());
    const bool server = store.deleteKey(kRoot, QLatin1String(kServerKey));
    const bool engine = store.deleteKey(kRoot, QLatin1String(kEngineKey));
    // Both deletions run before the results are combined, so the second key is tried even when the
    // first fails.
    return server && engine;
}

QString installedVersion()
{
    RegistryStore store(registryPath());
    const QString key = QLatin1String(kVersionKey);
    const auto current = store.value(kRoot, key, QStringLiteral("CurrentVersion"));
    if (!current)
        return {};
    const auto servicePack = store.value(kRoot, key, QStringLiteral("CSDVersion"));
    return servicePack ? servicePack->toString() : current->toString();
}

void setVolumeSource(VolumeSource source) { volumeSource() = std::move(source); }

QStringList installableVolumes()
{
    const QList<Volume> volumes = volumeSource().volumes ? volumeSource().volumes() : volumes::mounted();
    QStringList list;
    for (const Volume& v : volumes) {
        // A mount point listed twice is kept only once, at its first place.
        if (v.ready && !v.readOnly && !volumes::isPseudoFileSystem(v.fileSystem) && !list.contains(v.mountPoint))
            list << v.mountPoint;
    }
    return list;
}

QString volumeHolding(const QStringList& list, const QString& path) { return volumes::holding(list, path); }

int freeUnits(qint64 bytes)
{
    constexpr qint64 kUnit = 1024000;
    if (bytes <= 0)
        return 0;
    qint64 units = bytes / kUnit;
    const qint64 rest = bytes % kUnit;
    // Halves round to even. 1,536,000 bytes give 1 unit with a rest of 512,000; that is exactly
    // half and the count is odd, so the result is 2. 512,000 bytes give 0.
    if (2 * rest > kUnit || (2 * rest == kUnit && units % 2 == 1))
        ++units;
    return int(qMin<qint64>(units, std::numeric_limits<int>::max()));
}

int VolneMistoMB(const QString& mountPoint)
{
    const qint64 bytes = volumeSource().bytesAvailable ? volumeSource().bytesAvailable(mountPoint)
                                                       : systemBytesAvailable(mountPoint);
    return freeUnits(bytes);
}

QString joinMountAndFolder(const QString& mountPoint, const QString& folder)
{
    QString mount = mountPoint;
    // Slashes are stripped at the seam, so "/mnt/d/" and "/app" give "/mnt/d/app", and the root
    // "/" with "app" gives "/app".
    while (mount.endsWith(QLatin1Char('/')))
        mount.chop(1);
    QString rest = folder;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return mount + QLatin1Char('/') + rest;
}

QString folderBelowMount(const QString& mountPoint, const QString& path)
{
    const QString mount = QDir::cleanPath(mountPoint);
    const QString target = QDir::cleanPath(path);
    if (target == mount)
        return {};
    // The path is taken to lie below the mount, and only the mount's length is cut off:
    // "/mnt/d/app" under "/mnt/d" gives "/app". Under "/" the cleaned path is returned whole.
    return mount == QLatin1String("/") ? target : target.mid(mount.size());
}

QString findSetupProgram(const QString& folder)
{
    // An empty folder means the root. The returned name keeps the casing found on disk.
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.compare(QLatin1String(kSetupProgramName), Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

}  // namespace kalmiset
