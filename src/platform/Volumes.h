#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The mounted volumes of the computer, as drive lists offer them.
namespace volumes {

struct Volume {
    QString mountPoint;
    QString fileSystem;
    bool ready = true;
    bool readOnly = false;
};

// Every mounted volume, in mount order.
QList<Volume> mounted();

// Kernel and memory file systems, which hold no files of the user.
bool isPseudoFileSystem(const QString& type);

// The mount points of the ready volumes with files of the user, read-only ones too.
QStringList browsable();

// The volume among these that holds path (the longest mount point above it); empty when none.
QString holding(const QStringList& volumes, const QString& path);

}  // namespace volumes
