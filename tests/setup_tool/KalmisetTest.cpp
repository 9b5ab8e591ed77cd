/*
 * Exercises the set-up tool's entry point kalmiset::Main with command-line keywords, its attach
 * routine PripojDatabazi, its engine check TestMSDE, and its option menu frmKalmiset. The
 * ProgramFolder fixture points the program folder at a temporary directory, writes an ini with
 * server, database, first-run and data-file keys, builds a schema database at the named data path,
 * and swaps the end-program handler for a counter; every other fixture derives from it.
 * ScriptedDialogs queues answers before a call and afterwards exposes each message's text, style
 * and title, so tests compare exact wording. The attach outcome is read back from the ini,
 * PostgreSQL cases run against a TestDatabase server, and the last group, built only with
 * KALMISET_EXE, runs the compiled program as a child process.
 */
#include "core/Module1.h"
#include "core/Startup.h"
#include "core/forms/frmPodpora.h"
#include "database/connection/Connection.h"
#include "core/forms/frmZaloha.h"
#include "database/schema/Schema.h"
#include "database/schema/WriteGuard.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "setup_tool/KalmisetModule.h"
#include "setup_tool/Wizard.h"
#include "setup_tool/frmKalmiset.h"
#include "MenuAttach.h"
#include "backup/LeftScratchFiles.h"
#include "backup/SmallDisk.h"
#include "support/CraftedSchema.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const QString kSqlServer = QStringLiteral("SQLServer");
const QString kInstall = QStringLiteral("Install");
// Key under the Install section where a command-line attach records its outcome, "1" for success
// and "0" for failure.
const QString kAttached = QStringLiteral("DB_Pripojena");
// Default handed to readValue, so a test can tell a key that was never written from one holding
// "1" or "0".
const QString kUnwritten = QStringLiteral("<none>");
// Loopback address on port 1, used as a server name the tests expect to be unreachable, so
// connection attempts fail rather than hang.
const QString kUnreachable = QStringLiteral("127.0.0.1:1");

// A database file with our schema and seed rows.
void createDatabase(const QString& path)
{
    // SQLite creates the file but not its folders, so the parent folder must exist before open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A private connection name keeps this handle apart from the default connection and from any
    // the code under test opens.
    const QString name = QStringLiteral("kalmiset_test_create");
    {
        // The handle lives in an inner block so it is destroyed before removeDatabase; Qt warns
        // and keeps the connection when a QSqlDatabase copy is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // An ASSERT in a void helper returns only from the helper; the calling test keeps running
        // unless it checks for the fatal failure.
        ASSERT_TRUE(db.open());
        schema::createSchema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A fresh program folder: Revize.ini as shipped and the empty database it names.
class ProgramFolder : public ::testing::Test {
protected:
    // Order matters: the override must be in place first, because ini() and dataFile() and the
    // code under test all resolve paths against it.
    void SetUp() override
    {
        programfolder::setOverride(folder_.path());
        setIni(kSqlServer, QStringLiteral("ServerName"), QStringLiteral("(local)"));
        setIni(kSqlServer, QStringLiteral("Database"), QStringLiteral("revize"));
        setIni(kInstall, QStringLiteral("Poprve"), QStringLiteral("1"));
        // The relative path here must match dataFile(), so the database built on the next line is
        // the one the attach opens.
        setIni(QStringLiteral("Soubory"), QStringLiteral("Databaze"), QStringLiteral("data/revize.db"));
        createDatabase(dataFile());
        // Each end-program request increments ends_ instead of quitting, letting tests count how
        // often the tool tried to end.
        kalmiset::setEndProgramHandler([this] { ++ends_; });
    }
    void TearDown() override
    {
        // The handler captures this, so it is cleared before the fixture is destroyed; a later
        // call would otherwise touch a dead object.
        kalmiset::setEndProgramHandler({});
        // An empty path clears the override, so later code uses the real program folder again.
        programfolder::setOverride(QString());
    }
    QString ini() const { return folder_.file(QStringLiteral("Revize.ini")); }
    QString dataFile() const { return folder_.file(QStringLiteral("data/revize.db")); }
    void setIni(const QString& section, const QString& key, const QString& value)
    {
        ASSERT_TRUE(ini::writeValue(ini(), section, key, value));
    }
    // Returns kUnwritten when the key is absent, which is how tests prove an attach wrote nothing.
    QString attached() const { return ini::readValue(ini(), kInstall, kAttached, kUnwritten); }
    // Reads the whole ini, drops every line whose trimmed text begins with "key=", and writes the
    // rest back; a line written as "key = value" has a blank before the sign and is kept.
    void removeKey(const QString& section, const QString& key)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting and later joining on the same newline character keeps every other line,
        // including a trailing empty one, byte for byte.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        f.close();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const QString& l) { return l.trimmed().startsWith(key + QLatin1Char('=')); }),
                    lines.end());
        // Truncate is needed because the filtered text is shorter than the original; without it
        // the old tail would remain after the new end.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
    }

    // A fresh folder for each test; its path is the program folder for that test.
    TempFolder folder_;
    // Number of end-program requests seen by the handler set in SetUp.
    int ends_ = 0;
};

