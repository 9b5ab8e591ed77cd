#include "PostgresBackup.h"

#include "BackupEngineInternal.h"
#include "backup/files/BackupCopy.h"
#include "backup/restore/PostgresRestore.h"
#include "backup/restore/ToolRunner.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/StorageFault.h"
#include "database/schema/Schema.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

// The server half of the backup engine: pg_dump's backup, and the restore in one transaction
// that holds the database alone from the check for other sessions to the last restored row.
namespace backup {

namespace {

// How long a server restore, and the pg_dump of its safety copy, wait for a lock that another
// session holds or asked for first.
constexpr int kLockWaitSeconds = 3;

struct ServerAddress {
    QString host;
    QString port;
};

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

QStringList connectionArguments(const dbengine::ConnectionSettings& s)
{
    const ServerAddress a = addressOf(s.serverName);
    QStringList args{QStringLiteral("--host=") + a.host};
    if (!a.port.isEmpty())
        args << QStringLiteral("--port=") + a.port;
    if (!s.userName.trimmed().isEmpty())
        args << QStringLiteral("--username=") + s.userName.trimmed();
    args << QStringLiteral("--no-password");
    return args;
}

// lockWaitSeconds 0: pg_dump waits for the tables as long as another session holds them (up to
// the tools' time limit).
void pgDump(const dbengine::ConnectionSettings& s, const QString& file, int lockWaitSeconds = 0)
{
    QStringList args = connectionArguments(s);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file;
    if (lockWaitSeconds > 0)
        args << QStringLiteral("--lock-wait-timeout=%1").arg(lockWaitSeconds * 1000);
    args << QStringLiteral("--dbname=") + s.database;
    const ToolResult r = runTool(QStringLiteral("pg_dump"), args, nullptr, file);
    if (r.exitCode == 0)
        return;
    const QString why = toolFailure(QStringLiteral("pg_dump"), r);
    // pg_dump writes the file itself: the system's words for a refused write say what failed.
    if (const std::optional<dbengine::StorageFaultKind> fault = dbengine::toolStorageFault(r.errors))
        throw dbengine::StorageFault(kFailed, *fault, why, kEngineSource);
    fail(QStringLiteral("Zálohu databáze %1 nelze vytvořit: %2").arg(messagetext::shortenedOutsideText(s.database), why));
}

void pgDumpVerified(const dbengine::ConnectionSettings& s, const QString& file)
{
    pgDump(s, file);
    verifyPostgresBackup(file);
}

QString inUseMessage(int others)
{
    return QStringLiteral("Databázi právě používají jiní uživatelé (%1). Obnovu lze provést, "
                          "až budou všechny ostatní programy Revize ukončeny.").arg(others);
}

// The program's own server connection, or an invalid one when it has none open.
QSqlDatabase ownServerConnection(const QString& connectionName)
{
    if (connectionName.isEmpty() || !QSqlDatabase::contains(connectionName))
        return {};
    QSqlDatabase own = QSqlDatabase::database(connectionName, false);
    return own.isOpen() && dbengine::isPostgres(own) ? own : QSqlDatabase();
}

// Client sessions on db's database but db's own and the program's own connection.
int otherSessions(QSqlDatabase& db, const QString& ownConnectionName)
{
    QList<qint64> ours;
    if (QSqlDatabase own = ownServerConnection(ownConnectionName); own.isValid()) {
        QSqlQuery q(own);
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
            ours << q.value(0).toLongLong();
    }
    static const QString kSessions = QStringLiteral(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND backend_type = 'client backend'");
    QSqlQuery q(db);
    if (!q.exec(kSessions))
        fail(QStringLiteral("Seznam připojení k databázi nelze zjistit."));
    int others = 0;
    while (q.next()) {
        if (!ours.contains(q.value(0).toLongLong()))
            ++others;
    }
    return others;
}

// The program's own connection lets go of its share of the program lock while the restore
// runs, and takes it again after.
class ProgramLockPause {
public:
    explicit ProgramLockPause(const QString& connectionName)
    {
        QSqlDatabase own = ownServerConnection(connectionName);
        if (own.isValid() && dbengine::releaseProgramLock(own))
            name_ = connectionName;
    }
    ProgramLockPause(const ProgramLockPause&) = delete;
    ProgramLockPause& operator=(const ProgramLockPause&) = delete;
    ~ProgramLockPause()
    {
        if (QSqlDatabase own = ownServerConnection(name_); own.isValid())
            dbengine::takeProgramLock(own);
    }

private:
    QString name_;
};

// In the restore's transaction: from here until it ends no other session can change a table
// of the public schema, and no program can connect. A session that holds a change longer than
// the lock wait, or any other session on the database, refuses the restore. The lock wait
// holds for every statement of the transaction.
void lockOutOthers(QSqlDatabase& db, const Target& target)
{
    schema::runStatement(db, QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(kLockWaitSeconds));
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT string_agg(format('public.%I', relname), ', ' ORDER BY relname) FROM pg_class "
                                    "WHERE relnamespace = to_regnamespace('public') AND relkind IN ('r', 'p')"))
        || !tables.next())
        fail(dbengine::errorText(tables.lastError()));
    // Exclusive, not access exclusive: pg_dump still reads them for the safety copy.
    if (const QString names = tables.value(0).toString(); !names.isEmpty())
        runWaitingStatement(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names));
    const bool programsOut = dbengine::lockOutPrograms(db);
    const int others = otherSessions(db, target.ownConnectionName);
    if (others > 0 || !programsOut)
        fail(inUseMessage(qMax(others, 1)));
}

