#include "BackupEngine.h"

#include "BackupCopy.h"
#include "BackupEngineInternal.h"
#include "BackupMedium.h"
#include "WholeBackup.h"
#include "database/connection/Connection.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/Schema.h"
#include "platform/BusyPulse.h"
#include "platform/Clock.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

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

std::function<void()> beforeSafetyCopy;
std::function<void()> beforePlacing;

namespace {

// An empty folder would name revize.dat in whatever the current folder is. The folder is looked
// at through a medium that tells a stall by stalled.
void requireFolder(const QString& folder, const QString& stalled)
{
    if (folder.trimmed().isEmpty() || !BackupMedium(stalled).run([folder] { return QFileInfo(folder).isDir(); }))
        fail(QStringLiteral("Složka %1 neexistuje.").arg(messagetext::shortenedOutsideText(folder)));
}

// The backup file as a restore finds it, looked at through a medium that tells a stall by stalled.
void requireBackupFile(const QString& file, const QString& stalled)
{
    enum class Found { File, NonRegular, Nothing };
    const Found found = BackupMedium(stalled).run([file] {
        if (dbengine::isNonRegularFile(file))
            return Found::NonRegular;
        return QFileInfo(file).isFile() ? Found::File : Found::Nothing;
    });
    if (found == Found::NonRegular)
        fail(QStringLiteral("Záloha %1 není běžný soubor.").arg(file));
    if (found == Found::Nothing)
        fail(QStringLiteral("Záloha %1 neexistuje.").arg(file));
}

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

// Our scratch files in folder that no writer holds.
void removeUnlockedScratchFiles(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    for (const char* stem : {kBackupFileName, kSafetyCopyStem, kRestoreScratchStem})
        for (const QString& path : scratchFileNames(folder, QLatin1String(stem)))
            scratchWriter(path, [&] { dbengine::removeSqliteFile(path); });
}

// The same in each of folders, through a medium of its own that tells a stall by stalled(folder).
void removeScratchFilesThroughMedia(const QStringList& folders, const std::function<QString(const QString&)>& stalled)
{
    for (const QString& folder : folders) {
        if (!folder.trimmed().isEmpty())
            BackupMedium(stalled(folder)).run([folder] { removeUnlockedScratchFiles(folder); });
    }
}

// Writes bytes at the end of the medium's file out, named path.
void writeToMedium(BackupMedium& medium, int out, QByteArrayView bytes, const QString& path)
{
    if (const SystemResult written = medium.write(out, bytes); written.value < 0)
        failFileWrite(path, QStringLiteral("zapsat"), written.error);
}

// A scratch file of ours made on a medium, and its descriptor there, open for writing.
struct ScratchOnMedium {
    ScratchFile& file;
    int out;
};

ScratchOnMedium openScratch(BackupMedium& medium, const QString& folder, const char* stem)
{
    ScratchFile& file = medium.make<ScratchFile>(folder, QString::fromLatin1(stem));
    const SystemResult opened = medium.open(file.path(), O_WRONLY | O_TRUNC);
    if (opened.value < 0)
        failFileWrite(file.path(), QStringLiteral("vytvořit"), opened.error);
    return {file, int(opened.value)};
}

// Writes the whole file from, a file of the machine's own, into to; each piece passes see first,
// which may change it.
void copyToMedium(const QString& from, BackupMedium& medium, const ScratchOnMedium& to,
                  const std::function<void(QByteArray&)>& see = {})
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(from, in.errorString()));
    for (QByteArray piece; !(piece = in.read(kBackupReadPieceBytes)).isEmpty();) {
        if (see)
            see(piece);
        writeToMedium(medium, to.out, piece, to.file.path());
    }
    if (in.error() != QFileDevice::NoError)
        fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(from, in.errorString()));
}

void closeScratch(BackupMedium& medium, const ScratchOnMedium& scratch)
{
    for (const SystemResult ended : {medium.sync(scratch.out), medium.close(scratch.out)})
        if (ended.value < 0)
            failFileWrite(scratch.file.path(), QStringLiteral("zapsat"), ended.error);
}

QString tellRestoreStorageFaults(const QString& folder, const QString& backupFile, bool backupFolder,
                                 const std::function<QString()>& restore)
{
    try {
        return restore();
    } catch (const dbengine::StorageFault& fault) {
        failRestoreStorage(fault, folder, backupFile, backupFolder);
    }
}

}  // namespace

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

