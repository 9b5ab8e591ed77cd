#include "SqliteRestore.h"

#include "backup/files/BackupCopy.h"
#include "backup/files/RestoreFailures.h"
#include "database/connection/Connection.h"
#include "database/connection/Counters.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/UntrustedSqlite.h"
#include "database/schema/HeldValues.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/RowRules.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "database/schema/ValueRules.h"
#include "database/engine/StorageFault.h"
#include "platform/BusyPulse.h"
#include "platform/RuntimeError.h"

#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <functional>

namespace backup {

namespace {

using dbengine::quotedIdentifier;
using dbengine::SqliteStatement;

constexpr int kLockWaitMs = 5000;
std::function<void(sqlite3*)> scratchHook;
constexpr int kPulseSteps = 1000;   // virtual machine steps between two beats of a long statement

int pulseFromEngine(void*)
{
    busy::pulse();
    return 0;
}

// A file from outside gets limits far above what our schema needs.
constexpr int kMaxValueBytes = 64 * 1024 * 1024;
constexpr int kMaxColumns = 500;

// One backup file (path, or a copy of it) opened read-only as SQLite advises for files from
// untrusted sources; every statement on it runs under the deadline. Refusals name file.
class BackupReader {
public:
    BackupReader(const QString& path, const QString& file, QDeadlineTimer deadline)
        : path_(path), file_(file), deadline_(deadline)
    {
        open();
        checkIntegrity();
        readTables();
        version_ = readVersion();
        const bool known = version_ > 0 && version_ <= schema::schemaVersion();
        const schema::TableColumns expected = known ? schema::tablesOfVersion(version_) : schema::TableColumns();
        checkSchemaOf(file_, version_ > 0, version_, schema::missingTablesAndColumns(expected, tables_),
                      known ? schema::extraTablesAndColumns(expected, tables_) : QStringList());
    }
    BackupReader(const BackupReader&) = delete;
    BackupReader& operator=(const BackupReader&) = delete;

    int version() const { return version_; }
    sqlite3* db() const { return handle_.get(); }

    // Each row of table's known columns, given as the values of a statement on this file.
    void forEachRow(const QString& table, const QStringList& columns, const std::function<void(const SqliteStatement&)>& row)
    {
        SqliteStatement select(db(), QStringLiteral("SELECT %1 FROM main.%2").arg(dbengine::quotedIdentifiers(columns), quotedIdentifier(table)));
        while (select.step())
            row(select);
        if (select.failed())
            failRead();
    }

    // The counters the file kept for the version's tables, each a whole number within an int
    // (heldInteger): an id must never step back, and a counter the program cannot hold refuses
    // the file.
    dbengine::OwnCounters counters()
    {
        const std::optional<QMap<QString, schema::SqliteCounter>> counters = schema::sqliteCounters(db());
        if (!counters)
            failRead();
        const schema::TableColumns tables = schema::tablesOfVersion(version_);
        dbengine::OwnCounters own;
        for (auto counter = counters->cbegin(); counter != counters->cend(); ++counter) {
            if (!tables.contains(counter.key()))
                continue;
            if (!counter->unheld.isEmpty())
                failDamaged(file_, counter->unheld);
            own.insert(counter.key(), {counter->value, schema::sqliteCounterColumn(counter.key())});
        }
        return own;
    }

private:
    void open()
    {
        if (QFileInfo(path_).size() == 0)
            throw RefusedBackup(notBackup());
        handle_ = openSqlite(path_, SQLITE_OPEN_READONLY);
        guard_.emplace(db(), kMaxValueBytes, kMaxColumns, deadline_);
        if (!guard_->armed())
            failRead();
        switch (dbengine::sqliteFileState(db())) {
        case dbengine::SqliteFileState::Database:
            return;
        case dbengine::SqliteFileState::Busy:
            fail(dbengine::fileInUseMessage(file_));
        default:
            if (deadline_.hasExpired())
                fail(tooLong());
            throw RefusedBackup(notBackup());
        }
    }

    void checkIntegrity()
    {
        const std::optional<QString> fault = schema::sqliteIntegrityFault(db());
        if (!fault)
            failRead();
        if (!fault->isEmpty())
            failDamaged(file_, *fault);
    }

    void readTables()
    {
        std::optional<schema::TableColumns> tables = schema::sqlitePlainTables(db());
        if (!tables)
            failRead();
        tables_ = std::move(*tables);
    }

