#include "database/schema/Schema.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

const QString kBin = QStringLiteral(REVIZE_BIN_DIR);

// A copy of the program folder, as an installation would put it on a machine.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
}

QString iniValue(const QString& folder, const char* section, const char* key)
{
    return ini::readValue(folder + QStringLiteral("/Revize.ini"), QString::fromLatin1(section), QString::fromLatin1(key),
                          QStringLiteral("<none>"));
}

TEST(ProgramFolder, ShipsFirstRunPendingAndAnEmptyDatabase)
{
    EXPECT_EQ(iniValue(kBin, "Install", "Poprve"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(kBin, "SQLServer", "ServerName"), QStringLiteral("(local)"));
    EXPECT_EQ(iniValue(kBin, "SQLServer", "Database"), QStringLiteral("revize"));
    EXPECT_EQ(iniValue(kBin, "Soubory", "Databaze"), QStringLiteral("data/revize.db"));
    for (const char* file : {"Revize", "Kalmiset", "Podpora_MSDE.rtf", "Prevodnik.html", "preswik/default.htm"})
        EXPECT_TRUE(QFile::exists(kBin + QLatin1Char('/') + QLatin1String(file))) << file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shipped"));
        db.setDatabaseName(kBin + QStringLiteral("/data/revize.db"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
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
    copyFolder(kBin, folder.path());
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
