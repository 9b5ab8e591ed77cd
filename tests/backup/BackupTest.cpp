/*
 * Tests backing up and restoring the program's database on SQLite and PostgreSQL, both through
 * backup::backupDatabase and restoreDatabase directly and through the frmZaloha form driven by
 * ScriptedDialogs. BackupFixture points the Revize.ini of an overridden program folder at a test
 * database and a backup folder, and inserts one known row. prepare must run before target(), which
 * takes its Target from startup::backupTarget and so from that ini. A typical test backs up,
 * deletes or changes the row, restores, then checks the row, the safety copy ("pred_obnovou") the
 * restore keeps of the live data, and the messages shown.
 */
#include "RestoreOutcome.h"
#include "RestoreThroughForm.h"
#include "backup/BackupEngine.h"
#include "backup/SqliteBackup.h"
#include "backup/restore/PostgresRestore.h"
#include "backup/restore/SqliteRestore.h"
#include "core/Module1.h"
#include "core/Startup.h"
#include "platform/Clock.h"
#include "core/forms/frmZaloha.h"
#include "database/engine/SqliteFile.h"
#include "database/schema/HeldValues.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/CraftedSchema.h"
#include "support/LiveCounterStates.h"
#include "support/NumberedNames.h"
#include "support/OrdinaryUser.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include "platform/RuntimeError.h"

#include <QUuid>

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id and text of the one row every prepare inserts; rowPresent looks for this exact pair.
constexpr int kRowId = 990001;
const QString kRowText = QStringLiteral("řádek pro zálohu");

// Binds the values by position. An ASSERT inside a void helper only returns from the helper, so
// the calling test goes on after a failure unless it checks for fatal failures.
void execOrFail(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// True only for the id with exactly kRowText: a row whose text was changed counts as absent, which
// lets TwoRestores see the restore bring the backed-up text back.
bool rowPresent(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT text FROM texty WHERE id = ?"));
    q.addBindValue(kRowId);
    return q.exec() && q.next() && q.value(0).toString() == kRowText;
}

// A program folder whose Revize.ini names the test database and a backup folder.
class BackupFixture : public ::testing::Test {
protected:
    // Also sets Module1().CestaINI, so code that reads the ini finds this file. SQLite gets
    // "(local)" as the server name plus the database file path; PostgreSQL gets the server,
    // database and user. The test row is inserted last so that every later backup carries it.
    void prepare(TestDatabase& t)
    {
        programfolder::setOverride(program_.path());
        const QString ini = program_.file(QStringLiteral("Revize.ini"));
        Module1().CestaINI = ini;
        if (t.engine() == schema::Engine::SQLite) {
            ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("ServerName"), QStringLiteral("(local)"));
            ini::writeValue(ini, QStringLiteral("Soubory"), QStringLiteral("Databaze"), t.sqliteFile());
        } else {
            ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("ServerName"), t.serverName());
            ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("Database"), t.databaseName());
            ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("UserName"), t.userName());
        }
        ini::writeValue(ini, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), backups_.path());
        execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId, kRowText});
    }
    // Clears the override so the next test starts from the real program folder.
    void TearDown() override { programfolder::setOverride(QString()); }

    // Restores here run while t's connection stays open; putting its name in ownConnectionName
    // marks that connection as the target's own.
    backup::Target target(const TestDatabase& t, bool ownConnection = true) const
    {
        backup::Target tg = startup::backupTarget();
        if (ownConnection)
            tg.ownConnectionName = t.connectionName();
        return tg;
    }

    void deleteRow(TestDatabase& t) { execOrFail(t.db(), QStringLiteral("DELETE FROM texty WHERE id = ?"), {kRowId}); }

    // Names of the safety copies where the engine keeps them, in the order of their names.
    QStringList safetyCopies(const TestDatabase& t) const
    {
        // A SQLite restore keeps its safety copies beside the database file, and a server restore
        // keeps them in the backup folder; the names come back sorted by name.
        const QString folder = t.engine() == schema::Engine::SQLite ? QFileInfo(t.sqliteFile()).absolutePath() : backups_.path();
        QStringList names = QDir(folder).entryList({QStringLiteral("*pred_obnovou*")}, QDir::Files, QDir::Name);
        return names;
    }

    // The test row's text as a safety copy holds it.
    static QString safetyCopyText(const TestDatabase& t, const QString& copy)
    {
        // On PostgreSQL the copy is a dump: pg_restore writes the texty rows to stdout as
        // tab-separated lines, and the field after kRowId and a tab is the text. On SQLite the
        // copy is opened read-only under its own connection name; the inner braces destroy the
        // QSqlDatabase before removeDatabase, as Qt requires. An empty string means that the row
        // was not found.
        if (t.engine() == schema::Engine::PostgreSQL) {
            QProcess p;
            p.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table=texty"),
                                                   QStringLiteral("--file=-"), copy});
            p.waitForFinished();
            for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
                if (line.startsWith(QString::number(kRowId) + QLatin1Char('\t')))
                    return line.section(QLatin1Char('\t'), 1);
            return {};
        }
        QString text;
        const QString name = QStringLiteral("safety_copy_read");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(copy);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open())
                text = scalarOf(db, QStringLiteral("SELECT text FROM texty WHERE id = ?"), {kRowId}).toString();
        }
        QSqlDatabase::removeDatabase(name);
        return text;
    }

    TempFolder program_;
    TempFolder backups_;
};

class BackupRestore : public BackupFixture, public ::testing::WithParamInterface<schema::Engine> {};

TEST_P(BackupRestore, RestoreBringsBackDeletedRowToOpenConnection)
{
    // The macro opens a test database named t on the engine; true asks for seed rows, unlike the
    // false used where a test builds the schema itself.
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    prepare(t);
    const backup::Target tg = target(t);
    ASSERT_NO_THROW(backup::backupDatabase(tg, backups_.path()));
    // The backup must exist at backupFilePath in the backup folder before the row is deleted.
    ASSERT_TRUE(QFileInfo::exists(backup::backupFilePath(backups_.path())));
    deleteRow(t);
    ASSERT_FALSE(rowPresent(t.db()));

    // A RuntimeError carries its reason in description(), which is printed on failure.
    try {
        backup::restoreDatabase(tg, backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    // The connection that stayed open all along reads the restored row.
    EXPECT_TRUE(rowPresent(t.db()));
}

// Two restores within one second keep two safety copies: under one fixed name the second overwrites
// what the first kept.
TEST_P(BackupRestore, TwoRestoresWithinOneSecondKeepTwoSafetyCopies)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    prepare(t);
    const backup::Target tg = target(t);
    backup::backupDatabase(tg, backups_.path());
    // A fixed clock puts both restores in the same second, 14:05:07, where names made from the
    // time alone would collide.
    appclock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)));
    QStringList copies;
    for (const QString& live : {QStringLiteral("před první obnovou"), QStringLiteral("před druhou obnovou")}) {
        // Each round writes a different text first, so each safety copy can be told apart by the
        // text it kept; the restore then brings kRowText back.
        execOrFail(t.db(), QStringLiteral("UPDATE texty SET text = ? WHERE id = ?"), {live, kRowId});
        copies << backup::restoreDatabase(tg, backups_.path());
        EXPECT_TRUE(rowPresent(t.db()));
    }
    // Clears the fixed clock for later tests.
    appclock::setFixed(std::nullopt);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies.at(0), copies.at(1));
    EXPECT_TRUE(copies.at(0).contains(QStringLiteral("pred_obnovou_2026-03-09_14-05-07")));
    // Both copies exist: the first named with the fixed time, the second under another name, and
    // they sort first then second.
    EXPECT_EQ(safetyCopies(t), (QStringList{QFileInfo(copies.at(0)).fileName(), QFileInfo(copies.at(1)).fileName()}));
    EXPECT_EQ(safetyCopyText(t, copies.at(0)), QStringLiteral("před první obnovou"));
    EXPECT_EQ(safetyCopyText(t, copies.at(1)), QStringLiteral("před druhou obnovou"));
}

TEST_P(BackupRestore, FormBackupThenRestoreThroughButtons)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    prepare(t);
    ScriptedDialogs dialogs;
    frmZaloha form;
    // The form treats the test's connection as its own, as target(t) does for direct calls.
    form.setOwnConnectionName(t.connectionName());
    ASSERT_TRUE(form.cmdBackup->isEnabled());
    dialogs.answer(dialogs::vbOK);
    // A successful backup shows one message with style 64 and the title Zálohování, and it leaves
    // the progress label empty.
    form.cmdBackup->click();
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Zálohování proběhlo úspěšně.")});
    EXPECT_EQ(dialogs.asked().last().style, 64);
    EXPECT_EQ(dialogs.asked().last().title, QStringLiteral("Zálohování"));
    EXPECT_TRUE(form.lblZprava->text().isEmpty());

    deleteRow(t);
    dialogs.answer(dialogs::vbOK);   // the question
    dialogs.answer(dialogs::vbOK);   // the result
    form.cmdRestore->click();
    ASSERT_EQ(dialogs.messages().size(), 3);
    // The restore asks its question with style 33 before acting; its result has two lines, and the
    // second names the safety copy, the only one in the folder.
    EXPECT_EQ(dialogs.messages().at(1), QStringLiteral("Opravdu si přejete provést kompletní obnovu dat ze zálohy?"));
    EXPECT_EQ(dialogs.asked().at(1).style, 33);
    const QStringList done = dialogs.messages().at(2).split(QLatin1Char('\n'));
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done.at(0), QStringLiteral("Obnova dat proběhla úspěšně."));
    ASSERT_EQ(safetyCopies(t).size(), 1);
    EXPECT_TRUE(done.at(1).startsWith(QStringLiteral("Původní data jsou uložena v souboru ")));
    EXPECT_TRUE(done.at(1).endsWith(safetyCopies(t).first())) << done.at(1).toStdString();
    EXPECT_TRUE(rowPresent(t.db()));
}