// One command-line case: name becomes the test's name suffix, commandLine is passed to Main as it
// stands.
struct CommandCase {
    const char* name;
    const char* commandLine;
};
// Prints the command line in quotes so leading and trailing blanks show in failure output.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << '"' << c.commandLine << '"'; }

// Test names come from the name field, since gtest accepts only letters, digits and underscores
// there, which the raw command lines are not.
std::string commandName(const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; }

class AttachCommand : public ProgramFolder, public ::testing::WithParamInterface<CommandCase> {};

// Across these tests Main returns false when the run ends at once and true when a window stays
// open, such as the menu or the wizard.
TEST_P(AttachCommand, AttachesWithoutWindowOrMessage)
{
    ScriptedDialogs dialogs;   // any message box fails the test
    EXPECT_FALSE(kalmiset::Main(QString::fromUtf8(GetParam().commandLine)));
    EXPECT_EQ(attached(), QStringLiteral("1"));
    // Command-line mode is set even though no window appears.
    EXPECT_TRUE(kalmiset::Module1().bPrikazovyRadek);
    // sDbName comes from the Database key that SetUp writes as "revize".
    EXPECT_EQ(kalmiset::Module1().sDbName, QStringLiteral("revize"));
    EXPECT_FALSE(kalmiset::menuForm()->isVisible());
}

// The cases show the match ignores case, trims surrounding blanks and needs only the keyword at
// the start: "MSDE_ATTACHED" attaches too, with two leading blanks being one of the accepted
// forms.
INSTANTIATE_TEST_SUITE_P(Keyword, AttachCommand,
                         ::testing::Values(CommandCase{"exact", "MSDE_ATTACH"}, CommandCase{"lower", "msde_attach"},
                                           CommandCase{"main_program", "  MSDE_ATTACH"},
                                           CommandCase{"blanks_around", "  msde_Attach   "},
                                           CommandCase{"longer_word", "MSDE_ATTACHED"}),
                         commandName);

class IgnoredCommand : public ProgramFolder, public ::testing::WithParamInterface<CommandCase> {};

// An unknown keyword still sets command-line mode but writes no attach result and shows no
// message.
TEST_P(IgnoredCommand, EndsAtOnceWritingNothing)
{
    ScriptedDialogs dialogs;
    EXPECT_FALSE(kalmiset::Main(QString::fromUtf8(GetParam().commandLine)));
    EXPECT_EQ(attached(), kUnwritten);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(kalmiset::Module1().bPrikazovyRadek);
}

// "MSDE_ATACH" and "MSDE_" do not begin with the full keyword, unlike the longer_word case above,
// so neither attaches.
INSTANTIATE_TEST_SUITE_P(Other, IgnoredCommand,
                         ::testing::Values(CommandCase{"question_mark", "?"}, CommandCase{"blanks_only", "   "},
                                           CommandCase{"misspelt", "MSDE_ATACH"}, CommandCase{"prefix_only", "MSDE_"}),
                         commandName);

// The text after the colon, trimmed, becomes sInstallSource; with no colon, as in "MSDE_INSTALLx"
// or the bare keyword, the source is empty yet Main still returns true.
TEST_F(ProgramFolder, InstallKeywordTakesFolderAfterSeparator)
{
    ScriptedDialogs dialogs;
    EXPECT_TRUE(kalmiset::Main(QStringLiteral(" msde_install:/media/msde ")));
    EXPECT_EQ(kalmiset::Module1().sInstallSource, QStringLiteral("/media/msde"));
    EXPECT_TRUE(kalmiset::Main(QStringLiteral("MSDE_INSTALLx")));
    EXPECT_EQ(kalmiset::Module1().sInstallSource, QString());
    EXPECT_TRUE(kalmiset::Main(QStringLiteral("MSDE_INSTALL")));
    EXPECT_EQ(kalmiset::Module1().sInstallSource, QString());
    // Each install call shows the wizard; it is hidden afterwards so it does not stay open into
    // later tests.
    EXPECT_TRUE(kalmiset::wizardShown());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    kalmiset::hideWizard();
    // Showing the wizard must not request the program's end.
    EXPECT_EQ(ends_, 0);
}

// A backup or a restore killed midway left its scratch files, whole copies of the data: the set-up
// tool's start removed none of them, whatever it was started for. The user's files beside them stay.
TEST_F(ProgramFolder, AbandonedScratchFilesGoAtTheStart)
{
    // A second temporary folder, named as BackupDir, so start-up has a backup folder to look in
    // besides the data folder.
    const TempFolder backups;
    setIni(kSqlServer, QStringLiteral("BackupDir"), backups.path());
    // Scratch and user files are planted in the data folder, the backup folder and the system
    // temporary folder before Main runs.
    const LeftScratchFiles left({QFileInfo(dataFile()).absolutePath(), backups.path(), QDir::tempPath()});
    ScriptedDialogs dialogs;
    // "?" ends at once, so only the start-up work runs and any removal seen here is due to it.
    EXPECT_FALSE(kalmiset::Main(QStringLiteral("?")));
    // Joining into one std::string makes a failure print every path still present, not just a
    // count.
    EXPECT_EQ(left.oursLeft().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(left.othersGone().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// With the data file gone, a command-line attach records "0" and shows nothing.
TEST_F(ProgramFolder, RemovedDataFileLeavesZero)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(QFile::remove(dataFile()));
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_FALSE(QFile::exists(dataFile()));   // the attach never creates the file
}

// A repeated first run attaches again, instead of finding the database "already attached" and
// leaving emergency mode for good.
TEST_F(ProgramFolder, AttachingTwiceSucceedsBothTimes)
{
    // Queues no answers, so any message in either run fails the test.
    ScriptedDialogs dialogs;
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("1"));
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("1"));
}

