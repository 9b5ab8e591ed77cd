#pragma once
#include "support/TempFolder.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

// A folder on a file system of its own, a few pages in size, mounted in a mount namespace of this
// test process alone: a disk that runs out of room, or a read-only one, as the machine gives
// them. Mounting needs the right to (the tests run as root); mounted() says whether it worked.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        static const int privateMounts = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return errno;
            return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        }();
        if (privateMounts != 0) {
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

// Ends the test when disk is not mounted: skipped, with the reason.
#define REVIZE_REQUIRE_SMALL_DISK(disk)                                                       \
    if (!(disk).mounted()) {                                                                \
        GTEST_SKIP() << "no file system of its own can be mounted: " << (disk).why().toStdString(); \
    }
