#include "ScratchFile.h"

#include "RestoreFailures.h"
#include "database/engine/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

const QString kScratchSuffix = QStringLiteral(".tmp");
// A scratch file before it is locked and given its name.
const QString kUnlockedScratchSuffix = QStringLiteral(".new");
constexpr int kScratchAttempts = 3;

// Renames only when nothing has the name yet; false with errno EEXIST when something has.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a link never replaces either.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

// The paths under the names of our scratch files of stem in folder, also those a writer killed
// before it locked them left under their first name.
QStringList scratchFileNames(const QString& folder, const QString& stem)
{
    const QRegularExpression name(QStringLiteral("^\\.%1\\.[0-9a-f]{32}(?:%2|%3)$")
                                      .arg(QRegularExpression::escape(stem), QRegularExpression::escape(kScratchSuffix),
                                           QRegularExpression::escape(kUnlockedScratchSuffix)));
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (name.match(info.fileName()).hasMatch())
            paths << info.absoluteFilePath();
    return paths;
}

enum class ScratchWriter { Gone, Writing, NoScratchFile };

// Whether the writer of the scratch file at path still writes it: a scratch file that is being
// written is locked by its writer. whenGone runs while the file is locked against any other.
// Only a regular file that is no link is one: a pipe or a device under such a name is never
// waited for, a link's target never touched.
ScratchWriter scratchWriter(const QString& path, const std::function<void()>& whenGone = {})
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ScratchWriter::NoScratchFile;
    ScratchWriter writer = ScratchWriter::NoScratchFile;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            writer = ScratchWriter::Gone;
            if (whenGone)
                whenGone();
        } else if (errno == EWOULDBLOCK) {
            writer = ScratchWriter::Writing;
        }
    }
    ::close(fd);
    return writer;
}

}  // namespace

// Our scratch files of stem in folder that no writer holds.
void removeUnlockedScratchFiles(const QString& folder, const QString& stem)
{
    for (const QString& path : scratchFileNames(folder, stem))
        scratchWriter(path, [&] { dbengine::removeSqliteFile(path); });
}

ScratchFile::ScratchFile(const QString& folder, const QString& stem)
{
    // A clean-up that takes the new file before it is locked leaves nothing to rename: make it again.
    for (int attempt = 1; !tryCreate(folder, stem); ++attempt)
        if (errno != ENOENT || attempt == kScratchAttempts)
            failFileWrite(path_, QStringLiteral("vytvořit"), errno);
}

ScratchFile::~ScratchFile()
{
    if (!placed_)
        dbengine::removeSqliteFile(path_);
    ::close(fd_);
}

void ScratchFile::putInPlace(const QString& finalPath, const std::function<bool()>& stands)
{
    // One at a time in the process: a placement taken back never takes back another's.
    static std::mutex* const placing = new std::mutex;   // a helper may still place while the program exits
    const std::lock_guard one(*placing);
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(finalPath);
    // Exchanged, the previous file keeps our name and goes with this; a file system without the
    // exchange, or no previous file, takes a rename.
    const bool exchanged = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
    if (!exchanged && std::rename(from.constData(), to.constData()) != 0)
        failFileWrite(finalPath, QStringLiteral("zapsat"), errno);
    if (stands()) {
        placed_ = !exchanged;
        return;
    }
    // The user was told that the backup stalled: the folder keeps what it held.
    if (exchanged)
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    else
        std::rename(to.constData(), from.constData());
}

QString ScratchFile::moveToNewName(const NewFileName& name)
{
    for (int n = 1;; ++n) {
        const QString path = name.candidate(n);
        if (renameNoReplace(path_, path)) {
            placed_ = true;
            return path;
        }
        if (errno != EEXIST)
            failFileWrite(path, QStringLiteral("zapsat"), errno);
    }
}

// Made and locked under a name of its own, then given ours: the clean-up finds it unlocked
// under ours only once its writer is gone. False with errno set when it failed.
bool ScratchFile::tryCreate(const QString& folder, const QString& stem)
{
    const QString name = QStringLiteral(".%1.%2").arg(stem, QUuid::createUuid().toString(QUuid::Id128));
    const QString unlocked = QDir(folder).filePath(name + kUnlockedScratchSuffix);
    path_ = QDir(folder).filePath(name + kScratchSuffix);
    fd_ = ::open(QFile::encodeName(unlocked).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return false;
    if (::flock(fd_, LOCK_EX) == 0 && renameNoReplace(unlocked, path_))
        return true;
    const int why = errno;
    QFile::remove(unlocked);
    ::close(fd_);
    fd_ = -1;
    errno = why;
    return false;
}

bool restoreUnderWay(const QString& folder)
{
    const QStringList paths = scratchFileNames(folder, QLatin1String(kRestoreScratchStem));
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString& path) { return scratchWriter(path) == ScratchWriter::Writing; });
}

}  // namespace backup
