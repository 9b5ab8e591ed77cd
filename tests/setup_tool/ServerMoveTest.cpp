/*
 * Exercises the setup tool's attach of a PostgreSQL database and its transfer of data between the
 * embedded SQLite file and that server database, in both directions. The ServerMove fixture builds
 * a temporary program folder whose Revize.ini names the test server and a database with a random
 * name, writes a fresh embedded file with the schema beside it, and drops that database and any
 * role made for a test in TearDown. Most tests fill the source, close every connection, run
 * kalmiset::Main with a command word under ScriptedDialogs, and then check the message,
 * Module1().exitCode, the ini and the row counts of the target. The suites that test counters and
 * row order skip Main and call kalmiset::copyDatabase on the two ends that transferEnds returns.
 * Parameterized suites supply crafted rows, schemas, version markers, counter states, session
 * settings and command words, and each expects either an exact Czech refusal with the target
 * unchanged or exact values in the target.
 */
#include "core/Startup.h"
#include "database/connection/Connection.h"
#include "database/procedures/Registry.h"
#include "database/schema/Schema.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "setup_tool/DataTransfer.h"
#include "setup_tool/KalmisetModule.h"
#include "MenuAttach.h"
#include "setup_tool/ServerDatabase.h"
#include "transfer/DatabaseCopy.h"
#include "support/LiveCounterStates.h"
#include "support/ServerSessionSettings.h"
#include "support/CraftedSchema.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Section name in Revize.ini whose keys SetUp fills with the server, database and user that the
// code under test connects with.
const QString kSqlServer = QStringLiteral("SQLServer");
const QString kInstall = QStringLiteral("Install");
// Default that ini() returns for an absent key, so a DB_Pripojena that was never written matches
// neither "0" nor "1" and fails both kinds of expectation.
const QString kUnwritten = QStringLiteral("<none>");
// Connection names shared by every helper: opening under the same name again replaces the earlier
// handle, and TearDown closes both so a test that stopped early leaves no connection open.
const QString kFileConnection = QStringLiteral("server_move_file");
const QString kServerConnection = QStringLiteral("server_move_server");

// Input name and the answer kalmiset::isPlainIdentifier must give for it.
struct IdentifierCase {
    const char* name;
    bool plain;
};

class PlainIdentifier : public ::testing::TestWithParam<IdentifierCase> {};

// The name is streamed into the failure message so that a failing case can be told apart from the
// others.
TEST_P(PlainIdentifier, OnlyLettersDigitsAndUnderscore)
{
    EXPECT_EQ(kalmiset::isPlainIdentifier(QString::fromUtf8(GetParam().name)), GetParam().plain) << GetParam().name;
}

// Letters, digits and underscores are accepted, and so is a leading underscore. The empty name, a
// leading digit, a hyphen, a blank with a semicolon, a double quote, an accented letter and a very
// long run of letters are all refused.
INSTANTIATE_TEST_SUITE_P(Names, PlainIdentifier,
                         ::testing::Values(IdentifierCase{"revize", true}, IdentifierCase{"Revize_2", true},
                                           IdentifierCase{"_x", true}, IdentifierCase{"", false},
                                           IdentifierCase{"2revize", false}, IdentifierCase{"re-vize", false},
                                           IdentifierCase{"revize; DROP DATABASE x", false},
                                           IdentifierCase{"revize\"", false}, IdentifierCase{"revizé", false},
                                           IdentifierCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                                          false}));

