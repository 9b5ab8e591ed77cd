#include "core/Common.h"
#include "core/catalogue/Catalogue.h"
#include "core/Module1.h"
#include "core/Startup.h"
#include "database/connection/Connection.h"
#include "database/engine/SqliteFile.h"
#include "database/schema/Schema.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "backup/LeftScratchFiles.h"
#include "support/CraftedSchema.h"
#include "support/OrdinaryUser.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The start-up failure message: the two fixed lines, then the reason.
void expectFailureMessage(const QString& shown, const QString& reasonPart)
{
    const QStringList lines = shown.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << shown.toStdString();
    EXPECT_EQ(lines.at(0) + QStringLiteral("\r\n") + lines.at(1), startup::startupFailureMessage());
    EXPECT_FALSE(lines.at(2).trimmed().isEmpty());
    EXPECT_TRUE(lines.at(2).contains(reasonPart)) << lines.at(2).toStdString();
}

QString logFileText()
{
    QFile f(Module1().CestaLog);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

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

    // The same with the program's own connection to the database Revize.ini names.
    startup::Services servicesOpeningTheDatabase()
    {
        startup::Services s = fakeServices();
        s.openConnection = [](const dbengine::ConnectionSettings& settings) {
            dbengine::openConnection(QStringLiteral("startup_test"), settings);
        };
        return s;
    }

    // Starts with the program's own connection: the start ends with one message, which gives reason.
    void expectTheStartEndsSaying(const QString& reason)
    {
        ScriptedDialogs script;
        script.answer(dialogs::vbOK);
        EXPECT_EQ(startup::initialize(servicesOpeningTheDatabase()), startup::Outcome::MustEnd);
        ASSERT_EQ(script.messages().size(), 1) << script.messages().join(QLatin1Char('|')).toStdString();
        expectFailureMessage(script.messages().first(), reason);
    }

    // Starts against a PostgreSQL server that does not serve us: the start ends with a message.
    void startAgainstServer(const QByteArray& server)
    {
        writeIni("Poprve=0\n", server);
        expectTheStartEndsSaying(QStringLiteral("serveru"));
    }

    // Revize.ini naming the test database; embeddedServer is ServerName on the embedded engine.
    void writeIniFor(const TestDatabase& database, const QString& embeddedServer)
    {
        QFile f(folder.file(QStringLiteral("Revize.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const bool embedded = database.engine() == schema::Engine::SQLite;
        const QString text = QStringLiteral("[SQLServer]\nServerName=%1\nDatabase=%2\nUserName=%3\n\n"
                                            "[Soubory]\nDatabaze=%4\n\n[Install]\nPoprve=0\n")
                                 .arg(embedded ? embeddedServer : database.serverName(),
                                      embedded ? QString() : database.databaseName(),
                                      embedded ? QString() : database.userName(),
                                      embedded ? database.sqliteFile() : QString());
        f.write(text.toUtf8());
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
    bool startStepMessage;
    const char* reason;   // part of the reason on the third line and in the log file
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
    script.answer(dialogs::vbOK);
    script.answer(dialogs::vbOK);
    startup::Services services = servicesOpeningTheDatabase();
    EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
    ASSERT_EQ(script.messages().size(), GetParam().startStepMessage ? 2 : 1);
    if (GetParam().startStepMessage) {
        EXPECT_EQ(script.messages().first(), QStringLiteral("Nelze spustit nebo se připojit k SQL Serveru."));
    }
    const QString reason = QString::fromUtf8(GetParam().reason);
    expectFailureMessage(script.messages().last(), reason);
    EXPECT_TRUE(logFileText().contains(reason)) << logFileText().toStdString();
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

const QByteArray kForeignFile = QByteArrayLiteral("Seznam revizí\r\nnení databáze\r\n");
const QByteArray kDamagedFile = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xA5');

INSTANTIATE_TEST_SUITE_P(
    Servers, StartupFailure,
    ::testing::Values(
        FailureCase{"local_missing_file", "(local)", QByteArray(), true, "neexistuje"},
        FailureCase{"local_foreign_file", "(local)", kForeignFile, false, "není databáze"},
        FailureCase{"local_damaged_file", "(local)", kDamagedFile, false, "revize.db"},
        // The start step compares exactly; the connection still means the embedded engine.
        FailureCase{"upper_case_local_missing_file", "(LOCAL)", QByteArray(), false, "neexistuje"},
        FailureCase{"upper_case_local_foreign_file", "(LOCAL)", kForeignFile, false, "není databáze"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConfigurationCase {
    const char* name;
    std::function<void(const QString& ini, const QString& dataFile)> make;
    const char* reason;   // "%1" stands for the INI's path, "%2" for the data file's
};

class ConfigurationFailure : public StartupFolder, public ::testing::WithParamInterface<ConfigurationCase> {};

// A pipe as Revize.ini ends the start instead of blocking it for ever; a missing or unreadable INI,
// or a data file that is a pipe, a device or a folder, is named as what it is, not reported as
// "Soubor databáze  neexistuje.".
TEST_P(ConfigurationFailure, TheReasonNamesTheFileAtFault)
{
    const QString ini = folder.file(QStringLiteral("Revize.ini"));
    const QString dataFile = folder.file(QStringLiteral("data/revize.db"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("data"))));
    GetParam().make(ini, dataFile);
    ScriptedDialogs script;
    script.answer(dialogs::vbOK);
    startup::Services services = fakeServices();
    EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
    EXPECT_EQ(opens, 0);
    ASSERT_EQ(script.messages().size(), 1) << script.messages().join(QLatin1Char('|')).toStdString();
    const QString reason =
        QString::fromUtf8(GetParam().reason).replace(QStringLiteral("%1"), ini).replace(QStringLiteral("%2"), dataFile);
    expectFailureMessage(script.messages().first(), reason);
    EXPECT_EQ(script.messages().first().split(QStringLiteral("\r\n")).value(2), reason);
    EXPECT_TRUE(logFileText().contains(reason)) << logFileText().toStdString();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Revize.ini naming the data file on the embedded engine.
void writeGoodIni(const QString& ini, const QString& dataFile)
{
    writeBytes(ini, "[SQLServer]\nServerName=(local)\n[Soubory]\nDatabaze=" + dataFile.toUtf8() + "\n[Install]\nPoprve=0\n");
}

const char* const kIniMissing = "Konfigurační soubor %1 neexistuje.";
const char* const kIniUnreadable = "Konfigurační soubor %1 nelze přečíst.";
const char* const kNoDataFile = "Konfigurační soubor %1 neuvádí soubor databáze.";
const char* const kNotAFile = "Soubor databáze %2 není běžný soubor.";
const char* const kNotADatabase = "Soubor %2 není databáze.";

// Bytes that are no database, the same in every run.
QByteArray junk(int size)
{
    QRandomGenerator random(55);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationFailure,
    ::testing::Values(
        ConfigurationCase{"ini_missing", [](const QString&, const QString&) {}, kIniMissing},
        ConfigurationCase{"ini_pipe",
                          [](const QString& ini, const QString&) {
                              ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
                          },
                          kIniUnreadable},
        ConfigurationCase{"ini_link_to_dev_zero",
                          [](const QString& ini, const QString&) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ini)); },
                          kIniUnreadable},
        ConfigurationCase{"ini_link_to_dev_urandom",
                          [](const QString& ini, const QString&) {
                              ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), ini));
                          },
                          kIniUnreadable},
        ConfigurationCase{"ini_folder", [](const QString& ini, const QString&) { ASSERT_TRUE(QDir().mkpath(ini)); },
                          kIniUnreadable},
        ConfigurationCase{"ini_too_large",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              QFile f(ini);
                              ASSERT_TRUE(f.resize(ini::kMaxFileSize + 1));
                          },
                          kIniUnreadable},
        ConfigurationCase{"ini_utf16",
                          [](const QString& ini, const QString& data) {
                              const QString text = QStringLiteral("[SQLServer]\r\nServerName=(local)\r\n[Soubory]\r\nDatabaze=")
                                                   + data + QStringLiteral("\r\n");
                              writeBytes(ini, QByteArray("\xFF\xFE", 2)
                                                  + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
                          },
                          kIniUnreadable},
        ConfigurationCase{"ini_empty", [](const QString& ini, const QString&) { writeBytes(ini, QByteArray()); }, kNoDataFile},
        ConfigurationCase{"ini_garbage",
                          [](const QString& ini, const QString&) { writeBytes(ini, "\x8f\x13=]]\xc3[\x01\xfe\x7f==\r\r"); },
                          kNoDataFile},
        ConfigurationCase{"ini_without_data_file",
                          [](const QString& ini, const QString&) { writeBytes(ini, "[SQLServer]\nServerName=(local)\n"); },
                          kNoDataFile},
        ConfigurationCase{"data_file_pipe",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              ASSERT_EQ(::mkfifo(QFile::encodeName(data).constData(), 0600), 0);
                          },
                          kNotAFile},
        ConfigurationCase{"data_file_device",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), data));
                          },
                          kNotAFile},
        ConfigurationCase{"data_file_folder",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              ASSERT_TRUE(QDir().mkpath(data));
                          },
                          kNotAFile},
        // The reason in the start's one message, not a bare "Nelze spustit nebo se připojit k SQL Serveru." first.
        ConfigurationCase{"data_file_of_junk",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              writeBytes(data, junk(5 * 1024));
                          },
                          kNotADatabase},
        ConfigurationCase{"data_file_of_text",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              writeBytes(data, kForeignFile);
                          },
                          kNotADatabase},
        ConfigurationCase{"data_file_link_loop",
                          [](const QString& ini, const QString& data) {
                              writeGoodIni(ini, data);
                              ASSERT_TRUE(QFile::link(data + QStringLiteral(".b"), data));
                              ASSERT_TRUE(QFile::link(data, data + QStringLiteral(".b")));
                          },
                          kNotAFile}),
    [](const auto& info) { return std::string(info.param.name); });

