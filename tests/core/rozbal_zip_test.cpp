/*
 * Tests Rozbal_ZIP, which unpacks one named member of a zip archive into a folder. Archives are
 * built on the spot with libzip. When the target file already exists, the overwrite question is
 * answered through ScriptedDialogs, and the file's content afterwards shows whether it was
 * replaced.
 */
#include "core/RozbalZip.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Builds an archive holding a single member, otazky.db, whose content is "nove".
void makeArchive(const QString& path)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    static const char data[] = "nove";
    // Length 4 leaves out the string's terminating NUL. A freep of 0 keeps libzip from freeing the
    // static buffer.
    zip_file_add(z, "otazky.db", zip_source_buffer(z, data, 4, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray content(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ReplaceCase {
    const char* name;
    int answer;
    const char* expected;
};

class RozbalReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(RozbalReplace, AsksBeforeReplacing)
{
    TempFolder folder;
    makeArchive(folder.file(QStringLiteral("test_otazky.zip")));
    QFile old(folder.file(QStringLiteral("otazky.db")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stare");
    old.close();
    ScriptedDialogs script;
    // The answer codes 6, 7 and 2 stand for yes, no and cancel, as the case names say.
    script.answer(GetParam().answer);
    // The return is 0 for every answer, so declining to overwrite is not treated as a failure.
    EXPECT_EQ(Rozbal_ZIP(folder.file(QStringLiteral("test_otazky.zip")), QStringLiteral("otazky.db"), folder.path()), 0);
    EXPECT_EQ(content(folder.file(QStringLiteral("otazky.db"))), QByteArray(GetParam().expected));
    // Exactly one question is asked, naming the full target path in its text.
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().first().style, 3);
    EXPECT_TRUE(script.asked().first().title.endsWith(QStringLiteral(" - File already exists")));
    EXPECT_EQ(script.asked().first().text, QStringLiteral("Overwrite ") + folder.file(QStringLiteral("otazky.db")) + QStringLiteral("?"));
}

INSTANTIATE_TEST_SUITE_P(Answers, RozbalReplace,
                         ::testing::Values(ReplaceCase{"yes_replaces", 6, "nove"}, ReplaceCase{"no_keeps", 7, "stare"},
                                           ReplaceCase{"cancel_keeps", 2, "stare"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rozbal, MissingMemberGivesNonZeroWithoutQuestion)
{
    TempFolder folder;
    makeArchive(folder.file(QStringLiteral("a.zip")));
    ScriptedDialogs script;
    // When the member is missing, the result is non-zero and no question is asked before failing.
    EXPECT_NE(Rozbal_ZIP(folder.file(QStringLiteral("a.zip")), QStringLiteral("zakony.db"), folder.path()), 0);
    EXPECT_TRUE(script.asked().isEmpty());
}

}  // namespace