// A program folder whose Revize.ini names the test script's server and a database that does
// not exist yet, beside an embedded file with our schema. The server's admin connection comes
// from TestDatabase; every database and role made here goes with the test.
class ServerMove : public ::testing::Test {
protected:
    // Order matters here: the admin connection has to exist before its server name and user are
    // copied into the ini, and the program folder override has to be in place before any code
    // under test looks for Revize.ini or the data file.
    void SetUp() override
    {
        // admin_ stays empty when no server can be opened, and TearDown therefore drops anything
        // only when admin_ holds a value.
        admin_ = TestDatabase::open(schema::Engine::PostgreSQL, false);
        // Stops the test here when the admin connection could not be opened, before anything below
        // reads admin_.
        REVIZE_END_TEST_WITHOUT_DATABASE(admin_, schema::Engine::PostgreSQL);
        // Hexadecimal text of a random 32-bit value. For example, 255 gives "ff", the database
        // "kalmiset_novy_ff" and the role "kalmiset_bez_prav_ff", so the names hold only lowercase
        // letters, digits and underscores and can be put into SQL unquoted.
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
        database_ = QStringLiteral("kalmiset_novy_") + suffix;
        role_ = QStringLiteral("kalmiset_bez_prav_") + suffix;
        // From here on the code under test reads this temporary folder as its program folder.
        // TearDown resets the override with an empty string.
        programfolder::setOverride(folder_.path());
        setIni(kSqlServer, QStringLiteral("ServerName"), admin_->serverName());
        setIni(kSqlServer, QStringLiteral("Database"), database_);
        setIni(kSqlServer, QStringLiteral("UserName"), admin_->userName());
        // The relative path here is the same one dataFile() resolves inside the folder, so the
        // program and the helpers open the same file.
        setIni(QStringLiteral("Soubory"), QStringLiteral("Databaze"), QStringLiteral("data/revize.db"));
        // Every test starts with an empty file that has the current schema.
        createEmbeddedFile();
        // The end-program handler is replaced with one that does nothing while the tests run, and
        // TearDown sets an empty one again.
        kalmiset::setEndProgramHandler([] {});
        // Needed before procedures::call can run a procedure such as sqlFirma by name.
        procedures::registerAllProcedures();
    }
    // Connections are closed before the drops so that the test's own sessions do not hold the
    // database.
    void TearDown() override
    {
        // Closing these runs even when the test failed with a connection still open.
        dbengine::closeConnection(kFileConnection);
        dbengine::closeConnection(kServerConnection);
        kalmiset::setEndProgramHandler({});
        programfolder::setOverride(QString());
        if (admin_) {
            // IF EXISTS covers the many tests that never create the database, and WITH (FORCE)
            // ends any session the program left open on it. The return value is ignored because
            // the test has already finished.
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
            // Only the test that gives a role no right to create databases makes one, and every
            // other test drops nothing here.
            adminExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role_));
        }
    }

    // Because this is an ASSERT inside a void helper, a failed write ends only this helper and
    // records a fatal failure. When called from SetUp, the test body still runs and fails later on
    // the missing value.
    void setIni(const QString& section, const QString& key, const QString& value)
    {
        ASSERT_TRUE(ini::writeValue(folder_.file(QStringLiteral("Revize.ini")), section, key, value));
    }
    // Reads the same Revize.ini that setIni writes and returns kUnwritten when the key is missing.
    QString ini(const QString& section, const QString& key) const
    {
        return ini::readValue(folder_.file(QStringLiteral("Revize.ini")), section, key, kUnwritten);
    }
    QString dataFile() const { return folder_.file(QStringLiteral("data/revize.db")); }
    // The old file is deleted first, so the schema is always created into a new file and never
    // added to leftover tables.
    void createEmbeddedFile()
    {
        QFile::remove(dataFile());
        // The data folder is made again because some tests delete it together with the file.
        QDir().mkpath(QFileInfo(dataFile()).absolutePath());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kFileConnection);
            db.setDatabaseName(dataFile());
            // A failed open returns early and skips the close below, but TearDown closes
            // kFileConnection anyway.
            ASSERT_TRUE(db.open());
            schema::createSchema(db);
        }
        dbengine::closeConnection(kFileConnection);
    }
    // Runs on the admin connection, which is not tied to the test database, so it can create and
    // drop databases and roles. It returns whether the statement succeeded.
    bool adminExec(const QString& sql) { return QSqlQuery(admin_->db()).exec(sql); }
    // Counts the rows of pg_database with the test's name, passed as a bound parameter. Exactly 1
    // means the database exists.
    bool serverDatabaseExists()
    {
        return scalarOf(admin_->db(), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {database_})
                   .toInt() == 1;
    }
    // The same server, database and user that SetUp writes into Revize.ini, for tests that call
    // the transfer functions directly instead of going through Main.
    dbengine::ConnectionSettings serverSettings() const
    {
        dbengine::ConnectionSettings s;
        s.serverName = admin_->serverName();
        s.database = database_;
        s.userName = admin_->userName();
        return s;
    }
    // Tests pass requireSchema false to open a database that is empty, foreign or at another
    // schema version.
    QSqlDatabase openServer(bool requireSchema = true)
    {
        return dbengine::openConnection(kServerConnection, serverSettings(), requireSchema);
    }
    // The file is opened through the same dbengine path as the server, with "(local)" as the
    // server name and the file given as embeddedFile.
    QSqlDatabase openFile(bool requireSchema = true)
    {
        dbengine::ConnectionSettings s;
        s.serverName = QStringLiteral("(local)");
        s.embeddedFile = dataFile();
        return dbengine::openConnection(kFileConnection, s, requireSchema);
    }
    // Returns an empty string when velunlog.txt does not exist, so a contains() check then fails
    // instead of reading garbage.
    QString logText() const
    {
        QFile log(folder_.file(QStringLiteral("velunlog.txt")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // Runs the attach exactly as the command line does and stops the calling test unless the ini
    // then records DB_Pripojena as "1".
    void attachFromCommandLine()
    {
        kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
        ASSERT_EQ(ini(kInstall, QStringLiteral("DB_Pripojena")), QStringLiteral("1"));
    }

    // The file and a prepared server database, as the source and the target of a transfer in direction.
    struct TransferEnds {
        QSqlDatabase file;
        QSqlDatabase server;
        QSqlDatabase source;
        QSqlDatabase target;
    };
    // Leaves the server database ready with the schema before both ends are opened with a schema
    // required. For example, FromServer gives source = server and target = file.
    TransferEnds transferEnds(kalmiset::TransferDirection direction)
    {
        kalmiset::prepareServerDatabase(serverSettings());
        // source and target start empty and are then set to copies of the file and server handles,
        // so each one shares its connection with one of the first two members.
        TransferEnds ends{openFile(), openServer(), {}, {}};
        const bool toServer = direction == kalmiset::TransferDirection::ToServer;
        ends.source = toServer ? ends.file : ends.server;
        ends.target = toServer ? ends.server : ends.file;
        return ends;
    }

    // Empty when no server is reachable, which TearDown checks before dropping anything.
    std::optional<TestDatabase> admin_;
    TempFolder folder_;
    QString database_;
    QString role_;
};

// Parameters for running a suite in both directions of the transfer, named "ToServer" and "FromServer".
auto bothDirections()
{
    // Used by every suite that runs in both directions, usually together with directionTestName
    // for the test names.
    return ::testing::Values(kalmiset::TransferDirection::ToServer, kalmiset::TransferDirection::FromServer);
}
std::string directionName(kalmiset::TransferDirection direction)
{
    return direction == kalmiset::TransferDirection::ToServer ? "ToServer" : "FromServer";
}
// Name generator for suites whose only parameter is the direction, such as
// "TwoCounterRows/ToServer".
std::string directionTestName(const ::testing::TestParamInfo<kalmiset::TransferDirection>& info)
{
    return directionName(info.param);
}

// --- Attach on a server ------------------------------------------------------------------

TEST_F(ServerMove, CommandLineAttachCreatesTheMissingDatabaseAndTheProgramWorksOnIt)
{
    // Before the attach, the database named in the ini must not exist yet.
    ASSERT_FALSE(serverDatabaseExists());
    ScriptedDialogs dialogs;
    // Leading blanks in the command still select the attach. The test expects Main to return false
    // and to ask nothing.
    EXPECT_FALSE(kalmiset::Main(QStringLiteral("  MSDE_ATTACH")));
    EXPECT_EQ(ini(kInstall, QStringLiteral("DB_Pripojena")), QStringLiteral("1"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 0);
    // The command-line attach must not open any dialog.
    EXPECT_TRUE(dialogs.asked().isEmpty());
    ASSERT_TRUE(serverDatabaseExists());
    // The new database has to be created with UTF8 encoding, which the test reads from
    // pg_database.encoding.
    EXPECT_EQ(scalarOf(admin_->db(), QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = ?"),
                       {database_})
                  .toString(),
              QStringLiteral("UTF8"));

    // The main program's own connection opens it and its procedures run.
    QSqlDatabase db = dbengine::openConnection(kServerConnection, startup::connectionSettings(), true);
    // startup::connectionSettings() is how the main program connects after the attach. The
    // sqlFirma procedure must return exactly one row from the newly made database.
    const auto firma = procedures::call(db, QStringLiteral("sqlFirma"), {});
    ASSERT_TRUE(firma.has_value());
    EXPECT_EQ(firma->rows.size(), 1);
    dbengine::closeConnection(kServerConnection);

    // A second attach on a database that is already attached must keep DB_Pripojena at "1".
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));   // attached already: stays attached
    EXPECT_EQ(ini(kInstall, QStringLiteral("DB_Pripojena")), QStringLiteral("1"));
}

TEST_F(ServerMove, UserWithoutTheRightToCreateDatabasesIsToldTheStatement)
{
    // A login role without CREATEDB, whose name the ini then gives as the user, so the attach
    // connects without the right to create the database.
    ASSERT_TRUE(adminExec(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB").arg(role_)));
    setIni(kSqlServer, QStringLiteral("UserName"), role_);

    // No answers are scripted, and the command-line attach must fail without asking anything.
    ScriptedDialogs quiet;
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(ini(kInstall, QStringLiteral("DB_Pripojena")), QStringLiteral("0"));
    // The failed attach sets exit code 1 and records DB_Pripojena as "0".
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    EXPECT_TRUE(quiet.asked().isEmpty());
    // The log has to contain the exact CREATE DATABASE statement naming the missing database and
    // the role. On failure, the whole log is printed.
    EXPECT_TRUE(logText().contains(QStringLiteral("CREATE DATABASE ") + database_ + QStringLiteral(" OWNER ") + role_))
        << logText().toStdString();

    // The same failure through the menu path gives one message of four lines. The heading, the
    // reason that names the database, server and role, and the last line with the full statement
    // for an administrator are checked. The line in between is not checked.
    const QStringList lines = menuAttachMessageLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena."));
    EXPECT_EQ(lines.at(1), QStringLiteral("Databázi %1 na serveru %2 nelze vytvořit: uživatel %3 nemá právo vytvářet databáze.")
                               .arg(database_, admin_->serverName(), role_));
    EXPECT_EQ(lines.at(3), QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0;").arg(database_, role_));
    // The attempt must not leave the database behind.
    EXPECT_FALSE(serverDatabaseExists());
}

TEST_F(ServerMove, DatabaseWithForeignTablesIsRefusedAndLeftAlone)
{
    // The admin creates the database itself, so the attach finds it already there but holding a
    // table that is not part of the schema.
    ASSERT_TRUE(adminExec(QStringLiteral("CREATE DATABASE %1").arg(database_)));
    {
        // Opened without requiring the schema, since the database does not have it yet.
        QSqlDatabase db = openServer(false);
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE cizi (a INTEGER)")));
        dbengine::closeConnection(kServerConnection);
    }
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    // Menu mode, as in menuAttachMessageLines, so the refusal is shown as the one message answered
    // with vbOK.
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Only the heading and the start of the reason, which names the database, are checked, because
    // the rest of the line names the server.
    EXPECT_TRUE(dialogs.messages().first().startsWith(
        QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena.\nDatabáze %1 na serveru")
            .arg(database_)));
    QSqlDatabase db = openServer(false);
    // The attach must neither add the schema nor remove the foreign table, which stays the only
    // table.
    EXPECT_FALSE(schema::hasOurSchema(db));
    EXPECT_EQ(db.tables(), QStringList{QStringLiteral("cizi")});
}

TEST_F(ServerMove, UnusableDatabaseNameIsRefusedWithoutTouchingTheServer)
{
    // A database name containing a quote, a semicolon and a second statement. The attach must
    // refuse it before sending anything to the server.
    setIni(kSqlServer, QStringLiteral("Database"), QStringLiteral("revize\"; DROP DATABASE postgres; --"));
    ScriptedDialogs dialogs;
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(ini(kInstall, QStringLiteral("DB_Pripojena")), QStringLiteral("0"));
    // The postgres database still exists, so the name was never put into a statement.
    EXPECT_EQ(scalarOf(admin_->db(), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'postgres'")).toInt(), 1);
}

// --- Moving the data ---------------------------------------------------------------------

// A firm on the embedded file: operators, centres, contacts, staff and due rows.
void fillFirm(const QSqlDatabase& db)
{
    // Uses accented names so that the checks run on non-ASCII text. Across both operators this
    // makes 2 operators, 2 centres, 2 contacts and 2 staff rows, plus 1 due row and 1 log row.
    const qint32 op1 = insertTestRow(db, QStringLiteral("provozovatel"),
                                     {{QStringLiteral("nazev"), QStringLiteral("Žluťoučký kůň, s.r.o.")},
                                      {QStringLiteral("mesto"), QStringLiteral("Ústí nad Labem")}});
    const qint32 op2 = insertTestRow(db, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Teplárna Čížkov")}});
    for (qint32 op : {op1, op2}) {
        // Each centre has id_revizaka 0, the value the program uses for no inspector, which is
        // different from a row with id 0 in the inspectors' table.
        const qint32 centre = insertTestRow(db, QStringLiteral("strediska"),
                                           {{QStringLiteral("id_provozovatele"), op}, {QStringLiteral("nazev"), QStringLiteral("Kotelna")},
                                            {QStringLiteral("id_revizaka"), 0}});
        insertTestRow(db, QStringLiteral("strediska_kontakty"),
                      {{QStringLiteral("id_strediska"), centre}, {QStringLiteral("jmeno"), QStringLiteral("Jiří Řehoř")}});
        insertTestRow(db, QStringLiteral("obsluhy"),
                      {{QStringLiteral("id_strediska"), centre}, {QStringLiteral("prijmeni"), QStringLiteral("Dvořák")},
                       {QStringLiteral("posl_skoleni"), QDate(2004, 2, 29)}, {QStringLiteral("pristi_skoleni"), QDate(2007, 2, 28)},
                       {QStringLiteral("protokol"), QStringLiteral("ZS00007")}});
    }
    insertTestRow(db, QStringLiteral("revizeneprovedene"),
                  {{QStringLiteral("druh"), QStringLiteral("Provozní revize")}, {QStringLiteral("mesic"), QStringLiteral("03")},
                   {QStringLiteral("pristi_revize"), QDate(2005, 3, 1)}});
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM provozovatel WHERE id = %1").arg(op2 + 100));   // ids need not be dense
    // The log time is written as text, so on the file it is stored as a string and the transfer
    // has to read it as a date and time.
    insertTestRow(db, QStringLiteral("velunlog"),
                  {{QStringLiteral("nazev_chyby"), QStringLiteral("chyba")},
                   {QStringLiteral("datum_chyby"), QStringLiteral("2004-12-15 10:30:05")}});
}

// Skips schema_info and SQLite's internal tables such as sqlite_sequence, so the counts of a file
// and of a server database compare table for table.
QMap<QString, qint64> countsPerTable(const QSqlDatabase& db)
{
    QMap<QString, qint64> counts;
    // Both maps have to hold the same table names for them to compare equal, so an extra or
    // missing table in either database fails the comparison.
    for (const QString& table : db.tables())
        if (table != QLatin1String("schema_info") && !table.startsWith(QLatin1String("sqlite_")))
            counts[table] = scalarOf(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
    return counts;
}

// Every value of a table as text, a line a row by id: dates and moments compare by their ISO text.
std::string rowsOf(const QSqlDatabase& db, const QString& table)
{
    // The table name is put in unquoted and the rows are ordered by id, so only tables with an id
    // column can be passed here.
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Null, date and date-time values are turned into one text form each, so a value read
            // from SQLite text and the same value read from a typed PostgreSQL column produce the
            // same line.
            if (v.isNull())
                values << QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::QDate)
                values << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::QDateTime)
                values << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                values << v.toString().replace(QLatin1Char('T'), QLatin1Char(' '));
        }
        // Values are joined with '|' and rows with newlines, so a failed EXPECT_EQ shows the first
        // row that differs.
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n')).toStdString();
}

// The file is filled and its connection closed before Main runs, so the program opens the file on
// its own connection.
TEST_F(ServerMove, PrevodCarriesEveryRowToTheServerAndBack)
{
    {
        QSqlDatabase file = openFile();
        fillFirm(file);
        dbengine::closeConnection(kFileConnection);
    }
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    // A successful transfer returns false from Main, sets exit code 0 and shows exactly one
    // message, answered with vbOK.
    EXPECT_FALSE(kalmiset::Main(QStringLiteral("PREVOD")));
    EXPECT_EQ(kalmiset::Module1().exitCode, 0);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Data byla převedena na server.")});

    QSqlDatabase file = openFile();
    QSqlDatabase server = openServer();
    // Every table must have the same number of rows, and the rows of the six listed tables must
    // match value by value.
    EXPECT_EQ(countsPerTable(server), countsPerTable(file));
    for (const QString& table : {QStringLiteral("provozovatel"), QStringLiteral("strediska"), QStringLiteral("obsluhy"),
                                QStringLiteral("revizeneprovedene"), QStringLiteral("velunlog"), QStringLiteral("firma")})
        EXPECT_EQ(rowsOf(server, table), rowsOf(file, table)) << table.toStdString();

    // The server's counter continues after the copied ids.
    const qint32 highest = scalarOf(server, QStringLiteral("SELECT max(id) FROM provozovatel")).toInt();
    // The fresh insert takes its id from the server's counter and has to come after the highest
    // copied id. Otherwise it would collide with a row that was copied.
    const qint32 fresh = insertTestRow(server, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Nový")}});
    EXPECT_GT(fresh, highest);
    const std::string onServer = rowsOf(server, QStringLiteral("obsluhy"));
    // Captured after the fresh insert, so the transfer back must carry 3 operators, one more than
    // the file held.
    const auto serverCounts = countsPerTable(server);
    dbengine::closeConnection(kServerConnection);
    dbengine::closeConnection(kFileConnection);

    // Back into a new, empty embedded file.
    createEmbeddedFile();
    ScriptedDialogs back;
    back.answer(dialogs::vbOK);
    // Lowercase words with two blanks between them still select the transfer back.
    kalmiset::Main(QStringLiteral("prevod  zpet"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 0);
    EXPECT_EQ(back.messages(), QStringList{QStringLiteral("Data byla převedena ze serveru do souboru.")});
    file = openFile();
    EXPECT_EQ(countsPerTable(file), serverCounts);
    EXPECT_EQ(rowsOf(file, QStringLiteral("obsluhy")), onServer);
}

TEST_F(ServerMove, TargetWithOperatorsOrAnotherVersionIsRefusedAndUnchanged)
{
    {
        QSqlDatabase file = openFile();
        fillFirm(file);
        dbengine::closeConnection(kFileConnection);
    }
    // Prepares the server database directly and adds one operator, so the target of "PREVOD" is
    // not empty.
    kalmiset::prepareServerDatabase(serverSettings());
    QSqlDatabase server = openServer();
    insertTestRow(server, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Už tady")}});
    const auto before = countsPerTable(server);

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The message has exactly two lines: the heading saying the target is unchanged, and the
    // reason that the target already has operators.
    EXPECT_EQ(dialogs.messages().first(),
              QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.\n"
                             "Cílová databáze již obsahuje provozovatele, data do ní nelze převést."));
    // The counts of the target are the same as before the attempt.
    EXPECT_EQ(countsPerTable(server), before);
    EXPECT_TRUE(logText().contains(QStringLiteral("Cílová databáze již obsahuje provozovatele")));

    // With the operators gone but the marker one version ahead, the second attempt fails on the
    // version instead of on the operators.
    ASSERT_TRUE(QSqlQuery(server).exec(QStringLiteral("DELETE FROM provozovatel")));
    ASSERT_TRUE(QSqlQuery(server).exec(QStringLiteral("UPDATE schema_info SET version = version + 1")));
    const auto emptied = countsPerTable(server);
    ScriptedDialogs again;
    again.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    ASSERT_EQ(again.messages().size(), 1);
    // A newer server database: refused by the upgrade before anything is copied.
    EXPECT_TRUE(again.messages().first().contains(QStringLiteral("novější verze programu")))
        << again.messages().first().toStdString();
    // Compared with the counts taken after the delete, since the refusal also must not copy
    // anything into the target.
    EXPECT_EQ(countsPerTable(server), emptied);
}

// Every sequence of a server database with its last value ("-" before its first), a line each.
std::string sequenceStates(const QSqlDatabase& server)
{
    // last_value in pg_sequences is null until a sequence gives out its first value, and coalesce
    // shows that state as "-". ORDER BY 1 keeps the lines in a fixed order so two snapshots can be
    // compared.
    QSqlQuery q(server);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT sequencename || ' ' || coalesce(last_value::text, '-') FROM pg_sequences "
                                      "WHERE schemaname = 'public' ORDER BY 1")));
    QStringList states;
    while (q.next())
        states << q.value(0).toString();
    return states.join(u'\n').toStdString();
}

struct FailedCopyCase {
    const char* name;
    // Statements run on the server before the copy so that the server refuses the staff rows that
    // fillFirm puts in the file.
    QStringList rule;   // on the server, refusing the staff rows of the file
};
// Makes gtest print only the case name for a failing parameter.
void PrintTo(const FailedCopyCase& c, std::ostream* os) { *os << c.name; }

class FailedCopy : public ServerMove, public ::testing::WithParamInterface<FailedCopyCase> {};

// A copy refused after earlier tables were copied, or by the commit, leaves the target's rows and
// its counters as they were: the server moves a counter outside the transaction.
TEST_P(FailedCopy, LeavesTheTargetAndItsCountersUnchanged)
{
    // Calls copyDatabase directly rather than through Main, so the failure has to reach the test
    // as a RuntimeError.
    QSqlDatabase file = openFile();
    fillFirm(file);
    kalmiset::prepareServerDatabase(serverSettings());
    QSqlDatabase server = openServer();
    for (const QString& statement : GetParam().rule)
        ASSERT_TRUE(QSqlQuery(server).exec(statement)) << statement.toStdString();
    // The rows and the sequence states are both saved before the copy, because the server moves a
    // sequence even in a transaction that is rolled back.
    const auto before = countsPerTable(server);
    const std::string countersBefore = sequenceStates(server);
    EXPECT_THROW(kalmiset::copyDatabase(file, server), RuntimeError);
    EXPECT_EQ(countsPerTable(server), before);
    // The firm row, which the schema puts in the target, must still be there after the failed
    // copy.
    EXPECT_EQ(scalarOf(server, QStringLiteral("SELECT count(*) FROM firma")).toInt(), before.value(QStringLiteral("firma")));
    // Every sequence must show the same last value as before, including "-" for one that has never
    // given out a value.
    EXPECT_EQ(sequenceStates(server), countersBefore);
}

// half_way adds a CHECK that fails on the staff surname fillFirm inserts, so the insert fails
// after the earlier tables were copied. at_the_commit adds a deferred constraint trigger that
// raises only when the transaction commits.
INSTANTIATE_TEST_SUITE_P(
    Rules, FailedCopy,
    ::testing::Values(
        // A rule the server keeps and the file does not: the copy of staff fails after earlier tables.
        FailedCopyCase{"half_way", {QStringLiteral("ALTER TABLE obsluhy ADD CONSTRAINT bez_dvoraku CHECK (prijmeni <> 'Dvořák')")}},
        FailedCopyCase{"at_the_commit",
                       {QStringLiteral("CREATE FUNCTION odmitni_obsluhy() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$BEGIN RAISE EXCEPTION 'obsluhy odmítnuty'; END$$"),
                        QStringLiteral("CREATE CONSTRAINT TRIGGER odmitni_obsluhy AFTER INSERT ON obsluhy DEFERRABLE INITIALLY DEFERRED "
                                       "FOR EACH ROW EXECUTE FUNCTION odmitni_obsluhy()")}}),
    [](const ::testing::TestParamInfo<FailedCopyCase>& info) { return std::string(info.param.name); });

// --- Rows the program cannot hold -----------------------------------------------------------

struct UnfitRowCase {
    // Used as the test's name suffix and printed by PrintTo.
    const char* name;
    bool back;            // from the server into the file
    QStringList rows;     // into the source
    const char* reason;   // after "je poškozená: "
    // Each entry has the form "table.column", as craftedschema::untypeColumn takes it.
    QStringList untyped = {};   // columns of the source file declared without a type first
    // The file is rewritten in UTF-16 before it is opened, so that text is stored in that
    // encoding.
    bool inUtf16 = false;       // the source file rebuilt in UTF-16 first
};
void PrintTo(const UnfitRowCase& c, std::ostream* os) { *os << c.name; }

// Reason texts checked after the message's fixed prefix. The record ids in them (5 for revize)
// match the id of the row that the case inserts.
const char kProvedlNotWhole[] = "sloupec revize.provedl obsahuje hodnotu, která není celé číslo (záznam s id 5)";
// "záznam č. 1" gives the row's position instead of an id, since here the id itself is the value
// that is not whole.
const char kKeyNotWhole[] = "sloupec revize.id obsahuje hodnotu, která není celé číslo (záznam č. 1)";
const char kPhotoCounterNotWhole[] = "sloupec sqlite_sequence.seq (revize_fotodokumentace) obsahuje hodnotu, která není celé číslo";
const char kInspectorZero[] = "tabulka revizaci obsahuje záznam s id 0, které program používá pro „žádný záznam“";
// A row with id 0 in the inspectors' table, inserted into either the file or the server.
const char kInspectorZeroRow[] = "INSERT INTO revizaci (id, prijmeni) VALUES (0, 'Nulový')";

// Recreates revize without a key constraint, using the crafted schema's statements, so the id
// column accepts the literal passed here, such as 1.5 or 'abc'.
QStringList reportWithoutKey(const char* id)
{
    return craftedschema::kReportsWithoutKey
           + QStringList{QStringLiteral("INSERT INTO revize (id, cislo) VALUES (%1, 'R')").arg(QLatin1String(id))};
}

// The crafted recommendations table has a key column without a type, so an id given as text or as
// a real, such as '0' or ' -1 ', is stored as it is written.
QStringList recommendationKeyed(const char* id)
{
    return craftedschema::kRecommendationsWithUntypedKey
           + QStringList{QStringLiteral("INSERT INTO doporuceni (id, text) VALUES (%1, 'Klíč pod 1')").arg(QLatin1String(id))};
}

// Meant for the server: the first statement widens revize.provedl to the given type, and the
// second stores the given value in report 5.
QStringList widenedReportInspector(const char* type, const char* value)
{
    return {QStringLiteral("ALTER TABLE revize ALTER COLUMN provedl TYPE %1").arg(QLatin1String(type)),
            QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', %1)").arg(QLatin1String(value))};
}

// A vessel of the firm's first centre with a space whose last operating inspection is date.
QStringList spaceInspectedOn(const char* date)
{
    // The vessel belongs to the centre with the lowest id, which fillFirm created. The space with
    // id 7 has period 1 and the given value as its operating inspection date.
    return {QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_nazev) VALUES (7, (SELECT min(id) FROM strediska), 'Kotel')"),
            QStringLiteral("INSERT INTO tns_prostory (id, id_tns, tns_nazev, datum_provozni, perioda_provoz) VALUES (7, 7, 'Plášť', %1, 1)")
                .arg(QLatin1String(date))};
}

// A server column made of type, and a row of table holding value in it.
QStringList retypedOnTheServer(const char* column, const char* type, const QString& row)
{
    // The column is given as "table.column" and split with section(). For example, "cenik.cena"
    // with "numeric" gives ALTER TABLE cenik ALTER COLUMN cena TYPE numeric USING NULL. USING NULL
    // drops the values the column already held, and row then writes the crafted one.
    const QString name = QString::fromUtf8(column);
    return {QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING NULL").arg(name.section(u'.', 0, 0), name.section(u'.', 1), QLatin1String(type)),
            row};
}

const char kReportDateNotDate[] = "sloupec revize.dne obsahuje hodnotu, která není datum (záznam s id 5)";
const char kPriceNotNumber[] = "sloupec cenik.cena obsahuje hodnotu, která není číslo (záznam s id 5)";
const char kOperatorNameNotText[] = "sloupec provozovatel.nazev obsahuje hodnotu, která není text (záznam s id 9)";
// The limit is written with no-break spaces between the thousands, as it appears in the message.
const char kOperatorNameTooLong[] = "sloupec provozovatel.nazev obsahuje text delší než 1\u00a0000\u00a0000 znaků (záznam s id 9)";
// Insert templates whose %1 is the crafted value. They use the ids 5 and 9 that the reasons above
// name.
const QString kReportDated = QStringLiteral("INSERT INTO revize (id, cislo, dne) VALUES (5, 'R5', %1)");
const QString kPriced = QStringLiteral("INSERT INTO cenik (id, kod, cena) VALUES (5, 'K', %1)");
const QString kOperatorNamed = QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (9, %1)");

QStringList photoCounter(const char* seq)
{
    // Adds a second counter row for the photo table, holding the given literal as its value.
    return {QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('revize_fotodokumentace', %1)").arg(QLatin1String(seq))};
}

class UnfitRows : public ServerMove, public ::testing::WithParamInterface<UnfitRowCase> {};

// Rows the program cannot hold are refused in Czech before the target is touched: without the check
// 1.5 reaches the server as 2 under "Data byla převedena na server.", a text or a blob fails with
// the server's English "invalid input syntax for type integer", and an inspector with id 0 comes
// across, whom every report without an inspector then names.
TEST_P(UnfitRows, AreRefusedBeforeTheTargetIsTouched)
{
    const UnfitRowCase& c = GetParam();
    // The server database is prepared in both directions, since it is the source when back is set
    // and the target otherwise.
    kalmiset::prepareServerDatabase(serverSettings());
    {
        // The UTF-16 rewrite has to happen before the file is opened below.
        if (c.inUtf16) {
            ASSERT_NO_FATAL_FAILURE(craftedschema::rewriteInUtf16(dataFile()));
        }
        QSqlDatabase source = c.back ? openServer() : openFile();
        // The source gets the usual firm before the unfit rows, so the check has to find them
        // among valid data.
        fillFirm(source);
        // Columns lose their declared type before the rows are written, so SQLite stores each
        // value as it is given.
        for (const QString& column : c.untyped)
            ASSERT_NO_FATAL_FAILURE(craftedschema::untypeColumn(source, column));
        for (const QString& row : c.rows)
            ASSERT_TRUE(QSqlQuery(source).exec(row)) << row.toStdString();
    }
    // Both connections are closed, so Main opens its own connections and sees everything written
    // above.
    dbengine::closeConnection(kFileConnection);
    dbengine::closeConnection(kServerConnection);
    // Row counts of the target, taken before the attempt.
    const auto before = countsPerTable(c.back ? openFile() : openServer());

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(c.back ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    // The messages are joined with '|', so any extra message also breaks the equality. Exactly one
    // two-line message is expected: the heading, then the fixed prefix and the case's reason.
    EXPECT_EQ(dialogs.messages().join(u'|').toStdString(),
              QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.\nZdrojová databáze je poškozená: %1")
                  .arg(QString::fromUtf8(c.reason))
                  .toStdString());
    // The counts of the target are the same as before the refusal.
    EXPECT_EQ(countsPerTable(c.back ? openFile() : openServer()), before);
}

// Covers non-whole, text and blob values in integer columns, keys below 1 or equal to 0 also when
// written as text, numbers beyond the program's range, counters beyond the int or at its last
// value, malformed dates and moments, non-numbers in decimals, non-text or broken text, text
// longer than the program's limit, and flags other than 0 and 1, in both directions where the
// column allows it.
INSTANTIATE_TEST_SUITE_P(
    Rows, UnfitRows,
    ::testing::Values(
        UnfitRowCase{"half", false, {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 1.5)"}, kProvedlNotWhole},
        UnfitRowCase{"blob_of_a_digit", false, {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', X'31')"},
                     kProvedlNotWhole},
        UnfitRowCase{"word", false, {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 'abc')"}, kProvedlNotWhole},
        UnfitRowCase{"eight_byte_blob", false, {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', X'0102030405060708')"},
                     kProvedlNotWhole},
        // A column the file declares without a type keeps none of its values out of the check.
        UnfitRowCase{"word_in_an_untyped_column", false, {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 'abc')"},
                     kProvedlNotWhole, {"revize.provedl"}},
        UnfitRowCase{"half_in_an_untyped_column", false, {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 1.5)"},
                     kProvedlNotWhole, {"revize.provedl"}},
        // Without the check a key that keeps any value fails with the server's English words.
        UnfitRowCase{"key_half", false, reportWithoutKey("1.5"), kKeyNotWhole},
        UnfitRowCase{"key_word", false, reportWithoutKey("'abc'"), kKeyNotWhole},
        // Without the check a counter stored as a word, a non-whole real or a blob is read as another number.
        UnfitRowCase{"photo_counter_word", false, photoCounter("'abc'"), kPhotoCounterNotWhole},
        UnfitRowCase{"photo_counter_half", false, photoCounter("12.5"), kPhotoCounterNotWhole},
        UnfitRowCase{"photo_counter_blob", false, photoCounter("X'3132'"), kPhotoCounterNotWhole},
        UnfitRowCase{"inspector_zero", false, {kInspectorZeroRow}, kInspectorZero},
        UnfitRowCase{"inspector_zero_on_the_server", true, {kInspectorZeroRow}, kInspectorZero},
        // A key below 1 is no report to the program's windows.
        UnfitRowCase{"report_negative", false, {"INSERT INTO revize (id, cislo) VALUES (-5, 'R')"},
                     "tabulka revize obsahuje záznam s id -5, program čísluje záznamy od 1"},
        UnfitRowCase{"law_zero_on_the_server", true, {"INSERT INTO zakony (id_zakon, nadpis) VALUES (0, 'Nulový')"},
                     "tabulka zakony obsahuje záznam s id_zakon 0, které program používá pro „žádný záznam“"},
        // A key below 1 stored as a text in a key column of no type, which SQLite sorts above every
        // number, is read by the rule for an integer column.
        UnfitRowCase{"key_text_below_one", false, recommendationKeyed("'-5'"),
                     "tabulka doporuceni obsahuje záznam s id -5, program čísluje záznamy od 1"},
        UnfitRowCase{"key_text_zero", false, recommendationKeyed("'0'"),
                     "tabulka doporuceni obsahuje záznam s id 0, které program používá pro „žádný záznam“"},
        UnfitRowCase{"key_text_zero_between_blanks", false, recommendationKeyed("' 0 '"),
                     "tabulka doporuceni obsahuje záznam s id 0, které program používá pro „žádný záznam“"},
        UnfitRowCase{"key_text_minus_one_between_blanks", false, recommendationKeyed("' -1 '"),
                     "tabulka doporuceni obsahuje záznam s id -1, program čísluje záznamy od 1"},
        UnfitRowCase{"key_real_zero", false, recommendationKeyed("0.0"),
                     "tabulka doporuceni obsahuje záznam s id 0, které program používá pro „žádný záznam“"},
        // A server column whose type was widened keeps values the file's INTEGER column cannot.
        UnfitRowCase{"half_in_a_widened_column_on_the_server", true, widenedReportInspector("numeric", "1.5"), kProvedlNotWhole},
        UnfitRowCase{"beyond_the_int_in_a_widened_column_on_the_server", true, widenedReportInspector("bigint", "2147483653"),
                     "sloupec revize.provedl obsahuje číslo mimo rozsah programu (záznam s id 5)"},
        UnfitRowCase{"word_in_a_widened_column_on_the_server", true, widenedReportInspector("text", "'abc'"), kProvedlNotWhole},
        // A number beyond a double in a server column widened to numeric came across as no value.
        UnfitRowCase{"beyond_a_double_in_a_widened_integer_column_on_the_server", true, widenedReportInspector("numeric", "1e400"),
                     "sloupec revize.provedl obsahuje číslo mimo rozsah programu (záznam s id 5)"},
        UnfitRowCase{"beyond_a_double_in_a_widened_decimal_column_on_the_server", true,
                     retypedOnTheServer("cenik.cena", "numeric", kPriced.arg(QStringLiteral("1e400"))), kPriceNotNumber},
        // A counter beyond the int is refused in Czech before anything is written.
        UnfitRowCase{"counter_beyond_the_int", false, {"UPDATE sqlite_sequence SET seq = 2147483648 WHERE name = 'provozovatel'"},
                     "sloupec sqlite_sequence.seq (provozovatel) obsahuje číslo mimo rozsah programu"},
        UnfitRowCase{"counter_beyond_the_int_on_the_server", true,
                     {"DO $$BEGIN ALTER TABLE provozovatel ALTER COLUMN id TYPE bigint; "
                      "PERFORM setval(pg_get_serial_sequence('provozovatel', 'id'), 2147483648); END$$"},
                     "sloupec public.provozovatel_id_seq.last_value obsahuje číslo mimo rozsah programu"},
        // A counter at the last id leaves the next operator no id.
        UnfitRowCase{"counter_at_the_last_id", false, {"UPDATE sqlite_sequence SET seq = 2147483647 WHERE name = 'provozovatel'"},
                     "tabulka provozovatel nemá volné číslo pro další záznam"},
        UnfitRowCase{"counter_at_the_last_id_on_the_server", true,
                     {"SELECT setval(pg_get_serial_sequence('provozovatel', 'id'), 2147483647)"},
                     "tabulka provozovatel nemá volné číslo pro další záznam"},
        // Transferred, 5 January reached the server as 1 May, and the space's next inspection with it.
        UnfitRowCase{"date_day_first", false, spaceInspectedOn("'05.01.2023'"),
                     "sloupec tns_prostory.datum_provozni obsahuje hodnotu, která není datum (záznam s id 7)"},
        UnfitRowCase{"date_day_first_on_the_server", true,
                     retypedOnTheServer("revize.dne", "text", kReportDated.arg(QStringLiteral("'05.01.2023'"))), kReportDateNotDate},
        UnfitRowCase{"date_february_30", false, {kReportDated.arg(QStringLiteral("'2024-02-30'"))}, kReportDateNotDate},
        UnfitRowCase{"date_as_a_number", false, {kReportDated.arg(20240305)}, kReportDateNotDate},
        UnfitRowCase{"date_as_a_blob", false, {kReportDated.arg(QStringLiteral("X'323032342D30332D3035'"))}, kReportDateNotDate},
        UnfitRowCase{"date_before_christ_on_the_server", true, {kReportDated.arg(QStringLiteral("'0044-03-15 BC'"))}, kReportDateNotDate},
        UnfitRowCase{"moment_at_24", false, {"UPDATE velunlog SET datum_chyby = '2004-12-15 24:00:00'"},
                     "sloupec velunlog.datum_chyby obsahuje hodnotu, která není datum a čas (záznam s id 1)"},
        UnfitRowCase{"decimal_comma", false, {kPriced.arg(QStringLiteral("'1,5'"))}, kPriceNotNumber},
        UnfitRowCase{"decimal_infinite", false, {kPriced.arg(QStringLiteral("9e999"))}, kPriceNotNumber},
        UnfitRowCase{"decimal_not_a_number_on_the_server", true, {kPriced.arg(QStringLiteral("'NaN'"))}, kPriceNotNumber},
        // Without the rule the blob reached the server as the text "\x00ff", the broken byte as "�".
        UnfitRowCase{"text_blob", false, {kOperatorNamed.arg(QStringLiteral("X'00FF'"))}, kOperatorNameNotText},
        UnfitRowCase{"text_of_broken_utf8", false, {kOperatorNamed.arg(QStringLiteral("CAST(X'C328' AS TEXT)"))}, kOperatorNameNotText},
        UnfitRowCase{"text_blob_on_the_server", true,
                     retypedOnTheServer("provozovatel.nazev", "bytea", kOperatorNamed.arg(QStringLiteral("'\\x00ff'::bytea"))),
                     kOperatorNameNotText},
        // Taken "OK" as U+10041: the engine's UTF-8 joined the half with the letter after it.
        UnfitRowCase{"text_lone_surrogate_of_a_utf16_file", false, {kOperatorNamed.arg(QStringLiteral("CAST(X'00D84100' AS TEXT)"))},
                     kOperatorNameNotText, {}, true},
        UnfitRowCase{"text_beyond_the_longest", false, {kOperatorNamed.arg(craftedschema::lettersOfSqlite(1000001))}, kOperatorNameTooLong},
        // Taken without a word, where a restore refused it.
        UnfitRowCase{"text_of_70_mb", false, {kOperatorNamed.arg(craftedschema::lettersOfSqlite(70000000))}, kOperatorNameTooLong},
        UnfitRowCase{"text_beyond_the_longest_on_the_server", true, {kOperatorNamed.arg(QStringLiteral("repeat('a', 1000001)"))},
                     kOperatorNameTooLong},
        UnfitRowCase{"text_of_70_mb_on_the_server", true, {kOperatorNamed.arg(QStringLiteral("repeat('a', 70000000)"))},
                     kOperatorNameTooLong},
        UnfitRowCase{"flag_two", false, {kReportDated.arg(QStringLiteral("NULL")), "UPDATE revize SET fakturovano = 2 WHERE id = 5"},
                     "sloupec revize.fakturovano obsahuje hodnotu, která není 0 ani 1 (záznam s id 5)"},
        UnfitRowCase{"flag_two_on_the_server", true, {kReportDated.arg(QStringLiteral("NULL")), "UPDATE revize SET fakturovano = 2 WHERE id = 5"},
                     "sloupec revize.fakturovano obsahuje hodnotu, která není 0 ani 1 (záznam s id 5)"}),
    [](const ::testing::TestParamInfo<UnfitRowCase>& info) { return std::string(info.param.name); });

// --- The source checked as a restore checks a backup ---------------------------------------

struct SourceCase {
    // Names the test and is printed by PrintTo.
    const char* name;
    bool back;            // from the server into the file
    QStringList craft;    // on the source
    const char* reason;   // the message's second line
    // When set, reason is ignored and the message's second line only has to start with the damage
    // prefix and contain this text.
    const char* damaged = nullptr;   // instead: a damaged file, the integrity check naming this
};
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// Centre 77 refers to operator 99999, which fillFirm never creates. The file accepts it only with
// foreign keys switched off, and the server only after the constraint is dropped.
const QString kOrphanCentreRow = QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (77, 99999, 'Sirotek')");
const char kOrphanCentreReason[] =
    "Zdrojová databáze je poškozená: řádky tabulky strediska odkazují na chybějící záznamy ve sloupci id_provozovatele";
const char kNoCompanyNameReason[] =
    "Zdrojová databáze je poškozená: tabulka firma obsahuje záznam bez hodnoty ve sloupci nazev (záznam s id 1)";
const char kTwoReportsReason[] = "Zdrojová databáze je poškozená: tabulka revize obsahuje více záznamů se stejnou hodnotou ve sloupci id";
// Two reports with the same id 5. The crafted schema has to drop the key first for this insert to
// succeed.
const QString kTwoReports =
    QStringLiteral("INSERT INTO revize (id, cislo, fakturovano, vytistena) VALUES (5, 'R5', 0, 0), (5, 'R5 znovu', 0, 0)");

class CheckedSource : public ServerMove, public ::testing::WithParamInterface<SourceCase> {};

// A source that breaks a rule of the schema, holds a table or a column beyond it, or whose file
// SQLite finds damaged is refused as a restore refuses such a backup, in its words, and the target
// stays as it was: the transfer told "QPSQL: Unable to create query: ERROR: null value in column
// "id" …" or "Unable to fetch row: FOREIGN KEY constraint failed", took an extra table without a
// word, and transferred a file with a damaged index.
TEST_P(CheckedSource, IsToldAsARestoreTellsIt)
{
    // The same sequence as UnfitRows: prepare the server, fill and craft the source, close both,
    // take the target's counts, then run Main.
    const SourceCase& c = GetParam();
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase source = c.back ? openServer() : openFile();
        fillFirm(source);
        for (const QString& statement : c.craft)
            ASSERT_TRUE(QSqlQuery(source).exec(statement)) << statement.toStdString();
    }
    dbengine::closeConnection(kFileConnection);
    dbengine::closeConnection(kServerConnection);
    const auto before = countsPerTable(c.back ? openFile() : openServer());

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(c.back ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    // The messages are joined and split by line, so the test requires exactly one message of two
    // lines.
    const QStringList lines = dialogs.messages().join(u'|').split(u'\n');
    ASSERT_EQ(lines.size(), 2) << dialogs.messages().join(u'|').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny."));
    // For a damaged file, the integrity check's words after the prefix are not fixed text, so only
    // the named object is required.
    if (c.damaged) {
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Zdrojová databáze je poškozená: "))) << lines.at(1).toStdString();
        EXPECT_TRUE(lines.at(1).contains(QString::fromUtf8(c.damaged))) << lines.at(1).toStdString();
    } else {
        EXPECT_EQ(lines.at(1).toStdString(), c.reason);
    }
    // The counts of the target are the same as before the refusal.
    EXPECT_EQ(countsPerTable(c.back ? openFile() : openServer()), before);
}

// The cases are orphan references, a null in a column that needs a value, a duplicate or null key,
// an extra column or table, a missing server column, and a file whose index definition was changed
// to index a different column. The last case has an empty reason and is checked through damaged.
INSTANTIATE_TEST_SUITE_P(
    Sources, CheckedSource,
    ::testing::Values(
        SourceCase{"orphan_reference", false, {QStringLiteral("PRAGMA foreign_keys = OFF"), kOrphanCentreRow}, kOrphanCentreReason},
        SourceCase{"orphan_reference_on_the_server", true,
                   {QStringLiteral("ALTER TABLE strediska DROP CONSTRAINT strediska_id_provozovatele_fkey"), kOrphanCentreRow},
                   kOrphanCentreReason},
        SourceCase{"no_value_where_the_schema_needs_one", false,
                   craftedschema::withoutRules(QStringLiteral("firma")) + QStringList{QStringLiteral("UPDATE firma SET nazev = NULL")},
                   kNoCompanyNameReason},
        SourceCase{"no_value_where_the_schema_needs_one_on_the_server", true,
                   {QStringLiteral("ALTER TABLE firma ALTER COLUMN nazev DROP NOT NULL"), QStringLiteral("UPDATE firma SET nazev = NULL")},
                   kNoCompanyNameReason},
        SourceCase{"key_twice", false, craftedschema::kReportsWithoutKey + QStringList{kTwoReports}, kTwoReportsReason},
        SourceCase{"key_twice_on_the_server", true,
                   {QStringLiteral("ALTER TABLE revize DROP CONSTRAINT revize_pkey CASCADE"), kTwoReports}, kTwoReportsReason},
        // Into a file, SQLite would have given the report the next free id.
        SourceCase{"key_without_a_value", false,
                   craftedschema::kReportsWithoutKey + QStringList{QStringLiteral("INSERT INTO revize (id, cislo) VALUES (NULL, 'R')")},
                   "Zdrojová databáze je poškozená: tabulka revize obsahuje záznam bez hodnoty ve sloupci id (záznam č. 1)"},
        SourceCase{"extra_column", false, {QStringLiteral("ALTER TABLE revize ADD COLUMN navic TEXT")},
                   "Zdrojová databáze není databází programu Revize, navíc: revize.navic"},
        SourceCase{"extra_column_on_the_server", true, {QStringLiteral("ALTER TABLE revize ADD COLUMN navic text")},
                   "Zdrojová databáze není databází programu Revize, navíc: revize.navic"},
        SourceCase{"extra_table", false, {QStringLiteral("CREATE TABLE cizi (a INTEGER)")},
                   "Zdrojová databáze není databází programu Revize, navíc: cizi"},
        SourceCase{"extra_table_on_the_server", true, {QStringLiteral("CREATE TABLE cizi (a integer)")},
                   "Zdrojová databáze není databází programu Revize, navíc: cizi"},
        SourceCase{"missing_column_on_the_server", true, {QStringLiteral("ALTER TABLE revize DROP COLUMN firma")},
                   "Zdrojová databáze není databází programu Revize, chybí: revize.firma"},
        // The index of the centres by operator made for their names: the open's quick check does not
        // read an index against its table.
        SourceCase{"damaged_index", false,
                   {QStringLiteral("PRAGMA writable_schema = ON"),
                    QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX strediska_provozovatel ON strediska (nazev)' "
                                   "WHERE name = 'strediska_provozovatel'"),
                    QStringLiteral("PRAGMA writable_schema = RESET")},
                   "", "strediska_provozovatel"}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// The bool is the direction, true meaning from the server into the file. The second element is one
// version marker that names no whole version.
class MarkedSource : public ServerMove, public ::testing::WithParamInterface<std::tuple<bool, craftedschema::MarkerCase>> {};

// A source whose marker names no version by the one rule for an integer column is none of the
// program's: it is refused before the target is touched, never upgraded as an older version and
// copied.
TEST_P(MarkedSource, WithoutAWholeVersionIsRefused)
{
    // Each marker case supplies the marker's value, a server column type and a second row for
    // craftedschema::markVersion.
    const auto& [back, c] = GetParam();
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase source = back ? openServer() : openFile();
        fillFirm(source);
        ASSERT_NO_FATAL_FAILURE(craftedschema::markVersion(source, QString::fromUtf8(c.value), QString::fromUtf8(c.serverType),
                                                       QString::fromUtf8(c.secondRow)));
    }
    dbengine::closeConnection(kFileConnection);
    dbengine::closeConnection(kServerConnection);
    const auto before = countsPerTable(back ? openFile() : openServer());

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(back ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    // The server source's reason names the database and the server, and the file's reason does
    // not.
    const QString reason = back ? QStringLiteral("Databáze %1 na serveru %2 neobsahuje tabulky programu.").arg(database_, admin_->serverName())
                                : QStringLiteral("Databáze neobsahuje tabulky programu.");
    EXPECT_EQ(dialogs.messages().join(u'|').toStdString(),
              (QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.\n") + reason).toStdString());
    // Counts taken from the target before and after must be equal.
    EXPECT_EQ(countsPerTable(back ? openFile() : openServer()), before);
}

// Every marker case runs in both directions, and names such as "FromServer_<case>" keep the pairs
// apart.
INSTANTIATE_TEST_SUITE_P(Markers, MarkedSource,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(craftedschema::markersOfNoVersion())),
                         [](const ::testing::TestParamInfo<std::tuple<bool, craftedschema::MarkerCase>>& info) {
                             return std::string(std::get<0>(info.param) ? "FromServer_" : "ToServer_") + std::get<1>(info.param).name;
                         });

// --- What a source or a target brings -----------------------------------------------------

// The operators' names of a database and the version its marker names, as a line.
std::string operatorsAndVersion(const QSqlDatabase& db)
{
    // Operators are listed in id order, so the line is deterministic. For example, a version 7
    // database with the two operators from makeVersion7WithOperators gives "7: Kotelna,Teplárna".
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT nazev FROM provozovatel ORDER BY id")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return QStringLiteral("%1: %2").arg(schema::storedSchemaVersion(db)).arg(names.join(u',')).toStdString();
}

// A source or target of version 7 holding two operators, on the server or in the file.
void makeVersion7WithOperators(QSqlDatabase db)
{
    // Remakes the whole database as version 7 and then inserts operators 1 and 2 with explicit
    // ids. The handle is taken by value, so a temporary from openFile or openServer can be passed
    // in.
    ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(db, 7));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (1, 'Kotelna'), (2, 'Teplárna')")))
        << q.lastError().text().toStdString();
}

// Another tool's trigger on the marker, which renames every operator when the marker changes.
void addRenamingTrigger(const QSqlDatabase& db)
{
    // SQLite needs one trigger with its body inline. PostgreSQL needs a plpgsql function and a
    // statement trigger that runs it after any update of schema_info.
    const QStringList statements = schema::engineOf(db) == schema::Engine::SQLite
        ? QStringList{QStringLiteral("CREATE TRIGGER prejmenuj AFTER UPDATE ON schema_info BEGIN "
                                     "UPDATE provozovatel SET nazev = 'Přejmenováno'; END")}
        : QStringList{QStringLiteral("CREATE FUNCTION prejmenuj() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$BEGIN UPDATE provozovatel SET nazev = 'Přejmenováno'; RETURN NULL; END$$"),
                      QStringLiteral("CREATE TRIGGER prejmenuj AFTER UPDATE ON schema_info FOR EACH STATEMENT EXECUTE FUNCTION prejmenuj()")};
    for (const QString& statement : statements)
        ASSERT_TRUE(QSqlQuery(db).exec(statement)) << statement.toStdString();
}

// The heading line shared by refusals that leave the target unchanged, ending with the newline
// before the reason.
const QString kTargetUnchanged = QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.\n");

class OlderSource : public ServerMove, public ::testing::WithParamInterface<std::tuple<kalmiset::TransferDirection, bool>> {
protected:
    // Parameter false selects ToServer, where the file is the source. The bool in the tuple is
    // read only by the tests themselves.
    bool back() const { return std::get<0>(GetParam()) == kalmiset::TransferDirection::FromServer; }
    // The source is opened without requiring the schema because it may be at an older version, a
    // wrong version or a newer one. The target is opened with the schema required.
    QSqlDatabase openSource() { return back() ? openServer(false) : openFile(false); }
    QSqlDatabase openTarget() { return back() ? openFile() : openServer(); }
    void closeBoth()
    {
        dbengine::closeConnection(kFileConnection);
        dbengine::closeConnection(kServerConnection);
    }
};

// A source of version 7 is read as it is: its rows come across upgraded and the source keeps its
// version. One carrying another tool's trigger is refused before anything runs: the transfer's
// upgrade of the source fired it, renamed every operator and copied the renamed ones.
TEST_P(OlderSource, IsReadWithoutChangingIt)
{
    // foreign adds the renaming trigger to the source.
    const bool foreign = std::get<1>(GetParam());
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase source = openSource();
        ASSERT_NO_FATAL_FAILURE(makeVersion7WithOperators(source));
        if (foreign) {
            ASSERT_NO_FATAL_FAILURE(addRenamingTrigger(source));
        }
    }
    // Both ends are closed before the counts and again after them, so Main opens fresh
    // connections.
    closeBoth();
    const auto targetBefore = countsPerTable(openTarget());
    closeBoth();

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(back() ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    // A server source lists both the function and the trigger, and a file source lists only the
    // trigger, since SQLite has no separate function.
    const QString named = back() ? QStringLiteral("funkce prejmenuj, spoušť prejmenuj (tabulka schema_info)")
                                 : QStringLiteral("spoušť prejmenuj (tabulka schema_info)");
    const QString told = foreign ? kTargetUnchanged + QStringLiteral("Zdrojová databáze obsahuje objekty, které program Revize nevytvořil: ")
                                       + named + u'.'
                                 : back() ? QStringLiteral("Data byla převedena ze serveru do souboru.")
                                          : QStringLiteral("Data byla převedena na server.");
    EXPECT_EQ(dialogs.messages().join(u'|').toStdString(), told.toStdString());
    // The source must still be at version 7 with the original names. If it had been upgraded in
    // place, its marker would have changed and, with the foreign trigger, the names would have
    // been renamed.
    EXPECT_EQ(operatorsAndVersion(openSource()), "7: Kotelna,Teplárna");
    closeBoth();
    if (foreign) {
        EXPECT_EQ(countsPerTable(openTarget()), targetBefore);
    } else {
        // A successful transfer leaves the target at the program's schemaVersion() with both
        // operators' names unchanged.
        EXPECT_EQ(operatorsAndVersion(openTarget()), QStringLiteral("%1: Kotelna,Teplárna").arg(schema::schemaVersion()).toStdString());
    }
}

// For example, "ToServer_plain" and "FromServer_foreign_trigger".
INSTANTIATE_TEST_SUITE_P(Sources, OlderSource, ::testing::Combine(bothDirections(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<kalmiset::TransferDirection, bool>>& info) {
                             return directionName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_foreign_trigger" : "_plain");
                         });

// Uses OlderSource's direction and open helpers. Its suite fixes the bool to false, so only the
// direction varies.
class LyingSourceMarker : public OlderSource {};

// A source of the current version whose marker says 4 is refused, never upgraded again: the steps
// numbered its due list 0 and copied the result.
TEST_P(LyingSourceMarker, IsRefusedAndLeftAsItWas)
{
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase source = back() ? openServer() : openFile();
        fillFirm(source);
        // The marker is set back to 4 on a database that already has the current schema. The file
        // also has its user_version set to 4, so both version markers agree.
        ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("UPDATE schema_info SET version = 4")));
        if (!back()) {
            ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("PRAGMA user_version = 4")));
        }
    }
    closeBoth();
    const auto targetBefore = countsPerTable(openTarget());
    closeBoth();

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(back() ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Only the start of the message is checked: the refusal and the first difference it lists, an
    // extra column compared with version 4.
    EXPECT_TRUE(dialogs.messages().first().startsWith(
        kTargetUnchanged
        + QStringLiteral("Zdrojová databáze neodpovídá verzi 4, kterou udává její značka, obsahuje navíc: "
                         "sloupec revizeneprovedene_vypocet.cislo_seznamu")))
        << dialogs.messages().first().toStdString();
    // The source still says version 4, which shows it was not upgraded.
    EXPECT_EQ(schema::storedSchemaVersion(openSource()), 4);
    closeBoth();
    EXPECT_EQ(countsPerTable(openTarget()), targetBefore);
}

INSTANTIATE_TEST_SUITE_P(Sources, LyingSourceMarker, ::testing::Combine(bothDirections(), ::testing::Values(false)),
                         [](const ::testing::TestParamInfo<std::tuple<kalmiset::TransferDirection, bool>>& info) {
                             return directionName(std::get<0>(info.param));
                         });

class NewerSource : public OlderSource {};

// A source of a newer version is refused as another version before anything of it is read: the
// transfer began a write transaction on it and told the upgrade's refusal to open it.
TEST_P(NewerSource, IsRefusedAsAnotherVersion)
{
    kalmiset::prepareServerDatabase(serverSettings());
    // One version beyond what the program knows.
    const int newer = schema::schemaVersion() + 1;
    {
        QSqlDatabase source = back() ? openServer() : openFile();
        fillFirm(source);
        // On the file, both schema_info and user_version are set to the newer number, as with the
        // lying marker.
        ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("UPDATE schema_info SET version = %1").arg(newer)));
        if (!back()) {
            ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("PRAGMA user_version = %1").arg(newer)));
        }
    }
    closeBoth();
    const auto targetBefore = countsPerTable(openTarget());
    closeBoth();

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(back() ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    // With the program at version N, the message names N + 1 for the source and N for both the
    // target and the program.
    EXPECT_EQ(dialogs.messages().join(u'|').toStdString(),
              (kTargetUnchanged + QStringLiteral("Databáze mají různé verze (zdrojová %1, cílová %2, program %2).")
                                      .arg(newer)
                                      .arg(schema::schemaVersion()))
                  .toStdString());
    // The source keeps the newer marker, which shows nothing was written to it.
    EXPECT_EQ(schema::storedSchemaVersion(openSource()), newer);
    closeBoth();
    EXPECT_EQ(countsPerTable(openTarget()), targetBefore);
}

INSTANTIATE_TEST_SUITE_P(Sources, NewerSource, ::testing::Combine(bothDirections(), ::testing::Values(false)),
                         [](const ::testing::TestParamInfo<std::tuple<kalmiset::TransferDirection, bool>>& info) {
                             return directionName(std::get<0>(info.param));
                         });

class OlderTarget : public ServerMove, public ::testing::WithParamInterface<kalmiset::TransferDirection> {};

// A target of version 7 that already holds operators is refused before it is upgraded: the
// refusal left it at version 8.
TEST_P(OlderTarget, HoldingOperatorsIsRefusedAtItsVersion)
{
    // true means from the server into the file.
    const bool back = GetParam() == kalmiset::TransferDirection::FromServer;
    kalmiset::prepareServerDatabase(serverSettings());
    // The source gets the usual firm, on a handle opened with the schema required.
    fillFirm(back ? openServer() : openFile());
    // The target is remade as version 7 with two operators, on a handle opened without the schema
    // required because the version is old.
    ASSERT_NO_FATAL_FAILURE(makeVersion7WithOperators(back ? openFile(false) : openServer(false)));
    dbengine::closeConnection(kFileConnection);
    dbengine::closeConnection(kServerConnection);

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(back ? QStringLiteral("PREVOD ZPET") : QStringLiteral("PREVOD"));
    // The refusal names the operators already in the target. It comes before any upgrade, and the
    // next check shows that.
    EXPECT_EQ(dialogs.messages().join(u'|').toStdString(),
              (kTargetUnchanged + QStringLiteral("Cílová databáze již obsahuje provozovatele, data do ní nelze převést.")).toStdString());
    // The target is still at version 7 with both of its names.
    EXPECT_EQ(operatorsAndVersion(back ? openFile(false) : openServer(false)), "7: Kotelna,Teplárna");
}

INSTANTIATE_TEST_SUITE_P(Directions, OlderTarget, bothDirections(), directionTestName);

// A file whose columns or counter keep a text '2' or a real 2.0 (their declared type changed)
// comes across with the whole numbers they stand for.
TEST_F(ServerMove, WholeNumbersStoredAsTextsOrRealsComeAcrossAsIntegers)
{
    // The server is prepared as an empty target with the schema.
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase file = openFile();
        fillFirm(file);
        // provedl loses its type, so ' 2 ' stays a text with blanks and 2.0 stays a real.
        ASSERT_NO_FATAL_FAILURE(craftedschema::untypeColumn(file, QStringLiteral("revize.provedl")));
        // The photo counter holds the text '12', and one photo row exists for report 5.
        for (const char* row : {"INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', ' 2 '), (6, 'R6', 2.0)",
                                "INSERT INTO revize_fotodokumentace (id, id_revize) VALUES (1, 5)",
                                "UPDATE sqlite_sequence SET seq = '12' WHERE name = 'revize_fotodokumentace'"})
            ASSERT_TRUE(QSqlQuery(file).exec(QString::fromUtf8(row))) << row;
    }
    dbengine::closeConnection(kFileConnection);

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Data byla převedena na server.")});
    QSqlDatabase server = openServer();
    // Both crafted values reach the server as the integer 2.
    EXPECT_EQ(scalarOf(server, QStringLiteral("SELECT string_agg(provedl::text, ',' ORDER BY id) FROM revize")).toString(),
              QStringLiteral("2,2"));
    // The counter text '12' is read as 12, so the next photo takes id 13.
    EXPECT_EQ(insertTestRow(server, QStringLiteral("revize_fotodokumentace"), {{QStringLiteral("id_revize"), 5}}), 13);
}

class SessionSettingOfTheServer : public ServerMove, public ::testing::WithParamInterface<sessionsettings::Setting> {};

// Whatever the server's database or role sets for its sessions, the transfer back reads every value
// exactly: with extra_float_digits -15 a price of 1234.56 reached the file as 1000 under "Data byla
// převedena ze serveru do souboru.", and a date written as 05/01/2023 was refused.
TEST_P(SessionSettingOfTheServer, LeavesTheTransferredValuesExact)
{
    // Data is written before the session settings are applied, so the settings affect only how the
    // transfer reads it back.
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase server = openServer();
        fillFirm(server);
        // The rows from sessionsettings whose values are then checked in the file.
        for (const QString& row : {sessionsettings::kReportRow, sessionsettings::kLogRow})
            ASSERT_TRUE(QSqlQuery(server).exec(row)) << row.toStdString();
    }
    dbengine::closeConnection(kServerConnection);
    // The setting is applied through the admin connection for the test database and the user,
    // after the server connection has been closed.
    ASSERT_NO_FATAL_FAILURE(sessionsettings::apply(admin_->db(), GetParam(), database_, admin_->userName()));

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Data byla převedena ze serveru do souboru.")});
    QSqlDatabase file = openFile();
    // The test's own query checks the exact values. On failure, the report row's price, date and
    // firm are printed.
    EXPECT_TRUE(scalarOf(file, sessionsettings::kReportValues).toBool())
        << scalarOf(file, QStringLiteral("SELECT fakturacni_cena || ' ' || dne || ' ' || firma FROM revize WHERE id = 5")).toString().toStdString();
    EXPECT_TRUE(scalarOf(file, sessionsettings::kLogValues).toBool());
    // The program's own connection reads them as the file does.
    QSqlDatabase server = openServer();
    // A connection opened now starts its session with the applied setting, and it still reads the
    // price as 1234.56 and the date as the expected day.
    EXPECT_EQ(scalarOf(server, QStringLiteral("SELECT fakturacni_cena FROM revize WHERE id = 5")).toDouble(), 1234.56);
    EXPECT_EQ(scalarOf(server, QStringLiteral("SELECT dne FROM revize WHERE id = 5")).toDate(), QDate(2023, 1, 5));
}

INSTANTIATE_TEST_SUITE_P(Settings, SessionSettingOfTheServer, ::testing::ValuesIn(sessionsettings::kSettings), sessionsettings::testName);

// A whole number in a server column widened to numeric (14.0) comes back as the integer it is, as a
// restore reads it from a dump: README's "whole real" rule on both paths.
TEST_F(ServerMove, WholeRealOfAWidenedServerColumnComesBackAsItsInteger)
{
    kalmiset::prepareServerDatabase(serverSettings());
    {
        QSqlDatabase server = openServer();
        fillFirm(server);
        // Widens provedl to numeric on the server and stores 14.0 in report 5.
        for (const QString& statement : widenedReportInspector("numeric", "14.0"))
            ASSERT_TRUE(QSqlQuery(server).exec(statement)) << statement.toStdString();
    }
    dbengine::closeConnection(kServerConnection);
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Data byla převedena ze serveru do souboru.")});
    // typeof gives "integer 14" only if the file stores the value as an integer rather than as a
    // real.
    EXPECT_EQ(scalarOf(openFile(), QStringLiteral("SELECT typeof(provedl) || ' ' || provedl FROM revize WHERE id = 5")).toString(),
              QStringLiteral("integer 14"));
}

class TwoCounterRows : public ServerMove, public ::testing::WithParamInterface<kalmiset::TransferDirection> {};

// A file's counter kept in two rows, 40 and a text '3' (which SQLite sorts above every number),
// counts as its highest row, as the source's counter and as the target's: after 20 photos the
// next is 41 either way.
TEST_P(TwoCounterRows, CountAsTheirHighest)
{
    // Structured binding of the four handles, where source and target share connections with file
    // and server.
    auto [file, server, source, target] = transferEnds(GetParam());
    ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')")));
    // Photos get ids 1 to 20 from the source's counter, and the test asserts each id.
    for (int photo = 1; photo <= 20; ++photo)
        ASSERT_EQ(insertTestRow(source, QStringLiteral("revize_fotodokumentace"), {{QStringLiteral("id_revize"), 1}}), photo);
    // Always run on the file, which is the source for ToServer and the target for FromServer. The
    // two counter rows hold 40 and the text '3', and the higher is 40.
    for (const char* statement : {"DELETE FROM sqlite_sequence WHERE name = 'revize_fotodokumentace'",
                                  "INSERT INTO sqlite_sequence (name, seq) VALUES ('revize_fotodokumentace', 40), "
                                  "('revize_fotodokumentace', '3')"})
        ASSERT_TRUE(QSqlQuery(file).exec(QString::fromLatin1(statement))) << statement;

    kalmiset::copyDatabase(source, target);
    // ToServer: the source's highest counter, 40, gives 41. FromServer: the server gave out 20 but
    // the file's own counter stands at 40, so the next id is again 41.
    EXPECT_EQ(insertTestRow(target, QStringLiteral("revize_fotodokumentace"), {{QStringLiteral("id_revize"), 1}}), 41);
}

INSTANTIATE_TEST_SUITE_P(Directions, TwoCounterRows, bothDirections(), directionTestName);

// The target's counter behind the ids its table gave out: what the target had given out is its
// highest id all the same, or the next operator took an id given out before.
class TargetCounterBehind : public ServerMove,
                            public ::testing::WithParamInterface<std::tuple<schema::Engine, livecounters::State>> {};

// The engine is the target's: SQLite means the file is the target, so the direction is FromServer,
// and PostgreSQL means ToServer.
TEST_P(TargetCounterBehind, TransferGoesOnAfterEveryIdTheTargetHeld)
{
    const auto& [engine, state] = GetParam();
    auto [file, server, source, target] = transferEnds(engine == schema::Engine::SQLite ? kalmiset::TransferDirection::FromServer
                                                                                        : kalmiset::TransferDirection::ToServer);
    const QVariantMap row{{QStringLiteral("id_revize"), 1}};
    // Both ends get report 1, which the rows below refer to.
    for (QSqlDatabase db : {source, target})
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')")));
    // The source gives out ids 1 to 40 and the target ids 1 to 50, then the state statement moves
    // the target's counter back behind its rows.
    for (int id = 1; id <= 40; ++id)
        ASSERT_EQ(insertTestRow(source, livecounters::kTable, row), id);
    for (int id = 1; id <= 50; ++id)
        ASSERT_EQ(insertTestRow(target, livecounters::kTable, row), id);
    const char* statement = livecounters::statementOf(state, engine);
    ASSERT_TRUE(QSqlQuery(target).exec(QString::fromUtf8(statement))) << statement;

    kalmiset::copyDatabase(source, target);
    // The copy replaces the target's rows with the source's 40, but the next id is 51, after every
    // id the target had given out.
    EXPECT_EQ(scalarOf(target, QStringLiteral("SELECT max(id) FROM %1").arg(livecounters::kTable)).toInt(), 40);
    EXPECT_EQ(insertTestRow(target, livecounters::kTable, row), 51);
}

// Each pair of engine and counter state comes from livecounters, which also names the cases.
INSTANTIATE_TEST_SUITE_P(States, TargetCounterBehind, ::testing::ValuesIn(livecounters::statesByEngine()), livecounters::testName);

// --- Into an empty server database ----------------------------------------------------------

struct EmptyTargetCase {
    const char* name;
    bool databaseExists;        // else the transfer creates it
    QStringList rows;           // into the source
    // Null means only the heading of the message is checked.
    const char* reason;         // the second line; null: any
};
void PrintTo(const EmptyTargetCase& c, std::ostream* os) { *os << c.name; }

const QString kHalfRow = QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 1.5)");
// Foreign keys are switched off for this file connection so the orphan centre can be stored.
const QStringList kOrphanCentre{QStringLiteral("PRAGMA foreign_keys = OFF"),
                                QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (77, 99999, 'Sirotek')")};

class RefusedIntoAnEmptyServerDatabase : public ServerMove, public ::testing::WithParamInterface<EmptyTargetCase> {
protected:
    // Counts tables in the public schema through information_schema, on a connection that does not
    // require the schema.
    int serverTableCount()
    {
        const QSqlDatabase server = openServer(false);
        return scalarOf(server, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"))
            .toInt();
    }
};

// A refused transfer leaves no table of the program in a database that had none, as its message
// says.
TEST_P(RefusedIntoAnEmptyServerDatabase, LeavesItWithoutTables)
{
    const EmptyTargetCase& c = GetParam();
    // ensureServerDatabase makes the empty database first. Otherwise the transfer has to create it
    // itself.
    if (c.databaseExists) {
        ASSERT_TRUE(kalmiset::ensureServerDatabase(serverSettings()));
    }
    {
        QSqlDatabase file = openFile();
        fillFirm(file);
        for (const QString& row : c.rows)
            ASSERT_TRUE(QSqlQuery(file).exec(row)) << row.toStdString();
    }
    dbengine::closeConnection(kFileConnection);

    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    // A database that existed is reported as unchanged. One created by the transfer is reported as
    // created and left empty, with its name and the server.
    const QString heading = c.databaseExists
        ? QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.")
        : QStringLiteral("Převod dat se nezdařil, databáze %1 na serveru %2 byla vytvořena a zůstala prázdná.")
              .arg(database_, admin_->serverName());
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString told = dialogs.messages().first();
    EXPECT_TRUE(told.startsWith(heading + QLatin1Char('\n'))) << told.toStdString();
    // For refused_by_the_server the reason comes from the server and is not fixed text, so only
    // the heading is checked.
    if (c.reason) {
        EXPECT_EQ(told, heading + QLatin1Char('\n') + QString::fromUtf8(c.reason));
    }
    ASSERT_TRUE(serverDatabaseExists());
    // Whether it existed before or was just created, the database ends with the program's tables
    // removed, as the heading says.
    EXPECT_EQ(serverTableCount(), 0);
}

// Cases: a non-whole value refused by the program's own check, into an existing database and into
// a new one, and an orphan centre refused only by the server's foreign key.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedIntoAnEmptyServerDatabase,
    ::testing::Values(
        EmptyTargetCase{"unfit_value", true, {kHalfRow}, "Zdrojová databáze je poškozená: sloupec revize.provedl obsahuje "
                                                        "hodnotu, která není celé číslo (záznam s id 5)"},
        EmptyTargetCase{"refused_by_the_server", true, kOrphanCentre, nullptr},
        EmptyTargetCase{"unfit_value_into_a_new_database", false, {kHalfRow},
                        "Zdrojová databáze je poškozená: sloupec revize.provedl obsahuje hodnotu, která není celé číslo "
                        "(záznam s id 5)"}),
    [](const ::testing::TestParamInfo<EmptyTargetCase>& info) { return std::string(info.param.name); });

// --- Id counters ---------------------------------------------------------------------------

class TransferredCounters : public ServerMove, public ::testing::WithParamInterface<kalmiset::TransferDirection> {};

// Photo files are named by their row's id: the counter follows every id the source gave out, not
// the highest copied id, so the next photo never takes the id, and the file, of a photo deleted at
// the source.
TEST_P(TransferredCounters, FollowEveryIdTheSourceGaveOut)
{
    auto [file, server, source, target] = transferEnds(GetParam());
    // Report 1 is inserted with an explicit id, so it gives the report counter nothing to count
    // beyond 1.
    ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')")));
    for (int photo = 1; photo <= 12; ++photo)
        ASSERT_EQ(insertTestRow(source, QStringLiteral("revize_fotodokumentace"),
                                {{QStringLiteral("id_revize"), 1}, {QStringLiteral("popis"), QStringLiteral("foto %1").arg(photo)}}),
                  photo);
    // Photos 11 and 12 are deleted, so the highest remaining id is 10 while the counter stands at
    // 12.
    ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("DELETE FROM revize_fotodokumentace WHERE id > 10")));

    kalmiset::copyDatabase(source, target);
    EXPECT_EQ(scalarOf(target, QStringLiteral("SELECT count(*) FROM revize_fotodokumentace")).toInt(), 10);
    // The next photo takes 13, not 11, so it cannot take the id, and therefore the file name, of a
    // deleted photo.
    EXPECT_EQ(insertTestRow(target, QStringLiteral("revize_fotodokumentace"),
                            {{QStringLiteral("id_revize"), 1}, {QStringLiteral("popis"), QStringLiteral("nová")}}),
              13);
    // The next report is 2, the first id after report 1, even though that report was inserted with
    // an explicit id.
    EXPECT_EQ(insertTestRow(target, QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R2")}}), 2);
}

INSTANTIATE_TEST_SUITE_P(Directions, TransferredCounters, bothDirections(), directionTestName);

struct KeyCounterCase {
    // Used in the test name together with the direction.
    const char* name;
    const char* table;
    const char* key;
    // Column list and VALUES clause, joined after "INSERT INTO <table>" with a RETURNING clause on
    // the key.
    const char* insert;   // a row that takes its key from the counter
};
void PrintTo(const KeyCounterCase& c, std::ostream* os) { *os << c.name; }

class TransferredKeyCounters
    : public ServerMove,
      public ::testing::WithParamInterface<std::tuple<kalmiset::TransferDirection, KeyCounterCase>> {};

// The counters of keys not named id follow every id the source gave out too: after a file that gave
// out laws up to 7, the server's next law is 8, not where the target's counter stood.
TEST_P(TransferredKeyCounters, FollowEveryIdTheSourceGaveOut)
{
    const auto& [direction, c] = GetParam();
    auto [file, server, source, target] = transferEnds(direction);
    // RETURNING gives the key the counter assigned. It works on both engines, so the same
    // statement serves the source and the target.
    const QString insert = QStringLiteral("INSERT INTO %1 %2 RETURNING %3").arg(QLatin1String(c.table), QLatin1String(c.insert), QLatin1String(c.key));
    qint64 last = 0;
    // Three rows are added and only the last key is kept. The assertion below requires the tables
    // to already hold rows before these three.
    for (int row = 0; row < 3; ++row)
        last = scalarOf(source, insert).toLongLong();
    ASSERT_GT(last, 3);
    // Deletes exactly the three new rows. For example, with existing keys ending at 4, the inserts
    // give 5, 6 and 7, the delete removes keys above 4, the copied maximum is 4 and the next key
    // is 8.
    ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("DELETE FROM %1 WHERE %2 > %3").arg(QLatin1String(c.table), QLatin1String(c.key)).arg(last - 3)));

    kalmiset::copyDatabase(source, target);
    EXPECT_EQ(scalarOf(target, QStringLiteral("SELECT max(%1) FROM %2").arg(QLatin1String(c.key), QLatin1String(c.table))).toLongLong(),
              last - 3);
    // The next key is last + 1, following what the source gave out rather than the copied maximum.
    EXPECT_EQ(scalarOf(target, insert).toLongLong(), last + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TransferredKeyCounters,
    ::testing::Combine(bothDirections(),
                       ::testing::Values(KeyCounterCase{"laws", "zakony", "id_zakon", "(nadpis) VALUES ('Předpis')"},
                                         KeyCounterCase{"norms", "normy_csn", "id_norma_csn", "(nazev) VALUES ('Norma')"})),
    [](const ::testing::TestParamInfo<std::tuple<kalmiset::TransferDirection, KeyCounterCase>>& info) {
        return directionName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

class TransferredRowOrder : public ServerMove, public ::testing::WithParamInterface<kalmiset::TransferDirection> {};

// The target stores a table's rows in the order of its key, whatever the key is called: here a
// text key written out of order at the source.
TEST_P(TransferredRowOrder, FollowsTheTablesKey)
{
    auto [file, server, source, target] = transferEnds(GetParam());
    // The table is emptied, then rows are inserted in the order C, A, D, B, so their storage order
    // differs from key order.
    ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("DELETE FROM normy_predcisli")));
    for (const char* key : {"C", "A", "D", "B"})
        ASSERT_TRUE(QSqlQuery(source).exec(QStringLiteral("INSERT INTO normy_predcisli (pre_cislo) VALUES ('%1')").arg(QLatin1String(key))));

    kalmiset::copyDatabase(source, target);
    // The order the target stores them in: a file's rowid, a server's row address.
    QSqlQuery stored(target);
    // ctid is the server's physical row address and rowid is SQLite's row number, and each shows
    // the order the target stored its rows in.
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT pre_cislo FROM normy_predcisli ORDER BY %1").arg(GetParam() == kalmiset::TransferDirection::ToServer ? "ctid" : "rowid")));
    QStringList keys;
    while (stored.next())
        keys << stored.value(0).toString();
    // The target holds the rows in key order, whatever the order they had at the source.
    EXPECT_EQ(keys, (QStringList{"A", "B", "C", "D"}));
}

INSTANTIATE_TEST_SUITE_P(Directions, TransferredRowOrder, bothDirections(), directionTestName);

// --- The command's words -------------------------------------------------------------------

qint64 operatorCount(const QSqlDatabase& db) { return scalarOf(db, QStringLiteral("SELECT count(*) FROM provozovatel")).toLongLong(); }

// The effect a command word should have: a transfer onto the server, a transfer back into the
// file, or none.
enum class Moves { ToServer, Back, Nothing };

struct WordCase {
    const char* name;
    const char* command;
    Moves moves;
};
// Prints the command between quotes, so blanks and tabs in it show in a failure.
void PrintTo(const WordCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

class TransferWords : public ServerMove, public ::testing::WithParamInterface<WordCase> {
protected:
    // The firm on the server; the file keeps its empty schema.
    void fillServer()
    {
        // Prepares the server database with the schema, fills it and closes the connection,
        // leaving the file with only its empty schema.
        kalmiset::prepareServerDatabase(serverSettings());
        fillFirm(openServer());
        dbengine::closeConnection(kServerConnection);
    }
};

// The command's words choose the direction or move nothing: "PREVOD ZPĚT" copies the server into
// the file, and "PREVOD ZPET navic" or "PREVODXYZ" copy nothing onto the server.
TEST_P(TransferWords, ChooseTheDirectionOrMoveNothing)
{
    const WordCase& c = GetParam();
    // For ToServer and Nothing the firm is in the file. For Back it is on the server.
    if (c.moves != Moves::Back) {
        fillFirm(openFile());
        dbengine::closeConnection(kFileConnection);
    } else {
        fillServer();
    }
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    // Every command, known or not, returns false from Main and opens exactly one dialog titled
    // "Převod dat".
    EXPECT_FALSE(kalmiset::Main(QString::fromUtf8(c.command)));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Převod dat"));
    // Read after Main, so for Back it shows what the transfer wrote into the file.
    const qint64 inFile = operatorCount(openFile());
    switch (c.moves) {
    case Moves::ToServer:
        EXPECT_EQ(dialogs.messages().first(), QStringLiteral("Data byla převedena na server."));
        EXPECT_EQ(operatorCount(openServer()), inFile);
        break;
    case Moves::Back:
        EXPECT_EQ(dialogs.messages().first(), QStringLiteral("Data byla převedena ze serveru do souboru."));
        // The file must hold the server's operators, and more than none, so an empty-to-empty
        // result cannot pass.
        EXPECT_EQ(inFile, operatorCount(openServer()));
        EXPECT_GT(inFile, 0);
        break;
    case Moves::Nothing:
        // The unknown command is quoted trimmed, for example "PREVOD ZPET navic" for "PREVOD ZPET
        // navic", followed by the usage line.
        EXPECT_EQ(dialogs.messages().first(),
                  QStringLiteral("Neznámý příkaz „%1“, data nebyla převedena.\n"
                                 "Použijte PREVOD (ze souboru na server) nebo PREVOD ZPET (ze serveru do souboru).")
                      .arg(QString::fromUtf8(c.command).trimmed()));
        EXPECT_EQ(dialogs.asked().first().style, dialogs::vbExclamation);
        EXPECT_EQ(kalmiset::Module1().exitCode, 1);
        // The file still holds its 2 operators and the server database was never created. The
        // return skips the exit-code-0 check below.
        EXPECT_EQ(inFile, 2);
        EXPECT_FALSE(serverDatabaseExists());
        return;
    }
    EXPECT_EQ(kalmiset::Module1().exitCode, 0);
}

// Case, blanks around the words, the accent on the second word and any run of blanks or tabs
// between the words are all ignored. Any other or extra word, words run together, or an underscore
// between them move nothing.
INSTANTIATE_TEST_SUITE_P(
    Commands, TransferWords,
    ::testing::Values(WordCase{"alone", "PREVOD", Moves::ToServer}, WordCase{"alone_lower", " prevod ", Moves::ToServer},
                      WordCase{"back", "PREVOD ZPET", Moves::Back}, WordCase{"back_czech", "PREVOD ZPĚT", Moves::Back},
                      WordCase{"back_czech_lower", "prevod zpět", Moves::Back},
                      WordCase{"back_mixed_blanks", "Prevod  \tZpEt ", Moves::Back},
                      WordCase{"extra_word", "PREVOD ZPET navic", Moves::Nothing},
                      WordCase{"run_together", "PREVODXYZ", Moves::Nothing},
                      WordCase{"back_run_together", "PREVODZPET", Moves::Nothing},
                      WordCase{"other_word", "PREVOD TAM", Moves::Nothing},
                      WordCase{"underscore", "PREVOD_ZPET", Moves::Nothing},
                      WordCase{"back_misspelt", "PREVOD ZPETT", Moves::Nothing}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// A command word of 100,000 letters is cut in the refusal, not repeated whole.
TEST(TransferCommand, UnknownLongWordIsShortenedInTheRefusal)
{
    // A plain TEST with no fixture or server, since an unknown command is refused before any
    // database is opened.
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    // runTransferCommand also returns false for an unknown command.
    EXPECT_FALSE(kalmiset::runTransferCommand(QStringLiteral("PREVOD ") + QString(100'000, u'X')));
    // The long word is shown cut down to its start, an ellipsis and its end. The expected text
    // keeps "PREVOD " and 30 letters before the ellipsis and 29 letters after it.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Neznámý příkaz „PREVOD %1…%2“, data nebyla převedena.\n"
                                         "Použijte PREVOD (ze souboru na server) nebo PREVOD ZPET (ze serveru do souboru).")
                              .arg(QString(30, u'X'), QString(29, u'X'))});
}

// "PREVOD ZPET" makes a missing file with the current schema.
TEST_F(TransferWords, BackIntoMissingFileMakesIt)
{
    // The whole data folder is deleted, so the transfer has to create the folder as well as the
    // file.
    fillServer();
    ASSERT_TRUE(QDir(QFileInfo(dataFile()).absolutePath()).removeRecursively());
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Data byla převedena ze serveru do souboru.")});
    EXPECT_EQ(kalmiset::Module1().exitCode, 0);
    QSqlDatabase file = openFile();
    // The made file carries the current schema version and receives the server's 2 operators.
    EXPECT_EQ(schema::storedSchemaVersion(file), schema::schemaVersion());
    EXPECT_EQ(operatorCount(file), 2);
    // No ".part" file is left next to the result.
    EXPECT_FALSE(QFileInfo::exists(dataFile() + QStringLiteral(".part")));
}

// The file made for the data is built under a scratch name of its own: the user's files under the
// first scratch name were deleted.
TEST_F(TransferWords, BackIntoMissingFileKeepsTheUsersPartFiles)
{
    fillServer();
    ASSERT_TRUE(QFile::remove(dataFile()));
    // Files that already occupy the first scratch name and its journal, with content the test
    // checks afterwards.
    const QStringList usersFiles{dataFile() + QStringLiteral(".part"), dataFile() + QStringLiteral(".part-journal")};
    for (const QString& path : usersFiles) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("moje data");
    }
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Data byla převedena ze serveru do souboru.")});
    for (const QString& path : usersFiles) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Both of the user's files keep their exact content.
        EXPECT_EQ(file.readAll(), QByteArray("moje data"));
    }
    EXPECT_EQ(operatorCount(openFile()), 2);
    // The scratch file the transfer used instead is also removed afterwards.
    EXPECT_FALSE(QFileInfo::exists(dataFile() + QStringLiteral(".1.part")));
}

TEST_F(TransferWords, FailedMoveIntoMissingFileLeavesNoFile)
{
    fillServer();
    {
        // A centre without its operator: the server lets it in, the file refuses it.
        QSqlDatabase server = openServer();
        // The foreign key is dropped so the server accepts a centre whose operator does not exist.
        ASSERT_TRUE(QSqlQuery(server).exec(QStringLiteral("ALTER TABLE strediska DROP CONSTRAINT strediska_id_provozovatele_fkey")));
        insertTestRow(server, QStringLiteral("strediska"), {{QStringLiteral("id_provozovatele"), 99999}});
        dbengine::closeConnection(kServerConnection);
    }
    // With the file gone, the transfer has to create it, and then fail on the orphan row.
    ASSERT_TRUE(QFile::remove(dataFile()));
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().startsWith(
        QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.\n")));
    // No file of any kind is left in the data folder, neither the target nor a scratch file.
    EXPECT_TRUE(QDir(QFileInfo(dataFile()).absolutePath()).entryList(QDir::Files).isEmpty());
}

TEST_F(TransferWords, BackIntoUnusableFileSaysWhatIsNeeded)
{
    fillServer();
    // The schema file is replaced by plain text at the same path.
    QFile::remove(dataFile());
    {
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no database here");
    }
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QStringList lines = dialogs.messages().first().split(QLatin1Char('\n'));
    // Three lines: the heading, the open error that names the path, and what the target has to be.
    ASSERT_EQ(lines.size(), 3) << dialogs.messages().first().toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny."));
    EXPECT_TRUE(lines.at(1).contains(dataFile())) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(2), QStringLiteral("Data ze serveru lze převést jen do souboru databáze programu Revize, ve kterém "
                                          "nejsou žádní provozovatelé. Když soubor %1 neexistuje, program ho vytvoří.")
                               .arg(dataFile()));
    QFile f(dataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text file keeps its content exactly, so the failed transfer did not overwrite it.
    EXPECT_EQ(f.readAll(), QByteArray("no database here"));
}

struct NonFileCase {
    const char* name;
    // Makes something other than a regular file at the given path, and may stop the test through
    // ASSERT.
    void (*make)(const QString& path);
};

class BackIntoNonFile : public ServerMove, public ::testing::WithParamInterface<NonFileCase> { };

// A folder, a pipe or a link loop in place of the file is told to be no regular file, not said not
// to exist as if the program would make it.
TEST_P(BackIntoNonFile, IsToldItIsNoRegularFile)
{
    kalmiset::prepareServerDatabase(serverSettings());
    fillFirm(openServer());
    dbengine::closeConnection(kServerConnection);
    ASSERT_TRUE(QFile::remove(dataFile()));
    // Replaces the deleted file with the case's folder, pipe or link loop.
    GetParam().make(dataFile());
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("PREVOD ZPET"));
    EXPECT_EQ(kalmiset::Module1().exitCode, 1);
    // The message states that the path is not a regular file, never that it is missing.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Převod dat se nezdařil, cílová databáze zůstala beze změny.\n"
                                                             "Soubor databáze %1 není běžný soubor.")
                                                  .arg(dataFile())});
}

// folder makes a directory at the path, pipe a FIFO with mode 0600, and link_loop two symbolic
// links pointing at each other.
INSTANTIATE_TEST_SUITE_P(
    Targets, BackIntoNonFile,
    ::testing::Values(NonFileCase{"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
                      NonFileCase{"pipe",
                                  [](const QString& path) {
                                      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                                  }},
                      NonFileCase{"link_loop",
                                  [](const QString& path) {
                                      ASSERT_TRUE(QFile::link(path + QStringLiteral(".b"), path));
                                      ASSERT_TRUE(QFile::link(path, path + QStringLiteral(".b")));
                                  }}),
    [](const ::testing::TestParamInfo<NonFileCase>& info) { return std::string(info.param.name); });

}  // namespace

