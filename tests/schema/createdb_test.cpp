#include "database/schema/Schema.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The tool's exit code, -1 when it did not end normally; run in folder when one is given. What
// it wrote to its standard output goes to output when one is given.
int runCreatedb(const QStringList& arguments, const QString& folder = QString(), QString* output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(REVIZE_CREATEDB), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int runCreatedb(const QString& target) { return runCreatedb(QStringList{target}); }

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(CreateDb, MakesAnEmptyDatabaseWithSchemaAndSeed)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("revize.db"));
    ASSERT_EQ(runCreatedb(path), 0);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("createdb_check"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(schema::hasOurSchema(db));
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM firma")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM revize")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("createdb_check"));
}

TEST(CreateDb, NeverOverwritesAnExistingFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("revize.db"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data of a user");
    }
    const QByteArray before = fileHash(path);
    EXPECT_NE(runCreatedb(path), 0);
    EXPECT_EQ(fileHash(path), before);
}

TEST(CreateDb, FailureLeavesNoFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("missing-folder/revize.db"));
    EXPECT_NE(runCreatedb(path), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    bool succeeds;
    QStringList made;   // what the folder the tool runs in holds after it
};
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class CreateDbArguments : public ::testing::TestWithParam<ArgumentsCase> {};

// An option is never taken for a file name: "--help" would make a database file "--help".
TEST_P(CreateDbArguments, OnlyAFileNameMakesAFile)
{
    TempFolder folder;
    const int exitCode = runCreatedb(GetParam().arguments, folder.path());
    EXPECT_EQ(exitCode == 0, GetParam().succeeds) << exitCode;
    EXPECT_EQ(folderEntries(folder.path()), GetParam().made);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CreateDbArguments,
    ::testing::Values(ArgumentsCase{"help", {QStringLiteral("--help")}, true, {}},
                      ArgumentsCase{"short_help", {QStringLiteral("-h")}, true, {}},
                      ArgumentsCase{"unknown_option", {QStringLiteral("--force")}, false, {}},
                      ArgumentsCase{"unknown_short_option", {QStringLiteral("-x")}, false, {}},
                      // Qt's help of its own options, which the tool does not take.
                      ArgumentsCase{"help_all", {QStringLiteral("--help-all")}, false, {}},
                      ArgumentsCase{"help_all_before_a_file", {QStringLiteral("--help-all"), QStringLiteral("y.db")}, false, {}},
                      ArgumentsCase{"help_before_a_file", {QStringLiteral("--help"), QStringLiteral("y.db")}, true, {}},
                      ArgumentsCase{"unknown_option_before_a_file", {QStringLiteral("--force"), QStringLiteral("revize.db")},
                                    false, {}},
                      ArgumentsCase{"two_files", {QStringLiteral("a.db"), QStringLiteral("b.db")}, false, {}},
                      ArgumentsCase{"nothing", {}, false, {}},
                      ArgumentsCase{"a_file", {QStringLiteral("revize.db")}, true, {QStringLiteral("revize.db")}},
                      ArgumentsCase{"a_dashed_file_after_two_dashes", {QStringLiteral("--"), QStringLiteral("-revize.db")}, true,
                                    {QStringLiteral("-revize.db")}}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

struct ScratchCase {
    const char* name;
    QString argument;
    QString usersFile;   // in the folder before the tool runs
    bool succeeds;
    QStringList after;
};
void PrintTo(const ScratchCase& c, std::ostream* os) { *os << c.name; }

class CreateDbScratch : public ::testing::TestWithParam<ScratchCase> {};

// The scratch file was "<file>.part", and whatever the folder held under that name was deleted
// without a word: "" deleted ".part", "mine.db" the user's "mine.db.part".
TEST_P(CreateDbScratch, NeverTakesTheNameOfAFileThere)
{
    TempFolder folder;
    const QString users = folder.file(GetParam().usersFile);
    {
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data of a user");
    }
    const QByteArray before = fileHash(users);
    const int exitCode = runCreatedb({GetParam().argument}, folder.path());
    EXPECT_EQ(exitCode == 0, GetParam().succeeds) << exitCode;
    EXPECT_EQ(fileHash(users), before);
    EXPECT_EQ(folderEntries(folder.path()), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CreateDbScratch,
    ::testing::Values(ScratchCase{"empty_name", QString(), QStringLiteral(".part"), false, {QStringLiteral(".part")}},
                      ScratchCase{"users_part_file", QStringLiteral("mine.db"), QStringLiteral("mine.db.part"), true,
                                  {QStringLiteral("mine.db"), QStringLiteral("mine.db.part")}},
                      // SQLite took it for the scratch file's journal and deleted it at the first commit.
                      ScratchCase{"users_part_journal", QStringLiteral("mine.db"), QStringLiteral("mine.db.part-journal"), true,
                                  {QStringLiteral("mine.db"), QStringLiteral("mine.db.part-journal")}}),
    [](const ::testing::TestParamInfo<ScratchCase>& info) { return std::string(info.param.name); });

// Every option the help lists prints the help and writes nothing, and the help lists none of
// Qt's own: "--help-all", which Qt's help option adds, would print the bare usage and fail alone
// and make the file before a file name.
TEST(CreateDb, EveryOptionTheHelpListsWorks)
{
    TempFolder folder;
    QString help;
    ASSERT_EQ(runCreatedb({QStringLiteral("--help")}, folder.path(), &help), 0);
    const qsizetype optionsAt = help.indexOf(QStringLiteral("Options:\n"));
    const qsizetype argumentsAt = help.indexOf(QStringLiteral("Arguments:\n"));
    ASSERT_TRUE(optionsAt >= 0 && argumentsAt > optionsAt) << help.toStdString();
    QStringList listed;
    for (const QString& line : help.mid(optionsAt, argumentsAt - optionsAt).split(u'\n').mid(1))
        for (const QString& word : line.trimmed().split(u' ', Qt::SkipEmptyParts))
            if (word.startsWith(u'-'))
                listed << word.chopped(word.endsWith(u',') ? 1 : 0);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("-h"), QStringLiteral("--help")})) << help.toStdString();
    for (const QString& option : listed) {
        QString printed;
        EXPECT_EQ(runCreatedb({option}, folder.path(), &printed), 0) << option.toStdString();
        EXPECT_EQ(printed, help) << option.toStdString();
    }
    EXPECT_EQ(folderEntries(folder.path()), QStringList());
}

}  // namespace