QString timeStamp() { return appclock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")); }

void placeSealedBackup(const QString& built, const QString& folder, bool sqlite)
{
    BackupMedium medium(backupWriteStalled(folder));
    const ScratchOnMedium scratch = openScratch(medium, folder, kBackupFileName);
    QCryptographicHash digest(kBackupDigest);
    qint64 length = 0;
    copyToMedium(built, medium, scratch, [&](QByteArray& piece) {
        if (sqlite && length == 0 && piece.size() >= kHeadBytes)
            markSqliteBackup(piece);
        digest.addData(piece);
        length += piece.size();
    });
    writeToMedium(medium, scratch.out, backupTrailer(length, digest.result()), scratch.file.path());
    closeScratch(medium, scratch);
    medium.run([&file = scratch.file, final = backupFilePath(folder), stands = medium.commitment(), hook = beforePlacing] {
        if (hook)
            hook();
        file.putInPlace(final, stands);
    });
}

QString writeSafetyCopy(const NewFileName& name, const std::function<void(const QString&)>& write)
{
    ScratchFile scratch(QFileInfo(name.base).absolutePath(), QLatin1String(kSafetyCopyStem));
    write(scratch.path());
    return scratch.moveToNewName(name);
}

QString placeSafetyCopy(const NewFileName& name, const QString& stalled, const std::function<void(const QString&)>& write)
{
    const QString local = QDir::tempPath();
    const ScratchFile written(local, QLatin1String(kSafetyCopyStem));
    tellStorageFaults(local, {}, [&] { write(written.path()); });
    BackupMedium medium(stalled);
    const ScratchOnMedium scratch = openScratch(medium, QFileInfo(name.base).absolutePath(), kSafetyCopyStem);
    copyToMedium(written.path(), medium, scratch);
    closeScratch(medium, scratch);
    return medium.run([&file = scratch.file, name] { return file.moveToNewName(name); });
}

void removeSafetyCopy(const QString& safetyCopy, const QString& folder)
{
    try {
        BackupMedium(restoreWriteStalled(folder)).run([safetyCopy] { QFile::remove(safetyCopy); });
    } catch (const RuntimeError&) {
        // What the restore failed for is told; the copy stays.
    }
}

Target targetOf(const dbengine::ConnectionSettings& settings)
{
    Target t;
    t.settings = settings;
    if (t.settings.serverName.trimmed().isEmpty())
        t.settings.serverName = QStringLiteral("(local)");
    if (t.settings.database.trimmed().isEmpty())
        t.settings.database = QStringLiteral("revize");
    return t;
}

QString backupFilePath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kBackupFileName)); }

FailedWithSafetyCopy::FailedWithSafetyCopy(const QString& why, QString safetyCopy)
    : RuntimeError(kFailed, why, kEngineSource), safetyCopy_(std::move(safetyCopy))
{
}

FailedAfterReplacement::FailedAfterReplacement(const QString& why, QString safetyCopy)
    : RuntimeError(kFailed, why, kEngineSource), safetyCopy_(std::move(safetyCopy))
{
}

void backupDatabase(const Target& target, const QString& folder)
{
    const OneStallLimit oneLimit;
    requireFolder(folder, backupWriteStalled(folder));
    removeScratchFilesThroughMedia(scratchFileFolders(target.settings, folder), backupWriteStalled);
    if (dbengine::isEmbeddedServer(target.settings.serverName))
        backupSqlite(target, folder);
    else
        backupPostgres(target, folder);
}

QString restoreDatabase(const Target& target, const QString& folder)
{
    const OneStallLimit oneLimit;
    const QString file = backupFilePath(folder);
    requireFolder(folder, restoreReadStalled(file));
    requireBackupFile(file, restoreReadStalled(file));
    waitUntilStill(file, target.tellWait);
    removeScratchFilesThroughMedia(scratchFileFolders(target.settings, folder), restoreWriteStalled);
    // The scratch files and safety copies go beside the data file, or into the backup folder.
    if (dbengine::isEmbeddedServer(target.settings.serverName)) {
        const QString dataFolder = QFileInfo(target.settings.embeddedFile).absolutePath();
        return tellRestoreStorageFaults(dataFolder, file, false, [&] { return restoreSqlite(target, folder); });
    }
    return tellRestoreStorageFaults(folder, file, true, [&] { return restorePostgres(target, folder); });
}

void requireRestorableLive(const QSqlDatabase& db, const QString& live)
{
    if (sqlite3* handle = dbengine::sqliteHandle(db)) {
        const std::optional<QString> fault = schema::sqliteIntegrityFault(handle);
        if (!fault)
            failSqlite(sqlite3_extended_errcode(handle),
                       QStringLiteral("Databázi %1 nelze zkontrolovat: %2").arg(live, dbengine::sqliteErrorText(handle)));
        if (!fault->isEmpty())
            fail(QStringLiteral("Databáze %1 je poškozená: %2").arg(live, *fault));
    }
    const int version = schema::storedSchemaVersion(db);
    if (version <= 0)
        fail(QStringLiteral("Databáze %1 není databáze programu Revize.").arg(live));
    if (version > schema::schemaVersion())
        fail(QStringLiteral("Databáze %1 pochází z novější verze programu.").arg(live));
    const schema::TableColumns expected = schema::tablesOfVersion(version);
    const schema::TableColumns actual = schema::outsideTablesOf(db);
    if (const QString mismatch = schema::schemaMismatchReason(schema::missingTablesAndColumns(expected, actual),
                                                              schema::extraTablesAndColumns(expected, actual));
        !mismatch.isEmpty())
        fail(QStringLiteral("Databáze %1 neodpovídá programu Revize, její zálohu by nešlo obnovit, %2").arg(live, mismatch));
}

void setBeforeSafetyCopyHook(std::function<void()> hook) { beforeSafetyCopy = std::move(hook); }

void setBeforePlacingHook(std::function<void()> hook) { beforePlacing = std::move(hook); }

QStringList scratchFileFolders(const dbengine::ConnectionSettings& settings, const QString& backupFolder)
{
    QStringList folders;
    if (dbengine::isEmbeddedServer(settings.serverName) && !settings.embeddedFile.trimmed().isEmpty())
        folders << QFileInfo(settings.embeddedFile).absolutePath();
    folders << QDir::tempPath() << backupFolder;
    return folders;
}

void removeAbandonedScratchFiles(const QStringList& folders)
{
    const OneStallLimit oneLimit;
    for (const QString& folder : folders) {
        try {
            removeScratchFilesThroughMedia({folder}, backupWriteStalled);
        } catch (const RuntimeError&) {
            // A folder that does not answer keeps them until the next time.
        }
    }
}

}  // namespace backup