// A database whose table list reads fine but whose data pages are damaged ends the program: the
// connection does not open on a broken file.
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
    expectTheStartEndsSaying(QStringLiteral("poškozená"));
}

// A server that takes the connection but never answers: without the connect time-out the
// start-up would wait for ever (until the test's own time limit ends it as a failure).
TEST_F(StartupFolder, SilentServerEndsAfterTheTimeOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    startAgainstServer("127.0.0.1:" + QByteArray::number(silent.serverPort()));
}

// ---- with the real catalogue and database ----

struct ConnectCase {
    const char* name;
    schema::Engine engine;
    const char* embeddedServer;  // ServerName on the embedded engine; unused on PostgreSQL
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

// The start with the real catalogue, on a test database whose company's ICO is 27182818.
class CatalogueStart : public StartupFolder {
protected:
    void TearDown() override
    {
        DE1().reset();
        DE1().close();
        StartupFolder::TearDown();
    }

    static void setCompanyIco(const TestDatabase& database)
    {
        QSqlQuery ico(database.db());
        ASSERT_TRUE(ico.exec(QStringLiteral("UPDATE firma SET ico = '27182818'"))) << ico.lastError().text().toStdString();
    }

    // The start connects and reads the company without a message (script answers none).
    void expectConnectedStart(const ScriptedDialogs& script)
    {
        startup::Services services = startup::catalogueServices();
        services.registryPath = folder.file(QStringLiteral("registry.json"));
        EXPECT_EQ(startup::initialize(services), startup::Outcome::Connected);
        EXPECT_TRUE(script.asked().isEmpty()) << script.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Module1().ico_firmy, QStringLiteral("27182818"));
    }
};

