/*
 * Checks zipx::extractMember, which copies one named member of a ZIP archive into a target folder
 * and returns a result code. Before each test the fixture writes a fresh archive with libzip,
 * including a member named to climb out of the target. The tests cover subfolders, the replace
 * question for existing files, refused names, missing members and archives, and a size limit.
 */
#include "platform/ZipExtract.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Writes an archive with the given members (name -> content) through libzip.
void makeArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& m : members) {
        // With a final 0 libzip does not free the buffer and reads it only at zip_close, so each
        // content must outlive the loop; the caller's list keeps it alive.
        zip_source_t* src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        // Names are stored marked as UTF-8; a failed ASSERT ends only this helper, not the calling
        // test.
        ASSERT_GE(zip_file_add(z, m.first.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray content(const QString& path)
{
    QFile f(path);
    // The <missing> marker makes an unreadable file differ from any expected content, including
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ZipExtract : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive = folder.file(QStringLiteral("test_otazky.zip"));
        target = folder.file(QStringLiteral("out"));
        QDir().mkpath(target);
        // The ../escape.txt member is there only for the refusal test.
        makeArchive(archive, {{"otazky.db", "new"}, {"data/zakony.db", "laws"}, {"../escape.txt", "bad"}});
    }
    TempFolder folder;
    QString archive;
    QString target;
};

TEST_F(ZipExtract, MemberInFolderIsExtractedUnderTarget)
{
    EXPECT_EQ(zipx::extractMember(archive, QStringLiteral("data/zakony.db"), target, {}), zipx::Ok);
    EXPECT_EQ(content(target + QStringLiteral("/data/zakony.db")), QByteArray("laws"));
}

TEST_F(ZipExtract, ReplaceAnswers)
{
    const QString existing = target + QStringLiteral("/otazky.db");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    int asked = 0;
    // The file already exists, so the callback is asked; Keep leaves the old bytes and the call
    // still returns Ok.
    EXPECT_EQ(zipx::extractMember(archive, QStringLiteral("otazky.db"), target,
                                  [&](const QString&) { ++asked; return zipx::ReplaceAnswer::Keep; }),
              zipx::Ok);
    EXPECT_EQ(content(existing), QByteArray("old"));
    EXPECT_EQ(zipx::extractMember(archive, QStringLiteral("otazky.db"), target,
                                  [&](const QString&) { ++asked; return zipx::ReplaceAnswer::Replace; }),
              zipx::Ok);
    EXPECT_EQ(content(existing), QByteArray("new"));
    EXPECT_EQ(asked, 2);
}

// A member named with ".." or an absolute path is refused, never written outside the extraction
// folder.
TEST_F(ZipExtract, UnsafeNamesAreRefused)
{
    EXPECT_NE(zipx::extractMember(archive, QStringLiteral("../escape.txt"), target, {}), zipx::Ok);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("escape.txt"))));
    // /etc/passwd is not a member at all, so any result other than Ok passes.
    EXPECT_NE(zipx::extractMember(archive, QStringLiteral("/etc/passwd"), target, {}), zipx::Ok);
}

TEST_F(ZipExtract, MissingMemberOrArchiveGivesNonZero)
{
    EXPECT_EQ(zipx::extractMember(archive, QStringLiteral("chybi.db"), target, {}), zipx::NotFound);
    EXPECT_EQ(zipx::extractMember(folder.file(QStringLiteral("none.zip")), QStringLiteral("otazky.db"), target, {}),
              zipx::NoArchive);
    // A missing member leaves no empty file behind.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/chybi.db")));
}

TEST_F(ZipExtract, MemberAboveTheByteLimitIsRefusedAndLeavesNothing)
{
    // Rewrites the archive with a single 5000-byte member.
    makeArchive(archive, {{"otazky.db", QByteArray(5000, 'x')}});
    // The limit is inclusive: 4999 refuses and leaves no file, while 5000 extracts the whole
    // member.
    EXPECT_EQ(zipx::extractMember(archive, QStringLiteral("otazky.db"), target, {}, 4999), zipx::TooLarge);
    EXPECT_FALSE(QFile::exists(QDir(target).filePath(QStringLiteral("otazky.db"))));
    EXPECT_EQ(zipx::extractMember(archive, QStringLiteral("otazky.db"), target, {}, 5000), zipx::Ok);
    EXPECT_EQ(content(QDir(target).filePath(QStringLiteral("otazky.db"))).size(), 5000);
}

}  // namespace
