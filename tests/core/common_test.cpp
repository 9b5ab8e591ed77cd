/*
 * Tests the shared path, INI-file and folder-choice procedures. Each fixture test resets Module1,
 * points its INI path into a fresh temporary folder and creates an empty revize.db there, so
 * SouborExistuje has a real file to find. The folder-choice test queues its answers in
 * ScriptedDialogs, and each call to Vyber_slozku takes the next answer in order.
 */
#include "core/Common.h"
#include "core/Module1.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class CommonProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Module1 is reset before CestaINI is set, so settings from an earlier test do not carry
        // over into this one.
        resetModule1();
        Module1().CestaINI = folder.file(QStringLiteral("Revize.ini"));
        QFile f(folder.file(QStringLiteral("revize.db")));
        // An empty file is enough, because the existence checks look only at whether the path
        // names a file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TempFolder folder;
};

TEST_F(CommonProcedures, IniReadWriteThroughCestaINI)
{
    // The path is 12 + 60 + 1 = 73 characters long, so the test shows a long value is written and
    // read back whole.
    const QString longPath = QStringLiteral("/srv/zalohy/") + QString(60, QLatin1Char('z')) + QLatin1Char('/');
    Zapis_INI(QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), longPath);
    EXPECT_EQ(Cti_INI(QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), QString()), longPath);
    // A key that was never written comes back as the default passed in, here an empty string.
    EXPECT_EQ(Cti_INI(QStringLiteral("Install"), QStringLiteral("Poprve"), QString()), QString());
}

struct ExistsCase {
    const char* name;
    const char* relative;  // appended to the folder; "%" stands for the folder path
    bool expected;
};

class FileExists : public CommonProcedures, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(FileExists, CleansThePathFirst)
{
    // Replacing "%" at run time keeps the cases independent of where TempFolder creates its
    // folder.
    const QString path = QString::fromUtf8(GetParam().relative).replace(QLatin1Char('%'), folder.path());
    EXPECT_EQ(SouborExistuje(path), GetParam().expected);
}

// Surrounding blanks, double quotes and one trailing slash are stripped before the check. A
// folder, a missing file and an empty path all count as not existing.
INSTANTIATE_TEST_SUITE_P(Cases, FileExists,
                         ::testing::Values(ExistsCase{"plain", "%/revize.db", true},
                                           ExistsCase{"quoted", "\"%/revize.db\"", true},
                                           ExistsCase{"blanks_and_quotes", "  \"%/revize.db\"  ", true},
                                           ExistsCase{"trailing_slash", "%/revize.db/", true},
                                           ExistsCase{"folder", "%", false},
                                           ExistsCase{"missing", "%/chybi.db", false},
                                           ExistsCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathHelpers, FolderOfPathAndQuotes)
{
    // Adresar_cesty returns the text before the last slash. With no slash it returns the input
    // unchanged, and a slash at the very start leaves an empty result.
    EXPECT_EQ(Adresar_cesty(QStringLiteral("/data/revize.db")), QStringLiteral("/data"));
    EXPECT_EQ(Adresar_cesty(QStringLiteral("revize.db")), QStringLiteral("revize.db"));
    EXPECT_EQ(Adresar_cesty(QStringLiteral("/revize.db")), QString());
    EXPECT_EQ(Bez_uvozovek(QStringLiteral("  \"a b\" ")), QStringLiteral("a b"));
    // A lone opening quote is not a quoted pair, so it is kept.
    EXPECT_EQ(Bez_uvozovek(QStringLiteral("\"a")), QStringLiteral("\"a"));
    EXPECT_FALSE(Docasny_adresar().endsWith(QLatin1Char('/')));
}

TEST(FolderChoice, OneTrailingSlashOrEmptyOnCancel)
{
    ScriptedDialogs script;
    script.answer(QStringLiteral("/home/technik/Zalohy"));
    script.answer(QStringLiteral("/"));
    script.answer(QString());
    // Exactly one slash is appended to the chosen folder. The root "/" already ends in one and
    // stays "/". A cancelled dialog, scripted as an empty answer, gives an empty result.
    EXPECT_EQ(Vyber_slozku(nullptr), QStringLiteral("/home/technik/Zalohy/"));
    EXPECT_EQ(Vyber_slozku(nullptr), QStringLiteral("/"));
    EXPECT_EQ(Vyber_slozku(nullptr), QString());
    // Only the first question's title is checked, and every call is expected to ask with this same
    // title.
    EXPECT_EQ(script.asked().first().title, QStringLiteral("Vyberte složku:"));
}

}  // namespace