class ConnectedStart : public CatalogueStart, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectedStart, OpensTheDatabaseAndReadsTheCompany)
{
    const ConnectCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(database, c.engine, true);
    ASSERT_NO_FATAL_FAILURE(setCompanyIco(database));
    writeIniFor(database, QString::fromUtf8(c.embeddedServer));
    ScriptedDialogs script;  // a message of any kind fails the test
    expectConnectedStart(script);
    EXPECT_TRUE(DE1().isOpen());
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

// A server database of the previous version that another workstation uses: the start upgraded it
// under that workstation, whose program then wrote into a schema it did not know.
TEST_F(CatalogueStart, AServerDatabaseInUseIsUpgradedOnlyOnceTheOtherWorkstationHasClosed)
{
    REVIZE_OPEN_TEST_DATABASE(database, schema::Engine::PostgreSQL, false);
    QSqlDatabase other = database.db();   // the other workstation, connected throughout
    ASSERT_TRUE(other.transaction());
    schema::createSchemaOfVersion(other, schema::schemaVersion() - 1);
    ASSERT_TRUE(other.commit());
    QSqlQuery company(other);
    ASSERT_TRUE(company.exec(QStringLiteral("INSERT INTO firma (id, nazev, ico) VALUES (1, 'Kotle Brno', '27182818')")));
    ASSERT_TRUE(company.exec(QStringLiteral("SELECT current_user")) && company.next());
    const QString otherUser = company.value(0).toString();
    writeIniFor(database, QString());

    {
        ScriptedDialogs script;
        script.answer(dialogs::vbOK);
        startup::Services services = startup::catalogueServices();
        services.registryPath = folder.file(QStringLiteral("registry.json"));
        EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
        ASSERT_EQ(script.messages().size(), 1);
        const QString told = script.messages().constFirst();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Databázi %1 je třeba převést na novou verzi programu, ale právě s ní "
                                                   "pracuje: uživatel %2")
                                        .arg(database.databaseName(), otherUser)))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("\nNejdříve tam ukončete program, potom tento program spusťte znovu. "
                                                 "Databáze nebyla změněna.")))
            << told.toStdString();
        EXPECT_FALSE(DE1().isOpen());
        EXPECT_EQ(schema::storedSchemaVersion(other), schema::schemaVersion() - 1);
    }

    database.closeConnections();
    ScriptedDialogs script;  // a message of any kind fails the test
    expectConnectedStart(script);
    EXPECT_EQ(schema::storedSchemaVersion(DE1().connection()), schema::schemaVersion());
}

