/*
 * Gathers the computer facts that the error log prints, as texts, from Qt, the password database,
 * /proc/meminfo and statvfs. readSystem fills each field from these sources. current returns
 * either that or what a provider installed through setProvider gives, and the provider lives in a
 * function-local static.
 */
#include "SystemInfo.h"
#include "CzechFormat.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

#include <sys/statvfs.h>
#include <unistd.h>
#include <pwd.h>

namespace sysinfo {

namespace {

QString userName()
{
    // The effective user's account name; the USER variable stands in when there is no entry.
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString osText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" Version ") + QSysInfo::kernelVersion()
        + QStringLiteral(", Build ") + QSysInfo::buildCpuArchitecture();
}

QString processorText()
{
    return QStringLiteral("No of Processors: ") + QString::number(QThread::idealThreadCount())
        + QStringLiteral(";Processor Type: ") + QSysInfo::currentCpuArchitecture() + QStringLiteral("\r\n");
}

// Kilobyte values of /proc/meminfo.
QMap<QString, qlonglong> memInfo()
{
    QMap<QString, qlonglong> values;
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    // A line such as "MemTotal:   16318080 kB" yields MemTotal with 16318080; lines without a
    // colon are skipped.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            values.insert(QString::fromLatin1(line.left(colon)), line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong());
    }
    return values;
}

QString memoryText()
{
    const auto m = memInfo();
    // A missing entry reads as 0.
    const qlonglong total = m.value(QStringLiteral("MemTotal"));
    const qlonglong avail = m.value(QStringLiteral("MemAvailable"));
    const qlonglong swapTotal = m.value(QStringLiteral("SwapTotal"));
    const qlonglong swapFree = m.value(QStringLiteral("SwapFree"));
    // Whole percent, truncated: 16000000 total and 4000000 available give 75; no total gives 0.
    const qlonglong load = total > 0 ? (100 * (total - avail)) / total : 0;
    const auto line = [](const char* label, qlonglong kb) {
        // Each line is the label, the grouped kilobytes, K and CR LF.
        return QString::fromUtf8(label) + czech::groupedThousands(kb) + QStringLiteral("K\r\n");
    };
    return line("Total Physical Memory: ", total) + line("Available Physical Memory: ", avail)
        + QStringLiteral("Percentage of Memory in use: ") + QString::number(load) + QStringLiteral("%\r\n")
        + line("Maximum Paging File Size: ", swapTotal) + line("Kilobytes Avaiable in Paging File: ", swapFree)
        + line("Total Virtual Memory: ", total + swapTotal) + line("Available Virtual Memory: ", avail + swapFree);
}

QString volumeSerial(const QString& folder)
{
    struct statvfs st {};
    if (statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return {};
    // The file-system id from statvfs in capital hexadecimal; empty when statvfs fails.
    return QString::number(qulonglong(st.f_fsid), 16).toUpper();
}

Provider& provider()
{
    // Empty until setProvider installs one.
    static Provider installed;
    return installed;
}

}  // namespace

SystemInfo readSystem(const QString& programFolder)
{
    SystemInfo info;
    info.computerName = QSysInfo::machineHostName();
    info.userName = userName();
    info.osText = osText();
    info.processorText = processorText();
    info.memoryText = memoryText();
    const QStorageInfo storage(programFolder);
    // Whole mebibytes, truncated; empty when the folder's volume cannot be read.
    info.freeSpaceMB = storage.isValid() ? QString::number(storage.bytesAvailable() / (1024 * 1024)) : QString();
    info.systemFolder = QStringLiteral("/usr/lib");
    info.tempFolder = QDir::tempPath() + QLatin1Char('/');
    info.volumeSerial = volumeSerial(programFolder);
    return info;
}

void setProvider(Provider p) { provider() = std::move(p); }

SystemInfo current(const QString& programFolder)
{
    // An empty provider means the real readings.
    return provider() ? provider()(programFolder) : readSystem(programFolder);
}

}  // namespace sysinfo