TEST_P(BackupRestore, CancelInTheQuestionChangesNothing)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    prepare(t);
    backup::backupDatabase(target(t), backups_.path());
    deleteRow(t);
    ScriptedDialogs dialogs;
    frmZaloha form;
    form.setOwnConnectionName(t.connectionName());
    // Cancel at the question: only the question is shown, the row stays deleted, and no safety
    // copy is made.
    dialogs.answer(dialogs::vbCancel);
    form.cmdRestore->click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_FALSE(rowPresent(t.db()));
    EXPECT_TRUE(safetyCopies(t).isEmpty());
}

// The set-up tool's backup into another folder; what the form says.
QStringList backUpInTheSetupTool(const QString& folder)
{
    // The setup tool's form, given a folder and a backup button enabled by hand, backs up and
    // returns every message it showed; OK answers the one message.
    ScriptedDialogs dialogs;
    frmZaloha form(frmZaloha::Variant::SetupTool);
    form.txtArchiv->setText(folder);
    form.cmdBackup->setEnabled(true);
    dialogs.answer(dialogs::vbOK);
    form.cmdBackup->click();
    return dialogs.messages();
}

// What the form says after the reason of a failed backup.
QString backupFailed(schema::Engine engine)
{
    // The second line of the failure message differs by engine; the tests join it after the
    // reason.
    return engine == schema::Engine::SQLite ? QStringLiteral("Zálohování se nezdařilo.")
                                            : QStringLiteral("Připojení k SQL serveru se nezdařilo, zálohování selhalo.");
}

// The set-up tool's backup while a restore holds the database leads with the restore, not with a
// failed connection. Of the embedded file it says the same, not that another program uses it, and
// speaks of no SQL server.
TEST_P(BackupRestore, BackupDuringARestoreLeadsWithTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), true);
    prepare(t);
    TempFolder otherFolder;
    backup::backupDatabase(target(t), backups_.path());
    QStringList said;
    // The hook runs inside the restore just before it makes its safety copy, while the restore
    // holds the database. From there a backup by the setup tool into another folder is attempted
    // and its messages are kept.
    backup::setBeforeSafetyCopyHook([&] { said = backUpInTheSetupTool(otherFolder.path()); });
    // The guard clears the hook even when an assertion returns early.
    const auto noHook = qScopeGuard([] { backup::setBeforeSafetyCopyHook({}); });
    // restoreFailure returns an empty string when the restore succeeds.
    EXPECT_EQ(restoreFailure(target(t), backups_.path()), QString());
    // The reason names the database file on SQLite and the database name on the server.
    const QString held = dbengine::restoreUnderWayMessage(GetParam() == schema::Engine::SQLite ? t.sqliteFile()
                                                                                                : t.databaseName());
    EXPECT_EQ(said, QStringList{held + QLatin1Char('\n') + backupFailed(GetParam())});
    // The refused backup writes no file in the other folder.
    EXPECT_FALSE(QFileInfo::exists(backup::backupFilePath(otherFolder.path())));
}

// The embedded file held by another program: its words, and no SQL server in them.
TEST_F(BackupFixture, BackupBesideAnotherProgramHoldingTheFileSaysSo)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::SQLite, true);
    prepare(t);
    TempFolder otherFolder;
    // The test's connections are closed so that the other process can take its exclusive lock.
    t.closeConnections();
    QProcess holder;
    // REVIZE_SQLITE_PEER with --hold runs the statements under exclusive locking mode and prints
    // "ready" once it holds the file.
    holder.start(QStringLiteral(REVIZE_SQLITE_PEER),
                 {QStringLiteral("--hold"), t.sqliteFile(), QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"),
                  QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("COMMIT")});
    QByteArray ready;
    // Reads output until the ready line, waiting at most 60 s each time.
    while (!ready.endsWith("ready\n") && holder.waitForReadyRead(60000))
        ready += holder.readAllStandardOutput();
    ASSERT_TRUE(ready.endsWith("ready\n")) << holder.readAllStandardError().toStdString();
    // The backup is attempted while the other process holds the file; afterwards the process's
    // input is closed and the test waits for it to end.
    const QStringList said = backUpInTheSetupTool(otherFolder.path());
    holder.closeWriteChannel();
    holder.waitForFinished(60000);
    // The expected reason is fileInUseMessage for the file, followed by the SQLite failure line,
    // with no mention of a SQL server.
    EXPECT_EQ(said, QStringList{dbengine::fileInUseMessage(t.sqliteFile()) + QLatin1Char('\n')
                                + backupFailed(schema::Engine::SQLite)});
    EXPECT_FALSE(QFileInfo::exists(backup::backupFilePath(otherFolder.path())));
}

// BackupRestore runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, BackupRestore, bothEngines(), engineTestName);

// Another program on the file (a process of its own): runs the statements, prints the first
// value of each row, closes the file.
QStringList runOtherProgram(const QString& file, const QStringList& statements)
{
    // Runs REVIZE_SQLITE_PEER with the file and the statements in a process of its own, so it
    // opens the file as a separate program would; output lines are split with empty ones skipped.
    QProcess p;
    p.start(QStringLiteral(REVIZE_SQLITE_PEER), QStringList{file} + statements);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The action done before the other program opens the file; PrintTo and actionName give readable
// parameter names.
enum class LiveAction { Backup, Restore };
std::string actionName(LiveAction a) { return a == LiveAction::Backup ? "Backup" : "Restore"; }
void PrintTo(LiveAction a, std::ostream* os) { *os << actionName(a); }

class OtherProgramAfterAction : public BackupFixture, public ::testing::WithParamInterface<LiveAction> {};

// Another program that opens and closes the file after a backup or restore leaves the open
// connection's write-ahead log alone: reading the header through a descriptor of our own drops the
// connection's locks, the other program then removes the log, and the connection's later writes are
// lost to everyone else.
TEST_P(OtherProgramAfterAction, KeepsTheOpenConnectionsWriteAheadLog)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::SQLite, true);
    prepare(t);
    const QString file = t.sqliteFile();
    const backup::Target tg = target(t);
    ASSERT_NO_THROW(backup::backupDatabase(tg, backups_.path()));
    // For Restore the row is deleted and brought back, so the checks below run on the restored
    // file.
    if (GetParam() == LiveAction::Restore) {
        deleteRow(t);
        ASSERT_NO_THROW(backup::restoreDatabase(tg, backups_.path()));
    }
    ASSERT_TRUE(rowPresent(t.db()));

    // The other program sees the row, and after it closes the file the -wal and -shm files still
    // exist.
    EXPECT_EQ(runOtherProgram(file, {QStringLiteral("SELECT count(*) FROM texty WHERE id = %1").arg(kRowId)}),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-shm")));

    const QString later = QStringLiteral("zapsáno potom");
    // A row written afterwards through the still-open connection must reach the other program, and
    // its integrity check must report ok.
    execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId + 2, later});
    EXPECT_EQ(runOtherProgram(file, {QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kRowId + 2),
                                     QStringLiteral("PRAGMA integrity_check")}),
              (QStringList{later, QStringLiteral("ok")}));
}

INSTANTIATE_TEST_SUITE_P(Actions, OtherProgramAfterAction, ::testing::Values(LiveAction::Backup, LiveAction::Restore),
                         [](const ::testing::TestParamInfo<LiveAction>& info) { return actionName(info.param); });

// A damaged database is restored and kept in the safety copy, whose check does not refuse it.
TEST_F(BackupFixture, DamagedDatabaseIsRestoredAndKeptInSafetyCopy)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::SQLite, true);
    prepare(t);
    const backup::Target tg = target(t);
    backup::backupDatabase(tg, backups_.path());
    deleteRow(t);
    execOrFail(t.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));   // every page in the file itself
    {
        QFile live(t.sqliteFile());
        ASSERT_TRUE(live.open(QIODevice::ReadWrite));
        // Bytes 16 and 17 of a SQLite file header hold the page size, big-endian; for a size of
        // 4096 they read 0x10 and 0x00. Page 1 starts at offset 0, so offset pageSize is the start
        // of page 2.
        const QByteArray header = live.read(18);
        const int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
        ASSERT_TRUE(live.seek(pageSize));   // page 2: the first table's root
        // Sixteen 0xff bytes over the page's start damage it; the braces close the file before
        // SQLite reads it again.
        live.write(QByteArray(16, '\xff'));
    }
    {
        // A separate connection confirms the damage: integrity_check returns something other than
        // "ok".
        const QString name = QStringLiteral("damage_check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(t.sqliteFile());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            ASSERT_NE(q.value(0).toString(), QStringLiteral("ok"));
        }
        QSqlDatabase::removeDatabase(name);
    }
    QString safety;
    try {
        safety = backup::restoreDatabase(tg, backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    // The restore succeeds over the damaged file, and the safety copy path it returns is an
    // existing file.
    EXPECT_TRUE(rowPresent(t.db()));
    EXPECT_TRUE(QFileInfo(safety).isFile());
}

class PostgresRestore : public BackupFixture {};

// A restore on the server would cut the other workstations' data from under them.
TEST_F(PostgresRestore, RefusedWhileAnotherSessionIsConnected)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    backup::backupDatabase(target(t), backups_.path());
    deleteRow(t);
    // A second session on the same database stands for another workstation that is still
    // connected.
    QSqlDatabase other = t.openAnotherConnection();
    ASSERT_TRUE(other.isOpen());

    // restoreThroughForm drives the form and returns its messages; the first must be
    // kRestoreFailed, and the row must still be missing.
    const QStringList said = restoreThroughForm(t);
    EXPECT_EQ(said.value(0), kRestoreFailed) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(rowPresent(t.db()));
}

