/*
 * Checks filereplace::replaceContent in its byte-array form and in its writer form, where a
 * callback writes into the QIODevice it is given. Every test starts from data.txt holding
 * "old\r\n" in a fresh temporary folder. Each test then checks the file's content and, where it
 * matters, that the folder holds only data.txt, hidden entries included, so a leftover temporary
 * file would show.
 */
#include "platform/FileReplace.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Returns "<missing>" for a file that cannot be opened, so a vanished file differs from an empty
// one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FileReplace : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(filereplace::replaceContent(path, QByteArray("old\r\n"))); }
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    TempFolder folder;
    QString path = folder.file(QStringLiteral("data.txt"));
};

TEST_F(FileReplace, ContentWrittenPieceByPieceReplacesTheOld)
{
    EXPECT_TRUE(filereplace::replaceContent(path, [](QIODevice& file) {
        for (int i = 0; i < 3; ++i)
            file.write(QByteArray::number(i) + ";");
    }));
    EXPECT_EQ(readFile(path), QByteArray("0;1;2;"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("data.txt")});
}

TEST_F(FileReplace, AWriterThatFailsHalfwayLeavesTheOldFileWholeAndNoTemporaryFile)
{
    // The writer throws after 100000 bytes, and the exception reaches the caller instead of being
    // turned into a false return.
    EXPECT_THROW(filereplace::replaceContent(path,
                                             [](QIODevice& file) {
                                                 file.write(QByteArray(100000, 'x'));
                                                 throw std::runtime_error("read failed");
                                             }),
                 std::runtime_error);
    EXPECT_EQ(readFile(path), QByteArray("old\r\n"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("data.txt")});
}

TEST_F(FileReplace, AFileMarkedReadOnlyIsNotWritten)
{
    // With only owner-read permission, both forms return false and the writer is never called, so
    // the check comes before any content is produced.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    bool called = false;
    EXPECT_FALSE(filereplace::replaceContent(path, [&](QIODevice&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(filereplace::replaceContent(path, QByteArray("new")));
    EXPECT_EQ(readFile(path), QByteArray("old\r\n"));
}

}  // namespace
