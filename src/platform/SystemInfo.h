#pragma once
#include <QString>
#include <functional>

// What the error log reports about this computer. Each text is empty when it cannot be read.
struct SystemInfo {
    QString computerName;
    QString userName;
    QString osText;
    QString processorText;   // ends with CR LF
    QString memoryText;      // seven lines, each ending with CR LF
    QString freeSpaceMB;     // of the volume that holds the program
    QString systemFolder;
    QString tempFolder;      // ends with "/"
    QString volumeSerial;    // hexadecimal, capitals, no leading zeros
};

namespace sysinfo {

// Reads the real system; programFolder picks the volume for free space and serial number.
SystemInfo readSystem(const QString& programFolder);

// Replaceable source, so tests can fix the values.
using Provider = std::function<SystemInfo(const QString& programFolder)>;
void setProvider(Provider provider);  // an empty provider restores the real system
SystemInfo current(const QString& programFolder);

}  // namespace sysinfo