[[noreturn]] void failRestore(const Target& target, const QString& why)
{
    fail(QStringLiteral("Obnova databáze %1 selhala: %2").arg(messagetext::shortenedOutsideText(target.settings.database), why));
}

// A step of the restore whose failure is the restore's.
template <typename Step>
auto restoreStep(const Target& target, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const LockedOut&) {
        throw;
    } catch (const dbengine::StorageFault&) {
        throw;
    } catch (const RefusedBackup&) {
        throw;   // says so in its own words
    } catch (const RuntimeError& e) {
        failRestore(target, e.description());
    }
}

// True when another session waits for a lock that the transaction of db holds. Read from
// pg_locks, which shows the locks as they are now: pg_stat_activity would show the sessions as
// the transaction first read them.
bool othersWaitFor(QSqlDatabase& db)
{
    QSqlQuery waiting(db);
    return waiting.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks "
                                       "WHERE NOT granted AND pg_backend_pid() = ANY (pg_blocking_pids(pid)))"))
        && waiting.next() && waiting.value(0).toBool();
}

// pg_dump queues behind a session that asked for a table before it and waits for the restore's
// own locks; the server sees no deadlock there, so pg_dump's lock wait ends it.
void dumpSafetyCopy(QSqlDatabase& db, const Target& target, const QString& file)
{
    try {
        pgDump(target.settings, file, kLockWaitSeconds);
    } catch (const RuntimeError&) {
        if (othersWaitFor(db))
            throw LockedOut();
        throw;
    }
}

NewFileName postgresSafetyCopyPath(const QString& folder)
{
    return {QDir(folder).filePath(QStringLiteral("revize_%1_%2").arg(QLatin1String(kSafetyCopyStem), timeStamp())),
            QStringLiteral(".dat")};
}

}  // namespace

// A session of the backup holds the program lock shared while pg_dump reads, as a program's
// does: a restore under way refuses the backup as it refuses a program, and none starts meanwhile.
void backupPostgres(const Target& target, const QString& folder)
{
    const QString name = QStringLiteral("revize_backup");
    const auto closeAtEnd = qScopeGuard([&] { dbengine::closeConnection(name); });
    requireRestorableLive(dbengine::openConnection(name, target.settings, false),
                          messagetext::shortenedOutsideText(target.settings.database));
    // pg_dump writes and the check reads a file of the machine's own; only the whole file goes to
    // the backup folder.
    const QString scratchFolder = QDir::tempPath();
    tellStorageFaults(scratchFolder, {}, [&] {
        const ScratchFile dumped(scratchFolder, QLatin1String(kBackupFileName));
        pgDumpVerified(target.settings, dumped.path());
        tellStorageFaults(folder, {}, [&] { placeSealedBackup(dumped.path(), folder, false); });
    });
}

// One transaction from the check for other sessions to the last restored row: the safety copy
// holds every change another session made before it, and none can be made after it. The check
// and the load read a private copy of the backup beside it, each run of pg_restore the same bytes.
QString restorePostgres(const Target& target, const QString& folder)
{
    const QString file = backupFilePath(folder);
    const BackupCopy copy(file, folder);
    DumpedBackup backup;
    copy.tellChanges([&] {
        if (!dumpIsWhole(copy.bytes()))
            failIncomplete(file);
        backup = readDumpedBackup(copy.copy(), file);
    });
    reachBackupReadStep(BackupReadStep::Checked);
    const ProgramLockPause pause(target.ownConnectionName);
    const QString name = QStringLiteral("revize_restore");
    const auto closeAtEnd = qScopeGuard([&] { dbengine::closeConnection(name); });
    QSqlDatabase db = restoreStep(target, [&] { return dbengine::openConnection(name, target.settings, false); });
    if (!db.transaction())
        failRestore(target, dbengine::errorText(db.lastError()));
    QString safety;
    dbengine::CountersGivenOut givenOut;
    try {
        lockOutOthers(db, target);
        givenOut = liveCountersGivenOut(db);
        if (beforeSafetyCopy)
            beforeSafetyCopy();
        // Not checked: the current data is kept as it is, a database that a restore is to mend too.
        safety = placeSafetyCopy(postgresSafetyCopyPath(folder), restoreWriteStalled(folder), [&](const QString& scratch) {
            dumpSafetyCopy(db, target, scratch);
        });
    } catch (...) {
        db.rollback();
        throw;
    }
    afterSafetyCopy(safety, folder, file, [&] {
        restoreStep(target, [&] {
            schema::runAndCommit(db, [&] {
                copy.tellChanges([&] { restoreDumpedRows(db, backup, givenOut); });
                reachBackupReadStep(BackupReadStep::Loaded);
                copy.requireUnchanged();
            });
        });
    });
    return safety;
}

}  // namespace backup
