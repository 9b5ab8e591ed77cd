#include "SqliteRestore.h"

#include "BackupCopy.h"
#include "RestoreFailures.h"
#include "database/engine/Connection.h"
#include "database/engine/IdCounters.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/engine/UntrustedSqlite.h"
#include "database/schema/HeldValues.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <functional>

namespace backup {

namespace {

using dbengine::quotedIdentifier;

constexpr int kLockWaitMs = 5000;

// A file from outside gets limits far above what our schema needs.
constexpr int kMaxValueBytes = 64 * 1024 * 1024;
constexpr int kMaxColumns = 500;

class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
        prepared_ = rc_ == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return prepared_; }
    bool next() { return prepared() && (rc_ = sqlite3_step(stmt_)) == SQLITE_ROW; }
    bool failed() const { return rc_ != SQLITE_OK && rc_ != SQLITE_ROW && rc_ != SQLITE_DONE; }
    sqlite3_stmt* get() const { return stmt_; }
    QString text(int column) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column))); }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
    bool prepared_ = false;
};

// One backup file (path, or a copy of it) opened read-only as SQLite advises for files from
// untrusted sources; every statement on it runs under the deadline. Refusals name file.
class BackupReader {
public:
    BackupReader(const QString& path, const QString& file, QDeadlineTimer deadline)
        : path_(path), file_(file), deadline_(deadline)
    {
        open();
        checkIntegrity();
        readObjects();
        version_ = readVersion();
        const bool known = version_ > 0 && version_ <= schema::schemaVersion();
        checkSchemaOf(file_, version_ > 0, version_, known ? missingTablesAndColumns() : QStringList(), {});
    }
    BackupReader(const BackupReader&) = delete;
    BackupReader& operator=(const BackupReader&) = delete;

    int version() const { return version_; }
    sqlite3* db() const { return handle_.get(); }

    // Each row of table's known columns, given as the values of a statement on this file.
    void forEachRow(const QString& table, const QStringList& columns, const std::function<void(sqlite3_stmt*)>& row)
    {
        QStringList names;
        for (const QString& column : columns)
            names << quotedIdentifier(column);
        Statement select(db(), QStringLiteral("SELECT %1 FROM main.%2").arg(names.join(QStringLiteral(", ")), quotedIdentifier(table)));
        while (select.next())
            row(select.get());
        if (!select.prepared() || select.failed())
            failRead();
    }

    // The sequences the file kept for the version's tables, each a whole number within an int
    // (heldInteger): an id must never step back, and a counter the program cannot hold refuses
    // the file.
    QMap<QString, qint64> sequences()
    {
        QMap<QString, qint64> result;
        if (!isPlainTable(QStringLiteral("sqlite_sequence")))
            return result;
        const schema::TableColumns tables = schema::tablesOfVersion(version_);
        Statement seq(db(), QStringLiteral("SELECT name, seq FROM main.sqlite_sequence"));
        while (seq.next()) {
            const QString table = seq.text(0).toLower();
            if (!tables.contains(table))
                continue;
            const schema::HeldInteger counter = schema::heldInteger(dbengine::columnValue(seq.get(), 1));
            if (const QString why = schema::unheldReason(dbengine::sqliteCounterColumn(table), counter); !why.isEmpty())
                failDamaged(file_, why);
            result[table] = std::max(result.value(table), counter.value.toLongLong());
        }
        if (!seq.prepared() || seq.failed())
            failRead();
        return result;
    }

private:
    void open()
    {
        if (QFileInfo(path_).size() == 0)
            throw RefusedBackup(notBackup());
        handle_ = openSqlite(path_, SQLITE_OPEN_READONLY);
        guard_.emplace(db(), kMaxValueBytes, kMaxColumns, deadline_);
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
        Statement check(db(), QStringLiteral("PRAGMA integrity_check"));
        if (!check.next())
            failRead();
        if (check.text(0) != QLatin1String("ok"))
            failDamaged(file_, check.text(0));
    }

