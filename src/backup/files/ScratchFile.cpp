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

// A path for a new scratch file of stem in folder, without its suffix.
QString newScratchBase(const QString& folder, const QString& stem)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2").arg(stem, QUuid::createUuid().toString(QUuid::Id128)));
}

// The file at a path while a new file takes that path: kept under a second name of ours, locked as
// a scratch file being written is and only then given our name, so that no clean-up takes it and
// it can be put back.
class PreviousFile {
public:
    PreviousFile(const QString& path, const QString& keptBase)
    {
        const QString unlocked = keptBase + kUnlockedScratchSuffix;
        const QByteArray first = QFile::encodeName(unlocked);
        if (::link(QFile::encodeName(path).constData(), first.constData()) != 0)
            return;   // no file there, or a file system without links: nothing to put back
        fd_ = ::open(first.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0 && renameNoReplace(unlocked, keptBase + kScratchSuffix)) {
            kept_ = keptBase + kScratchSuffix;
            return;
        }
        ::unlink(first.constData());
    }
    PreviousFile(const PreviousFile&) = delete;
    PreviousFile& operator=(const PreviousFile&) = delete;
    ~PreviousFile()
    {
        if (!kept_.isEmpty())
            ::unlink(QFile::encodeName(kept_).constData());
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Puts the file back at path, over whatever took it; false when none was kept.
    bool putBack(const QString& path)
    {
        if (kept_.isEmpty() || std::rename(QFile::encodeName(kept_).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        kept_.clear();
        return true;
    }

private:
    QString kept_;
    int fd_ = -1;
};

}  // namespace

// Our scratch files of stem in folder that no writer holds.
void removeUnlockedScratchFiles(const QString& folder, const QString& stem)
{
    for (const QString& path : scratchFileNames(folder, stem))
        scratchWriter(path, [&] { dbengine::removeSqliteFile(path); });
}

ScratchFile::ScratchFile(const QString& folder, const QString& stem) : stem_(stem)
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
    // Until the new file stands, the previous one keeps a name of ours and goes with it.
    PreviousFile previous(finalPath, newScratchBase(QFileInfo(path_).absolutePath(), stem_));
    if (std::rename(from.constData(), to.constData()) != 0)
        failFileWrite(finalPath, QStringLiteral("zapsat"), errno);
    if (stands()) {
        placed_ = true;
        return;
    }
    // The user was told that the backup stalled: the folder keeps what it held.
    if (!previous.putBack(finalPath))
        std::rename(to.constData(), from.constData());
}

QString ScratchFile::moveToNewName(const NewFileName& name, const std::function<bool()>& stands)
{
    for (int n = 1;; ++n) {
        const QString path = name.candidate(n);
        if (renameNoReplace(path_, path)) {
            placed_ = stands();
            // The user was told that the work stalled: no file the user was not told of stays.
            if (!placed_)
                std::rename(QFile::encodeName(path).constData(), QFile::encodeName(path_).constData());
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
    const QString base = newScratchBase(folder, stem);
    const QString unlocked = base + kUnlockedScratchSuffix;
    path_ = base + kScratchSuffix;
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