// One way to spoil the data file before an attach.
struct BadDataCase {
    const char* name;
    QByteArray content;   // empty: an SQLite database without our schema
};
// Prints the case name only, since the content may be binary.
void PrintTo(const BadDataCase& c, std::ostream* os) { *os << c.name; }

class BadDataFile : public ProgramFolder, public ::testing::WithParamInterface<BadDataCase> {};

// A failed attach writes "0" over the "1" of an earlier run.
TEST_P(BadDataFile, StaleOneBecomesZero)
{
    // A "1" from an earlier run is written first, so the test proves the failed attach overwrites
    // it rather than leaving it.
    setIni(kInstall, kAttached, QStringLiteral("1"));
    // Removes the schema database SetUp built, so only the spoiled file below is found.
    QFile::remove(dataFile());
    // Empty content means a valid SQLite file whose only table is cizi.
    if (GetParam().content.isEmpty()) {
        const QString name = QStringLiteral("foreign_db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dataFile());
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE cizi (a INTEGER)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    } else {
        // Otherwise the raw bytes become the whole file.
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().content);
    }
    ScriptedDialogs dialogs;
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// The damaged_header bytes start with the 16-byte SQLite magic string; the two-argument QByteArray
// constructor is needed so its terminating NUL is kept, then 4096 bytes of 0x7f fill the rest.
INSTANTIATE_TEST_SUITE_P(Files, BadDataFile,
                         ::testing::Values(BadDataCase{"foreign_sqlite", {}},
                                           BadDataCase{"not_a_database", QByteArray("no database here")},
                                           BadDataCase{"damaged_header",
                                                       QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x7f')}),
                         [](const ::testing::TestParamInfo<BadDataCase>& info) { return std::string(info.param.name); });

// A long data path is read whole: cut to 100 characters it names another file.
TEST_F(ProgramFolder, LongDataPathIsNotCut)
{
    // The relative path is 5 + 60 + 1 + 60 + 10 = 136 characters, well past 100, so any cut would
    // name a different file.
    const QString deep = QStringLiteral("data/") + QString(60, QLatin1Char('a')) + QStringLiteral("/")
                       + QString(60, QLatin1Char('b')) + QStringLiteral("/revize.db");
    createDatabase(folder_.file(deep));
    setIni(QStringLiteral("Soubory"), QStringLiteral("Databaze"), deep);
    // With the default file gone, only reading the full deep path can lead to the "1" checked
    // below.
    QFile::remove(dataFile());
    ScriptedDialogs dialogs;
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("1"));
}

// Without ServerName the tool reports the ini file by path, with style 0 and title Kalmiset, and
// writes no attach result.
TEST_F(ProgramFolder, MissingServerNameSaysWhichFileAndWritesNothing)
{
    removeKey(kSqlServer, QStringLiteral("ServerName"));
    ScriptedDialogs dialogs;
    // One answer for the single expected message.
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    // ASSERT rather than EXPECT, so the first() calls below are not made on an empty list.
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Nenalezen soubor ") + ini()});
    EXPECT_EQ(dialogs.asked().first().style, 0);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Kalmiset"));
    EXPECT_EQ(attached(), kUnwritten);
}

// The message names the ini path, and reading settings must not create the file.
TEST_F(ProgramFolder, MissingIniEndsWithoutCreatingIt)
{
    ASSERT_TRUE(QFile::remove(ini()));
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Nenalezen soubor ") + ini()});
    EXPECT_FALSE(QFile::exists(ini()));
}

// A server that cannot be started writes "0" over the "1" of an earlier run.
TEST_F(ProgramFolder, UnreachableServerOnCommandLineWritesZero)
{
    // A stale "1" and an unreachable server: the failed start must replace it with "0".
    setIni(kInstall, kAttached, QStringLiteral("1"));
    setIni(kSqlServer, QStringLiteral("ServerName"), kUnreachable);
    ScriptedDialogs dialogs;
    // Two answers, one for each of the two messages the failed start shows.
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("0"));
    const QStringList m = dialogs.messages();
    ASSERT_EQ(m.size(), 2);
    // Only the opening of the first message is fixed; the rest of it depends on the connection
    // error reported at run time.
    EXPECT_TRUE(m.at(0).startsWith(QStringLiteral("SQL Server 127.0.0.1:1 se nepodařilo spustit.  \nChybová zpráva:  -")))
        << m.at(0).toStdString();
    EXPECT_EQ(m.at(1), QStringLiteral("SQL Server se nepodařilo nastartovat."));
    // The second, summary message uses style 48 and the attach's own title, unlike the style 0 and
    // Kalmiset title of the file message.
    EXPECT_EQ(dialogs.asked().at(1).style, 48);
    EXPECT_EQ(dialogs.asked().at(1).title, QStringLiteral("Připojení databáze"));
}

// Interactive mode is set by clearing bPrikazovyRadek and calling PripojDatabazi directly, as the
// menu would, without Main.
TEST_F(ProgramFolder, InteractiveAttachReportsSuccess)
{
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Databáze úspěšně připojena.")});
    // Success uses style 64, failure below uses style 0.
    EXPECT_EQ(dialogs.asked().first().style, 64);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Připojení databáze"));
    EXPECT_EQ(attached(), kUnwritten);   // the menu reports by message only
}

// Removing the data file makes the interactive attach fail; the message gives the general first
// line and names the missing file on the second.
TEST_F(ProgramFolder, InteractiveAttachReportsFailure)
{
    QFile::remove(dataFile());
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    ASSERT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena.\n"
                                         "Soubor databáze %1 neexistuje.")
                              .arg(dataFile())});
    EXPECT_EQ(dialogs.asked().first().style, 0);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Kalmiset"));
}