    void readObjects()
    {
        Statement objects(db(), QStringLiteral("SELECT type, name, sql FROM main.sqlite_schema WHERE type = 'table'"));
        while (objects.next()) {
            if (!objects.text(2).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                plainTables_ << objects.text(1).toLower();
        }
        if (!objects.prepared() || objects.failed())
            failRead();
    }

    bool isPlainTable(const QString& table) const { return plainTables_.contains(table); }

    // The marker as the program reads it: application_id and the one row of schema_info, its
    // version by schema::markedVersion; 0 when the file carries none. One that cannot be read
    // refuses the file.
    int readVersion()
    {
        Statement applicationId(db(), QStringLiteral("PRAGMA application_id"));
        if (!applicationId.next())
            failRead();
        if (applicationId.integer(0) != schema::kSqliteApplicationId || !isPlainTable(QStringLiteral("schema_info")))
            return 0;
        Statement marker(db(), QStringLiteral("SELECT application, version FROM main.schema_info WHERE id = 1"));
        if (!marker.next()) {
            if (marker.failed())
                failRead();
            return 0;
        }
        if (marker.text(0) != QLatin1String(schema::kApplicationName))
            return 0;
        return schema::markedVersion(dbengine::columnValue(marker.get(), 1)).value_or(0);
    }

    // What of the version's tables is not a plain table, and the columns a table lacks;
    // generated columns do not count, and what is more is never read.
    QStringList missingTablesAndColumns()
    {
        QStringList missing;
        const schema::TableColumns expected = schema::tablesOfVersion(version_);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (!isPlainTable(it.key())) {
                missing << it.key();
                continue;
            }
            const QSet<QString> present = storedColumns(it.key());
            QStringList columns = it.value().values();
            columns.sort();
            for (const QString& column : std::as_const(columns))
                if (!present.contains(column))
                    missing << it.key() + QLatin1Char('.') + column;
        }
        return missing;
    }

    QSet<QString> storedColumns(const QString& table)
    {
        QSet<QString> columns;
        Statement info(db(), QStringLiteral("SELECT name FROM pragma_table_xinfo(%1, 'main') WHERE hidden = 0")
                                .arg(dbengine::quotedText(table)));
        while (info.next())
            columns.insert(info.text(0).toLower());
        if (!info.prepared() || info.failed())
            failRead();
        return columns;
    }

    [[noreturn]] void failRead() const
    {
        if (deadline_.hasExpired())
            fail(tooLong());
        failDamaged(file_, dbengine::sqliteErrorText(db()));
    }

    QString notBackup() const { return QStringLiteral("Soubor %1 není záloha databáze.").arg(file_); }
    QString tooLong() const { return backupReadTooLong(file_); }

    QString path_;
    QString file_;
    QDeadlineTimer deadline_;
    SqliteHandle handle_;
    std::optional<dbengine::UntrustedFileGuard> guard_;   // let go before the handle closes
    QSet<QString> plainTables_;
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
            fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(file, dbengine::errorText(db.lastError())));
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

void execOrFail(sqlite3* db, const char* sql, const QString& file)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Soubor %1 nelze připravit: %2").arg(file, dbengine::sqliteErrorText(db)));
}

// Binds to parameter the value of the row's column that an INTEGER column holds, as the whole
// number it stands for; a value the program cannot hold refuses the backup naming column.
void bindHeldInteger(sqlite3_stmt* insert, int parameter, sqlite3_stmt* row, int column, const QString& name,
                     const QString& backupFile)
{
    const schema::HeldInteger held = schema::heldInteger(dbengine::columnValue(row, column));
    if (const QString why = schema::unheldReason(name, held); !why.isEmpty())
        failDamaged(backupFile, why);
    if (held.value.isNull())
        sqlite3_bind_null(insert, parameter);
    else
        sqlite3_bind_int64(insert, parameter, held.value.toLongLong());
}

