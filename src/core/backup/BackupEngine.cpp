/*
 * Backs up and restores the database on either engine: the embedded SQLite file through SQLite's
 * online backup API, the server through pg_dump and pg_restore run as child processes.
 * backupDatabase and restoreDatabase check the folder, then pick the engine with
 * dbengine::isEmbeddedServer. Each new file is first written to a scratch file in the target's
 * folder, verified where asked, and only then renamed over its final path; on failure the scratch
 * is removed and the earlier file stays. A restore verifies the backup, then writes a safety copy
 * of the current data, then replaces the data, and finally opens a connection that upgrades the
 * restored schema.
 */
#include "BackupEngine.h"

#include "core/Startup.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace backup {

namespace {

// Source name carried by every RuntimeError raised in this file.
const QString kSource = QStringLiteral("frmZaloha");
// Each SQLite handle waits this long for another connection's lock before a call returns
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetries = 3;   // each waits out the busy timeout first
// Upper bound on one pg_dump or pg_restore run (ten minutes); past it the process is killed and
// the step fails.
constexpr int kProcessTimeoutMs = 10 * 60 * 1000;

// Every failure here is a RuntimeError with code kFailed; [[noreturn]] lets callers write the
// check and the throw without a fall-through path.
[[noreturn]] void fail(const QString& why) { throw RuntimeError(kFailed, why, kSource); }

// Deleter for SqliteHandle, so every return and every throw closes the connection.
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle openSqlite(const QString& path, int flags)
{
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is owned before rc
    // is checked, its message is read for the failure, and it is closed by the throw.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))));
    // Applies to both sides of copyBetween and to the integrity check.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

// True only when the file opens and its first 16 bytes are SQLite's file header; a missing,
// unreadable or shorter file gives false, so a non-database is refused with its own message before
// any SQLite open.
bool hasSqliteHeader(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Whole database from one connection into another; one write transaction on the target,
// so a failure leaves the target as it was.
void copyBetween(sqlite3* from, sqlite3* to, const QString& what)
{
    // Copies the whole main schema of from into the main schema of to; a null result means the
    // target refused, and its message says why.
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        fail(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(to))));
    int rc = SQLITE_OK;
    // With -1 one step copies every page. Only SQLITE_BUSY and SQLITE_LOCKED are retried, after a
    // 50 ms pause, for at most kBusyRetries steps; any other code ends the loop.
    for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
        rc = sqlite3_backup_step(copy, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    // The backup object is released on every path before rc is judged; only SQLITE_DONE counts as
    // a finished copy, so a last busy code also fails.
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errstr(rc))));
}

// Text of the first column of the first row, or the connection's error message when the statement
// does not prepare or gives no row, so a failure comes back as the text to report.
QString singleText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QString result;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else
        result = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return result;
}

// A file name in the folder that nothing else uses.
QString scratchPath(const QString& folder, const QString& stem)
{
    // Example: folder /data and stem revize.dat give /data/.revize.dat.<32 hex digits>.tmp; the
    // fresh UUID keeps two runs in one folder apart, and the leading dot hides the file on Unix.
    return QDir(folder).filePath(QStringLiteral(".%1.%2.tmp").arg(stem, QUuid::createUuid().toString(QUuid::Id128)));
}

void renameOver(const QString& from, const QString& to)
{
    // rename() replaces the target in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        // On failure the scratch is removed, so no stray copy stays behind, and the target is left
        // as it was.
        QFile::remove(from);
        fail(QStringLiteral("Soubor %1 nelze zapsat.").arg(to));
    }
}

// Copies fromFile into a new file at finalPath through a scratch file, verified (when asked)
// before the rename.
void sqliteCopyThroughScratch(const QString& fromFile, const QString& finalPath, const QString& stem, bool verify)
{
    // The scratch sits in the final file's folder, so the rename stays on one file system and
    // replaces the target in one step.
    const QString scratch = scratchPath(QFileInfo(finalPath).absolutePath(), stem);
    try {
        // createTarget is true because the scratch does not exist yet; the copy creates it.
        sqliteOnlineCopy(fromFile, scratch, true);
        if (verify)
            verifySqliteBackup(scratch);
    } catch (...) {
        // Any failure, including a refused verification, removes the scratch and rethrows;
        // finalPath is never touched.
        QFile::remove(scratch);
        throw;
    }
    renameOver(scratch, finalPath);
}

// --- PostgreSQL ---------------------------------------------------------------------------

struct ServerAddress {
    QString host;
    QString port;
};