// A data file that cannot be written is told as such, not in SQLite's words for the lock it could not take.
TEST_F(ProgramFolder, WriteProtectedDataFileIsToldAsOneThatCannotBeWritten)
{
    // WriteProtectedFile mounts the data file read-only for the test's lifetime; where that cannot
    // be done, the test is skipped with the reason given.
    WriteProtectedFile file(dataFile());
    if (!file.mounted())
        GTEST_SKIP() << "no file can be mounted read-only: " << file.why().toStdString();
    // Both lines are compared whole, so wording that only described SQLite's lock failure would
    // not match.
    EXPECT_EQ(menuAttachMessageLines(), (QStringList{QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena."),
                                                     QStringLiteral("Do souboru databáze %1 nelze zapisovat.").arg(dataFile())}));
}

// Overwrites the page type of a table's first page: the header stays sound, the tree does not.
void damageTable(const QString& path, const QString& table)
{
    const QString name = QStringLiteral("kalmiset_test_damage");
    int root = 0;
    int pageSize = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // rootpage in sqlite_master is the one-based number of the table's first b-tree page.
        root = scalarOf(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table}).toInt();
        pageSize = scalarOf(db, QStringLiteral("PRAGMA page_size")).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Page 1 holds the file header and the schema table; requiring a later page keeps the header
    // sound so only the table's tree is broken.
    ASSERT_GT(root, 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Pages count from 1, so page n starts at (n - 1) * pageSize; root 3 with 4096-byte pages
    // gives offset 8192. The qint64 cast keeps the product from overflowing int.
    ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(16, '\x55')), 16);
}

// One way to make an attach fail, paired with the start of the reason expected on the message's
// second line.
struct FailedAttachCase {
    const char* name;
    // Spoils the file at the given path in place; may record a fatal gtest failure.
    void (*spoil)(const QString& path);
    const char* reason;   // the second line, %1 the data file
};
void PrintTo(const FailedAttachCase& c, std::ostream* os) { *os << c.name; }

class FailedAttach : public ProgramFolder, public ::testing::WithParamInterface<FailedAttachCase> {};

// A failed attach says why on the message's second line, not only in velunlog.txt.
TEST_P(FailedAttach, SaysWhyOnTheSecondLine)
{
    // ASSERTs inside spoil return only from spoil, so the test checks for a fatal failure itself
    // and stops rather than attaching an unspoiled file.
    GetParam().spoil(dataFile());
    if (HasFatalFailure())
        return;
    const QStringList lines = menuAttachMessageLines();
    // Prints every line on failure, so an unexpected extra or missing line shows in the output.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena."));
    // replace is used instead of arg because some reasons have no %1, where arg would warn;
    // startsWith is used because damaged_table's reason continues after the colon with the
    // engine's own text.
    EXPECT_TRUE(lines.at(1).startsWith(QString::fromUtf8(GetParam().reason).replace(QStringLiteral("%1"), dataFile())))
        << lines.at(1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedAttach,
    ::testing::Values(
        FailedAttachCase{"damaged_table", [](const QString& path) { damageTable(path, QStringLiteral("provozovatel")); },
                         "Databáze %1 je poškozená: "},
        FailedAttachCase{"damaged_header",
                         [](const QString& path) {
                             // In the SQLite header, offset 16 holds the two-byte page size
                             // followed by the write and read format versions; 0x7f values are not
                             // valid there, so the file no longer reads as a database.
                             QFile f(path);
                             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                             ASSERT_TRUE(f.seek(16));
                             ASSERT_EQ(f.write(QByteArray(4, '\x7f')), 4);
                         },
                         "Soubor %1 není databáze."},
        FailedAttachCase{"foreign_tables",
                         [](const QString& path) {
                             // The SetUp database is removed so the new file holds only the
                             // foreign table cizi.
                             QFile::remove(path);
                             const QString name = QStringLiteral("kalmiset_test_foreign");
                             {
                                 QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                                 db.setDatabaseName(path);
                                 ASSERT_TRUE(db.open());
                                 ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE cizi (a INTEGER)")));
                                 db.close();
                             }
                             QSqlDatabase::removeDatabase(name);
                         },
                         "Databáze neobsahuje tabulky programu."}),
    [](const ::testing::TestParamInfo<FailedAttachCase>& info) { return std::string(info.param.name); });

// With the ini as SetUp writes it, the engine test succeeds with one message, style 64, title
// Test.
TEST_F(ProgramFolder, TestOfEmbeddedEnginePasses)
{
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::TestMSDE();
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Podařilo se připojit k SQL Serveru - test proběhl úspěšně.")});
    EXPECT_EQ(dialogs.asked().first().style, 64);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Test"));
}

// The first of the two messages depends on the connection error, so only the summary message and
// its style are checked.
TEST_F(ProgramFolder, TestOfUnreachableServerFailsQuickly)
{
    setIni(kSqlServer, QStringLiteral("ServerName"), kUnreachable);
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    kalmiset::TestMSDE();
    const QStringList m = dialogs.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m.at(1), QStringLiteral("Nepodařilo se připojit k SQL Serveru - test proběhl neúspěšně."));
    EXPECT_EQ(dialogs.asked().at(1).style, 48);
}