    // The marker as the program reads it: application_id and the rows of the marker table, its
    // version by schema::markedVersion; 0 when the file carries none. One that cannot be read
    // refuses the file.
    int readVersion()
    {
        SqliteStatement applicationId(db(), QStringLiteral("PRAGMA application_id"));
        if (!applicationId.step())
            failRead();
        if (applicationId.integer(0) != schema::kSqliteApplicationId || !tables_.contains(schema::kMarkerTable))
            return 0;
        SqliteStatement marker(db(), QStringLiteral("SELECT id, application, version FROM main.%1 LIMIT 2").arg(schema::kMarkerTable));
        QList<schema::MarkerRow> rows;
        while (marker.step())
            rows << schema::MarkerRow{schema::storedValue(marker, 0), schema::storedValue(marker, 1), schema::storedValue(marker, 2)};
        if (marker.failed())
            failRead();
        return schema::markedVersion(rows).value_or(0);
    }

    // What the file holds is damage; the machine failing to read or to hold it is not.
    [[noreturn]] void failRead() const
    {
        if (deadline_.hasExpired())
            fail(tooLong());
        const int code = sqlite3_extended_errcode(db());
        if (code == SQLITE_IOERR_READ || code == SQLITE_NOMEM)
            failSqlite(code, QStringLiteral("Soubor %1 nelze přečíst: %2").arg(path_, dbengine::sqliteErrorText(db())));
        failDamaged(file_, dbengine::sqliteErrorText(db()));
    }

    QString notBackup() const { return QStringLiteral("Soubor %1 není záloha databáze.").arg(file_); }
    QString tooLong() const { return backupReadTooLong(file_); }

