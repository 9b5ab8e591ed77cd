#include "core/Common.h"
#include "core/catalogue/Catalogue.h"
#include "core/Module1.h"
#include "core/Startup.h"
#include "database/engine/Connection.h"
#include "database/schema/Schema.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

const QString kSuccess = QStringLiteral("Instalace byla úspěšně dokončena. Nyní můžete aplikaci Velun začít používat.");
const QString kEmergency = QStringLiteral("Nepodařilo se připojit databázi. Aplikace Velun bude nyní spuštěna v nouzovém režimu.");

// A program folder with Revize.ini and, optionally, a fake set-up tool that answers.
class StartupFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetModule1();
        programfolder::setOverride(folder.path());
    }
    void TearDown() override
    {
        programfolder::setOverride(QString());
        resetModule1();
    }

    void writeIni(const QByteArray& installSection, const QByteArray& server = "(local)")
    {
        QFile f(folder.file(QStringLiteral("Revize.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SQLServer]\nServerName=" + server + "\nDatabase=revize\n\n[Soubory]\nDatabaze=data/revize.db\n\n[Install]\n"
                + installSection);
    }

    // The fake tool appends its answer at the end of the file (the [Install] section) and
    // records that it ran with the attach argument.
    void installFakeTool(const QByteArray& answer)
    {
        const QString path = folder.file(QStringLiteral("Kalmiset"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/tool-ran.txt\"\n");
        if (!answer.isEmpty())
            f.write("echo 'DB_Pripojena=" + answer + "' >> \"$(dirname \"$0\")/Revize.ini\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    QString toolRuns() const
    {
        QFile f(folder.file(QStringLiteral("tool-ran.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    startup::Services fakeServices()
    {
        startup::Services s;
        s.registryPath = folder.file(QStringLiteral("registry.json"));
        s.openConnection = [this](const dbengine::ConnectionSettings& settings) {
            ++opens;
            lastServer = settings.serverName;
            if (failOpen)
                throw RuntimeError(-2147467259, QStringLiteral("cannot open"));
        };
        s.revizeHromadnaText = [] { return QStringLiteral("SELECT design"); };
        s.companyIco = [] { return QStringLiteral("12345678"); };
        return s;
    }

    // Starts against a PostgreSQL server that does not serve us; the milliseconds it took to end.
    qint64 startAgainstServer(const QByteArray& server)
    {
        writeIni("Poprve=0\n", server);
        ScriptedDialogs script;
        script.answer(dialogs::vbOK);
        startup::Services services = fakeServices();
        services.openConnection = [](const dbengine::ConnectionSettings& s) {
            dbengine::openConnection(QStringLiteral("startup_test"), s);
        };
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
        EXPECT_EQ(script.messages(), QStringList{startup::startupFailureMessage()});
        return t.elapsed();
    }

    TempFolder folder;
    int opens = 0;
    bool failOpen = false;
    QString lastServer;
};

struct FirstRunCase {
    const char* name;
    QByteArray install;      // [Install] lines before the start
    QByteArray toolAnswer;   // what the fake tool writes ("" = nothing; "-" = no tool at all)
    bool toolRuns;
    QString message;         // empty: none
    bool emergency;
    const char* poprveAfter;
    int opens;
};

class FirstRun : public StartupFolder, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRun, Matrix)
{
    const FirstRunCase& c = GetParam();
    writeIni(c.install, "db.example.invalid");
    if (c.toolAnswer != "-")
        installFakeTool(c.toolAnswer);
    ScriptedDialogs script;
    if (!c.message.isEmpty())
        script.answer(dialogs::vbOK);
    const auto outcome = startup::initialize(fakeServices());
    EXPECT_EQ(script.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    if (!c.message.isEmpty()) {
        EXPECT_EQ(script.asked().at(0).title, QStringLiteral("Dokončení instalace"));
        EXPECT_EQ(script.asked().at(0).style, c.emergency ? 16 : 64);
    }
    EXPECT_EQ(Module1().NouzovyRezim, c.emergency);
    EXPECT_EQ(outcome, c.emergency ? startup::Outcome::Emergency : startup::Outcome::Connected);
    EXPECT_EQ(Cti_INI(QStringLiteral("Install"), QStringLiteral("Poprve"), QStringLiteral("<none>")),
              QString::fromUtf8(c.poprveAfter));
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(toolRuns(), c.toolRuns ? QStringLiteral("MSDE_ATTACH") : QString());
    if (!c.emergency) {
        EXPECT_EQ(Module1().ico_firmy, QStringLiteral("12345678"));
        EXPECT_EQ(Module1().SQL_Revize_hromadna, QStringLiteral("SELECT design"));
    } else {
        // Emergency mode leaves these at their initial values.
        EXPECT_TRUE(Module1().ico_firmy.isEmpty());
        EXPECT_TRUE(Module1().SQL_Revize_hromadna.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstRun,
    ::testing::Values(
        FirstRunCase{"poprve_absent", "", "1", false, {}, false, "<none>", 1},
        FirstRunCase{"poprve_zero", "Poprve=0\n", "1", false, {}, false, "0", 1},
        FirstRunCase{"poprve_blanks_attach_ok", "Poprve= 1 \n", "1", true, kSuccess, false, "0", 1},
        FirstRunCase{"attach_failed", "Poprve=1\n", "0", true, kEmergency, true, "1", 0},
        FirstRunCase{"tool_writes_nothing", "Poprve=1\n", "", true, kEmergency, true, "1", 0},
        // A missing tool starts nothing; the value already in the file decides.
        FirstRunCase{"tool_missing_old_value_1", "Poprve=1\nDB_Pripojena=1\n", "-", false, kSuccess, false, "0", 1},
        FirstRunCase{"tool_missing", "Poprve=1\n", "-", false, kEmergency, true, "1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Emergency mode ends the start-up before the local server step and the connection.
TEST_F(StartupFolder, EmergencyModeStartsNoLocalServer)
{
    writeIni("Poprve=1\n", "(local)");
    installFakeTool("0");
    ScriptedDialogs script;
    script.answer(dialogs::vbOK);
    EXPECT_EQ(startup::initialize(fakeServices()), startup::Outcome::Emergency);
    EXPECT_EQ(script.messages(), QStringList{kEmergency});
    EXPECT_EQ(opens, 0);
}

TEST_F(StartupFolder, ProgramObjectsAndRegistryCleanUp)
{
    writeIni("", "db.example.invalid");
    RegistryStore reg(folder.file(QStringLiteral("registry.json")));
    const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    reg.setString(RegistryStore::LocalMachine, run, QStringLiteral("Velun"), QStringLiteral("x"));
    reg.setString(RegistryStore::LocalMachine, run, QStringLiteral("mdac_runonce"), QStringLiteral("y"));
    reg.setString(RegistryStore::LocalMachine, run, QStringLiteral("Other"), QStringLiteral("z"));
    failOpen = true;  // the connection step is not what this test is about
    ScriptedDialogs script;
    script.answer(dialogs::vbOK);
    startup::initialize(fakeServices());
    EXPECT_EQ(reg.valueNames(RegistryStore::LocalMachine, run), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(Module1().CestaINI, folder.file(QStringLiteral("Revize.ini")));
    EXPECT_EQ(Module1().CestaLog, folder.file(QStringLiteral("velunlog.txt")));
    EXPECT_EQ(Module1().FrontaUdalosti.PocetPrvku(), 50);
}

struct FailureCase {
    const char* name;
    QByteArray server;
    QByteArray dataFile;  // null: no data file at all
    QStringList messages;
};

class StartupFailure : public StartupFolder, public ::testing::WithParamInterface<FailureCase> {};

// A missing, foreign or damaged data file never becomes a new database: the program ends.
TEST_P(StartupFailure, UnusableDataFileEndsProgramAndStaysAsItWas)
{
    writeIni("Poprve=0\n", GetParam().server);
    const QString dataFile = folder.file(QStringLiteral("data/revize.db"));
    if (!GetParam().dataFile.isNull()) {
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("data"))));
        QFile f(dataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().dataFile);
    }
    ScriptedDialogs script;
    for (int i = 0; i < GetParam().messages.size(); ++i)
        script.answer(dialogs::vbOK);
    startup::Services services = fakeServices();
    services.openConnection = [](const dbengine::ConnectionSettings& s) {
        dbengine::openConnection(QStringLiteral("startup_test"), s);
    };
    EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
    EXPECT_EQ(script.messages(), GetParam().messages);
    EXPECT_EQ(script.asked().last().title, QStringLiteral("Chyba komunikace"));
    EXPECT_EQ(script.asked().last().style, 524304);
    if (script.asked().size() == 2) {
        EXPECT_EQ(script.asked().first().style, 0);
        EXPECT_EQ(script.asked().first().title, QCoreApplication::applicationName());
    }
    if (GetParam().dataFile.isNull()) {
        EXPECT_FALSE(QFile::exists(dataFile));
    } else {
        QFile f(dataFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), GetParam().dataFile);
    }
}

const QStringList kStartStepAndEnd = {QStringLiteral("Nelze spustit nebo se připojit k SQL Serveru."),
                                      startup::startupFailureMessage()};
const QByteArray kForeignFile = QByteArrayLiteral("Seznam revizí\r\nnení databáze\r\n");
const QByteArray kDamagedFile = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xA5');

INSTANTIATE_TEST_SUITE_P(
    Servers, StartupFailure,
    ::testing::Values(
        FailureCase{"local_missing_file", "(local)", QByteArray(), kStartStepAndEnd},
        FailureCase{"local_foreign_file", "(local)", kForeignFile, kStartStepAndEnd},
        FailureCase{"local_damaged_file", "(local)", kDamagedFile, kStartStepAndEnd},
        // The start step compares exactly; the connection still means the embedded engine.
        FailureCase{"upper_case_local_missing_file", "(LOCAL)", QByteArray(), {startup::startupFailureMessage()}},
        FailureCase{"upper_case_local_foreign_file", "(LOCAL)", kForeignFile, {startup::startupFailureMessage()}}),
    [](const auto& info) { return std::string(info.param.name); });

// A database whose table list reads fine but whose data pages are damaged: the connection
// opened anyway and the program worked on a broken file.
TEST_F(StartupFolder, DamagedPagesBehindASoundSchemaEndTheProgram)
{
    writeIni("Poprve=0\n", "(LOCAL)");
    const QString dataFile = folder.file(QStringLiteral("data/revize.db"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("data"))));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(dataFile);
        ASSERT_TRUE(db.open());
        schema::createSchema(db);
        QSqlQuery q(db);
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO velunlog (objekt_chyba) VALUES ('%1')").arg(QString(200, QLatin1Char('x')))));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    {
        QFile f(dataFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 16 * 4096);
        f.seek(f.size() - 4 * 4096);
        f.write(QByteArray(4096, '\xA5'));
    }
    ScriptedDialogs script;
    script.answer(dialogs::vbOK);
    startup::Services services = fakeServices();
    services.openConnection = [](const dbengine::ConnectionSettings& s) {
        dbengine::openConnection(QStringLiteral("startup_test"), s);
    };
    EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
    EXPECT_EQ(script.messages(), QStringList{startup::startupFailureMessage()});
}

// A server that takes the connection but never answers: without the connect time-out the
// start-up would wait for ever.
TEST_F(StartupFolder, SilentServerEndsAfterTheTimeOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    EXPECT_LT(startAgainstServer("127.0.0.1:" + QByteArray::number(silent.serverPort())), 30000);
}

// ---- with the real catalogue and database ----

struct ConnectCase {
    const char* name;
    schema::Engine engine;
    const char* embeddedServer;  // ServerName on the embedded engine; unused on PostgreSQL
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class ConnectedStart : public StartupFolder, public ::testing::WithParamInterface<ConnectCase> {
protected:
    void TearDown() override
    {
        DE1().reset();
        DE1().close();
        StartupFolder::TearDown();
    }
};

TEST_P(ConnectedStart, OpensTheDatabaseAndReadsTheCompany)
{
    const ConnectCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(database, c.engine, true);
    QSqlQuery ico(database.db());
    ASSERT_TRUE(ico.prepare(QStringLiteral("UPDATE firma SET ico = ?")));
    ico.addBindValue(QStringLiteral("27182818"));
    ASSERT_TRUE(ico.exec());
    {
        QFile f(folder.file(QStringLiteral("Revize.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const bool embedded = c.engine == schema::Engine::SQLite;
        const QString text = QStringLiteral("[SQLServer]\nServerName=%1\nDatabase=%2\nUserName=%3\n\n"
                                            "[Soubory]\nDatabaze=%4\n\n[Install]\nPoprve=0\n")
                                 .arg(embedded ? QString::fromUtf8(c.embeddedServer) : database.serverName(),
                                      embedded ? QString() : database.databaseName(),
                                      embedded ? QString() : database.userName(),
                                      embedded ? database.sqliteFile() : QString());
        f.write(text.toUtf8());
    }
    ScriptedDialogs script;  // a message of any kind fails the test
    startup::Services services = startup::catalogueServices();
    services.registryPath = folder.file(QStringLiteral("registry.json"));
    EXPECT_EQ(startup::initialize(services), startup::Outcome::Connected);
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_TRUE(DE1().isOpen());
    EXPECT_EQ(Module1().ico_firmy, QStringLiteral("27182818"));
    EXPECT_FALSE(Module1().SQL_Revize_hromadna.isEmpty());
    EXPECT_EQ(Module1().SQL_Revize_hromadna, DE1().commandText(QStringLiteral("Revize_hromadna")));
    EXPECT_FALSE(Module1().oprava_revize);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ConnectedStart,
    ::testing::Values(ConnectCase{"local", schema::Engine::SQLite, "(local)"},
                      // Skips the start step, yet still means the embedded engine.
                      ConnectCase{"upper_case_local", schema::Engine::SQLite, "(LOCAL)"},
                      ConnectCase{"empty_server_name", schema::Engine::SQLite, ""},
                      ConnectCase{"postgresql", schema::Engine::PostgreSQL, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupFolder, UnreachableServerEndsWithinSeconds)
{
    EXPECT_LT(startAgainstServer("127.0.0.1:1"), 10000);
}

}  // namespace