// --- PostgreSQL -----------------------------------------------------------------------------

class ServerFolder : public ProgramFolder {
protected:
    // Points the ini's server, database and user keys at the test server, so the code under test
    // connects there.
    void useServer(const TestDatabase& t)
    {
        setIni(kSqlServer, QStringLiteral("ServerName"), t.serverName());
        setIni(kSqlServer, QStringLiteral("Database"), t.databaseName());
        setIni(kSqlServer, QStringLiteral("UserName"), t.userName());
    }
};

TEST_F(ServerFolder, AttachFillsEmptyServerDatabase)
{
    // The macro opens the test server's database and names it t, for use by useServer and the
    // checks below.
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, false);
    useServer(t);
    ScriptedDialogs dialogs;
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));
    EXPECT_EQ(attached(), QStringLiteral("1"));
    EXPECT_TRUE(schema::hasOurSchema(t.db()));
    // A second attach on the now filled database must still report "1", not fail as already
    // attached.
    kalmiset::Main(QStringLiteral("MSDE_ATTACH"));   // already attached
    EXPECT_EQ(attached(), QStringLiteral("1"));
}

TEST_F(ServerFolder, AttachRefusesForeignServerDatabase)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, false);
    useServer(t);
    // A table foreign to the schema is planted before the interactive attach.
    ASSERT_TRUE(QSqlQuery(t.db()).exec(QStringLiteral("CREATE TABLE cizi (a INTEGER)")));
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    // Only the first line is fixed; the second gives the reason and is checked elsewhere.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().startsWith(
        QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena.\n")));
    // The attach must not add the schema beside foreign tables.
    EXPECT_FALSE(schema::hasOurSchema(t.db()));
}

// Marker rows of versions 4 and 7, and a printed report's text without a value, which the upgrade
// step of version 6 makes an empty text.
void markTwiceWithAnArchivedReport(const QSqlDatabase& db)
{
    // The report first: the tables' write guards take no write under a marker that names no version.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("INSERT INTO revize_archiv (id, lblpoznamka) VALUES (1, NULL)")));
    // ASSERT_NO_FATAL_FAILURE turns a fatal failure inside markVersion into one that stops this
    // helper too.
    ASSERT_NO_FATAL_FAILURE(craftedschema::markVersion(db, QStringLiteral("4"), QStringLiteral("integer"), QStringLiteral("7")));
}

// Both marker rows stay, and the archived text has no value still.
void expectNothingUpgraded(const QSqlDatabase& db)
{
    // Two marker rows still present, the lower being version 4, shows no upgrade step rewrote the
    // marker.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT count(*) FROM schema_info")).toInt(), 2);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT min(version) FROM schema_info")).toInt(), 4);
    // The report text is still NULL; the version 6 upgrade step would have turned it into an empty
    // text.
    EXPECT_TRUE(scalarOf(db, QStringLiteral("SELECT count(*) FROM revize_archiv WHERE lblpoznamka IS NULL")).toInt() == 1);
}

// A marker of two rows names no version: the first row read decided, and the attach ran the
// upgrade steps 5 to 7 again over current data. Now the attach refuses the database and
// upgrades nothing.
TEST_F(ProgramFolder, AttachRefusesAFileMarkedTwice)
{
    const QString name = QStringLiteral("kalmiset_test_marked");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile());
        ASSERT_TRUE(db.open());
        // The SetUp database is expected to give an invalid result from declareSchemaVersion
        // before the second marker row is added.
        ASSERT_FALSE(schema::declareSchemaVersion(db).isValid());
        ASSERT_NO_FATAL_FAILURE(markTwiceWithAnArchivedReport(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);

    // Attaches through the menu path after the file is closed, then reopens the file to confirm
    // nothing in it changed.
    const QStringList lines = menuAttachMessageLines();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("Databáze neobsahuje tabulky programu."));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile());
        ASSERT_TRUE(db.open());
        expectNothingUpgraded(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(ServerFolder, AttachRefusesAServerDatabaseMarkedTwice)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    useServer(t);
    ASSERT_NO_FATAL_FAILURE(markTwiceWithAnArchivedReport(t.db()));

    const QStringList lines = menuAttachMessageLines();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // For a server database the reason names both the database and the server, and says the
    // database was left unchanged.
    EXPECT_EQ(lines.at(1), QStringLiteral("Databáze %1 na serveru %2 obsahuje tabulky jiného programu, nebyla změněna.")
                               .arg(t.databaseName(), t.serverName()));
    // The same helper as the file case proves the server database was not upgraded either.
    expectNothingUpgraded(t.db());
}