    QString path_;
    QString file_;
    QDeadlineTimer deadline_;
    SqliteHandle handle_;
    std::optional<dbengine::UntrustedFileGuard> guard_;   // let go before the handle closes
    schema::TableColumns tables_;   // the file's plain tables
    int version_ = 0;
};

// A Qt connection to the scratch file, closed and removed when this ends.
class ScratchConnection {
public:
    explicit ScratchConnection(const QString& file)
        : name_(QStringLiteral("revize_restore_%1").arg(QUuid::createUuid().toString(QUuid::Id128)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        if (!db.open())
            failSqlite(db.lastError().nativeErrorCode().toInt(),
                       QStringLiteral("Soubor %1 nelze otevřít: %2").arg(file, dbengine::errorText(db.lastError())));
        sqlite3_progress_handler(dbengine::sqliteHandle(db), kPulseSteps, &pulseFromEngine, nullptr);
    }
    ~ScratchConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    ScratchConnection(const ScratchConnection&) = delete;
    ScratchConnection& operator=(const ScratchConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

[[noreturn]] void failPrepare(sqlite3* db, const QString& file)
{
    failSqlite(sqlite3_extended_errcode(db), QStringLiteral("Soubor %1 nelze připravit: %2").arg(file, dbengine::sqliteErrorText(db)));
}

void runOrFail(sqlite3* db, const QString& sql, const QString& file)
{
    if (!SqliteStatement::runScript(db, sql))
        failPrepare(db, file);
}

// An insert of the backup's rows into the scratch file that failed: a rule of the schema that
// the rows break is the backup's damage (in the program's words; the engine's go to the log), the
// machine's refusal to write is not, nor is anything else.
[[noreturn]] void failInsert(sqlite3* scratch, const QString& table, const QString& backupFile)
{
    const int code = sqlite3_extended_errcode(scratch);
    const QString engineText = dbengine::sqliteErrorText(scratch);
    if (const QString why = schema::sqliteConstraintReason(code, table, QString::fromUtf8(sqlite3_errmsg(scratch))); !why.isEmpty())
        failDamaged(backupFile, why, engineText);
    failSqlite(code, QStringLiteral("Řádky tabulky %1 nelze načíst: %2").arg(table, engineText));
}

// The rows of table's columns, each value read by its column's rule (schema::RowRules) and bound
// as the program stores it, in one pass: a key the database gives out (key, when the table has
// one) must be one it could have given out. The highest such key, 0 when none.
qint64 copyTable(BackupReader& from, sqlite3* to, const QString& table, const QStringList& columns,
                 const schema::RowRules& rules, const std::optional<schema::IdKey>& key, const QString& backupFile)
{
    SqliteStatement insert(to, QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                   .arg(quotedIdentifier(table), dbengine::quotedIdentifiers(columns), dbengine::placeholders(columns.size())));
    if (insert.failed())
        failInsert(to, table, backupFile);
    const qsizetype keyColumn = key ? columns.indexOf(key->column) : -1;
    qint64 highestKey = 0;
    qint64 position = 0;
    QList<schema::StoredValue> stored(columns.size());
    QVariantList held;
    from.forEachRow(table, columns, [&](const SqliteStatement& row) {
        for (int i = 0; i < int(columns.size()); ++i)
            stored[i] = schema::storedValue(row, i);
        if (const QString why = rules.hold(stored, ++position, held); !why.isEmpty())
            failDamaged(backupFile, why);
        for (int i = 0; i < int(columns.size()); ++i)
            insert.bind(i + 1, held.at(i));
        if (keyColumn >= 0 && !held.at(keyColumn).isNull()) {
            const qint64 id = held.at(keyColumn).toLongLong();
            if (const QString why = schema::keyNeverGivenOutReason(key->table, key->column, id); !why.isEmpty())
                failDamaged(backupFile, why);
            highestKey = std::max(highestKey, id);
        }
        insert.step();
        const bool inserted = insert.result() == SQLITE_DONE;
        insert.reset();
        if (!inserted)
            failInsert(to, table, backupFile);
        busy::pulse();
    });
    return highestKey;
}

// The version's tables whose rows come from the backup, parents first; the marker table is the new
// file's own. The highest key of each table whose ids the database gives out.
QMap<QString, qint64> copyRows(BackupReader& from, sqlite3* to, const QString& backupFile)
{
    const schema::TableColumns tables = schema::tablesOfVersion(from.version());
    const schema::TableRules rules = schema::columnRulesOfVersion(from.version());
    QMap<QString, schema::IdKey> keys;
    for (const schema::IdKey& key : schema::idKeysOfVersion(from.version()))
        keys.insert(key.table, key);
    QMap<QString, qint64> highestKeys;
    for (const QString& table : schema::rowTablesInLoadOrder(from.version())) {
        QStringList columns = tables.value(table).values();
        columns.sort();
        const auto key = keys.constFind(table);
        highestKeys.insert(table, copyTable(from, to, table, columns, schema::RowRules(rules, from.version(), table, columns),
                                            key == keys.cend() ? std::nullopt : std::optional<schema::IdKey>(*key), backupFile));
    }
    return highestKeys;
}

// The program holds ids in an int: each counter of the backup that the restored version still has,
// with its table's highest id, must leave room for the next id.
void requireCountersThatFit(int version, const dbengine::OwnCounters& own, const QMap<QString, qint64>& highestKeys,
                            const QString& backupFile)
{
    for (const schema::IdKey& key : schema::idKeysStillGivenOut(version)) {
        const dbengine::OwnCounter counter = own.value(key.table, {0, schema::sqliteCounterColumn(key.table)});
        if (const QString why = schema::counterProgramCannotHold(counter.column, key.table, counter.lastId, highestKeys.value(key.table));
            !why.isEmpty())
            failDamaged(backupFile, why);
    }
}

// A file whose counters cannot be read is refused, or ids could step back; the machine's refusal
// is told as such.
[[noreturn]] void failCounters(sqlite3* db, const QString& file)
{
    failSqlite(sqlite3_extended_errcode(db),
               QStringLiteral("Čítače záznamů v souboru %1 nelze přečíst: %2").arg(file, dbengine::sqliteErrorText(db)));
}

void checkRestored(sqlite3* db, const QString& file)
{
    const auto failCheck = [db] {
        failSqlite(sqlite3_extended_errcode(db), QStringLiteral("Obnovenou databázi nelze zkontrolovat: %1").arg(dbengine::sqliteErrorText(db)));
    };
    for (const auto& check : {schema::sqliteReferenceFault, schema::sqliteIntegrityFault}) {
        const std::optional<QString> fault = check(db);
        if (!fault)
            failCheck();
        if (!fault->isEmpty())
            failDamaged(file, *fault);
    }
}

dbengine::OwnCounters buildFromCopy(const BackupCopy& copy, const QString& scratchFile)
{
    const QString& backupFile = copy.file();
    if (!sqliteFileIsWhole(copy.bytes()))
        failIncomplete(backupFile);
    BackupReader backup(copy.copy(), backupFile, backupLoadDeadline(copy.size()));
    reachBackupReadStep(BackupReadStep::Checked);
    ScratchConnection scratch(scratchFile);
    QSqlDatabase db = scratch.db();
    sqlite3* handle = dbengine::sqliteHandle(db);
    if (scratchHook)
        scratchHook(handle);
    // References are checked once every row is in: a table may refer to its own later rows.
    runOrFail(handle, QStringLiteral("PRAGMA foreign_keys=OFF"), scratchFile);
    if (!db.transaction())
        fail(QStringLiteral("Soubor %1 nelze připravit: %2").arg(scratchFile, dbengine::errorText(db.lastError())));
    QMap<QString, qint64> highestKeys;
    schema::runAndCommit(db, [&] {
        schema::createSchemaOfVersion(db, backup.version());
        highestKeys = copyRows(backup, handle, backupFile);
    });
    // The copy may hold parts of two versions of the file; it is one whole version only when
    // the file reads the same again, with the same identity, once the rows are loaded.
    reachBackupReadStep(BackupReadStep::Loaded);
    copy.requireUnchanged();
    const dbengine::OwnCounters own = backup.counters();
    requireCountersThatFit(backup.version(), own, highestKeys, backupFile);
    if (const QSqlError prepared = dbengine::prepareSqliteConnection(db); prepared.isValid())
        fail(QStringLiteral("Soubor %1 nelze připravit: %2").arg(scratchFile, dbengine::errorText(prepared)));
    try {
        schema::upgrade(db);
    } catch (const RuntimeError& e) {
        fail(QStringLiteral("Obnovenou databázi se nepodařilo převést na verzi programu: %1").arg(e.description()));
    }
    checkRestored(handle, backupFile);
    runOrFail(handle, QStringLiteral("PRAGMA journal_mode=DELETE"), scratchFile);
    return own;
}

}  // namespace

void verifySqliteBackup(const QString& file) { BackupReader reader(file, file, backupLoadDeadline(QFileInfo(file).size())); }

dbengine::OwnCounters buildRestoredDatabase(const QString& backupFile, const QString& copyFolder, const QString& scratchFile)
{
    const BackupCopy copy(backupFile, copyFolder);
    dbengine::OwnCounters own;
    copy.tellChanges([&] { own = buildFromCopy(copy, scratchFile); });
    return own;
}

void setScratchHook(std::function<void(sqlite3*)> hook) { scratchHook = std::move(hook); }

void continueRestoredCounters(sqlite3* live, const QString& restoredFile, const dbengine::OwnCounters& own, const QString& backupFile)
{
    const SqliteHandle restored = openSqlite(restoredFile, SQLITE_OPEN_READWRITE);
    const dbengine::FileCountersOutcome outcome = dbengine::continueCounters(restored.get(), own, live);
    if (outcome.refusedBy == live)
        failCounters(live, QString::fromUtf8(sqlite3_db_filename(live, "main")));
    if (outcome.refusedBy)
        failPrepare(restored.get(), restoredFile);
    if (!outcome.refusal.isEmpty())
        failDamaged(backupFile, outcome.refusal);
}

SqliteHandle openSqlite(const QString& path, int flags)
{
    dbengine::OpenedSqlite file = dbengine::openSqlite(path, flags, kLockWaitMs);
    if (!file.opened()) {
        const QString why = QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.why());
        // A file opened for writing is one of ours, or the live file: the machine may refuse it.
        if (flags & SQLITE_OPEN_READWRITE)
            failSqlite(file.failureCode(), why);
        fail(why);
    }
    return std::move(file.handle);
}

ExclusiveSqliteFile::ExclusiveSqliteFile(const QString& path) : db_(openSqlite(path, SQLITE_OPEN_READWRITE))
{
    // In exclusive mode the first write takes the file's exclusive lock and keeps it until close;
    // a connection that merely has the file open holds a shared lock that refuses it.
    if (!SqliteStatement::runScript(handle(), QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"))) {
        const bool busy = dbengine::isSqliteBusyCode(sqlite3_extended_errcode(handle()));
        fail(busy ? QString::fromUtf8(kDatabaseInUse)
                  : QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, dbengine::sqliteErrorText(handle())));
    }
}

OwnConnectionPause::OwnConnectionPause(const QString& connectionName)
{
    if (connectionName.isEmpty() || !QSqlDatabase::contains(connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || dbengine::isPostgres(db))
        return;
    db.close();
    name_ = connectionName;
}

OwnConnectionPause::~OwnConnectionPause()
{
    if (name_.isEmpty() || !QSqlDatabase::contains(name_))
        return;
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    // A connection without what every embedded connection needs is no connection: the program
    // has to start again.
    if (db.open() && dbengine::prepareSqliteConnection(db).isValid())
        db.close();
}

}  // namespace backup