// A background process on the database (here a replication sender) is no user and does not refuse
// the restore.
TEST_F(PostgresRestore, BackgroundSessionsDoNotCount)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    const backup::Target tg = target(t);
    backup::backupDatabase(tg, backups_.path());

    // A connection opened with replication=database shows in pg_stat_activity as a walsender
    // backend; the query confirms exactly one.
    const QString name = QStringLiteral("revize_test_walsender");
    {
        const QStringList hostPort = t.serverName().split(QLatin1Char(':'));
        QSqlDatabase sender = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        sender.setHostName(hostPort.at(0));
        sender.setPort(hostPort.at(1).toInt());
        sender.setUserName(t.userName());
        sender.setDatabaseName(t.databaseName());
        sender.setConnectOptions(QStringLiteral("replication=database;connect_timeout=30"));
        ASSERT_TRUE(sender.open()) << sender.lastError().text().toStdString();
        QSqlQuery seen(t.db());
        ASSERT_TRUE(seen.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND backend_type = 'walsender'")));
        ASSERT_TRUE(seen.next());
        ASSERT_EQ(seen.value(0).toInt(), 1);
        // With only the sender present, the restore succeeds.
        EXPECT_EQ(restoreFailure(tg, backups_.path()), QString());
        // An ordinary second connection makes the next restore fail, with a count of one other
        // user.
        QSqlDatabase other = t.openAnotherConnection();
        EXPECT_EQ(restoreFailure(tg, backups_.path()),
                  QStringLiteral("Databázi právě používají jiní uživatelé (1). Obnovu lze provést, "
                                 "až budou všechny ostatní programy Revize ukončeny."));
        // The sender is closed and its handle destroyed by the braces before removeDatabase.
        sender.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// What a revize.dat that must be refused holds.
enum class BadBackup { Garbage, Empty, Truncated, Foreign, OtherText, ForeignWithMarker, ColumnMissing,
                       ExtraTrigger, ExtraIndex, ExtraView, ExtraRule };

// A backup of another database of the same engine, written as revize.dat; on PostgreSQL
// with further options of pg_dump.
void writeBackupOf(TestDatabase& source, const QString& path, const QStringList& dumpOptions = {})
{
    // SQLite copies the file through backup::sqliteOnlineCopy. The server case runs pg_dump in
    // custom format with dumpOptions placed before the database name. ASSERTs here return only
    // from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE where it matters.
    if (source.engine() == schema::Engine::SQLite) {
        backup::sqliteOnlineCopy(source.sqliteFile(), path, true);
        return;
    }
    const QStringList hostPort = source.serverName().split(QLatin1Char(':'));
    QProcess p;
    const QStringList args{QStringLiteral("--host=") + hostPort.at(0), QStringLiteral("--port=") + hostPort.value(1),
                           QStringLiteral("--username=") + source.userName(), QStringLiteral("--format=custom"),
                           QStringLiteral("--file=") + path};
    p.start(QStringLiteral("pg_dump"), args + dumpOptions + QStringList{source.databaseName()});
    ASSERT_TRUE(p.waitForFinished());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A statement that PostgreSQL cannot prepare (definitions).
void runOrFail(QSqlDatabase db, const QString& sql)
{
    // Runs without prepare, for statements such as function bodies in $$ quotes that prepare
    // cannot take.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
}

// Our marker on tables of another program.
void makeForeignWithMarker(TestDatabase& db)
{
    // Used on a database without the program's schema. It adds a schema_info row naming the
    // application and version 1, and a texty table with other columns; on SQLite it also sets the
    // file's application_id and user_version. The refusal then names cenik as missing.
    runOrFail(db.db(), QStringLiteral("CREATE TABLE schema_info (id INTEGER PRIMARY KEY, application TEXT, version INTEGER)"));
    runOrFail(db.db(), QStringLiteral("INSERT INTO schema_info VALUES (1, 'revize', 1)"));
    runOrFail(db.db(), QStringLiteral("CREATE TABLE texty (id INTEGER PRIMARY KEY, obsah TEXT)"));
    if (db.engine() == schema::Engine::SQLite) {
        runOrFail(db.db(), QStringLiteral("PRAGMA application_id = %1").arg(schema::kSqliteApplicationId));
        runOrFail(db.db(), QStringLiteral("PRAGMA user_version = 1"));
    }
}

// What a genuine server backup gets added for a case of an object the schema does not have.
QStringList extraObjectStatements(BadBackup kind)
{
    // Adds statements for a kind of object the program's schema lacks: a function with a trigger
    // that empties revize_archiv, an index, a view, or a function with a rule that cancels
    // deletes. Other kinds add none.
    switch (kind) {
    case BadBackup::ExtraTrigger:
        return {QStringLiteral("CREATE FUNCTION smaz_archiv() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN DELETE FROM revize_archiv; RETURN NULL; END$$"),
                QStringLiteral("CREATE TRIGGER smaz_archiv AFTER INSERT ON provozovatel "
                               "FOR EACH STATEMENT EXECUTE FUNCTION smaz_archiv()")};
    case BadBackup::ExtraIndex:
        return {QStringLiteral("CREATE INDEX texty_navic ON texty (text)")};
    case BadBackup::ExtraView:
        return {QStringLiteral("CREATE VIEW pohled_navic AS SELECT id FROM texty")};
    case BadBackup::ExtraRule:
        return {QStringLiteral("CREATE FUNCTION funkce_navic() RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
                QStringLiteral("CREATE RULE pravidlo_navic AS ON DELETE TO revize_archiv DO INSTEAD NOTHING")};
    default:
        return {};
    }
}

struct BadCase {
    const char* name;
    BadBackup kind;
    // An empty reason is contained in any text, so cases without one check only that the restore
    // failed.
    const char* reason = "";   // part of the refusal's reason
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RefusedBackupCase : public BackupFixture,
                          public ::testing::WithParamInterface<std::tuple<schema::Engine, BadCase>> {
public:
    // Reads the first part of the tuple; the test's database is opened on this engine.
    schema::Engine engine() const { return std::get<0>(GetParam()); }

protected:
    // Removes any earlier revize.dat first, so each case starts from nothing but what it writes.
    void writeBad(BadBackup kind, const TestDatabase& t)
    {
        const QString path = backup::backupFilePath(backups_.path());
        QFile::remove(path);
        switch (kind) {
        // A SQLite header string followed by 5000 filler bytes, which is no database.
        case BadBackup::Garbage: {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(5000, '\x5a'));
            break;
        }
        // A file of zero bytes.
        case BadBackup::Empty: {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            break;
        }
        // A real backup cut to half its size.
        case BadBackup::Truncated: {
            backup::backupDatabase(target(t), backups_.path());
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.resize(f.size() / 2);
            break;
        }
        // A SQLite file with one unrelated table, written for either engine.
        case BadBackup::Foreign: {
            const QString name = QStringLiteral("foreign_backup");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                db.open();
                QSqlQuery(db).exec(QStringLiteral("CREATE TABLE cizi (a INTEGER)"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            break;
        }
        // A short text that begins like a pg_dump custom archive but holds nothing more.
        case BadBackup::OtherText: {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("PGDMP nothing of ours");
            break;
        }
        // Another database of the same engine: either seeded and then missing texty.text, or
        // unseeded with a foreign set of tables that carries the program's marker.
        case BadBackup::ForeignWithMarker:
        case BadBackup::ColumnMissing: {
            REVIZE_OPEN_TEST_DATABASE(other, engine(), kind == BadBackup::ColumnMissing);
            if (kind == BadBackup::ColumnMissing)
                runOrFail(other.db(), QStringLiteral("ALTER TABLE texty DROP COLUMN text"));
            else
                makeForeignWithMarker(other);
            writeBackupOf(other, path);
            break;
        }
        default:   // a backup with objects of its own restores without them (the crafted cases)
            FAIL() << "not a refused backup";
        }
    }
};

TEST_P(RefusedBackupCase, CurrentDataStaysAndUserIsTold)
{
    REVIZE_OPEN_TEST_DATABASE(t, engine(), true);
    prepare(t);
    ASSERT_NO_FATAL_FAILURE(writeBad(std::get<1>(GetParam()).kind, t));
    // The row is deleted and a new one added after the bad file is written, so the checks can tell
    // the current data from anything restored.
    deleteRow(t);
    execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId + 1, QStringLiteral("nové")});

    const QStringList said = restoreThroughForm(t);
    // The form reports failure with the case's reason; the deleted row stays gone and the new row
    // stays, so the live data were not touched.
    EXPECT_EQ(said.value(0), kRestoreFailed) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said.join(QLatin1Char('\n')).contains(QString::fromUtf8(std::get<1>(GetParam()).reason)))
        << said.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(rowPresent(t.db()));
    QSqlQuery q(t.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kRowId + 1)));
    EXPECT_TRUE(q.next());
}

const BadCase kBadCases[] = {
    {"garbage", BadBackup::Garbage},     {"empty", BadBackup::Empty},
    {"truncated", BadBackup::Truncated}, {"foreign_sqlite", BadBackup::Foreign},
    {"foreign_text", BadBackup::OtherText},
    {"foreign_with_marker", BadBackup::ForeignWithMarker, "chybí: cenik"},
    {"column_missing", BadBackup::ColumnMissing, "chybí: texty.text"},
};

// Test names join the engine's name and the case name.
std::string badCaseName(const ::testing::TestParamInfo<std::tuple<schema::Engine, BadCase>>& info)
{
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Every bad case runs on both engines.
INSTANTIATE_TEST_SUITE_P(Files, RefusedBackupCase, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kBadCases)),
                         badCaseName);