TEST_F(StartupFolder, UnreachableServerEndsTheStart)
{
    startAgainstServer("127.0.0.1:1");
}

// ---- beside another program, and on data that cannot be written ----

struct HolderCase {
    const char* name;
    QStringList statements;   // what the other program does and keeps open
    bool writeAfterStart;     // the program then writes (not past another writer)
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class StartBesideAnotherProgram : public CatalogueStart, public ::testing::WithParamInterface<HolderCase> {};

// The program starts while another program reads the embedded file, and reads while another writes:
// a procedure that only reads takes no write lock.
TEST_P(StartBesideAnotherProgram, StartsReadsAndWrites)
{
    REVIZE_OPEN_TEST_DATABASE(database, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(setCompanyIco(database));
    QSqlQuery set(database.db());
    ASSERT_TRUE(set.exec(QStringLiteral("INSERT INTO cenik (kod, ukon) VALUES ('1', 'Revize')")));
    const qint32 operatorId = insertTestRow(database.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("P")}});
    writeIniFor(database, QStringLiteral("(local)"));

    QSqlDatabase other = database.openAnotherConnection();
    QSqlQuery held(other);
    for (const QString& statement : GetParam().statements) {
        ASSERT_TRUE(held.exec(statement)) << statement.toStdString();
        held.next();
    }
    ScriptedDialogs script;  // a message of any kind fails the test
    expectConnectedStart(script);
    if (GetParam().writeAfterStart) {
        EXPECT_NO_THROW(DE1().run(QStringLiteral("sqlCenik_novy"), {operatorId}));
        EXPECT_EQ(scalarOf(database.db(), QStringLiteral("SELECT count(*) FROM cenik WHERE id_provozovatel = ?"), {operatorId}).toInt(), 1);
    }
    held.finish();
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
}

