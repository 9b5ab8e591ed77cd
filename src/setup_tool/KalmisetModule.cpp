/*
 * Runs the set-up tool: program-wide state in Module1(), Revize.ini access, the engine check,
 * attaching the database, and the menu, notes and wizard windows. Main resets the state and then
 * either shows the menu or acts on a command-line keyword. PripojDatabazi reads Revize.ini into
 * Module1(), then StartSQLServer reads the server name and checks the engine. Only after that does
 * attach pick the embedded SQLite file or a PostgreSQL database by that name. The menu and notes
 * windows are single instances held by QPointer, so they are recreated after being deleted.
 */
#include "KalmisetModule.h"

#include "DataTransfer.h"
#include "ServerDatabase.h"
#include "Prerequisites.h"
#include "Wizard.h"
#include "frmKalmiset.h"
#include "frmMSDE_Uninst.h"
#include "frmPozadavkyNainstalaci.h"
#include "frmStartUp.h"

#include "core/Common.h"
#include "core/ErrorLog.h"
#include "core/Startup.h"
#include "core/forms/frmPodpora.h"
#include "core/forms/frmZaloha.h"
#include "database/connection/Connection.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/Upgrade.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/IniFile.h"
#include "platform/MessageText.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace kalmiset {

namespace {

const QString kTitleText = QString::fromLatin1(kTitle);
const QString kProbeConnection = QStringLiteral("kalmiset_probe");
const QString kNotFound = QStringLiteral("Not found");
constexpr int kBusyTimeoutMs = 5000;

std::function<void()>& endHandler()
{
    // Empty by default; setEndProgramHandler fills it, and endProgram then calls only it.
    static std::function<void()> handler;
    return handler;
}

bool endAsked = false;

int message(const QString& text, int style, const QString& title = kTitleText) { return dialogs::MsgBox(text, style, title); }

dbengine::ConnectionSettings serverSettings(const QString& database)
{
    dbengine::ConnectionSettings s;
    s.serverName = Module1().sServerName;
    s.database = database;
    s.userName = ini::readValue(iniPath(), QStringLiteral("SQLServer"), QStringLiteral("UserName"), QString());
    return s;
}

// Reaches the server through its maintenance database, or the configured one when the user
// may not use that. Raises RuntimeError when the server cannot be reached.
bool serverAnswers()
{
    // The guard is declared before any connection, so it is destroyed after db at every exit,
    // thrown or not.
    ConnectionGuard probe{kProbeConnection};
    try {
        QSqlDatabase db = openServerConnection(kProbeConnection, serverSettings(QStringLiteral("postgres")), false);
        return dbengine::connectionAnswers(db);
    } catch (const LoginRefused&) {
        throw;
    } catch (const RuntimeError& e) {
        // Only a failure that names the "postgres" database falls through to the configured
        // database, Module1().sDbName. A refused login and any other error reach the caller.
        if (!e.description().contains(QLatin1String("\"postgres\"")))
            throw;
    }
    QSqlDatabase db = openServerConnection(kProbeConnection, serverSettings(Module1().sDbName), false);
    return dbengine::connectionAnswers(db);
}

// Why SQLite refused the file, in the user's words; the engine's own text follows the name.
QString sqliteProblem(sqlite3* db, const QString& path)
{
    const QString detail = dbengine::sqliteErrorText(db);
    // The mask keeps SQLite's primary result code, so extended codes such as a busy recovery still
    // pick the right message.
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_NOTADB:
        return dbengine::notDatabaseMessage(path);
    case SQLITE_CORRUPT:
        return QStringLiteral("Databáze %1 je poškozená: %2").arg(path, detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Databázi %1 právě používá jiný program.").arg(path);
    default:
        return QStringLiteral("Databázi %1 nelze použít: %2").arg(path, detail);
    }
}

// The first row of the quick check: "ok" for a sound file; empty when the check did not run.
QString quickCheck(sqlite3* db)
{
    dbengine::SqliteStatement check(db, QStringLiteral("PRAGMA quick_check"));
    // A step that yields no row, as on an error, gives an empty text, which embeddedFileProblem
    // takes as "the check did not run".
    return check.step() ? check.text(0) : QString();
}

// Empty when the file and its folder can be written (dbengine::dataFileNotWritableReason), it opens
// read-write without being created, passes the quick check and takes a write lock; otherwise the reason.
QString embeddedFileProblem(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Soubor databáze %1 neexistuje.").arg(messagetext::shortenedOutsideText(path));
    if (const QString notWritable = dbengine::dataFileNotWritableReason(path); !notWritable.isEmpty())
        return notWritable;
    // Opens without SQLITE_OPEN_CREATE, so a file that vanished since the isFile test is reported
    // instead of recreated. Busy waits last up to 5 seconds.
    const dbengine::OpenedSqlite file = dbengine::openSqlite(path, SQLITE_OPEN_READWRITE, kBusyTimeoutMs);
    sqlite3* db = file.handle.get();
    if (!file.opened())
        return sqliteProblem(db, path);
    const QString check = quickCheck(db);
    if (check.isEmpty())
        return sqliteProblem(db, path);
    // Multi-line check output is flattened to one line before it is shortened for the message.
    if (check != QLatin1String("ok"))
        return QStringLiteral("Databáze %1 je poškozená: %2")
            .arg(path, messagetext::shortenedOutsideText(QString(check).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    // The write lock, taken and let go at once.
    if (!dbengine::SqliteStatement::runScript(db, QStringLiteral("BEGIN IMMEDIATE; ROLLBACK")))
        return sqliteProblem(db, path);
    return {};
}

void attachEmbedded(const QString& dataFile)
{
    const QString path = dataFilePath(dataFile);
    const QString problem = embeddedFileProblem(path);
    // Raised with openFailed, the same number a failed connection uses, so callers treat both
    // alike.
    if (!problem.isEmpty())
        throw RuntimeError(dbengine::errors::openFailed, problem, kTitleText);
    ConnectionGuard probe{kProbeConnection};
    dbengine::ConnectionSettings s;
    s.serverName = Module1().sServerName;
    s.embeddedFile = path;
    // This opens with the schema required, and the file is then switched to write-ahead logging.
    QSqlDatabase db = dbengine::openConnection(kProbeConnection, s, true);
    schema::useWriteAheadLog(db);
}

// Raises on a failed attach; the reason is the error's description.
void attach(const QString& name, const QString& dataFile)
{
    if (dbengine::isEmbeddedServer(Module1().sServerName)) {
        attachEmbedded(dataFile);
        return;
    }
    prepareServerDatabase(serverSettings(name));
}

// The attach's failure: logged, and told to the user in menu mode.
void reportFailedAttach(const RuntimeError& e)
{
    Module1().exitCode = 1;
    // The error is rethrown inside runHandled so it is logged under this routine's name. The user
    // sees a message only in menu mode.
    runHandled(QStringLiteral("Kalmiset.PripojDatabazi"), [&] { throw e; });
    if (Module1().bPrikazovyRadek)
        return;
    message(QStringLiteral("Selhalo připojení databáze. Možná je databáze REVIZE již připojena.") + QLatin1Char('\n')
                + e.description(),
            dialogs::vbOKOnly);
}

QPointer<frmKalmiset>& menuInstance()
{
    static QPointer<frmKalmiset> form;
    return form;
}

QPointer<frmPodpora>& supportInstance()
{
    static QPointer<frmPodpora> form;
    return form;
}

}  // namespace

bool embeddedEngineAvailable()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return false;
    // A zero busy timeout is enough for an in-memory database, which nothing else can lock.
    return dbengine::openSqlite(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0).opened();
}

Module1State& Module1()
{
    static Module1State state;
    return state;
}

void endProgram()
{
    if (endHandler()) {
        endHandler()();
        return;
    }
    // Marks the end for programEnding, closes the notes window, hides the menu and wizard, then
    // leaves the event loop with code 0.
    endAsked = true;
    if (frmPodpora* notes = supportInstance())
        notes->close();
    if (frmKalmiset* menu = menuInstance())
        menu->hide();
    hideWizard();
    QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { endHandler() = std::move(handler); }

bool programEnding() { return endAsked; }

QString iniPath() { return programfolder::file(QLatin1String(kIniFileName)); }

QString GetIniSetting(const QString& section, const QString& key)
{
    // The sentinel marks a missing file or key. A stored value that equals it also ends the
    // program.
    const QString value = ini::readValue(iniPath(), section, key, kNotFound);
    if (value == kNotFound) {
        message(QStringLiteral("Nenalezen soubor ") + iniPath(), dialogs::vbOKOnly);
        // ProgramEnd does not derive from std::exception, so catch blocks for std::exception let
        // it pass.
        throw ProgramEnd{};
    }
    return value;
}

bool SetIniSetting(const QString& section, const QString& key, const QString& value)
{
    if (ini::writeValue(iniPath(), section, key, value))
        return true;
    message(QStringLiteral("Chyba při zápisu do INI souboru REVIZE.INI"), dialogs::vbOKOnly);
    return false;
}

QString dataFilePath(const QString& configured)
{
    const QString path = configured.trimmed();
    if (path.isEmpty())
        return {};
    // A relative path is resolved against the program folder, while an absolute one is kept. A
    // blank setting gives an empty path.
    return QDir::cleanPath(QDir(programfolder::path()).absoluteFilePath(path));
}

bool StartSQLServer()
{
    Module1State& m = Module1();
    m.sServerName = GetIniSetting(QStringLiteral("SQLServer"), QStringLiteral("ServerName"));
    try {
        const bool answers = dbengine::isEmbeddedServer(m.sServerName) ? embeddedEngineAvailable() : serverAnswers();
        if (!answers)
            message(QStringLiteral("Nelze spustit nebo se připojit k SQL Serveru."), dialogs::vbOKOnly);
        return answers;
    } catch (const LoginRefused& e) {
        message(e.description(), dialogs::vbOKOnly);
        return false;
    } catch (const RuntimeError& e) {
        const QString number = (e.number() >= 0 ? QStringLiteral(" ") : QString()) + QString::number(e.number());
        message(QStringLiteral("SQL Server ") + messagetext::shortenedOutsideText(m.sServerName)
                    + QStringLiteral(" se nepodařilo spustit.  ")
                    + QLatin1Char('\n') + QStringLiteral("Chybová zpráva:  ") + number + QLatin1Char(' ') + e.description(),
                dialogs::vbOKOnly);
        return false;
    }
}

bool AttachDatabase(const QString& name, const QString& dataFile)
{
    try {
        attach(name, dataFile);
        return true;
    } catch (const std::exception&) {
        return false;   // the caller reports a failed attach
    }
}

void PripojDatabazi()
{
    Module1State& m = Module1();
    m.sServerName = GetIniSetting(QStringLiteral("SQLServer"), QStringLiteral("ServerName"));
    const QString dataFile = GetIniSetting(QStringLiteral("Soubory"), QStringLiteral("Databaze"));
    const QString database = ini::readValue(iniPath(), QStringLiteral("SQLServer"), QStringLiteral("Database"), QString());
    m.sDbName = database.isEmpty() ? QStringLiteral("revize") : database;
    // Drops the last four characters, such as an extension: "revize.mdf" gives "revize"; a shorter
    // name gives "".
    m.sDbBase = dataFile.left(qMax(0, int(dataFile.size()) - 4));

    // Nothing stale survives a failed start: "1" is written only after a verified attach.
    if (m.bPrikazovyRadek)
        SetIniSetting(QStringLiteral("Install"), QStringLiteral("DB_Pripojena"), QStringLiteral("0"));

    // StartSQLServer also shows its own message on failure, so the user sees two messages here.
    if (!StartSQLServer()) {
        m.exitCode = 1;
        message(QStringLiteral("SQL Server se nepodařilo nastartovat."), dialogs::vbExclamation,
                QStringLiteral("Připojení databáze"));
        return;
    }
    try {
        attach(m.sDbName, dataFile);
    } catch (const RuntimeError& e) {
        reportFailedAttach(e);
        return;
    } catch (const std::exception& e) {
        reportFailedAttach(RuntimeError(dbengine::errors::openFailed, QString::fromLocal8Bit(e.what()), kTitleText));
        return;
    }
    if (m.bPrikazovyRadek)
        SetIniSetting(QStringLiteral("Install"), QStringLiteral("DB_Pripojena"), QStringLiteral("1"));
    else
        message(QStringLiteral("Databáze úspěšně připojena."), dialogs::vbInformation, QStringLiteral("Připojení databáze"));
}

void TestMSDE()
{
    bool passed = false;
    try {
        // ProgramEnd from a missing ServerName key is not caught here and leaves TestMSDE.
        passed = StartSQLServer();
    } catch (const std::exception&) {
        passed = false;
    }
    if (passed)
        message(QStringLiteral("Podařilo se připojit k SQL Serveru - test proběhl úspěšně."), dialogs::vbInformation,
                QStringLiteral("Test"));
    else
        message(QStringLiteral("Nepodařilo se připojit k SQL Serveru - test proběhl neúspěšně."), dialogs::vbExclamation,
                QStringLiteral("Test"));
}

void OverPozadavky()
{
    // Read without GetIniSetting, so a missing key gives an empty name. checkPrerequisites treats
    // that like "(local)".
    const QString server = ini::readValue(iniPath(), QStringLiteral("SQLServer"), QStringLiteral("ServerName"), QString());
    frmPozadavkyNainstalaci form(menuForm());
    form.showResult(checkPrerequisites(server));
    dialogs::execModal(&form);
}

void ZobrazInstalaci()
{
    frmStartUp* step = startUpStep();
    step->show();
    step->raise();
    step->activateWindow();
}

void ZobrazZalohovani() { showBackupWindow(menuForm(), frmZaloha::Variant::SetupTool, QString()); }

void ZobrazOdinstalaci()
{
    frmMSDE_Uninst form(menuForm());
    dialogs::execModal(&form);
}

void ZobrazPodporu() { showNotes(QLatin1String(kSupportNotesFile), Qt::NonModal); }

// One notes window: its modality changes only while it is hidden.
void showNotes(const QString& fileName, Qt::WindowModality modality)
{
    frmPodpora* notes = supportForm();
    // Qt applies a new modality only to a hidden window, so the window is hidden first and shown
    // again below.
    if (notes->windowModality() != modality) {
        notes->hide();
        notes->setWindowModality(modality);
    }
    notes->setFileName(fileName);
    notes->show();
    notes->raise();
    notes->activateWindow();
}

frmKalmiset* menuForm()
{
    // The QPointer becomes null once the form is deleted, so a later call builds a new one.
    if (!menuInstance())
        menuInstance() = new frmKalmiset;
    return menuInstance();
}

frmPodpora* supportForm()
{
    if (!supportInstance())
        supportInstance() = new frmPodpora;
    return supportInstance();
}

bool Main(const QString& commandLine)
{
    Module1State& m = Module1();
    // Resets every field, including exitCode, so each run starts from defaults.
    m = Module1State{};
    m.sAppPath = programfolder::path() + QLatin1Char('/');
    startup::createProgramObjects();   // the error log beside the program
    startup::removeAbandonedScratchFiles();
    if (commandLine.isEmpty()) {
        m.bPrikazovyRadek = false;
        menuForm()->show();
        return true;
    }
    m.bPrikazovyRadek = true;
    const QString command = commandLine.trimmed();
    if (command.left(12).toUpper() == QLatin1String("MSDE_INSTALL")) {
        ZobrazInstalaci();
        // The source is whatever follows the keyword and one separator character. There is no
        // return, so the checks below still run and the result comes from wizardShown().
        m.sInstallSource = command.mid(13);
    }
    if (command.left(11).toUpper() == QLatin1String("MSDE_ATTACH")) {
        try {
            PripojDatabazi();
        } catch (const ProgramEnd&) {
        }
        // Attaching always finishes the program, whether it succeeded or not. Success or failure
        // is reported through DB_Pripojena and exitCode.
        return false;
    }
    if (command.left(6).toUpper() == QLatin1String("PREVOD") && !runTransferCommand(command))
        m.exitCode = 1;
    return wizardShown();
}

}  // namespace kalmiset
