#include "Connection.h"

#include "IdGuard.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/Upgrade.h"
#include "database/schema/WriteGuard.h"
#include "platform/MessageText.h"

#include "platform/data/RecordExpression.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <sqlite3.h>

namespace dbengine {

namespace {

const QString kSource = QStringLiteral("revize");
constexpr int kConnectTimeoutSeconds = 4;
constexpr qint64 kProgramLockKey = 0x52657669;   // "Revi"

// The single value of a query on the program lock; false when the query fails.
bool programLockQuery(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql.arg(kProgramLockKey)) && q.next() && q.value(0).toBool();
}

[[noreturn]] void failOpen(const QString& connectionName, const QString& why, int number = errors::openFailed)
{
    closeConnection(connectionName);
    throw RuntimeError(number, why, kSource);
}

// Nothing of the file is read but through the connection (see SqliteFile.h).
void checkReadable(const QString& name, QSqlDatabase& db, const QString& path)
{
    QString why;
    const SqliteFileState state = sqliteFileState(sqliteHandle(db), &why);
    if (state == SqliteFileState::Database)
        return;
    db = QSqlDatabase();
    if (state == SqliteFileState::Busy)
        failOpen(name, fileInUseMessage(path), errors::databaseInUse);
    if (state == SqliteFileState::Unreadable)
        failOpen(name, QStringLiteral("Databázi %1 nelze otevřít: %2").arg(path, why));
    failOpen(name, notDatabaseMessage(path));
}

void quickCheck(const QString& name, QSqlDatabase& db, const QString& path)
{
    QSqlQuery check(db);
    if (check.exec(QStringLiteral("PRAGMA quick_check")) && check.next()
        && check.value(0).toString() == QLatin1String("ok"))
        return;
    const bool busy = isSqliteBusyCode(check.lastError().nativeErrorCode().toInt());
    check = QSqlQuery();
    db = QSqlDatabase();
    if (busy)
        failOpen(name, fileInUseMessage(path), errors::databaseInUse);
    failOpen(name, QStringLiteral("Databáze %1 je poškozená.").arg(path));
}

// A connection that could not be set up as every embedded connection must be (prepareSqliteConnection),
// or whose schema marker could not be read: a file that another program holds is in use.
[[noreturn]] void failUnprepared(const QString& name, QSqlDatabase& db, const ConnectionSettings& s, const QSqlError& error)
{
    const bool busy = !isPostgres(db) && isSqliteBusyCode(error.nativeErrorCode().toInt());
    const QString why = errorText(error);
    db = QSqlDatabase();
    if (busy)
        failOpen(name, fileInUseMessage(s.embeddedFile), errors::databaseInUse);
    failOpen(name, QStringLiteral("Databázi %1 nelze připravit: %2").arg(isEmbeddedServer(s.serverName) ? s.embeddedFile : s.database, why));
}

QSqlDatabase openEmbedded(const QString& name, const ConnectionSettings& s)
{
    const QString& path = s.embeddedFile;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        failOpen(name, QStringLiteral("Soubor databáze %1 neexistuje.").arg(messagetext::shortenedOutsideText(path)));
    // SQLite would take a file of no bytes for an empty database.
    if (info.size() == 0)
        failOpen(name, notDatabaseMessage(path));
    const QString notWritable = dataFileNotWritableReason(path);
    if (!notWritable.isEmpty())
        failOpen(name, notWritable);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: SQLite itself refuses to create the file.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, s.lockWaitMs)));
    if (!db.open()) {
        const QString why = dbengine::errorText(db.lastError());
        db = QSqlDatabase();
        failOpen(name, QStringLiteral("Databázi %1 nelze otevřít: %2").arg(path, why));
    }
    checkReadable(name, db, path);
    if (const QSqlError prepared = prepareSqliteConnection(db); prepared.isValid())
        failUnprepared(name, db, s, prepared);
    if (s.checkEmbeddedFile)
        quickCheck(name, db, path);
    return db;
}

// The server fills moments such as the archive time in the session's zone: make it the
// workstation's, by name, or by its present offset when the server does not know the name.
void useWorkstationTimeZone(QSqlDatabase& db)
{
    const auto setZone = [&db](const QString& zone) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)")))
            return false;
        q.addBindValue(zone);
        return q.exec();
    };
    if (setZone(QString::fromUtf8(QTimeZone::systemTimeZoneId())))
        return;
    const int east = QDateTime::currentDateTime().offsetFromUtc();
    // POSIX form: the offset counts west of Greenwich.
    setZone(QStringLiteral("WST%1%2:%3")
                .arg(east > 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(qAbs(east) / 3600, 2, 10, QLatin1Char('0'))
                .arg(qAbs(east) % 3600 / 60, 2, 10, QLatin1Char('0')));
}