// ---- restore on the server: the schema comes from the program, only rows from the file

// Everything the catalog holds in the database's own schemas and beyond them that a dump can
// carry: schemas, relations, columns, constraints, indexes, triggers, rules, policies,
// functions, types, sequences, comments, default privileges, event triggers, extensions.
QStringList catalogOf(const QSqlDatabase& db)
{
    // Keeps only schemas other than pg_catalog, information_schema and any starting with "pg_";
    // the backslash makes the underscore literal in LIKE.
    static const QString kOwn = QStringLiteral(" n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                               "AND n.nspname NOT LIKE 'pg\\_%' ");
    // Each query starts with a literal naming the kind of object, and the fields of each row are
    // joined with '|'. Owners, rights, row security flags, defaults, identity and comments are
    // included, so a difference in any of them shows up as a changed line.
    const QStringList queries{
        QStringLiteral("SELECT 'schema', n.nspname, n.nspowner::regrole, n.nspacl, obj_description(n.oid, 'pg_namespace') "
                       "FROM pg_namespace n WHERE") + kOwn,
        QStringLiteral("SELECT 'relation', n.nspname, c.relname, c.relkind, c.relowner::regrole, c.relacl, "
                       "c.relrowsecurity, c.relforcerowsecurity, obj_description(c.oid, 'pg_class') "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE") + kOwn,
        QStringLiteral("SELECT 'column', n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
                       "a.attnotnull, a.attidentity, a.attgenerated, pg_get_expr(d.adbin, d.adrelid), a.attacl, "
                       "col_description(c.oid, a.attnum) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attrdef d "
                       "ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "WHERE a.attnum > 0 AND NOT a.attisdropped AND") + kOwn,
        QStringLiteral("SELECT 'constraint', n.nspname, co.conrelid::regclass, co.contypid::regtype, co.conname, "
                       "pg_get_constraintdef(co.oid), co.convalidated, co.condeferrable "
                       "FROM pg_constraint co JOIN pg_namespace n ON n.oid = co.connamespace WHERE") + kOwn,
        QStringLiteral("SELECT 'index', pg_get_indexdef(i.indexrelid) FROM pg_index i "
                       "JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE") + kOwn,
        QStringLiteral("SELECT 'trigger', tgrelid::regclass, tgname, tgenabled FROM pg_trigger WHERE NOT tgisinternal"),
        QStringLiteral("SELECT 'rule', schemaname, tablename, rulename, definition FROM pg_rules "
                       "WHERE schemaname <> 'pg_catalog'"),
        QStringLiteral("SELECT 'policy', schemaname, tablename, policyname, qual, with_check FROM pg_policies"),
        QStringLiteral("SELECT 'function', n.nspname, p.proname, pg_get_function_identity_arguments(p.oid), p.proacl "
                       "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE") + kOwn,
        QStringLiteral("SELECT 'type', n.nspname, t.typname, t.typtype, format_type(t.typbasetype, t.typtypmod), t.typacl "
                       "FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace WHERE") + kOwn,
        QStringLiteral("SELECT 'sequence', seqrelid::regclass, seqtypid::regtype, seqstart, seqincrement, seqmax, "
                       "seqmin, seqcycle FROM pg_sequence"),
        QStringLiteral("SELECT 'default privilege', defaclrole::regrole, defaclnamespace, defaclobjtype, defaclacl "
                       "FROM pg_default_acl"),
        QStringLiteral("SELECT 'event trigger', evtname FROM pg_event_trigger"),
        QStringLiteral("SELECT 'extension', extname FROM pg_extension")};
    QStringList lines;
    for (const QString& sql : queries) {
        QSqlQuery q(db);
        // A query that fails is reported, but the other queries still run.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            lines << fields.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// What the catalog of db holds beyond ("+") and short of ("-") that of a database the
// program made, the objects of keptSchema aside; empty when they are alike.
std::string catalogChanges(const QSqlDatabase& db, const QString& keptSchema = {})
{
    // The reference is a newly opened seeded PostgreSQL database made by the program.
    const std::optional<TestDatabase> fresh = TestDatabase::open(schema::Engine::PostgreSQL, true);
    EXPECT_TRUE(fresh.has_value()) << TestDatabase::lastError().toStdString();
    QStringList actual = catalogOf(db);
    // The second field is the schema name in most kinds of line; lines of the kept schema are
    // dropped before comparing.
    if (!keptSchema.isEmpty())
        actual.removeIf([&](const QString& line) { return line.section(QLatin1Char('|'), 1, 1) == keptSchema; });
    const QStringList expected = fresh ? catalogOf(fresh->db()) : QStringList();
    QStringList changes;
    // Compares by membership: line order does not matter, and a line present twice on one side and
    // once on the other shows no change. The result is "" when alike, otherwise "+ " and "- "
    // lines that EXPECT_EQ prints.
    for (const QString& line : actual)
        if (!expected.contains(line))
            changes << QStringLiteral("+ ") + line;
    for (const QString& line : expected)
        if (!actual.contains(line))
            changes << QStringLiteral("- ") + line;
    return changes.join(QLatin1Char('\n')).toStdString();
}

// The first column of every row, as text.
QStringList columnOf(const QSqlDatabase& db, const QString& sql)
{
    QStringList values;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// The rows every crafted backup carries: three operators by their generated keys, a centre
// of the third, the test text.
void insertBackupRows(QSqlDatabase db)
{
    // On a fresh database the three operators take ids 1, 2 and 3, so centre 7 belongs to the
    // third; tests check these ids after the restore.
    for (const char* name : {"První", "Druhý", "Třetí"})
        execOrFail(db, QStringLiteral("INSERT INTO provozovatel (nazev) VALUES (?)"), {QString::fromUtf8(name)});
    execOrFail(db, QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (7, 3, 'Kotelna')"));
    execOrFail(db, QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId, kRowText});
}

struct CraftedObject {
    const char* name;
    QStringList statements;   // also left in the live database, as by an earlier restore
    const char* keptSchema = nullptr;   // a schema beside ours that the restore leaves as it is
};
void PrintTo(const CraftedObject& c, std::ostream* os) { *os << c.name; }

// Each entry's statements run on the source before it is dumped and again on the live database, so
// after the restore the catalog must equal a fresh one, with these objects gone from the live side
// as well.
std::vector<CraftedObject> craftedObjects()
{
    return {
        {"row_security_policy",
         {QStringLiteral("ALTER TABLE provozovatel ENABLE ROW LEVEL SECURITY"),
          QStringLiteral("ALTER TABLE provozovatel FORCE ROW LEVEL SECURITY"),
          QStringLiteral("CREATE POLICY nikdo ON provozovatel USING (false)")}},
        {"grant_to_public", {QStringLiteral("GRANT ALL ON revize_archiv, provozovatel TO PUBLIC")}},
        {"identity_maxvalue", {QStringLiteral("ALTER TABLE provozovatel ALTER COLUMN id SET MAXVALUE 3")}},
        {"check_false_not_valid",
         {QStringLiteral("ALTER TABLE provozovatel ADD CONSTRAINT zadny CHECK (false) NOT VALID")}},
        {"domain_as_column_type",
         {QStringLiteral("CREATE DOMAIN hlidany_text AS text CHECK (VALUE <> 'zakázáno')"),
          QStringLiteral("ALTER TABLE texty ALTER COLUMN text TYPE hlidany_text")}},
        {"changed_default", {QStringLiteral("ALTER TABLE provozovatel ALTER COLUMN poznamka SET DEFAULT 'podstrčeno'")}},
        {"schema_with_table_of_same_name",
         {QStringLiteral("CREATE SCHEMA cizi"), QStringLiteral("CREATE TABLE cizi.texty (id integer, text text)"),
          QStringLiteral("INSERT INTO cizi.texty VALUES (%1, 'cizí')").arg(kRowId)},
         "cizi"},
        {"sequence_and_types",
         {QStringLiteral("CREATE SEQUENCE navic_seq"), QStringLiteral("CREATE TYPE navic_typ AS (a integer)"),
          QStringLiteral("CREATE TYPE navic_vycet AS ENUM ('a')")}},
        {"function_and_trigger", extraObjectStatements(BadBackup::ExtraTrigger)},
        {"function_and_rule", extraObjectStatements(BadBackup::ExtraRule)},
        {"index_and_view", extraObjectStatements(BadBackup::ExtraIndex) + extraObjectStatements(BadBackup::ExtraView)},
        // A genuine backup: its definitions are not read line by line, which would refuse this one.
        {"table_comment_with_line_break", {QStringLiteral("COMMENT ON TABLE texty IS E'poznámka\\nCREATE TRIGGER x'")}},
    };
}

class PostgresCraftedBackup : public BackupFixture, public ::testing::WithParamInterface<CraftedObject> {};

TEST_P(PostgresCraftedBackup, RestoresTheRowsIntoTheProgramsOwnSchema)
{
    const CraftedObject& crafted = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    {
        // The source database lives only in this block, which dumps it to revize.dat before it
        // closes.
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        insertBackupRows(source.db());
        for (const QString& statement : crafted.statements)
            runOrFail(source.db(), statement);
        writeBackupOf(source, backup::backupFilePath(backups_.path()));
    }
    deleteRow(t);
    // The live data had given out centres up to 12.
    execOrFail(t.db(), QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (1, 'Živý')"));
    // Twelve centres under operator 1, who must exist for their foreign key.
    execOrFail(t.db(), QStringLiteral("INSERT INTO strediska (id_provozovatele, nazev) SELECT 1, 'živé' FROM generate_series(1, 12)"));
    for (const QString& statement : crafted.statements)
        runOrFail(t.db(), statement);

    try {
        backup::restoreDatabase(target(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    const QString kept = QString::fromUtf8(crafted.keptSchema);
    // After the restore the catalog must equal that of a fresh program database, apart from the
    // kept schema, whose own table keeps its row.
    EXPECT_EQ(catalogChanges(t.db(), kept), "");
    if (!kept.isEmpty()) {
        EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT text FROM %1.texty").arg(kept)), QStringList{QStringLiteral("cizí")});
    }
    EXPECT_TRUE(rowPresent(t.db()));
    // The rows come from the backup with their ids kept.
    EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT id || nazev FROM provozovatel ORDER BY id")),
              (QStringList{QStringLiteral("1První"), QStringLiteral("2Druhý"), QStringLiteral("3Třetí")}));
    EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT id_provozovatele || nazev FROM strediska WHERE id = 7")),
              QStringList{QStringLiteral("3Kotelna")});
    // The next operator follows the restored ones, the next centre the live ones; a text the
    // domain refused is taken.
    EXPECT_EQ(insertTestRow(t.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Čtvrtý")}}), 4);
    EXPECT_EQ(insertTestRow(t.db(), QStringLiteral("strediska"),
                            {{QStringLiteral("id_provozovatele"), 3}, {QStringLiteral("nazev"), QStringLiteral("Nové")}}),
              13);
    execOrFail(t.db(), QStringLiteral("UPDATE texty SET text = 'zakázáno' WHERE id = ?"), {kRowId});
}

INSTANTIATE_TEST_SUITE_P(Objects, PostgresCraftedBackup, ::testing::ValuesIn(craftedObjects()),
                         [](const ::testing::TestParamInfo<CraftedObject>& info) { return std::string(info.param.name); });

// pg_restore runs the text of each archive entry as it stands: an entry can carry any statement.
TEST_F(BackupFixture, PostgresArchiveEntryIsNeverRun)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    const QString file = backup::backupFilePath(backups_.path());
    // The comment statement and the INSERT are made the same length, by padding the INSERT with
    // spaces, so that swapping one for the other keeps the archive's size and the length of that
    // entry.
    const QByteArray comment = "COMMENT ON TABLE public.provozovatel IS '" + QByteArray(80, 'x') + "';";
    QByteArray statement = "INSERT INTO public.provozovatel (id, nazev) VALUES (990077, 'podstrčeno');";
    statement += QByteArray(comment.size() - statement.size(), ' ');
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        insertBackupRows(source.db());
        runOrFail(source.db(), QStringLiteral("COMMENT ON TABLE provozovatel IS '%1'").arg(QString(80, QLatin1Char('x'))));
        writeBackupOf(source, file);
    }
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray archive = f.readAll();
        // The comment text must occur once, so exactly that entry is replaced; writing from offset
        // 0 overwrites the file with an archive of the same size.
        ASSERT_EQ(archive.count(comment), 1);
        archive.replace(comment, statement);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(archive), archive.size());
    }
    // pg_restore --schema-only prints the definitions it would run; the INSERT must be among them,
    // which shows that the crafted entry is in place.
    QProcess definitions;
    definitions.start(QStringLiteral("pg_restore"), {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file});
    ASSERT_TRUE(definitions.waitForFinished());
    ASSERT_TRUE(definitions.readAllStandardOutput().contains(statement));   // what pg_restore would run
    deleteRow(t);

    try {
        backup::restoreDatabase(target(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    EXPECT_TRUE(rowPresent(t.db()));
    // After the restore no row with id 990077 exists, and the catalog equals a fresh one,
    // including the absence of the table comment.
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM provozovatel WHERE id = 990077")).toInt(), 0);
    EXPECT_EQ(catalogChanges(t.db()), "");
}

// The names of the tables are read in UTF-8: a backup in another encoding is refused, and the
// program's own backups are written in UTF-8 whatever the environment asks.
TEST_F(BackupFixture, PostgresBackupsAreReadAndWrittenInUtf8)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    {
        // No seed rows: some of their characters have no place in Latin-2.
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, false);
        QSqlDatabase db = source.db();
        // The schema of the current version is built in one transaction, and then the rows are
        // added.
        ASSERT_TRUE(db.transaction());
        ASSERT_NO_THROW(schema::createSchemaOfVersion(db, schema::schemaVersion()));
        ASSERT_TRUE(db.commit());
        insertBackupRows(db);
        // --encoding=LATIN2 makes pg_dump write the data in Latin-2.
        writeBackupOf(source, backup::backupFilePath(backups_.path()), {QStringLiteral("--encoding=LATIN2")});
    }
    deleteRow(t);
    try {
        backup::restoreDatabase(target(t), backups_.path());
        ADD_FAILURE() << "restored";
    } catch (const RuntimeError& e) {
        // The refusal ends with the encoding sentence; no row is restored and no safety copy is
        // made, as the refusal comes before it.
        EXPECT_TRUE(e.description().endsWith(QStringLiteral(" je v kódování 'LATIN2', obnovit lze jen zálohu v kódování UTF8.")))
            << e.description().toStdString();
    }
    EXPECT_FALSE(rowPresent(t.db()));
    EXPECT_TRUE(safetyCopies(t).isEmpty());

    // The row is put back and PGCLIENTENCODING is set to LATIN2 for the program's own backup and
    // restore, which must still succeed. The variable is unset after the try, also when an error
    // was reported.
    execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId, kRowText});
    qputenv("PGCLIENTENCODING", "LATIN2");
    try {
        backup::backupDatabase(target(t), backups_.path());
        deleteRow(t);
        backup::restoreDatabase(target(t), backups_.path());
    } catch (const RuntimeError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    qunsetenv("PGCLIENTENCODING");
    EXPECT_TRUE(rowPresent(t.db()));
}

// A backup of every version the program has written restores with its rows and is brought up
// to the current version; each version is checked against its own tables.
class PostgresEarlierBackup : public BackupFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PostgresEarlierBackup, RestoresWithAllRowsAtTheCurrentVersion)
{
    const int version = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    {
        // The source starts without seed rows and gets the schema of exactly this version.
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, false);
        QSqlDatabase db = source.db();
        ASSERT_TRUE(db.transaction());
        ASSERT_NO_THROW(schema::createSchemaOfVersion(db, version));
        // Version 1 numbered the company row like any other.
        execOrFail(db, QStringLiteral("INSERT INTO firma (id, nazev) VALUES (?, 'Kotlárna s.r.o.')"), {version == 1 ? 7 : 1});
        // Operators 5 and 9, centre 7 under operator 9, the texty row, and a due-list row with id
        // 70000.
        execOrFail(db, QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (5, 'Pátý'), (9, 'Devátý')"));
        execOrFail(db, QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (7, 9, 'Kotelna')"));
        execOrFail(db, QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId, kRowText});
        execOrFail(db, QStringLiteral("INSERT INTO revizeneprovedene (id, druh) VALUES (70000, 'Provozní revize')"));
        ASSERT_TRUE(db.commit());
        writeBackupOf(source, backup::backupFilePath(backups_.path()));
    }
    deleteRow(t);
    // Ids the live data had given out are not given out again.
    execOrFail(t.db(), QStringLiteral("INSERT INTO provozovatel (nazev) SELECT 'živý' FROM generate_series(1, 12)"));

    try {
        backup::restoreDatabase(target(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    // The restored database must be at the current version, with every current table and column,
    // including revizeneprovedene_vypocet.
    EXPECT_EQ(schema::storedSchemaVersion(t.db()), schema::schemaVersion());
    EXPECT_TRUE(schema::missingTablesAndColumns(schema::tablesOfVersion(schema::schemaVersion()), schema::tablesOf(t.db())).isEmpty());
    EXPECT_TRUE(schema::tablesOf(t.db()).contains(QStringLiteral("revizeneprovedene_vypocet")));
    // The company row ends up with id 1 whether the backup numbered it 7 (version 1) or 1.
    EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT id || nazev FROM firma")), QStringList{QStringLiteral("1Kotlárna s.r.o.")});
    EXPECT_TRUE(rowPresent(t.db()));
    EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT id || nazev FROM provozovatel ORDER BY id")),
              (QStringList{QStringLiteral("5Pátý"), QStringLiteral("9Devátý")}));
    EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT id_provozovatele || nazev FROM strediska WHERE id = 7")),
              QStringList{QStringLiteral("9Kotelna")});
    // The live data had given out operator ids up to 12, so the next one is 13, not 10 after the
    // restored 9.
    EXPECT_EQ(insertTestRow(t.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Další")}}), 13);
    // The due list of a version before its stored choices is emptied, a later one's is kept; a row
    // written without an id takes the one after the highest.
    const bool listKept = version >= 4;
    // With the list kept, the next id is 70001; with the list emptied, the first new row gets 1.
    EXPECT_EQ(insertTestRow(t.db(), QStringLiteral("revizeneprovedene"), {{QStringLiteral("druh"), QStringLiteral("Vnitřní revize")}}),
              listKept ? 70001 : 1);
    EXPECT_EQ(columnOf(t.db(), QStringLiteral("SELECT id || druh FROM revizeneprovedene ORDER BY id")),
              listKept ? (QStringList{QStringLiteral("70000Provozní revize"), QStringLiteral("70001Vnitřní revize")})
                       : QStringList{QStringLiteral("1Vnitřní revize")});
}

// Range's end is exclusive, so each version from 1 to schemaVersion() runs once.
INSTANTIATE_TEST_SUITE_P(Versions, PostgresEarlierBackup, ::testing::Range(1, schema::schemaVersion() + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "version_" + std::to_string(info.param); });

// Version 6 left the due list's sequence at the last id when it ran out; the upgrade drops that
// sequence. The backup was refused as damaged for it.
TEST_F(BackupFixture, PostgresVersion6DueListOutOfIdsRestores)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    prepare(t);
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, false);
        QSqlDatabase db = source.db();
        ASSERT_TRUE(db.transaction());
        ASSERT_NO_THROW(schema::createSchemaOfVersion(db, 6));
        // Operator 40 and a due-list row at kLastProgramId, with the list's sequence set to that
        // same id.
        execOrFail(db, QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (40, 'Provozovatel')"));
        execOrFail(db, QStringLiteral("INSERT INTO revizeneprovedene (id, druh) VALUES (?, 'Provozní revize')"), {schema::kLastProgramId});
        execOrFail(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('revizeneprovedene', 'id'), ?)"), {schema::kLastProgramId});
        ASSERT_TRUE(db.commit());
        writeBackupOf(source, backup::backupFilePath(backups_.path()));
    }

    try {
        backup::restoreDatabase(target(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    EXPECT_EQ(schema::storedSchemaVersion(t.db()), schema::schemaVersion());
    // The list keeps no sequence: its rebuild numbers the rows from 1 again.
    EXPECT_TRUE(scalarOf(t.db(), QStringLiteral("SELECT pg_get_serial_sequence('revizeneprovedene', 'id')")).isNull());
    // With the list emptied, the next row takes id 1, while the operator after 40 takes 41.
    execOrFail(t.db(), QStringLiteral("DELETE FROM revizeneprovedene"));
    EXPECT_EQ(insertTestRow(t.db(), QStringLiteral("revizeneprovedene"), {{QStringLiteral("druh"), QStringLiteral("Vnitřní revize")}}), 1);
    EXPECT_EQ(insertTestRow(t.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Další")}}), 41);
}

// A live counter behind the ids its table gave out: a restore of a backup up to 40 handed out 41
// again while the safety copy held 50.
class LiveCounterBehind : public BackupFixture,
                          public ::testing::WithParamInterface<std::tuple<schema::Engine, livecounters::State>> {};

TEST_P(LiveCounterBehind, RestoreGoesOnAfterEveryIdTheLiveDataHeld)
{
    const auto& [engine, state] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    prepare(t);
    // A revize row 1 for the id_revize column of the counted table's rows.
    execOrFail(t.db(), QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')"));
    const QVariantMap row{{QStringLiteral("id_revize"), 1}};
    // Ids 1 to 40 exist before the backup and 41 to 50 after it; statementOf then puts the counter
    // into the given state behind those ids.
    for (int id = 1; id <= 40; ++id)
        ASSERT_EQ(insertTestRow(t.db(), livecounters::kTable, row), id);
    const backup::Target tg = target(t);
    ASSERT_NO_THROW(backup::backupDatabase(tg, backups_.path()));
    for (int id = 41; id <= 50; ++id)
        ASSERT_EQ(insertTestRow(t.db(), livecounters::kTable, row), id);
    execOrFail(t.db(), QString::fromUtf8(livecounters::statementOf(state, engine)));

    try {
        backup::restoreDatabase(tg, backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    // The restore brings back rows up to 40, yet the next id must be 51, beyond every id the live
    // data held.
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT max(id) FROM %1").arg(livecounters::kTable)).toInt(), 40);
    EXPECT_EQ(insertTestRow(t.db(), livecounters::kTable, row), 51);
}

INSTANTIATE_TEST_SUITE_P(States, LiveCounterBehind, ::testing::ValuesIn(livecounters::statesByEngine()), livecounters::testName);

// A backup's marker is read by the one rule for an integer column, as the program's open reads a
// database's: a text '2' is version 2, whose rows restore at the current version; 1.5, a word or
// 2^32 + 2 name no version, and the backup is none of the program's.
class MarkedBackup : public BackupFixture,
                     public ::testing::WithParamInterface<std::tuple<schema::Engine, craftedschema::MarkerCase>> {};

TEST_P(MarkedBackup, RestoresOnlyUnderAWholeVersion)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    prepare(t);
    {
        REVIZE_OPEN_TEST_DATABASE(source, engine, false);
        QSqlDatabase db = source.db();
        ASSERT_TRUE(db.transaction());
        // A version 2 database with the test row; markVersion then rewrites its version marker
        // with the case's value, column type and optional second row.
        ASSERT_NO_THROW(schema::createSchemaOfVersion(db, 2));
        execOrFail(db, QStringLiteral("INSERT INTO texty (id, text) VALUES (?, ?)"), {kRowId, kRowText});
        ASSERT_TRUE(db.commit());
        ASSERT_NO_FATAL_FAILURE(craftedschema::markVersion(db, QString::fromUtf8(c.value), QString::fromUtf8(c.serverType),
                                                       QString::fromUtf8(c.secondRow)));
        // The source's connections are closed before the file is copied.
        source.closeConnections();
        ASSERT_NO_FATAL_FAILURE(writeBackupOf(source, backup::backupFilePath(backups_.path())));
    }
    deleteRow(t);

    const QString failure = restoreFailure(target(t), backups_.path());
    // Version 0 marks a case whose marker names no version: the restore refuses the file as not
    // the program's backup, and the row stays deleted.
    if (c.version == 0) {
        EXPECT_EQ(failure, QStringLiteral("Soubor %1 není záloha databáze programu Revize.").arg(backup::backupFilePath(backups_.path())));
        EXPECT_FALSE(rowPresent(t.db()));
        return;
    }
    // Otherwise the restore succeeds and brings the database to the current version.
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(schema::storedSchemaVersion(t.db()), schema::schemaVersion());
    EXPECT_TRUE(rowPresent(t.db()));
}

INSTANTIATE_TEST_SUITE_P(Markers, MarkedBackup, ::testing::Combine(bothEngines(), ::testing::ValuesIn(craftedschema::kMarkerCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, craftedschema::MarkerCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// A backup of a file in write-ahead logging reads where nothing can be written beside it: its
// header does not say write-ahead logging.
TEST_F(BackupFixture, BackupFileReadsFromAReadOnlyFolder)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::SQLite, true);
    prepare(t);
    backup::backupDatabase(target(t), backups_.path());
    const QString file = backup::backupFilePath(backups_.path());
    // The file is made read-only for everyone and the folder readable and searchable but not
    // writable, so nothing can be created beside the file.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));
    ASSERT_TRUE(QFile::setPermissions(backups_.path(), readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                           | QFileDevice::ExeOther));
    // The read runs as an ordinary user, as permission bits do not stop root.
    const QString read = runAsOrdinaryUser([&] {
        QString text;
        const QString name = QStringLiteral("read_only_backup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            // Any failure returns its reason prefixed with "!", so the comparison below prints it.
            if (!db.open())
                return QStringLiteral("!") + db.lastError().text();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT text FROM texty WHERE id = ?"));
            q.addBindValue(kRowId);
            text = q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("!") + q.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        try {
            // verifySqliteBackup must also accept the file in this folder.
            backup::verifySqliteBackup(file);
        } catch (const RuntimeError& e) {
            return QStringLiteral("!") + e.description();
        }
        return text;
    });
    // Gives the owner write rights to the folder again so that it can be removed.
    QFile::setPermissions(backups_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(read, kRowText);
}

// The next backup or restore removes the scratch files of its kind that a killed one left, whatever
// their age, and leaves those a writer holds: a killed server restore leaves a full-size one in the
// backup folder.
class StaleScratch : public BackupFixture, public ::testing::WithParamInterface<std::tuple<schema::Engine, bool>> {
protected:
    // A scratch file of the stem in folder, modified secondsAgo.
    static QString leaveScratch(const QString& folder, const QString& stem, int secondsAgo)
    {
        // Names follow ".<stem>.<uuid>.tmp"; the file holds 4096 bytes, and its modification time
        // is set secondsAgo into the past.
        const QString path = QDir(folder).filePath(
            QStringLiteral(".%1.%2.tmp").arg(stem, QUuid::createUuid().toString(QUuid::Id128)));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        return path;
    }
};

TEST_P(StaleScratch, UnlockedOnesOfEveryKindAndAgeAreRemoved)
{
    const auto [engine, restore] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, true);
    prepare(t);
    const backup::Target tg = target(t);
    backup::backupDatabase(tg, backups_.path());
    // A SQLite restore works in the database's folder; everything else works in the backup folder.
    const QString folder = restore && engine == schema::Engine::SQLite ? QFileInfo(t.sqliteFile()).absolutePath()
                                                                       : backups_.path();
    // The backup's scratch files use the stem revize.dat, the restore's use pred_obnovou.
    const QString stem = restore ? QStringLiteral("pred_obnovou") : QStringLiteral("revize.dat");
    const QString otherStem = restore ? QStringLiteral("revize.dat") : QStringLiteral("pred_obnovou");
    // Two hours old and with a -journal companion, as a killed run would leave it.
    const QString killed = leaveScratch(folder, stem, 2 * 3600);
    QFile journal(killed + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    // Ten minutes old, and still expected to go, as age does not matter.
    const QString recent = leaveScratch(folder, stem, 600);
    // Kept locked below, as by a writer that is still busy.
    const QString busy = leaveScratch(folder, stem, 2 * 3600);
    // A scratch file of the other stem, just written, which the action removes too; cizi is no
    // stem of the program and stays.
    const QString otherKind = leaveScratch(folder, otherStem, 0);
    const QString foreign = leaveScratch(folder, QStringLiteral("cizi"), 2 * 3600);
    // An exclusive flock on a read-only descriptor; closing the descriptor after the action
    // releases the lock.
    const int held = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);   // a backup that is still writing it

    if (restore)
        backup::restoreDatabase(tg, backups_.path());
    else
        backup::backupDatabase(tg, backups_.path());
    ::close(held);

    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(journal.fileName()));
    EXPECT_FALSE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(busy));
    EXPECT_FALSE(QFileInfo::exists(otherKind));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

INSTANTIATE_TEST_SUITE_P(Actions, StaleScratch, ::testing::Combine(bothEngines(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, bool>>& info) {
                             return engineName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_restore" : "_backup");
                         });

// Something else under a scratch file's name stays: the clean-up at start-up neither waits on a
// pipe or a link to a pipe nor takes a link to a file for ours.
struct LookalikeCase {
    const char* name;
    const char* suffix;
    // Lays out what stands under the scratch name at path; elsewhere is a folder outside it.
    void (*lay)(const QString& path, const QString& elsewhere);
};
void PrintTo(const LookalikeCase& c, std::ostream* os) { *os << c.name; }

// A named pipe that the owner may read and write.
void makePipe(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

// A symbolic link at path pointing to target.
void linkTo(const QString& target, const QString& path) { ASSERT_TRUE(QFile::link(target, path)); }

// The cases are a pipe under the scratch name, a link to a pipe elsewhere under the .tmp or the
// .new suffix, and a link to a regular file elsewhere that itself has a scratch name.
const LookalikeCase kLookalikes[] = {
    {"pipe", "tmp", [](const QString& path, const QString&) { makePipe(path); }},
    {"link_to_a_pipe", "tmp",
     [](const QString& path, const QString& elsewhere) {
         makePipe(elsewhere + QStringLiteral("/pipe"));
         linkTo(elsewhere + QStringLiteral("/pipe"), path);
     }},
    {"link_to_a_pipe_under_a_new_name", "new",
     [](const QString& path, const QString& elsewhere) {
         makePipe(elsewhere + QStringLiteral("/pipe"));
         linkTo(elsewhere + QStringLiteral("/pipe"), path);
     }},
    {"link_to_a_scratch_file", "tmp",
     [](const QString& path, const QString& elsewhere) {
         const QString target = elsewhere + QLatin1Char('/') + QFileInfo(path).fileName();
         QFile f(target);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("x");
         f.close();
         linkTo(target, path);
     }},
};

class ScratchLookalike : public ::testing::TestWithParam<LookalikeCase> {};

TEST_P(ScratchLookalike, StaysAndIsNeverWaitedFor)
{
    TempFolder folder;
    TempFolder elsewhere;
    QStringList outside;
    for (const char* stem : {backup::kBackupFileName, backup::kSafetyCopyStem}) {
        // One lookalike per stem, each with its own folder elsewhere named after the stem; outside
        // records what lay left there.
        const QString path = QDir(folder.path()).filePath(QStringLiteral(".%1.%2.%3").arg(
            QLatin1String(stem), QUuid::createUuid().toString(QUuid::Id128), QLatin1String(GetParam().suffix)));
        const QString aside = elsewhere.file(QLatin1String(stem));
        ASSERT_TRUE(QDir().mkpath(aside));
        ASSERT_NO_FATAL_FAILURE(GetParam().lay(path, aside));
        outside += QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // In a process of its own, so that a clean-up that waits is ended instead of the test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs the clean-up and leaves with _exit, which skips the test framework's exit
    // handlers.
    if (child == 0) {
        backup::removeAbandonedScratchFiles({folder.path()});
        ::_exit(0);
    }
    // The parent polls with WNOHANG every 10 ms for up to 30 s; a child still running then is
    // killed and reaped.
    int status = 0;
    pid_t ended = 0;
    // The limit only ends a test that would hang.
    for (QDeadlineTimer deadline(30000); (ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired();)
        QThread::msleep(10);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // ended stays 0 only when the child had to be killed.
    EXPECT_EQ(ended, child) << "the clean-up waited on what it found";
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // Both lookalikes stay in the folder, and nothing outside it changed.
    EXPECT_EQ(QDir(folder.path()).entryList(everything).size(), 2);
    QStringList left;
    for (const char* stem : {backup::kBackupFileName, backup::kSafetyCopyStem})
        left += QDir(elsewhere.file(QLatin1String(stem))).entryList(everything);
    EXPECT_EQ(left, outside);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScratchLookalike, ::testing::ValuesIn(kLookalikes),
                         [](const ::testing::TestParamInfo<LookalikeCase>& info) { return std::string(info.param.name); });

struct SchemaRefusalCase {
    const char* name;
    QStringList missing;
    QStringList extra;
    QString toldAfterFile;   // after "Soubor <file> není záloha databáze programu Revize, "
};
void PrintTo(const SchemaRefusalCase& c, std::ostream* os) { *os << c.name; }

// With twelve extra names the first five are listed and the rest counted, 12 − 5 = 7. A name of
// 100000 characters is cut to 30 characters, an ellipsis and 29 more.
const SchemaRefusalCase kSchemaRefusals[] = {
    {"one_missing", {QStringLiteral("texty.text")}, {}, QStringLiteral("chybí: texty.text")},
    {"twelve_extra", {}, numberedNames(QStringLiteral("cizi_%1"), 12), QStringLiteral("navíc: cizi_1, cizi_2, cizi_3, cizi_4, cizi_5 a dalších 7")},
    // A backup's own name of a table is cut as any outside text, not repeated whole.
    {"extra_table_of_a_long_name", {}, {QString(100'000, u'x')},
     QStringLiteral("navíc: ") + QString(30, u'x') + QStringLiteral("…") + QString(29, u'x')},
};

class SchemaRefusal : public ::testing::TestWithParam<SchemaRefusalCase> {};

TEST_P(SchemaRefusal, NamesTheFirstFewAndHowManyMore)
{
    // The path is only text in the message; no file is read.
    const QString file = QStringLiteral("/zalohy/revize.dat");
    try {
        // checkSchemaOf must throw; ADD_FAILURE records it if the call returns.
        backup::checkSchemaOf(file, true, schema::schemaVersion(), GetParam().missing, GetParam().extra);
        ADD_FAILURE() << "taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.description(),
                  QStringLiteral("Soubor %1 není záloha databáze programu Revize, ").arg(file) + GetParam().toldAfterFile);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, SchemaRefusal, ::testing::ValuesIn(kSchemaRefusals),
                         [](const ::testing::TestParamInfo<SchemaRefusalCase>& info) { return std::string(info.param.name); });

struct CompanionCase {
    const char* name;
    const char* suffix;
    // Lays out what stands under the companion's name at path; elsewhere is a folder outside it.
    void (*lay)(const QString& path, const QString& elsewhere);
    // Whether the companion must be gone after the clean-up.
    bool removed;
};
void PrintTo(const CompanionCase& c, std::ostream* os) { *os << c.name; }

// Writes one byte; the QFile closes when it goes out of scope.
void writeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Only a regular -wal is removed; a link (whose target elsewhere must stay), a pipe and a folder
// stay.
const CompanionCase kCompanions[] = {
    {"regular_log", "-wal", [](const QString& path, const QString&) { writeFile(path); }, true},
    {"link_as_log", "-wal",
     [](const QString& path, const QString& elsewhere) {
         writeFile(elsewhere + QStringLiteral("/kept"));
         linkTo(elsewhere + QStringLiteral("/kept"), path);
     },
     false},
    {"pipe_as_shared_memory", "-shm", [](const QString& path, const QString&) { makePipe(path); }, false},
    {"folder_as_journal", "-journal", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
};

class ScratchCompanion : public ::testing::TestWithParam<CompanionCase> {};

// A link, a pipe or a folder under the name of a scratch file's log stays when the file goes.
TEST_P(ScratchCompanion, IsRemovedOnlyAsARegularFile)
{
    TempFolder folder;
    TempFolder elsewhere;
    // A scratch name with the backup's stem.
    const QString scratch = folder.file(QStringLiteral(".%1.%2.tmp").arg(QLatin1String(backup::kBackupFileName),
                                                                          QUuid::createUuid().toString(QUuid::Id128)));
    ASSERT_NO_FATAL_FAILURE(writeFile(scratch));
    const QString companion = scratch + QLatin1String(GetParam().suffix);
    ASSERT_NO_FATAL_FAILURE(GetParam().lay(companion, elsewhere.path()));
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList outside = QDir(elsewhere.path()).entryList(everything);

    backup::removeAbandonedScratchFiles({folder.path()});
    EXPECT_FALSE(QFileInfo(scratch).exists());
    const QStringList left = QDir(folder.path()).entryList(everything);
    // The scratch file goes, and the folder then holds only the companion unless the companion was
    // removed too.
    EXPECT_EQ(left, GetParam().removed ? QStringList() : QStringList{QFileInfo(companion).fileName()});
    EXPECT_EQ(QDir(elsewhere.path()).entryList(everything), outside);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScratchCompanion, ::testing::ValuesIn(kCompanions),
                         [](const ::testing::TestParamInfo<CompanionCase>& info) { return std::string(info.param.name); });

class BackupForm : public ::testing::Test {
protected:
    // The program folder's Revize.ini names "(local)" as the server and no backup folder; each
    // test adds the keys it needs.
    void SetUp() override
    {
        programfolder::setOverride(program_.path());
        ini_ = program_.file(QStringLiteral("Revize.ini"));
        ini::writeValue(ini_, QStringLiteral("SQLServer"), QStringLiteral("ServerName"), QStringLiteral("(local)"));
    }
    void TearDown() override { programfolder::setOverride(QString()); }
    TempFolder program_;
    QString ini_;
};

TEST_F(BackupForm, NoBackupDirDisablesBothButtons)
{
    // Without BackupDir the folder box is empty and both buttons are disabled.
    frmZaloha form;
    EXPECT_TRUE(form.txtArchiv->text().isEmpty());
    EXPECT_FALSE(form.cmdBackup->isEnabled());
    EXPECT_FALSE(form.cmdRestore->isEnabled());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zálohování"));
}

TEST_F(BackupForm, ChosenFolderIsWrittenToBackupDir)
{
    TempFolder chosen;
    ScriptedDialogs dialogs;
    frmZaloha form;
    // The chosen folder comes with a trailing slash, which both the box and the ini must drop.
    dialogs.answer(chosen.path() + QStringLiteral("/"));
    form.Command4->click();
    EXPECT_EQ(form.txtArchiv->text(), chosen.path());
    EXPECT_TRUE(form.cmdBackup->isEnabled());
    EXPECT_TRUE(form.cmdRestore->isEnabled());
    EXPECT_EQ(ini::readValue(ini_, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), QString()), chosen.path());
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Vyberte složku:"));
}

TEST_F(BackupForm, CancelledFolderChoiceChangesNothing)
{
    ScriptedDialogs dialogs;
    frmZaloha form;
    dialogs.answer(QString());
    form.Command4->click();
    EXPECT_FALSE(form.cmdBackup->isEnabled());
    // The default "-" comes back only when BackupDir was never written.
    EXPECT_EQ(ini::readValue(ini_, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), QStringLiteral("-")),
              QStringLiteral("-"));
}

TEST_F(BackupForm, StoredBackupDirLoadsWithoutNulCharacters)
{
    // A NUL at the end of the stored value must not reach the box.
    ini::writeValue(ini_, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), QStringLiteral("/zalohy") + QChar(0));
    frmZaloha form;
    EXPECT_EQ(form.txtArchiv->text(), QStringLiteral("/zalohy"));
    EXPECT_TRUE(form.cmdBackup->isEnabled());
}

TEST_F(BackupForm, LabelDiffersOnlyInTheSetupTool)
{
    frmZaloha main(frmZaloha::Variant::MainProgram);
    frmZaloha tool(frmZaloha::Variant::SetupTool);
    EXPECT_EQ(main.Label1->text(), QStringLiteral("Cesta k archivním datům (nesmí obsahovat mezery):"));
    EXPECT_EQ(tool.Label1->text(), QStringLiteral("Cesta k archivním datům:"));
    // When REVIZE_SCREENSHOT names a file, an image of the main form is saved there.
    if (!qEnvironmentVariableIsEmpty("REVIZE_SCREENSHOT"))
        main.grab().save(qEnvironmentVariable("REVIZE_SCREENSHOT"));
}

TEST_F(BackupForm, BackupIntoMissingFolderReportsFailure)
{
    TempFolder data;
    // The ini names a database file that does not exist, and the folder for the backup does not
    // exist either.
    ini::writeValue(ini_, QStringLiteral("Soubory"), QStringLiteral("Databaze"), data.file(QStringLiteral("revize.db")));
    ScriptedDialogs dialogs;
    frmZaloha form;
    form.txtArchiv->setText(program_.file(QStringLiteral("neni")));
    form.cmdBackup->setEnabled(true);
    dialogs.answer(dialogs::vbOK);
    form.cmdBackup->click();
    // One message, starting with the failure line and a line break before the reason, with style
    // 0.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Zálohování se nezdařilo.\n")))
        << dialogs.messages().first().toStdString();
    EXPECT_EQ(dialogs.asked().first().style, 0);
}

// An emptied folder box refuses the restore instead of taking a revize.dat in the current folder.
TEST_F(BackupForm, RestoreWithEmptiedFolderBoxIsRefused)
{
    TempFolder data, current;
    const QString live = data.file(QStringLiteral("revize.db"));
    ini::writeValue(ini_, QStringLiteral("Soubory"), QStringLiteral("Databaze"), live);
    // An empty revize.dat in the current folder, which a blank folder box must not lead to.
    QFile stray(current.file(QStringLiteral("revize.dat")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    const QString before = QDir::currentPath();
    // The current folder is changed for the click and set back right after it, before any
    // assertion can return.
    QDir::setCurrent(current.path());
    ScriptedDialogs dialogs;
    frmZaloha form;
    // Only spaces in the box; the two OKs answer the question and the refusal, which mentions the
    // folder.
    form.txtArchiv->setText(QStringLiteral("  "));
    form.cmdRestore->setEnabled(true);
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    form.cmdRestore->click();
    QDir::setCurrent(before);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages().at(1).contains(QStringLiteral("Složka"))) << dialogs.messages().at(1).toStdString();
}

// A backup under the open database file's name is refused, not renamed over the file.
TEST_F(BackupForm, BackupOntoTheDatabaseFileIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::SQLite, true);
    TempFolder data;
    // The live database is a copy of the test file under the name a backup would get in data, and
    // the ini points to it.
    const QString live = backup::backupFilePath(data.path());
    ASSERT_TRUE(QFile::copy(t.sqliteFile(), live));
    ini::writeValue(ini_, QStringLiteral("Soubory"), QStringLiteral("Databaze"), live);
    Module1().CestaINI = ini_;
    QFile file(live);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A backup into that same folder must throw, leave the file unchanged and leave no hidden
    // scratch file behind.
    EXPECT_THROW(backup::backupDatabase(startup::backupTarget(), data.path()), RuntimeError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("revize.dat")});
}

// The progress texts are painted while the action runs and cleared after it.
TEST_F(BackupForm, ProgressTextsWhileTheActionsRun)
{
    // Records the label's text at every paint while the text is not empty; returning false lets
    // the paint go on.
    struct PaintedTexts : QObject {
        QLabel* label = nullptr;
        QStringList texts;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == label && event->type() == QEvent::Paint && !label->text().isEmpty())
                texts << label->text();
            return false;
        }
    };
    TempFolder chosen;
    // BackupDir is set so both buttons work, but the ini names no database and the folder holds no
    // revize.dat, so both actions fail after showing their progress text.
    ini::writeValue(ini_, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), chosen.path());
    ScriptedDialogs dialogs;
    frmZaloha form;
    PaintedTexts painted;
    painted.label = form.lblZprava;
    form.lblZprava->installEventFilter(&painted);
    form.show();
    QCoreApplication::processEvents();   // exposed, so that repaint() paints at once
    dialogs.answer(dialogs::vbOK);
    form.cmdBackup->click();   // no database: fails after the progress text
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    form.cmdRestore->click();  // no revize.dat: fails after the progress text
    EXPECT_EQ(painted.texts, (QStringList{QStringLiteral("Probíhá zálohování, čekejte, prosím..."),
                                          QStringLiteral("Probíhá obnova dat, čekejte, prosím...")}));
    EXPECT_TRUE(form.lblZprava->text().isEmpty());
    // Three dialogs: the backup's failure, the restore's question and the restore's failure. The
    // first has an empty title, standing for the program's own, and style 0.
    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_TRUE(dialogs.asked().at(0).title.isEmpty());   // the program's own title
    EXPECT_EQ(dialogs.asked().at(0).style, 0);
}

TEST_F(BackupForm, ShowBackupWindowRunsModalThroughHooks)
{
    ScriptedDialogs dialogs;
    QString seenLabel;
    // answerExec takes over the dialog's modal run: it reads the label and ends the dialog as
    // rejected.
    dialogs.answerExec([&](QDialog* d) {
        seenLabel = static_cast<frmZaloha*>(d)->Label1->text();
        return int(QDialog::Rejected);
    });
    showBackupWindow(nullptr, frmZaloha::Variant::SetupTool, QString());
    EXPECT_EQ(seenLabel, QStringLiteral("Cesta k archivním datům:"));
}

}  // namespace
