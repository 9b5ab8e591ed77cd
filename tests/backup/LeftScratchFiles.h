#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

// What a backup or a restore killed midway leaves in the folders it writes to: its scratch files
// under each of the program's names, a whole copy of the data each. Beside them the files of a
// user that only look like them, and a scratch file whose writer is still at work (locked), which
// must stay. Whatever is left when this ends is removed: the machine's temporary folder is shared.
class LeftScratchFiles {
public:
    explicit LeftScratchFiles(const QStringList& folders)
    {
        for (const QString& folder : folders) {
            for (const char* stem : {"revize.dat", "pred_obnovou", "obnova"}) {
                for (const char* suffix : {".tmp", ".new"})
                    ours_ << plant(folder, QStringLiteral(".%1.%2%3").arg(QLatin1String(stem), id(), QLatin1String(suffix)));
            }
            for (const QString& name : {QStringLiteral(".revize.dat.moje.tmp"), QStringLiteral("revize.dat.%1.tmp").arg(id()),
                                        QStringLiteral(".revize.dat.%1.tmp.zaloha").arg(id()),
                                        QStringLiteral(".obnova.%1.TMP").arg(id())})
                others_ << plant(folder, name);
            const QString writing = plant(folder, QStringLiteral(".revize.dat.%1.tmp").arg(id()));
            others_ << writing;
            const int fd = ::open(QFile::encodeName(writing).constData(), O_RDWR | O_CLOEXEC);
            EXPECT_EQ(::flock(fd, LOCK_EX), 0);
            locks_ << fd;
        }
    }
    ~LeftScratchFiles()
    {
        for (const int fd : locks_)
            ::close(fd);
        for (const QString& path : ours_ + others_)
            QFile::remove(path);
    }
    LeftScratchFiles(const LeftScratchFiles&) = delete;
    LeftScratchFiles& operator=(const LeftScratchFiles&) = delete;

    // The program's own scratch files that are still there.
    QStringList oursLeft() const { return existing(ours_, true); }
    // The user's files and the locked scratch file that are gone.
    QStringList othersGone() const { return existing(others_, false); }

private:
    static QString id() { return QUuid::createUuid().toString(QUuid::Id128); }

    static QString plant(const QString& folder, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("SQLite format 3") > 0) << path.toStdString();
        return path;
    }

    static QStringList existing(const QStringList& paths, bool exists)
    {
        QStringList found;
        for (const QString& path : paths)
            if (QFileInfo::exists(path) == exists)
                found << path;
        return found;
    }

    QStringList ours_;
    QStringList others_;
    QList<int> locks_;
};