// A trailing ":port" is split off only when the text after the last colon parses as an integer.
// Example: "db.local:5433" gives host "db.local" and port "5433", while "db.local" or ":5433"
// (colon at 0) keep the whole trimmed text as host, with no port.
ServerAddress addressOf(const QString& serverName)
{
    ServerAddress a{serverName.trimmed(), QString()};
    const int colon = int(a.host.lastIndexOf(QLatin1Char(':')));
    if (colon > 0) {
        bool ok = false;
        a.host.mid(colon + 1).toInt(&ok);
        if (ok) {
            a.port = a.host.mid(colon + 1);
            a.host = a.host.left(colon);
        }
    }
    return a;
}

// Arguments shared by every pg_dump and pg_restore call; --no-password makes the tool fail rather
// than wait for a password, so credentials must come from its environment or password file.
QStringList connectionArguments(const dbengine::ConnectionSettings& s)
{
    const ServerAddress a = addressOf(s.serverName);
    QStringList args{QStringLiteral("--host=") + a.host};
    if (!a.port.isEmpty())
        args << QStringLiteral("--port=") + a.port;
    // A blank user name is left out, and the tool picks its own default.
    if (!s.userName.trimmed().isEmpty())
        args << QStringLiteral("--username=") + s.userName.trimmed();
    args << QStringLiteral("--no-password");
    return args;
}