// A value of libpq's connection string, quoted.
QString connectionValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QSqlDatabase openServer(const QString& name, const ConnectionSettings& s)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    QString host = s.serverName.trimmed();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            db.setPort(port);
            host = host.left(colon);
        }
    }
    db.setHostName(host);
    db.setDatabaseName(s.database);
    if (!s.userName.trimmed().isEmpty())
        db.setUserName(s.userName.trimmed());
    // A cancelled statement is an ordinary failure (57014), not a lost connection. No schema
    // of another name (one named as the user) may hide our tables. The program's name tells other
    // workstations who uses the database, unless libpq's environment names another.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;options=%2;fallback_application_name=%3")
                             .arg(kConnectTimeoutSeconds)
                             .arg(connectionValue(QStringLiteral("-c statement_timeout=%1s ").arg(kCommandTimeoutSeconds)
                                                  + serverSessionOptions()))
                             .arg(connectionValue(QCoreApplication::applicationName())));
    if (!db.open()) {
        const QString why = dbengine::errorText(db.lastError());
        db = QSqlDatabase();
        failOpen(name, QStringLiteral("K serveru %1 se nelze připojit: %2")
                           .arg(messagetext::shortenedOutsideText(s.serverName), why));
    }
    useWorkstationTimeZone(db);
    if (const QSqlError declared = schema::declareSchemaVersion(db); declared.isValid())
        failUnprepared(name, db, s, declared);
    if (!takeProgramLock(db)) {
        db = QSqlDatabase();
        failOpen(name, restoreUnderWayMessage(s.database), errors::databaseInUse);
    }
    return db;
}

}  // namespace

QString serverSessionOptions()
{
    return QStringLiteral("-c extra_float_digits=3 -c DateStyle=ISO,YMD -c IntervalStyle=postgres -c bytea_output=hex "
                          "-c standard_conforming_strings=on "
                          "-c client_encoding=UTF8 -c search_path=public");
}

QString serverToolOptions(const QString& zone) { return serverSessionOptions() + QStringLiteral(" -c TimeZone=") + zone; }

bool isEmbeddedServer(const QString& serverName)
{
    const QString s = serverName.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

bool takeProgramLock(QSqlDatabase& db)
{
    return programLockQuery(db, QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)"));
}

bool releaseProgramLock(QSqlDatabase& db)
{
    // Only a share the session holds: the server warns about any other.
    return programLockQuery(db, QStringLiteral(
                                    "SELECT pg_advisory_unlock_shared(%1) FROM pg_locks WHERE locktype = 'advisory' "
                                    "AND pid = pg_backend_pid() AND mode = 'ShareLock' AND classid = 0 "
                                    "AND objid = %1 AND objsubid = 1 LIMIT 1"));
}

bool lockOutPrograms(QSqlDatabase& db)
{
    return programLockQuery(db, QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)"));
}

QString restoreUnderWayMessage(const QString& database)
{
    return QStringLiteral("Databáze %1 se právě obnovuje ze zálohy. Připojit se lze, až obnova skončí.")
        .arg(messagetext::shortenedOutsideText(database));
}

namespace {

int compareTexts(void* collator, int aBytes, const void* a, int bBytes, const void* b)
{
    return static_cast<const QCollator*>(collator)->compare(
        QStringView(static_cast<const char16_t*>(a), aBytes / 2), QStringView(static_cast<const char16_t*>(b), bBytes / 2));
}

void forgetCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

}  // namespace

QSqlError prepareSqliteConnection(QSqlDatabase& db)
{
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        return pragma.lastError();
    if (sqlite3* handle = sqliteHandle(db)) {
        auto* collator = new QCollator(data::expr::textCollator());
        // SQLite owns the collator from here, also when the registration fails.
        const int rc = sqlite3_create_collation_v2(handle, kTextCollation, SQLITE_UTF16, collator, &compareTexts, &forgetCollator);
        if (rc != SQLITE_OK)
            return QSqlError(QStringLiteral("Unable to register the collation"), sqliteErrorText(handle), QSqlError::StatementError,
                             QString::number(rc));
    }
    if (const QSqlError declared = schema::declareSchemaVersion(db); declared.isValid())
        return declared;
    return refuseIdsBeyondTheProgram(db);
}

namespace {

// Whether db carries our schema marker; one that cannot be read fails the open.
bool carriesOurSchema(const QString& name, QSqlDatabase& db, const ConnectionSettings& s)
{
    try {
        return schema::hasOurSchema(db);
    } catch (const SqlFailure& e) {
        failUnprepared(name, db, s, e.sqlError());
    }
}

}  // namespace

QSqlDatabase openConnection(const QString& connectionName, const ConnectionSettings& settings, bool requireSchema)
{
    closeConnection(connectionName);
    const bool embedded = isEmbeddedServer(settings.serverName);
    QSqlDatabase db = embedded ? openEmbedded(connectionName, settings) : openServer(connectionName, settings);
    if (requireSchema && !carriesOurSchema(connectionName, db, settings)) {
        db = QSqlDatabase();
        failOpen(connectionName, QStringLiteral("Databáze neobsahuje tabulky programu."));
    }
    if (requireSchema) {
        try {
            schema::upgrade(db);
        } catch (const SqlFailure& e) {
            failUnprepared(connectionName, db, settings, e.sqlError());
        } catch (const RuntimeError& e) {
            db = QSqlDatabase();
            // Another program reading an older file keeps its upgrade from committing; on the server
            // the upgrade names the sessions that keep it from starting.
            if (e.number() == schema::kSchemaBusy)
                failOpen(connectionName, embedded ? fileInUseMessage(settings.embeddedFile) : e.description(),
                         errors::databaseInUse);
            failOpen(connectionName, e.description(),
                     e.number() == schema::kNewerSchema ? schema::kNewerSchema : errors::openFailed);
        }
        // A file that an upgrade could not switch while others used it.
        if (embedded)
            schema::tryWriteAheadLog(db);
        // Again for the tables an upgrade made.
        if (const QSqlError guard = refuseIdsBeyondTheProgram(db); guard.isValid())
            failUnprepared(connectionName, db, settings, guard);
    }
    return db;
}

void closeConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

}  // namespace dbengine