// Two answers for the two messages, which must appear in order: attach success, then test success.
TEST_F(ServerFolder, InteractiveAttachAndTestAgainstServer)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    useServer(t);
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    kalmiset::TestMSDE();
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("Databáze úspěšně připojena."),
                                               QStringLiteral("Podařilo se připojit k SQL Serveru - test proběhl úspěšně.")}));
}

// A server that refuses the login is reported in Czech, naming the user's key and the password
// file, not in the server's English.
struct LoginCase {
    const char* name;
    bool userInIni;   // false: UserName empty, libpq's default user (PGUSER here)
    bool test;        // "Test funkčnosti MSDE"; otherwise the attach from the menu
};
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class RefusedLogin : public ServerFolder, public ::testing::WithParamInterface<LoginCase> {
protected:
    // Restores PGUSER as it was before the test, unsetting it when it had been unset, before the
    // base fixture's cleanup runs.
    void TearDown() override
    {
        if (hadPgUser_)
            qputenv("PGUSER", pgUser_);
        else
            qunsetenv("PGUSER");
        ServerFolder::TearDown();
    }
    // Captured when the fixture is constructed, which is before the test body changes PGUSER.
    QByteArray pgUser_ = qgetenv("PGUSER");
    // Kept separately, because an empty pgUser_ cannot tell an unset variable from one set to
    // empty.
    bool hadPgUser_ = qEnvironmentVariableIsSet("PGUSER");
};

TEST_P(RefusedLogin, SaysSoAndNamesWhereTheUserIsSet)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, false);
    // A user name made distinct per process that the server is expected to refuse.
    const QString user = QStringLiteral("kalmiset_neni_%1").arg(QCoreApplication::applicationPid());
    setIni(kSqlServer, QStringLiteral("ServerName"), t.serverName());
    setIni(kSqlServer, QStringLiteral("Database"), t.databaseName());
    if (GetParam().userInIni) {
        setIni(kSqlServer, QStringLiteral("UserName"), user);
    } else {
        // An empty UserName leaves libpq to take the user from PGUSER, set just below to the same
        // refused name.
        setIni(kSqlServer, QStringLiteral("UserName"), QString());
        qputenv("PGUSER", user.toUtf8());
    }
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    if (GetParam().test)
        kalmiset::TestMSDE();
    else
        kalmiset::PripojDatabazi();
    const QStringList m = dialogs.messages();
    // Two messages: the detailed refusal first, then the summary for the test or for the attach.
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m.at(1), GetParam().test ? QStringLiteral("Nepodařilo se připojit k SQL Serveru - test proběhl neúspěšně.")
                                       : QStringLiteral("SQL Server se nepodařilo nastartovat."));
    const QStringList lines = m.at(0).split(QLatin1Char('\n'));
    // Three lines: who was refused, where to set the user and password, and a line that must carry
    // the user name in double quotes.
    ASSERT_EQ(lines.size(), 3) << m.at(0).toStdString();
    EXPECT_EQ(lines.at(0),
              GetParam().userInIni
                  ? QStringLiteral("SQL Server %1 odmítl přihlášení uživatele %2.").arg(t.serverName(), user)
                  : QStringLiteral("SQL Server %1 odmítl přihlášení uživatele systému: v souboru Revize.ini není zadán "
                                   "uživatel databáze.")
                        .arg(t.serverName()));
    EXPECT_EQ(lines.at(1), QStringLiteral("Uživatele databáze zadejte v souboru Revize.ini v klíči SQLServer/UserName, "
                                          "jeho heslo v souboru ~/.pgpass."));
    EXPECT_TRUE(lines.at(2).contains(QLatin1Char('"') + user + QLatin1Char('"'))) << lines.at(2).toStdString();
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Kalmiset"));
}