// The rows of table's columns, those of integerColumns checked before they are inserted.
void copyTable(BackupReader& from, sqlite3* to, const QString& table, const QStringList& columns,
               const QSet<QString>& integerColumns, const QString& backupFile)
{
    QStringList names;
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        names << quotedIdentifier(columns.at(i));
        values << QStringLiteral("?%1").arg(i + 1);
    }
    Statement insert(to, QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                             .arg(quotedIdentifier(table), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    if (!insert.prepared())
        failDamaged(backupFile, dbengine::sqliteErrorText(to));
    from.forEachRow(table, columns, [&](sqlite3_stmt* row) {
        for (int i = 0; i < int(columns.size()); ++i) {
            if (integerColumns.contains(columns.at(i)))
                bindHeldInteger(insert.get(), i + 1, row, i, table + QLatin1Char('.') + columns.at(i), backupFile);
            else
                sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(row, i));
        }
        const int rc = sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
        if (rc != SQLITE_DONE)
            failDamaged(backupFile, QStringLiteral("%1: %2").arg(table, dbengine::sqliteErrorText(to)));
    });
}

// The version's tables whose rows come from the backup, parents first; schema_info is the new
// file's own.
void copyRows(BackupReader& from, sqlite3* to, const QString& backupFile)
{
    const schema::TableColumns tables = schema::tablesOfVersion(from.version());
    const schema::TableColumns integerColumns = schema::integerColumnsOfVersion(from.version());
    for (const QString& table : schema::rowTablesInLoadOrder(from.version())) {
        QStringList columns = tables.value(table).values();
        columns.sort();
        copyTable(from, to, table, columns, integerColumns.value(table), backupFile);
    }
}

[[noreturn]] void failPrepare(sqlite3* db, const QString& file)
{
    fail(QStringLiteral("Soubor %1 nelze připravit: %2").arg(file, dbengine::sqliteErrorText(db)));
}

// The program holds every integer column in an int (the server's integer): a larger key would
// take another row's place in its windows, a larger inspector would read as another, 1.5 or
// "abc" as 2 or none. Checks the copied rows (in scratch) and each counter with the backup's own
// (valuesProgramCannotHold, counterProgramCannotHold); the last id each table's counter has to
// count as given out.
QMap<QString, qint64> requireIdsThatFit(const QSqlDatabase& db, int version, const QMap<QString, qint64>& sequences,
                                        const QString& scratchFile, const QString& backupFile)
{
    if (const QString why = schema::valuesProgramCannotHold(db, schema::rowTablesInLoadOrder(version)); !why.isEmpty())
        failDamaged(backupFile, why);
    sqlite3* scratch = dbengine::sqliteHandle(db);
    QMap<QString, qint64> lastIds;
    for (const schema::IdKey& key : schema::idKeysOfVersion(version)) {
        const std::optional<qint64> highest = dbengine::highestId(scratch, key, LLONG_MAX);
        if (!highest)
            failPrepare(scratch, scratchFile);
        const qint64 own = sequences.value(key.table);
        if (const QString why = schema::counterProgramCannotHold(dbengine::sqliteCounterColumn(key.table), key.table, own, *highest);
            !why.isEmpty())
            failDamaged(backupFile, why);
        lastIds.insert(key.table, dbengine::lastIdAfterRowsCameIn(own, *highest, 0));
    }
    return lastIds;
}

// Each counter of the current schema follows lastIds at the earliest (the upgrade steps may have
// rebuilt a table, or given out ids).
void continueCounters(sqlite3* db, const QMap<QString, qint64>& lastIds, const QString& file)
{
    for (const schema::IdKey& key : schema::idKeysOfVersion(schema::schemaVersion()))
        if (!dbengine::handOutAfter(db, key.table, lastIds.value(key.table)))
            failPrepare(db, file);
}

// A file whose counters cannot be read is refused, or ids could step back.
[[noreturn]] void failSequences(sqlite3* db, const QString& file)
{
    fail(QStringLiteral("Čítače záznamů v souboru %1 nelze přečíst: %2")
             .arg(file, dbengine::sqliteErrorText(db)));
}

// What the live file's counters have given out (dbengine::lastIdGivenOut).
QMap<QString, qint64> givenOutByLive(sqlite3* db, const QString& file)
{
    QMap<QString, qint64> givenOut;
    for (const schema::IdKey& key : schema::idKeysOfVersion(schema::schemaVersion())) {
        const std::optional<qint64> lastId = dbengine::lastIdGivenOut(db, key);
        if (!lastId)
            failSequences(db, file);
        givenOut.insert(key.table, *lastId);
    }
    return givenOut;
}