struct ToolResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a tool found on PATH and waits for it to end; its output is read only after it exits.
ToolResult runTool(const QString& name, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        fail(QStringLiteral("Program %1 nebyl nalezen.").arg(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Bounds each connection attempt the tool makes to four seconds.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("4"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted())
        fail(QStringLiteral("Program %1 nelze spustit.").arg(name));
    // A run past kProcessTimeoutMs is killed and waited for before the failure is raised, so no
    // child keeps running.
    if (!p.waitForFinished(kProcessTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        fail(QStringLiteral("Program %1 neskončil.").arg(name));
    }
    ToolResult r;
    // A crash or kill gives -1, which callers treat like any non-zero exit code: as failure.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}

void pgDump(const dbengine::ConnectionSettings& s, const QString& file)
{
    QStringList args = connectionArguments(s);
    // The custom format is the archive pg_restore reads and verifyPostgresBackup recognises by its
    // header.
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file
         << QStringLiteral("--dbname=") + s.database;
    const ToolResult r = runTool(QStringLiteral("pg_dump"), args);
    if (r.exitCode != 0)
        fail(QStringLiteral("Zálohu databáze %1 nelze vytvořit: %2").arg(s.database, r.errors));
}

void pgDumpVerified(const dbengine::ConnectionSettings& s, const QString& finalPath, const QString& stem)
{
    const QString scratch = scratchPath(QFileInfo(finalPath).absolutePath(), stem);
    try {
        pgDump(s, scratch);
        verifyPostgresBackup(scratch);
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    renameOver(scratch, finalPath);
}

void backupPostgres(const Target& target, const QString& folder)
{
    // The stem names only the scratch file; the output is always folder/revize.dat.
    pgDumpVerified(target.settings, backupFilePath(folder), QStringLiteral("revize.dat"));
}

void restorePostgres(const Target& target, const QString& folder)
{
    const QString file = backupFilePath(folder);
    // The backup is checked before anything on the server is touched.
    verifyPostgresBackup(file);
    // Any other client session on the database refuses the restore before the safety copy is
    // taken.
    const int others = otherPostgresSessions(target);
    if (others > 0)
        fail(QStringLiteral("Databázi právě používají jiní uživatelé (%1). Obnovu lze provést, "
                            "až budou všechny ostatní programy Revize ukončeny.").arg(others));
    // The current data is dumped and verified as the safety copy before pg_restore runs; a failure
    // here ends the restore with the data unchanged.
    pgDumpVerified(target.settings, postgresSafetyCopyPath(folder), QStringLiteral("pred_obnovou"));

    // --clean with --if-exists drops each object before recreating it without failing on absent
    // ones; --single-transaction with --exit-on-error rolls everything back at the first error;
    // --no-owner leaves out ownership commands.
    QStringList args = connectionArguments(target.settings);
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--no-owner")
         << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
         << QStringLiteral("--dbname=") + target.settings.database << file;
    const ToolResult r = runTool(QStringLiteral("pg_restore"), args);
    if (r.exitCode != 0)
        fail(QStringLiteral("Obnova databáze %1 selhala: %2").arg(target.settings.database, r.errors));
}

// --- SQLite -------------------------------------------------------------------------------

void backupSqlite(const Target& target, const QString& folder)
{
    // The live database file named by the connection settings.
    const QString live = target.settings.embeddedFile;
    if (!QFileInfo(live).isFile())
        fail(QStringLiteral("Soubor databáze %1 neexistuje.").arg(live));
    // The rename would put the copy in place of the open database file.
    if (QFileInfo(backupFilePath(folder)).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        fail(QStringLiteral("Zálohu nelze uložit do souboru databáze %1.").arg(live));
    // Verification is on, so only a copy that passes verifySqliteBackup replaces revize.dat.
    sqliteCopyThroughScratch(live, backupFilePath(folder), QStringLiteral("revize.dat"), true);
}

void restoreSqlite(const Target& target, const QString& folder)
{
    const QString file = backupFilePath(folder);
    const QString live = target.settings.embeddedFile;
    // The backup is verified before the live file or its safety copy is touched.
    verifySqliteBackup(file);
    if (!QFileInfo(live).isFile())
        fail(QStringLiteral("Soubor databáze %1 neexistuje.").arg(live));
    // The current data is kept as it is: a damaged database is what a restore is for.
    sqliteCopyThroughScratch(live, sqliteSafetyCopyPath(live), QStringLiteral("pred_obnovou"), false);
    // Into the live file through its own locks: every open connection reads the restored rows.
    sqliteOnlineCopy(file, live, false);
}

// A backup of an older version is brought up to the current schema (the connection upgrades it).
void upgradeRestored(const Target& target)
{
    // Opening the connection does the upgrade. It is closed on both paths so its name is not left
    // registered, and a RuntimeError from the opening becomes this file's failure with that
    // error's description appended.
    const QString name = QStringLiteral("revize_restore_upgrade");
    try {
        dbengine::openConnection(name, target.settings, true);
    } catch (const RuntimeError& e) {
        dbengine::closeConnection(name);
        fail(QStringLiteral("Obnovenou databázi se nepodařilo převést na verzi programu: %1").arg(e.description()));
    }
    dbengine::closeConnection(name);
}

}  // namespace

Target targetFromIni()
{
    Target t;
    t.settings = startup::connectionSettings();
    // A blank server name falls back to "(local)" and a blank database to "revize", so a missing
    // INI entry still names a target.
    if (t.settings.serverName.trimmed().isEmpty())
        t.settings.serverName = QStringLiteral("(local)");
    if (t.settings.database.trimmed().isEmpty())
        t.settings.database = QStringLiteral("revize");
    return t;
}

QString backupFilePath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kBackupFileName)); }

// A blank name, or anything that is not an existing folder, is refused before either engine is
// asked.
void backupDatabase(const Target& target, const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        fail(QStringLiteral("Složka %1 neexistuje.").arg(folder));
    // The server name alone picks the engine; every name that is not the embedded one goes to
    // PostgreSQL.
    if (dbengine::isEmbeddedServer(target.settings.serverName))
        backupSqlite(target, folder);
    else
        backupPostgres(target, folder);
}

void restoreDatabase(const Target& target, const QString& folder)
{
    // An empty folder would name revize.dat in whatever the current folder is.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        fail(QStringLiteral("Složka %1 neexistuje.").arg(folder));
    // A missing backup file is refused here, before the engine's own checks.
    if (!QFileInfo(backupFilePath(folder)).isFile())
        fail(QStringLiteral("Záloha %1 neexistuje.").arg(backupFilePath(folder)));
    if (dbengine::isEmbeddedServer(target.settings.serverName))
        restoreSqlite(target, folder);
    else
        restorePostgres(target, folder);
    // Reached only when the engine's restore raised nothing.
    upgradeRestored(target);
}

void sqliteOnlineCopy(const QString& fromFile, const QString& toFile, bool createTarget)
{
    // The source is checked first, so a non-database is refused before SQLite opens it.
    if (!hasSqliteHeader(fromFile))
        fail(QStringLiteral("Soubor %1 není databáze.").arg(fromFile));
    // The source is opened read-only; the copy never writes to it.
    SqliteHandle from = openSqlite(fromFile, SQLITE_OPEN_READONLY);
    // Without createTarget the target must already exist; the restore relies on this to write into
    // the live file rather than create a new one.
    const int flags = SQLITE_OPEN_READWRITE | (createTarget ? SQLITE_OPEN_CREATE : 0);
    SqliteHandle to = openSqlite(toFile, flags);
    // SQLite falls back to read-only when a file cannot be opened for writing, so such a target is
    // refused before any page is copied.
    if (sqlite3_db_readonly(to.get(), "main") != 0)
        fail(QStringLiteral("Do souboru %1 nelze zapisovat.").arg(toFile));
    copyBetween(from.get(), to.get(), QStringLiteral("Kopie databáze do %1 selhala").arg(toFile));
}

void verifySqliteBackup(const QString& file)
{
    if (!hasSqliteHeader(file))
        fail(QStringLiteral("Soubor %1 není záloha databáze.").arg(file));
    {
        // The raw handle lives only in this block and is closed before the Qt connection opens the
        // same file.
        SqliteHandle db = openSqlite(file, SQLITE_OPEN_READONLY);
        // integrity_check returns the single row "ok" for a sound file; any other text, including
        // an error message, is reported as damage.
        const QString check = singleText(db.get(), "PRAGMA integrity_check");
        if (check != QLatin1String("ok"))
            fail(QStringLiteral("Záloha %1 je poškozená: %2").arg(file, check));
    }
    // A unique connection name per check keeps concurrent checks from replacing one another's
    // registration.
    const QString name = QStringLiteral("revize_backup_check_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ours = false;
    int version = 0;
    {
        // The QSqlDatabase is scoped to this block so no copy of it is alive when removeDatabase
        // runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A file that does not open leaves ours false and is refused below like a foreign file.
        if (db.open()) {
            ours = schema::hasOurSchema(db);
            version = schema::storedSchemaVersion(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ours)
        fail(QStringLiteral("Soubor %1 není záloha databáze programu Revize.").arg(file));
    // A backup from a newer schema is refused; an older one is accepted and upgraded after the
    // restore.
    if (version > schema::schemaVersion())
        fail(QStringLiteral("Záloha %1 pochází z novější verze programu.").arg(file));
}

// Example: /data/revize.db gives /data/revize.db.pred_obnovou.
QString sqliteSafetyCopyPath(const QString& dataFile) { return dataFile + QStringLiteral(".pred_obnovou"); }

void verifyPostgresBackup(const QString& file)
{
    QFile f(file);
    // The first five bytes must be "PGDMP", the header of pg_dump's custom format.
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != QByteArray("PGDMP"))
        fail(QStringLiteral("Soubor %1 není záloha databáze.").arg(file));
    f.close();
    // pg_restore --list reads the archive's table of contents; a non-zero exit means the archive
    // is damaged.
    const ToolResult r = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    if (r.exitCode != 0)
        fail(QStringLiteral("Záloha %1 je poškozená: %2").arg(file, r.errors));
    // The listing must hold a TABLE DATA entry for schema_info, the table taken to mark a dump of
    // this program's schema.
    static const QRegularExpression marker(QStringLiteral(R"(\bTABLE DATA \S+ schema_info\b)"));
    if (!marker.match(r.output).hasMatch())
        fail(QStringLiteral("Soubor %1 není záloha databáze programu Revize.").arg(file));
}

int otherPostgresSessions(const Target& target)
{
    QList<qint64> ours;
    // Only an open PostgreSQL connection under ownConnectionName adds its backend pid to the
    // excluded ones; otherwise every other client session counts.
    if (!target.ownConnectionName.isEmpty() && QSqlDatabase::contains(target.ownConnectionName)) {
        QSqlDatabase own = QSqlDatabase::database(target.ownConnectionName, false);
        if (own.isOpen() && dbengine::isPostgres(own)) {
            QSqlQuery q(own);
            if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                ours << q.value(0).toLongLong();
        }
    }
    const QString name = QStringLiteral("revize_restore_check");
    int others = 0;
    {
        QSqlDatabase db = dbengine::openConnection(name, target.settings, false);
        // Counts client backends on this database other than this check's own connection;
        // background processes are left out by backend_type.
        static const QString kSessions = QStringLiteral(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
            "AND backend_type = 'client backend'");
        QSqlQuery q(db);
        // On a failed query the check's connection is closed before the throw.
        if (!q.exec(kSessions)) {
            dbengine::closeConnection(name);
            fail(QStringLiteral("Seznam připojení k databázi nelze zjistit."));
        }
        while (q.next()) {
            if (!ours.contains(q.value(0).toLongLong()))
                ++others;
        }
    }
    dbengine::closeConnection(name);
    return others;
}

// The server's safety copy goes into the backup folder under a fixed name, e.g.
// /mnt/usb/revize_pred_obnovou.dat.
QString postgresSafetyCopyPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("revize_pred_obnovou.dat")); }

}  // namespace backup