INSTANTIATE_TEST_SUITE_P(Users, RefusedLogin,
                         ::testing::Values(LoginCase{"named_test", true, true}, LoginCase{"named_attach", true, false},
                                           LoginCase{"default_test", false, true},
                                           LoginCase{"default_attach", false, false}),
                         [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

// --- Menu -----------------------------------------------------------------------------------

TEST_F(ProgramFolder, MenuStartsWithNothingSelected)
{
    // An empty command line opens the menu and leaves command-line mode off.
    EXPECT_TRUE(kalmiset::Main(QString()));
    frmKalmiset* menu = kalmiset::menuForm();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(kalmiset::Module1().bPrikazovyRadek);
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Kalmiset"));
    EXPECT_EQ(menu->Frame1->title(), QStringLiteral("Výběr činností: "));
    // 0 means no option chosen; Continue stays disabled until an option is clicked.
    EXPECT_EQ(menu->selectedOption(), 0);
    EXPECT_TRUE(menu->txtPopis->toPlainText().isEmpty());
    EXPECT_TRUE(menu->txtPopis->isReadOnly());
    EXPECT_FALSE(menu->cmdPokracovat->isEnabled());
    EXPECT_EQ(menu->cmdPokracovat->text(), QStringLiteral("&Pokračovat"));
    EXPECT_EQ(menu->Command2->text(), QStringLiteral("&Storno"));
    // When REVIZE_SCREENSHOT is set, a picture of the menu with option 4 selected is saved to that
    // path.
    if (!qEnvironmentVariableIsEmpty("REVIZE_SCREENSHOT")) {
        menu->Option[4]->click();
        menu->grab().save(qEnvironmentVariable("REVIZE_SCREENSHOT"));
    }
    // The menu is a shared form; hiding it keeps it from appearing visible in later tests that
    // check it is not.
    menu->hide();
}

struct OptionCase {
    int index;
    const char* caption;
    const char* description;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << "Option" << c.index; }

class MenuOption : public ProgramFolder, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(MenuOption, ClickSelectsAndDescribes)
{
    // A local form, not the shared one, so each case starts with nothing selected and the form is
    // destroyed afterwards.
    frmKalmiset menu;
    const OptionCase& c = GetParam();
    // Options are indexed from 1 to 7, matching the values selectedOption returns.
    EXPECT_EQ(menu.Option[c.index]->text(), QString::fromUtf8(c.caption));
    menu.Option[c.index]->click();
    EXPECT_EQ(menu.selectedOption(), c.index);
    EXPECT_TRUE(menu.cmdPokracovat->isEnabled());
    EXPECT_EQ(menu.txtPopis->toPlainText(), QString::fromUtf8(c.description));
}

INSTANTIATE_TEST_SUITE_P(
    Options, MenuOption,
    ::testing::Values(
        OptionCase{1, "Ověření požadavků pro instalaci MSDE",
                   "Ověří se základní požadavky pro instalaci MSDE: zda je k dispozici vestavěné databázové prostředí, "
                   "a je-li nastaven síťový SQL Server, zda je nainstalován klient pro připojení k němu."},
        OptionCase{2, "Instalace MSDE",
                   "Nainstaluje se databázové prostředí MSDE. Po úspěšné instalaci není třeba restartovat počítač."},
        OptionCase{3, "Test funkčnosti MSDE", "Otestuje správnou funkčnost databázového prostředí MSDE."},
        OptionCase{4, "Připojení databáze aplikace Velun",
                   "Připojí databázi Revize aplikace Velun. Vhodné zejména při problémech s instalací MSDE."},
        OptionCase{5, "Obnova a zálohování dat aplikace Velun",
                   "Obnoví databázi Revize ze záložního souboru nebo provede zálohu dat z aplikace Velun."},
        OptionCase{6, "Odinstalování MSDE",
                   "Odinstaluje příslušné klíče z registru programu. Vhodné zejména při problémech s instalací MSDE. "
                   "Pro korektní odinstalaci MSDE smažte jeho složku."},
        OptionCase{7, "Podpora",
                   "Zobrazí se informace o nejčastějších problémech s provozem MSDE a možnostmi jejich řešení."}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return "Option" + std::to_string(info.param.index); });

TEST_F(ProgramFolder, DescriptionStaysUntilAnotherOptionIsClicked)
{
    // The description is replaced only by the next click, so after clicking 3 then 5 it is option
    // 5's text.
    frmKalmiset menu;
    menu.Option[3]->click();
    menu.Option[5]->click();
    EXPECT_EQ(menu.txtPopis->toPlainText(), frmKalmiset::description(5));
}

TEST_F(ProgramFolder, DoubleClickRunsTheTestAtOnce)
{
    frmKalmiset menu;
    // Shown so the button has real geometry for mapToGlobal and the events below.
    menu.show();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    const QPoint centre = menu.Option[3]->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, menu.Option[3]->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, menu.Option[3]->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, menu.Option[3]->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // Press and release come first, as a real double click would, so the option is selected before
    // the double click runs the test at once.
    QCoreApplication::sendEvent(menu.Option[3], &press);
    QCoreApplication::sendEvent(menu.Option[3], &release);
    QCoreApplication::sendEvent(menu.Option[3], &dbl);
    // The engine test's success message must appear without Continue being clicked.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Podařilo se připojit k SQL Serveru - test proběhl úspěšně.")});
    EXPECT_EQ(menu.selectedOption(), 3);
}

TEST_F(ProgramFolder, BackupOptionShowsToolsBackupFormModally)
{
    frmKalmiset menu;
    ScriptedDialogs dialogs;
    QString label;
    // Catches the modal exec, reads the backup form's label and returns Rejected, so no event loop
    // waits for a user.
    dialogs.answerExec([&](QDialog* d) {
        // The static_cast assumes the modal dialog is the backup form; another dialog here would
        // be misread.
        label = static_cast<frmZaloha*>(d)->Label1->text();
        return int(QDialog::Rejected);
    });
    menu.Option[5]->click();
    menu.cmdPokracovat->click();
    EXPECT_EQ(label, QStringLiteral("Cesta k archivním datům:"));
}

TEST_F(ProgramFolder, SupportOptionShowsNotesFromProgramFolder)
{
    // The support form reads its notes from the program folder, so the RTF shipped with the
    // resources is copied there first.
    ASSERT_TRUE(QFile::copy(QStringLiteral(REVIZE_TEST_DATA "/../resources/support/Podpora_MSDE.rtf"),
                            folder_.file(QStringLiteral("Podpora_MSDE.rtf"))));
    frmKalmiset menu;
    menu.Option[7]->click();
    menu.cmdPokracovat->click();
    frmPodpora* notes = kalmiset::supportForm();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->fileName(), QStringLiteral("Podpora_MSDE.rtf"));
    EXPECT_TRUE(notes->RichTextBox->toPlainText().contains(QStringLiteral("Obnova dat ze zálohy")));
    notes->close();
}

TEST_F(ProgramFolder, SupportNotesSayWhereTheDatabaseUserIsSet)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(REVIZE_TEST_DATA "/../resources/support/Podpora_MSDE.rtf"),
                            folder_.file(QStringLiteral("Podpora_MSDE.rtf"))));
    // Opens the notes directly rather than through the menu.
    kalmiset::ZobrazPodporu();
    frmPodpora* notes = kalmiset::supportForm();
    const QString text = notes->RichTextBox->toPlainText();
    // Closed before the checks, so a failed assertion does not leave the form open.
    notes->close();
    const qsizetype at = text.indexOf(QStringLiteral("SQL Server odmítl přihlášení uživatele"));
    ASSERT_GE(at, 0);
    // Takes text from the found sentence to the next newline; with no newline indexOf gives -1,
    // the length goes negative and mid returns the rest of the text.
    const QString paragraph = text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
    EXPECT_TRUE(paragraph.contains(QStringLiteral("Revize.ini do klíče SQLServer/UserName"))) << paragraph.toStdString();
    EXPECT_TRUE(paragraph.contains(QStringLiteral("~/.pgpass")));
}

