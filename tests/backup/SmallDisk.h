#pragma once
#include "support/TempFolder.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

// This test process in a mount namespace of its own, whose mounts no other process sees: 0, or
// the system error number when it cannot have one.
inline int privateMountNamespace()
{
    static const int privateMounts = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    }();
    return privateMounts;
}

// A folder on a file system of its own, a few pages in size, mounted in a mount namespace of this
// test process alone: a disk that runs out of room, or a read-only one, as the machine gives
// them. Mounting needs the right to (the tests run as root); mounted() says whether it worked.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (const int privateMounts = privateMountNamespace(); privateMounts != 0) {
            why_ = QString::fromLocal8Bit(std::strerror(privateMounts));
            return;
        }
        mounted_ = mountWith(0, bytes);
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }   // when it is not mounted
    QString path() const { return folder_.path(); }

    // The same disk with another size, its files kept.
    bool resize(qint64 bytes) { return mountWith(MS_REMOUNT, bytes); }
    bool makeReadOnly() { return mountWith(MS_REMOUNT | MS_RDONLY, size_); }

private:
    bool mountWith(unsigned long flags, qint64 bytes)
    {
        size_ = bytes;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", flags, options.constData()) == 0)
            return true;
        why_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    TempFolder folder_;
    qint64 size_ = 0;
    bool mounted_ = false;
    QString why_;
};

// A file that cannot be written while its folder can: the file mounted read-only on itself, in the
// test process's own mount namespace, as a write-protected file is even to root.
class WriteProtectedFile {
public:
    explicit WriteProtectedFile(const QString& path) : path_(QFile::encodeName(path))
    {
        if (const int privateMounts = privateMountNamespace(); privateMounts != 0) {
            why_ = QString::fromLocal8Bit(std::strerror(privateMounts));
            return;
        }
        if (::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        bound_ = true;
        if (::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            why_ = QString::fromLocal8Bit(std::strerror(errno));
        else
            mounted_ = true;
    }
    ~WriteProtectedFile()
    {
        if (bound_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    WriteProtectedFile(const WriteProtectedFile&) = delete;
    WriteProtectedFile& operator=(const WriteProtectedFile&) = delete;

    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }

private:
    QByteArray path_;
    bool bound_ = false;
    bool mounted_ = false;
    QString why_;
};

// Ends the test when disk is not mounted: skipped, with the reason.
#define REVIZE_REQUIRE_SMALL_DISK(disk)                                                       \
    if (!(disk).mounted()) {                                                                \
        GTEST_SKIP() << "no file system of its own can be mounted: " << (disk).why().toStdString(); \
    }
