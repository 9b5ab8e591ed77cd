#pragma once
#include "platform/Volumes.h"
#include <QList>
#include <QString>
#include <functional>

// What the set-up tool computes for the engine's installation and removal, without windows.
namespace kalmiset {

// Keys of the engine in our registry store (root HKEY_LOCAL_MACHINE).
inline constexpr char kServerKey[] = "SOFTWARE\\Microsoft\\MSSQLServer";
inline constexpr char kEngineKey[] = "SOFTWARE\\Microsoft\\MSDE";
inline constexpr char kAliasKey[] = "Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo";
inline constexpr char kVersionKey[] = "SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\CurrentVersion";
inline constexpr char kSetupProgramName[] = "MSDEx86.exe";
inline constexpr char kSetupIssName[] = "setup.iss";
inline constexpr char kSetupSection[] = "SetupTypeSQL-0";
inline constexpr int kDefaultServerPort = 5432;
inline constexpr int kRequiredMB = 90;

QString registryPath();

// Creates or opens the key and writes one string value; empty data becomes " ", in the
// caller's variable too. False when the store could not be written.
bool ZapisDoRegistru(const QString& key, const QString& valueName, QString& data);

// The client alias of a network server ("host" or "host:port", trimmed): the value is named
// by the host as typed, its data "DBMSSOCN,host,port" with the typed port, else 5432.
struct ServerAlias {
    QString valueName;
    QString data;
};
ServerAlias serverAlias(const QString& serverName);

// Removes the engine's two keys with everything under them; true when neither is left.
bool removeEngineKeys();

// The installed engine's version to name in the question: "CSDVersion" when present, else
// "CurrentVersion"; empty when no "CurrentVersion" is recorded.
QString installedVersion();

// Volumes the engine may go to, and the space on them. Tests replace the source.
using Volume = volumes::Volume;
struct VolumeSource {
    std::function<QList<Volume>()> volumes;
    std::function<qint64(const QString& mountPoint)> bytesAvailable;   // negative: unknown
};
void setVolumeSource(VolumeSource source);   // empty functions: the real system

// Mounted, ready, writable volumes without pseudo file systems, in mount order.
QStringList installableVolumes();
// The volume among them that holds path (the longest mount point above it); empty when none.
QString volumeHolding(const QStringList& volumes, const QString& path);
// Free space for the user in units of 1,024,000 bytes, halves to even; 0 when unknown.
int VolneMistoMB(const QString& mountPoint);
int freeUnits(qint64 bytes);
// Mount point and folder joined with one "/".
QString joinMountAndFolder(const QString& mountPoint, const QString& folder);
// The folder below the mount point with a leading "/" (the mount itself gives "").
QString folderBelowMount(const QString& mountPoint, const QString& path);

// The name under which the folder holds the setup program (case ignored); empty when none.
QString findSetupProgram(const QString& folder);

}  // namespace kalmiset