void checkRestored(sqlite3* db, const QString& file)
{
    Statement references(db, QStringLiteral("PRAGMA foreign_key_check"));
    if (references.next())
        failDamaged(file, QStringLiteral("řádky tabulky %1 odkazují na chybějící záznamy").arg(references.text(0)));
    Statement integrity(db, QStringLiteral("PRAGMA integrity_check"));
    const bool read = integrity.next();
    if (!read || integrity.text(0) != QLatin1String("ok"))
        failDamaged(file, read ? messagetext::shortenedOutsideText(integrity.text(0))
                               : dbengine::sqliteErrorText(db));
}

void buildFromCopy(const BackupCopy& copy, const QString& scratchFile, const QDeadlineTimer& deadline)
{
    const QString& backupFile = copy.file();
    BackupReader backup(copy.copy(), backupFile, deadline);
    reachBackupReadStep(BackupReadStep::Checked);
    ScratchConnection scratch(scratchFile);
    QSqlDatabase db = scratch.db();
    sqlite3* handle = dbengine::sqliteHandle(db);
    // References are checked once every row is in: a table may refer to its own later rows.
    execOrFail(handle, "PRAGMA foreign_keys=OFF", scratchFile);
    if (!db.transaction())
        fail(QStringLiteral("Soubor %1 nelze připravit: %2").arg(scratchFile, dbengine::errorText(db.lastError())));
    schema::runAndCommit(db, [&] {
        schema::createSchemaOfVersion(db, backup.version());
        copyRows(backup, handle, backupFile);
    });
    // The copy may hold parts of two versions of the file; it is one whole version only when
    // the file reads the same again, with the same identity, once the rows are loaded.
    reachBackupReadStep(BackupReadStep::Loaded);
    copy.requireUnchanged(deadline);
    const QMap<QString, qint64> lastIds = requireIdsThatFit(db, backup.version(), backup.sequences(), scratchFile, backupFile);
    if (const QSqlError prepared = dbengine::prepareSqliteConnection(db); prepared.isValid())
        fail(QStringLiteral("Soubor %1 nelze připravit: %2").arg(scratchFile, dbengine::errorText(prepared)));
    try {
        schema::upgrade(db);
    } catch (const RuntimeError& e) {
        fail(QStringLiteral("Obnovenou databázi se nepodařilo převést na verzi programu: %1").arg(e.description()));
    }
    continueCounters(handle, lastIds, scratchFile);
    checkRestored(handle, backupFile);
    execOrFail(handle, "PRAGMA journal_mode=DELETE", scratchFile);
}

}  // namespace

void verifySqliteBackup(const QString& file) { BackupReader reader(file, file, backupReadDeadline()); }

void buildRestoredDatabase(const QString& backupFile, const QString& backupCopy, const QString& scratchFile)
{
    const QDeadlineTimer deadline = backupReadDeadline();
    const BackupCopy copy(backupFile, backupCopy, deadline);
    copy.tellChanges([&] { buildFromCopy(copy, scratchFile, deadline); });
}

void keepSequencesAbove(sqlite3* live, const QString& restoredFile)
{
    const SqliteHandle db = openSqlite(restoredFile, SQLITE_OPEN_READWRITE);
    continueCounters(db.get(), givenOutByLive(live, QString::fromUtf8(sqlite3_db_filename(live, "main"))), restoredFile);
}

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SqliteHandle openSqlite(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2")
                 .arg(path, raw ? dbengine::sqliteErrorText(raw) : QString::fromUtf8(sqlite3_errstr(rc))));
    sqlite3_busy_timeout(db.get(), kLockWaitMs);
    return db;
}

ExclusiveSqliteFile::ExclusiveSqliteFile(const QString& path) : db_(openSqlite(path, SQLITE_OPEN_READWRITE))
{
    // In exclusive mode the first write takes the file's exclusive lock and keeps it until close;
    // a connection that merely has the file open holds a shared lock that refuses it.
    const int locked = sqlite3_exec(handle(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    if (locked != SQLITE_OK) {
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
