/*
 * Extracts one ZIP member with libzip after a series of refusals: an unsafe name, a missing
 * archive or member, a kept existing file, encryption, or a stated size over the limit. copyOut
 * then streams the data through a QSaveFile and counts the bytes itself, so the target appears
 * only when all of it was written.
 */
#include "ZipExtract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

namespace zipx {

namespace {

bool isSafeMemberName(const QString& name)
{
    // Absolute names and drive-letter names such as "C:x" are refused before any file is touched.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

int copyOut(zip_file_t* source, const QString& targetPath, qint64 maxBytes)
{
    if (!QDir().mkpath(QFileInfo(targetPath).absolutePath()))
        return DiskError;
    // An early return before commit leaves the target untouched, because an uncommitted QSaveFile
    // is discarded.
    QSaveFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly))
        return DiskError;
    char buffer[65536];
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(source, buffer, sizeof buffer);
        if (n < 0)
            return BadArchive;
        if (n == 0)
            break;
        // The size the archive states is not trusted: the bytes are counted.
        written += n;
        if (maxBytes != kNoLimit && written > maxBytes)
            return TooLarge;
        if (out.write(buffer, n) != n)
            return DiskError;
    }
    return out.commit() ? Ok : DiskError;
}

}  // namespace

int extractMember(const QString& archivePath, const QString& memberName, const QString& targetFolder,
                  const ReplaceQuestion& askReplace, qint64 maxBytes)
{
    if (!isSafeMemberName(memberName))
        return Error;
    int zipError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &zipError));
    if (!archive)
        return zipError == ZIP_ER_NOENT || zipError == ZIP_ER_OPEN ? NoArchive : BadArchive;
    const QByteArray name = memberName.toUtf8();
    const zip_int64_t index = zip_name_locate(archive.get(), name.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        return NotFound;
    const QString targetPath = QDir(targetFolder).filePath(memberName);
    // Any answer but Replace keeps the existing file and still reports Ok; with no question given,
    // the file is replaced.
    if (QFileInfo::exists(targetPath) && askReplace && askReplace(targetPath) != ReplaceAnswer::Replace)
        return Ok;
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0)
        return BadArchive;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return Encrypted;
    if (maxBytes != kNoLimit && (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxBytes))
        return TooLarge;
    // Declared after archive, so it is closed before the archive.
    std::unique_ptr<zip_file_t, FileCloser> member(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!member)
        return BadArchive;
    return copyOut(member.get(), targetPath, maxBytes);
}

}  // namespace zipx
