#include "database/schema/Schema.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const QString kBin = QStringLiteral(REVIZE_BIN_DIR);
// Revize.ini and the database as the build ships them: the program changes its own copies in kBin.
const QString kShipped = QStringLiteral(REVIZE_SHIPPED_DIR);
// All the shipped folder holds; a folder the programs run in holds the programs beside them.
const std::vector<std::string> kShippedFiles{"Revize.ini", "data/revize.db"};
// What the build puts into the program folder beside them.
const char* const kProgramFiles[] = {"Revize",           "Kalmiset",      "MSDE/MSDEx86.exe",
                                     "Podpora_MSDE.rtf", "Pozadavky.rtf", "setup.iss",
                                     "Prevodnik.html",   "preswik/default.htm"};

void copyFile(const QString& source, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
}

// A program folder as an installation would put it on a machine: nothing that running the
// program left in the build's program folder.
void layOutFreshFolder(const QString& to)
{
    for (const char* file : kProgramFiles)
        copyFile(kBin + QLatin1Char('/') + QLatin1String(file), to + QLatin1Char('/') + QLatin1String(file));
    QDirIterator it(kShipped, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        copyFile(source, to + source.mid(kShipped.size()));
    }
}

// Every file under the folder, by its path from there.
std::vector<std::string> filesUnder(const QString& folder)
{
    std::vector<std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(QDir(folder).relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

QString iniValue(const QString& folder, const char* section, const char* key)
{
    return ini::readValue(folder + QStringLiteral("/Revize.ini"), QString::fromLatin1(section), QString::fromLatin1(key),
                          QStringLiteral("<none>"));
}

// What the build ships, where the build lays it out: the program folder's copies are the ones the
// programs change, and read there these checks would pass on a freshly built tree only.
TEST(ProgramFolder, ShipsFirstRunPendingAndAnEmptyDatabase)
{
    ASSERT_EQ(filesUnder(kShipped), kShippedFiles);
    EXPECT_EQ(iniValue(kShipped, "Install", "Poprve"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(kShipped, "SQLServer", "ServerName"), QStringLiteral("(local)"));
    EXPECT_EQ(iniValue(kShipped, "SQLServer", "Database"), QStringLiteral("revize"));
    EXPECT_EQ(iniValue(kShipped, "Soubory", "Databaze"), QStringLiteral("data/revize.db"));
    for (const char* file : kProgramFiles)
        EXPECT_TRUE(QFile::exists(kBin + QLatin1Char('/') + QLatin1String(file))) << file;
    // A copy: opening the shipped database itself leaves its -wal and -shm files beside it.
    TempFolder folder;
    const QString database = folder.file(QStringLiteral("revize.db"));
    ASSERT_NO_FATAL_FAILURE(copyFile(kShipped + QStringLiteral("/data/revize.db"), database));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shipped"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(schema::hasOurSchema(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shipped"));
}

// The first run ends without a window and attaches; then the program comes up and stays up.
TEST(ProgramFolder, FirstRunThenProgramStaysUp)
{
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(layOutFreshFolder(folder.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.file(QStringLiteral("config")));

    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(folder.file(QStringLiteral("Kalmiset")), {QStringLiteral(" msde_attach ")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(iniValue(folder.path(), "Install", "DB_Pripojena"), QStringLiteral("1"));

    ini::writeValue(folder.file(QStringLiteral("Revize.ini")), QStringLiteral("Install"), QStringLiteral("Poprve"),
                    QStringLiteral("0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(folder.file(QStringLiteral("Revize")), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Still running after start-up: it opened its database and shows its windows.
    EXPECT_FALSE(program.waitForFinished(3000)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(10000);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("velunlog.txt"))));
}

}  // namespace