INSTANTIATE_TEST_SUITE_P(
    Holders, StartBesideAnotherProgram,
    ::testing::Values(HolderCase{"read_transaction", {QStringLiteral("BEGIN"), QStringLiteral("SELECT count(*) FROM firma")}, true},
                      HolderCase{"write_transaction",
                                 {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("UPDATE firma SET ico = 'neuloženo'")},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LockCase {
    const char* name;
    QStringList statements;   // what the other program runs and then holds
    bool version1 = false;    // a file of the first version, which the start upgrades
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockedByAnotherProgram : public StartupFolder, public ::testing::WithParamInterface<LockCase> {};

// Another program holding the file locked: the start says that the database is in use, never that
// the file is damaged, which may lead a user to restore over good data.
TEST_P(LockedByAnotherProgram, SaysTheDatabaseIsInUse)
{
    REVIZE_OPEN_TEST_DATABASE(database, schema::Engine::SQLite, true);
    writeIniFor(database, QStringLiteral("(local)"));
    const QString file = database.sqliteFile();
    // Every upgrade step runs from the first version.
    if (GetParam().version1) {
        ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(database.db(), 1));
        ASSERT_EQ(schema::storedSchemaVersion(database.db()), 1);
    }
    database.closeConnections();
    QProcess holder;
    holder.start(QStringLiteral(REVIZE_SQLITE_PEER), QStringList{QStringLiteral("--hold"), file} + GetParam().statements);
    QByteArray said;
    while (!said.endsWith("ready\n") && holder.waitForReadyRead(60000))
        said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.endsWith("ready\n")) << holder.readAllStandardError().toStdString();

    ScriptedDialogs script;
    script.answer(dialogs::vbOK);
    startup::Services services = fakeServices();
    services.openConnection = [](const dbengine::ConnectionSettings& s) {
        dbengine::ConnectionSettings shortWait = s;
        shortWait.lockWaitMs = 200;
        dbengine::openConnection(QStringLiteral("startup_test"), shortWait);
    };
    EXPECT_EQ(startup::initialize(services), startup::Outcome::MustEnd);
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(60000));
    EXPECT_EQ(script.messages(), QStringList{dbengine::fileInUseMessage(file)});
    EXPECT_TRUE(logFileText().contains(dbengine::fileInUseMessage(file))) << logFileText().toStdString();

    // The file is sound.
    EXPECT_NO_THROW(dbengine::openConnection(QStringLiteral("startup_test"), database.connectionSettings()));
    dbengine::closeConnection(QStringLiteral("startup_test"));
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockedByAnotherProgram,
    ::testing::Values(LockCase{"exclusive_locking_mode",
                               {QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), QStringLiteral("BEGIN EXCLUSIVE"),
                                QStringLiteral("SELECT count(*) FROM firma")}},
                      LockCase{"exclusive_transaction_in_rollback_mode",
                               {QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("BEGIN EXCLUSIVE"),
                                // A write of its own: the program's tables refuse a program that declares no version.
                                QStringLiteral("CREATE TABLE jiny_program (poznamka TEXT)")}},
                      // The upgrade cannot commit: the start says that the database is in use, not
                      // SQLite's "database is locked".
                      LockCase{"version1_file_read_in_rollback_mode",
                               {QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("BEGIN"),
                                QStringLiteral("SELECT count(*) FROM firma")},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadOnlyCase {
    const char* name;
    QFileDevice::Permissions file;
    QFileDevice::Permissions folder;
    const char* reason;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyData : public StartupFolder, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Data the program cannot write end the start with their reason; without the check every later save
// fails with only a log line.
TEST_P(ReadOnlyData, EndsTheStartWithItsReason)
{
    const ReadOnlyCase& c = GetParam();
    const QString dataFolder = folder.file(QStringLiteral("data"));
    const QString dataFile = folder.file(QStringLiteral("data/revize.db"));
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read_only_data"));
        db.setDatabaseName(dataFile);
        ASSERT_TRUE(db.open());
        schema::createSchema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read_only_data"));
    writeIni("Poprve=0\n", "(local)");
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                   | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                   | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), all));   // the log file is written here
    ASSERT_TRUE(QFile::setPermissions(dataFile, c.file));
    ASSERT_TRUE(QFile::setPermissions(dataFolder, c.folder));

    const QString shown = runAsOrdinaryUser([this] {
        ScriptedDialogs script;
        script.answer(dialogs::vbOK);
        script.answer(dialogs::vbOK);
        startup::Services services = servicesOpeningTheDatabase();
        const startup::Outcome outcome = startup::initialize(services);
        if (outcome != startup::Outcome::MustEnd)
            return QStringLiteral("!started");
        return script.messages().value(script.messages().size() - 1);
    });
    QFile::setPermissions(dataFolder, all);
    ASSERT_FALSE(shown.startsWith(QLatin1Char('!'))) << shown.toStdString();
    expectFailureMessage(shown, QString::fromUtf8(c.reason));
    Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
    EXPECT_TRUE(logFileText().contains(QString::fromUtf8(c.reason))) << logFileText().toStdString();
}

const auto kReadable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
const auto kWritable = kReadable | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
const auto kOpenFolder = kWritable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
const auto kClosedFolder = kReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyData,
    ::testing::Values(ReadOnlyCase{"read_only_file", kReadable, kOpenFolder, "Do souboru databáze"},
                      ReadOnlyCase{"read_only_folder", kWritable, kClosedFolder, "Do složky databáze"}),
    [](const auto& info) { return std::string(info.param.name); });

// A backup or restore killed a moment ago left scratch files: the next start removes them, also
// a server backup's copy in the temporary folder, and the user's files beside them stay.
TEST_F(StartupFolder, AbandonedScratchFilesGoAtTheStart)
{
    REVIZE_OPEN_TEST_DATABASE(database, schema::Engine::SQLite, true);
    writeIniFor(database, QStringLiteral("(local)"));
    TempFolder backups;
    ini::writeValue(folder.file(QStringLiteral("Revize.ini")), QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), backups.path());
    const LeftScratchFiles left({QFileInfo(database.sqliteFile()).absolutePath(), backups.path(), QDir::tempPath()});
    ScriptedDialogs script;
    EXPECT_EQ(startup::initialize(fakeServices()), startup::Outcome::Connected);
    EXPECT_EQ(left.oursLeft().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(left.othersGone().join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