// Storno and the window's close box each request the end once; each form lives in its own block so
// it is destroyed before the next one is made.
TEST_F(ProgramFolder, StornoAndCloseBoxEndTheProgram)
{
    {
        frmKalmiset menu;
        menu.Command2->click();
        EXPECT_EQ(ends_, 1);
    }
    {
        frmKalmiset menu;
        menu.show();
        menu.close();
        EXPECT_EQ(ends_, 2);
    }
}

// Without the data-file key, attaching from the menu reports the ini by path and then ends the
// program.
TEST_F(ProgramFolder, MissingKeyFromTheMenuEndsTheProgram)
{
    removeKey(QStringLiteral("Soubory"), QStringLiteral("Databaze"));
    frmKalmiset menu;
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    menu.Option[4]->click();
    menu.cmdPokracovat->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Nenalezen soubor ") + ini()});
    EXPECT_EQ(ends_, 1);
}

// --- The program itself, on a fresh program folder -------------------------------------------

#ifdef KALMISET_EXE
class KalmisetProgram : public ProgramFolder {
protected:
    // Runs the built program with the given arguments and returns its exit code.
    int run(const QStringList& args)
    {
        // Copied into the test folder once, so the child runs from there; the override set in
        // SetUp affects only this process.
        const QString exe = folder_.file(QStringLiteral("Kalmiset"));
        if (!QFile::exists(exe)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(KALMISET_EXE), exe));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, args);
        // Waits at most 60 seconds; the exit code of a process that did not finish is not
        // meaningful.
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    }
};

TEST_F(KalmisetProgram, AttachOnFreshFolder)
{
    // The shipped Revize.ini, as the build lays it out.
    QFile::remove(ini());
    // QFile::copy keeps the source's permissions, which may be read-only, so owner read and write
    // are set so the program can record its result.
    ASSERT_TRUE(QFile::copy(QStringLiteral(REVIZE_TEST_DATA "/../resources/install/Revize.ini"), ini()));
    QFile(ini()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A successful attach exits with 0 and writes "1".
    EXPECT_EQ(run({QStringLiteral("  MSDE_ATTACH")}), 0);
    EXPECT_EQ(attached(), QStringLiteral("1"));
}

TEST_F(KalmisetProgram, AttachWithoutDataFileLeavesZero)
{
    QFile::remove(dataFile());
    // A failed attach exits with 1 and writes "0".
    EXPECT_EQ(run({QStringLiteral("msde_attach")}), 1);
    EXPECT_EQ(attached(), QStringLiteral("0"));
}

TEST_F(KalmisetProgram, MainProgramFirstRunAttachesAndOpens)
{
    // The program is copied beside the ini before startup's first-run step is run.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALMISET_EXE), folder_.file(QStringLiteral("Kalmiset"))));
    startup::createProgramObjects();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    startup::Dokonceni_instalace(folder_.file(QStringLiteral("registry.ini")));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Instalace byla úspěšně dokončena. Nyní můžete aplikaci Velun začít používat.")});
    // After the first-run step NouzovyRezim must be off and Poprve changed from "1" to "0".
    EXPECT_FALSE(Module1().NouzovyRezim);
    EXPECT_EQ(ini::readValue(ini(), kInstall, QStringLiteral("Poprve"), QString()), QStringLiteral("0"));
    // The connection settings startup now derives must open a working connection, which is closed
    // again so it does not outlive the test.
    EXPECT_NO_THROW(dbengine::openConnection(QStringLiteral("first_run_check"), startup::connectionSettings()));
    dbengine::closeConnection(QStringLiteral("first_run_check"));
}

TEST_F(KalmisetProgram, QuestionMarkEndsAtOnce)
{
    // "?" exits with 0 and writes no attach result.
    EXPECT_EQ(run({QStringLiteral("?")}), 0);
    EXPECT_EQ(attached(), kUnwritten);
}
#endif

}  // namespace
