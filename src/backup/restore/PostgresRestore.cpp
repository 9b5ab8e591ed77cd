#include "PostgresRestore.h"

#include "DumpGrammar.h"
#include "backup/files/RestoreFailures.h"
#include "ToolRunner.h"
#include "database/engine/CopyIn.h"
#include "database/connection/Counters.h"
#include "database/engine/PostgresHandle.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/StorageFault.h"
#include "database/schema/HeldValues.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/RowRules.h"
#include "database/schema/Schema.h"
#include "database/schema/ServerValues.h"
#include "database/schema/Upgrade.h"
#include "database/schema/ValueRules.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>
#include <optional>

#include <fcntl.h>

namespace backup {

namespace {

// What the server says when a lock wait runs out, and when it breaks a deadlock.
constexpr char kLockNotAvailable[] = "55P03";
constexpr char kDeadlockDetected[] = "40P01";

[[noreturn]] void refuseRows(const QString& file, const QString& table, const QString& reason)
{
    failDamaged(file, QStringLiteral("tabulka %1: %2").arg(table, reason));
}

[[noreturn]] void refuseLine(const QString& file, const QByteArray& line)
{
    failDamaged(file, QStringLiteral("neočekávaný řádek „%1“").arg(QString::fromUtf8(line.left(80))));
}

// A line pg_restore writes around the rows. Rows in another encoding than UTF-8 refuse the dump:
// its names would not match.
void checkFrameLine(QByteArrayView line, const QString& file)
{
    const std::optional<pgdump::FrameLine> frame = pgdump::frameLine(QString::fromUtf8(line));
    if (!frame)
        refuseLine(file, line.toByteArray());
    if (frame->clientEncoding && *frame->clientEncoding != u"'UTF8'")
        throw RefusedBackup(
            QStringLiteral("Záloha %1 je v kódování %2, obnovit lze jen zálohu v kódování UTF8.")
                .arg(file, messagetext::shortenedOutsideText(*frame->clientEncoding)));
}

[[noreturn]] void failLineTooLong() { failTooLong(QStringLiteral("pg_restore"), "řádek delší"); }

// The rows of the dump's TABLE DATA entries (lines of pg_restore's list), in the entries'
// order, through a reader of tables into sink.
void streamDumpedRows(const DumpedBackup& backup, const QByteArray& entries, const QStringList& tables,
                      DumpedRowsSink& sink, const QMap<QString, QString>& sequences = {})
{
    if (entries.isEmpty())
        return;
    QTemporaryFile list;
    if (!list.open() || list.write(entries) != entries.size() || !list.flush())
        fail(QStringLiteral("Soubor %1 nelze vytvořit.").arg(list.fileName()));
    DumpedRowsReader reader(tables, backup.file, sink, sequences);
    const ToolResult r = streamTool(QStringLiteral("pg_restore"),
                                    {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list.fileName(),
                                     QStringLiteral("--file=-")},
                                    backup.archive.get(), [&](QByteArrayView piece) { reader.read(piece); }, {},
                                    restoreReadStalled(backup.file));
    if (r.exitCode != 0)
        failDamaged(backup.file, toolFailure(QStringLiteral("pg_restore"), r));
    reader.finish();
}

// The version the marker table's rows name (schema::markedVersion, of the first two rows).
class MarkerSink : public DumpedRowsSink {
public:
    int version() const { return schema::markedVersion(rows_).value_or(0); }

    void begin(const QString&, const QStringList& columns) override
    {
        columns_ = columns.size();
        id_ = columns.indexOf(QStringLiteral("id"));
        application_ = columns.indexOf(QStringLiteral("application"));
        versionColumn_ = columns.indexOf(QStringLiteral("version"));
    }
    void rows(QByteArrayView lines) override
    {
        for (const QByteArray& line : lines.chopped(1).toByteArray().split('\n')) {
            if (rows_.size() == 2)
                return;
            const QList<QByteArrayView> fields = pgdump::rowFields(line);
            const auto field = [&](qsizetype i) {
                return i >= 0 && fields.size() == columns_ ? schema::storedCopyField(fields.at(i)) : schema::StoredValue();
            };
            rows_ << schema::MarkerRow{field(id_), field(application_), field(versionColumn_)};
        }
    }
    void end(qint64) override {}

private:
    qsizetype columns_ = 0;
    qsizetype id_ = -1;
    qsizetype application_ = -1;
    qsizetype versionColumn_ = -1;
    QList<schema::MarkerRow> rows_;
};

// The version the dump's marker names; 0 when the dump carries no marker of ours.
int dumpedSchemaVersionOf(const DumpedBackup& backup, const QMultiMap<QString, QByteArray>& entries)
{
    MarkerSink marker;
    streamDumpedRows(backup, pgdump::entriesOf(entries, {schema::kMarkerTable}), {schema::kMarkerTable}, marker);
    return marker.version();
}

// How the dump's types of columns store their values (schema::serverStorage), in their order.
QList<schema::StoredValue::Storage> dumpedStorages(const QMap<QString, QString>& types, const QStringList& columns)
{
    QList<schema::StoredValue::Storage> storages;
    for (const QString& column : columns)
        storages << schema::serverStorage(types.value(column));
    return storages;
}

// Each block's columns, count and digest, nothing of its rows kept; each counter the dump sets.
// Every value is read by its column's rule (schema::RowRules), every key of a table whose ids the
// database gives out must be one the database could have given out, and the highest of those keys
// is kept for the counters: the dump is refused before anything of the live data is touched.
class CheckSink : public DumpedRowsSink {
public:
    CheckSink(DumpedBackup& backup, DumpCheck check)
        : file_(backup.file), tables_(backup.tables), counters_(backup.counters), columnTypes_(backup.columnTypes),
          version_(backup.version)
    {
        if (check != DumpCheck::Values)
            return;
        rules_ = schema::columnRulesOfVersion(backup.version);
        for (const schema::IdKey& key : schema::idKeysOfVersion(backup.version))
            keys_.insert(key.table, key);
    }

    void begin(const QString& table, const QStringList& columns) override
    {
        current_ = &tables_.insert(table, DumpedTable{columns, 0, {}}).value();
        digest_.reset();
        table_ = table;
        position_ = 0;
        rowRules_.reset();
        keyField_ = -1;
        if (rules_.isEmpty())
            return;
        rowRules_.emplace(rules_, version_, table, columns);
        stored_.resize(columns.size());
        storages_ = dumpedStorages(columnTypes_.value(table), columns);
        if (const auto key = keys_.constFind(table); key != keys_.cend())
            keyField_ = columns.indexOf(key->column);
    }
    void rows(QByteArrayView lines) override
    {
        digest_.addData(lines);
        if (!rowRules_)
            return;
        for (qsizetype start = 0; start < lines.size();) {
            const qsizetype end = lines.indexOf('\n', start);
            checkRow(lines.sliced(start, end - start));
            start = end + 1;
        }
    }
    void end(qint64 count) override
    {
        current_->rows = count;
        current_->digest = digest_.result();
    }
    void counter(const QString& table, qint64 lastId) override { counters_.insert(table, lastId); }

    // The highest key each table whose ids the database gives out holds, 0 for none.
    qint64 highestKey(const QString& table) const { return highest_.value(table); }

private:
    void checkRow(QByteArrayView line)
    {
        const QList<QByteArrayView> fields = pgdump::rowFields(line);
        for (qsizetype i = 0; i < stored_.size(); ++i)
            stored_[i] = schema::storedServerCopyField(fields.value(i), storages_.at(i));
        if (const QString why = rowRules_->hold(stored_, ++position_, held_); !why.isEmpty())
            failDamaged(file_, why);
        if (keyField_ >= 0 && !held_.at(keyField_).isNull()) {
            const qint64 id = held_.at(keyField_).toLongLong();
            if (const QString why = schema::keyNeverGivenOutReason(table_, keys_.value(table_).column, id); !why.isEmpty())
                failDamaged(file_, why);
            highest_[table_] = std::max(highest_.value(table_), id);
        }
    }

    QString file_;
    QMap<QString, DumpedTable>& tables_;
    QMap<QString, qint64>& counters_;
    const QMap<QString, QMap<QString, QString>>& columnTypes_;
    int version_ = 0;
    schema::TableRules rules_;   // none when only the form is checked
    QList<schema::StoredValue::Storage> storages_;   // of the block's columns in the dump
    QMap<QString, schema::IdKey> keys_;
    DumpedTable* current_ = nullptr;
    QCryptographicHash digest_{kBackupDigest};
    QString table_;
    std::optional<schema::RowRules> rowRules_;
    QList<schema::StoredValue> stored_;
    QVariantList held_;
    qint64 position_ = 0;
    qsizetype keyField_ = -1;
    QMap<QString, qint64> highest_;
};

// The program continues each counter the restored version still has after the dump's own and the
// table's highest id: one it cannot continue refuses the dump before the restore touches anything.
void requireCountersThatFit(const DumpedBackup& backup, const CheckSink& check)
{
    for (const schema::IdKey& key : schema::idKeysStillGivenOut(backup.version))
        if (const QString why = schema::counterProgramCannotHold(schema::sequenceCounterColumn(backup.counterNames.value(key.table)),
                                                                 key.table, backup.counters.value(key.table), check.highestKey(key.table));
            !why.isEmpty())
            failDamaged(backup.file, why);
}

QSet<QString> columnSet(const QStringList& columns) { return QSet<QString>(columns.cbegin(), columns.cend()); }

// "table.column" for each column the table does not have.
QStringList unknownColumns(const QString& table, const QSet<QString>& columns, const QSet<QString>& known)
{
    QStringList unknown;
    for (const QString& column : columns)
        if (!known.contains(column))
            unknown << table + u'.' + column;
    return unknown;
}

// The public schema dropped with everything in it and made anew as a new database has it:
// owned by the database's owner, usable by everyone, nothing more.
void startFromEmptySchema(QSqlDatabase& db)
{
    schema::runStatement(db, QStringLiteral("SET LOCAL search_path = public"));
    schema::runStatement(db, QStringLiteral("SET LOCAL statement_timeout = 0"));
    schema::runStatement(db, QStringLiteral("SET LOCAL client_min_messages = warning"));
    runWaitingStatement(db, QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    QSqlQuery ownerRole(db);
    const bool actsAsOwner = ownerRole.exec(QStringLiteral(
                                 "SELECT CASE WHEN to_regrole('pg_database_owner') IS NULL THEN false "
                                 "ELSE pg_has_role('pg_database_owner', 'MEMBER') END"))
                          && ownerRole.next() && ownerRole.value(0).toBool();
    schema::runStatement(db, actsAsOwner ? QStringLiteral("CREATE SCHEMA public AUTHORIZATION pg_database_owner")
                                         : QStringLiteral("CREATE SCHEMA public"));
    schema::runStatement(db, QStringLiteral("GRANT USAGE ON SCHEMA public TO PUBLIC"));
    schema::runStatement(db, QStringLiteral("COMMENT ON SCHEMA public IS 'standard public schema'"));
}

[[noreturn]] void failCopy(const QString& table, const QString& why)
{
    fail(QStringLiteral("Řádky tabulky %1 nelze načíst: %2").arg(table, why));
}

// What the server said when it refused rows of a table.
struct ServerRefusal {
    QString state;
    QString error;        // the server's own words, shortened
    QString column;       // the column and the constraint it names, empty when none
    QString constraint;
};

// The server's refusal of rows: the machine's (a full disk) is told as such; a value it cannot
// take (class 22) or a broken rule (class 23) is the backup's damage, in the program's words with
// the server's kept for the log; anything else the load's failure.
[[noreturn]] void failRowsRefused(const DumpedBackup& backup, const QString& table, const ServerRefusal& refusal)
{
    if (const std::optional<dbengine::StorageFaultKind> fault = dbengine::serverStorageFault(refusal.state))
        throw dbengine::StorageFault(kFailed, *fault, refusal.error, kEngineSource, true);
    if (const QString why = schema::serverRefusalReason(refusal.state, table, refusal.column, refusal.constraint, backup.version);
        !why.isEmpty())
        failDamaged(backup.file, why, refusal.error);
    failCopy(table, refusal.error);
}

ServerRefusal refusalOf(const dbengine::CopyIn::End& copied)
{
    return {copied.state, copied.error, copied.column, copied.constraint};
}

// Each block's rows into public.<table> through the copy protocol on the transaction's
// connection as they come; the server must take as many rows as the reader and the check read,
// and the rows must be the check's: each run of pg_restore reads the archive anew. A block whose
// columns the dump gives other types than the version's goes in as the check held its values.
class CopySink : public DumpedRowsSink {
public:
    CopySink(PGconn* conn, const DumpedBackup& backup) : copy_(conn), backup_(backup) {}

    void begin(const QString& table, const QStringList& columns) override
    {
        const auto checked = backup_.tables.constFind(table);
        if (checked == backup_.tables.cend() || checked->columns != columns)
            failChangedSinceCheck(backup_.file);
        const QByteArray sql = QStringLiteral("COPY public.%1 (%2) FROM STDIN")
                                   .arg(dbengine::quotedIdentifier(table), dbengine::quotedIdentifiers(columns))
                                   .toUtf8();
        if (!copy_.start(sql))
            failCopy(table, copy_.error());
        table_ = table;
        digest_.reset();
        holdValues(table, columns);
    }

    void rows(QByteArrayView lines) override
    {
        digest_.addData(lines);
        if (rowRules_) {
            putHeldRows(lines);
            return;
        }
        if (!copy_.put(lines)) {
            failRowsRefused(backup_, table_, refusalOf(copy_.end("aborted")));
        }
    }

    void end(qint64 count) override
    {
        const dbengine::CopyIn::End copied = copy_.end();
        if (!copied.error.isNull())
            failRowsRefused(backup_, table_, refusalOf(copied));
        if (copied.rows != count)
            refuseRows(backup_.file, table_,
                       QStringLiteral("server jich načetl %1, záloha jich má %2.").arg(copied.rows).arg(count));
        const DumpedTable checked = backup_.tables.value(table_);
        if (count != checked.rows || digest_.result() != checked.digest)
            failChangedSinceCheck(backup_.file);
        loaded_ << table_;
    }

    // Every table the check read a block of was loaded.
    void requireAllLoaded(const QStringList& tables) const
    {
        for (const QString& table : tables)
            if (!loaded_.contains(table))
                failChangedSinceCheck(backup_.file);
    }

private:
    // Rules for the block's values when a column of the dump has another type than the version's.
    void holdValues(const QString& table, const QStringList& columns)
    {
        rowRules_.reset();
        position_ = 0;
        if (rules_.isEmpty())
            rules_ = schema::columnRulesOfVersion(backup_.version);
        const QMap<QString, QString> types = backup_.columnTypes.value(table);
        const schema::ColumnRules ofTable = rules_.value(table);
        const bool retyped = std::any_of(columns.cbegin(), columns.cend(), [&](const QString& column) {
            const auto rule = ofTable.constFind(column);
            return rule != ofTable.cend() && !schema::isServerTypeOf(types.value(column), rule->type);
        });
        if (!retyped)
            return;
        rowRules_.emplace(rules_, backup_.version, table, columns);
        storages_ = dumpedStorages(types, columns);
        stored_.resize(columns.size());
    }

    void putHeldRows(QByteArrayView lines)
    {
        for (qsizetype start = 0; start < lines.size();) {
            const qsizetype end = lines.indexOf('\n', start);
            const QList<QByteArrayView> fields = pgdump::rowFields(lines.sliced(start, end - start));
            for (qsizetype i = 0; i < stored_.size(); ++i)
                stored_[i] = schema::storedServerCopyField(fields.value(i), storages_.at(i));
            if (!rowRules_->hold(stored_, ++position_, held_).isEmpty())
                failChangedSinceCheck(backup_.file);
            for (qsizetype i = 0; i < held_.size(); ++i)
                copy_.value(held_.at(i), i + 1 < held_.size() ? '\t' : '\n');
            start = end + 1;
        }
    }

    dbengine::CopyIn copy_;   // a copy still open when the sink goes is aborted
    const DumpedBackup& backup_;
    QString table_;   // the table of the current or last copy
    QCryptographicHash digest_{kBackupDigest};
    QSet<QString> loaded_;
    schema::TableRules rules_;
    std::optional<schema::RowRules> rowRules_;   // none when the rows go in as they are
    QList<schema::StoredValue::Storage> storages_;
    QList<schema::StoredValue> stored_;
    QVariantList held_;
    qint64 position_ = 0;
};

struct Reference {
    QString table;
    QString constraint;
    QString statement;   // makes it again
};

// Drops the references among the public tables.
QList<Reference> dropReferences(QSqlDatabase& db)
{
    QSqlQuery references(db);
    if (!references.exec(QStringLiteral(
            "SELECT c.relname, format('ALTER TABLE public.%I DROP CONSTRAINT %I', c.relname, k.conname), "
            "format('ALTER TABLE public.%I ADD CONSTRAINT %I %s', c.relname, k.conname, pg_get_constraintdef(k.oid)), k.conname "
            "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
            "WHERE k.contype = 'f' AND c.relnamespace = 'public'::regnamespace ORDER BY k.oid")))
        fail(dbengine::errorText(references.lastError()));
    QStringList drops;
    QList<Reference> dropped;
    while (references.next()) {
        drops << references.value(1).toString();
        dropped << Reference{references.value(0).toString(), references.value(3).toString(), references.value(2).toString()};
    }
    for (const QString& drop : std::as_const(drops))
        schema::runStatement(db, drop);
    return dropped;
}

// Rows load fastest into tables without their references (as pg_restore loads them): each is
// made again after the rows and checks them all at once, instead of row by row.
void loadDumpedRows(QSqlDatabase& db, PGconn* conn, const DumpedBackup& backup)
{
    QStringList tables = backup.tables.keys();
    tables.removeOne(schema::kMarkerTable);   // the new schema carries its own
    const QList<Reference> references = dropReferences(db);
    {
        CopySink copy(conn, backup);
        streamDumpedRows(backup, backup.dataEntries, tables, copy);
        copy.requireAllLoaded(tables);
    }
    for (const Reference& reference : references) {
        QSqlQuery again(db);
        if (!again.exec(reference.statement))
            failRowsRefused(backup, reference.table,
                            {again.lastError().nativeErrorCode(), messagetext::shortenedOutsideText(again.lastError().databaseText()),
                             QString(), reference.constraint});
    }
}

// Each counter of the current schema goes on after the dump's own, the highest restored id and
// what the live data had given out (dbengine::continueCounters); one the program cannot continue
// refuses the backup.
void continueCounters(QSqlDatabase& db, const DumpedBackup& backup, const dbengine::CountersGivenOut& givenOut)
{
    dbengine::OwnCounters own;
    for (auto counter = backup.counters.cbegin(); counter != backup.counters.cend(); ++counter)
        own.insert(counter.key(), {counter.value(), schema::sequenceCounterColumn(backup.counterNames.value(counter.key()))});
    if (const QString why = dbengine::continueCounters(db, own, givenOut, kEngineSource); !why.isEmpty())
        failDamaged(backup.file, why);
}

// The dump's own definitions of its sequences and of the tables' columns, read through
// pg_restore, never run.
QString dumpedDefinitions(const DumpedBackup& backup, const QString& listing, const QStringList& tables)
{
    const QByteArray definitions = pgdump::entriesOf(pgdump::listedEntries(listing, QStringLiteral("TABLE"), tables), tables)
                                   + pgdump::allEntries(listing, QStringLiteral("SEQUENCE"))
                                   + pgdump::allEntries(listing, QStringLiteral("SEQUENCE OWNED BY"));
    if (definitions.isEmpty())
        return {};
    QTemporaryFile list;
    if (!list.open() || list.write(definitions) != definitions.size() || !list.flush())
        fail(QStringLiteral("Soubor %1 nelze vytvořit.").arg(list.fileName()));
    const ToolResult r = runTool(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--schema-only"), QStringLiteral("--use-list=") + list.fileName(), QStringLiteral("--file=-")},
                                 backup.archive.get(), {}, restoreReadStalled(backup.file));
    if (r.exitCode != 0)
        failDamaged(backup.file, toolFailure(QStringLiteral("pg_restore"), r));
    return QString::fromUtf8(r.output);
}

// The sequences that count the ids of the version's keys, by the dump's definitions, each with its
// table. A key whose sequence the dump does not define has no counter of the dump's own.
QMap<QString, QString> dumpedCounters(const DumpedBackup& backup, const QString& definitions)
{
    QSet<QString> keys;
    for (const schema::IdKey& key : schema::idKeysOfVersion(backup.version))
        keys.insert(key.table + u'.' + key.column);
    QMap<QString, QString> sequences;
    for (const pgdump::SequenceOwner& owner : pgdump::sequenceOwners(definitions))
        if (keys.contains(owner.table + u'.' + owner.column))
            sequences.insert(owner.sequence, owner.table);
    return sequences;
}

// A dump is the whole of the program's data: every table it lists has its rows in it, and every
// counter of the version's keys it defines its value (pg_dump --exclude-table-data leaves them out).
void requireAllData(const DumpedBackup& backup, const QString& listing, const QStringList& tables,
                    const QMap<QString, QString>& sequences)
{
    const QMultiMap<QString, QByteArray> data = pgdump::listedEntries(listing, QStringLiteral("TABLE DATA"), tables);
    const QMultiMap<QString, QByteArray> counters = pgdump::listedEntries(listing, QStringLiteral("SEQUENCE SET"), sequences.keys());
    QStringList missing;
    for (const QString& table : tables)
        if (!data.contains(table))
            missing << table;
    for (auto sequence = sequences.cbegin(); sequence != sequences.cend(); ++sequence)
        if (!counters.contains(sequence.key()))
            missing << QStringLiteral("čítač %1 (%2)").arg(messagetext::shortenedOutsideText(sequence.key()), sequence.value());
    if (!missing.isEmpty())
        throw RefusedBackup(QStringLiteral("Záloha %1 neobsahuje všechna data programu Revize, chybí data: %2.")
                                .arg(backup.file, messagetext::firstFewAndMore(missing)));
}

// pg_restore's own refusal of the archive's format: one made by a newer pg_dump than it knows.
void refuseUnknownFormat(const DumpedBackup& backup, const ToolResult& list)
{
    if (!list.errors.contains(QLatin1String("unsupported version")))
        return;
    QByteArray version;
    if (backup.archive->seek(5))
        version = backup.archive->read(3);
    const QString format = version.size() == 3 ? QStringLiteral(" (formát %1.%2)").arg(int(quint8(version.at(0)))).arg(int(quint8(version.at(1))))
                                               : QString();
    throw RefusedBackup(QStringLiteral("Zálohu %1 vytvořila novější verze programu pg_dump%2, než jakou umí přečíst "
                                       "nainstalovaný program pg_restore.")
                            .arg(backup.file, format));
}

}  // namespace

LockedOut::LockedOut()
    : RuntimeError(kFailed,
                   QStringLiteral("Databázi právě používají jiní uživatelé, nelze ji uzamknout. Obnovu lze provést, "
                                  "až budou všechny ostatní programy Revize ukončeny."),
                   kEngineSource)
{
}

void runWaitingStatement(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return;
    const QString state = query.lastError().nativeErrorCode();
    if (state == QLatin1String(kLockNotAvailable) || state == QLatin1String(kDeadlockDetected))
        throw LockedOut();
    fail(QStringLiteral("%1\n%2").arg(dbengine::errorText(query.lastError()), statement));
}

DumpedRowsReader::DumpedRowsReader(const QStringList& tables, const QString& file, DumpedRowsSink& sink,
                                   const QMap<QString, QString>& sequences)
    : tables_(tables), sequences_(sequences), file_(file), sink_(sink)
{
}

void DumpedRowsReader::read(QByteArrayView piece)
{
    if (!partial_.isEmpty()) {
        const qsizetype lineBreak = piece.indexOf('\n');
        const qsizetype taken = lineBreak < 0 ? piece.size() : lineBreak + 1;
        hold(piece.first(taken));
        piece = piece.sliced(taken);
        if (lineBreak >= 0)
            readLines(std::exchange(partial_, QByteArray()));
    }
    const qsizetype whole = piece.lastIndexOf('\n') + 1;
    readLines(piece.first(whole));
    hold(piece.sliced(whole));
}

// The start of a line until its line break comes; a line longer than the cap is refused
// before it is held.
void DumpedRowsReader::hold(QByteArrayView start)
{
    if (partial_.size() + start.size() > toolOutputCapBytes())
        failLineTooLong();
    partial_.append(start);
    largestHeld_ = qMax(largestHeld_, partial_.size());
}

void DumpedRowsReader::finish()
{
    // A last line without its line break ends a block or is a frame line, never a row.
    if (!partial_.isEmpty()) {
        const QByteArray line = std::exchange(partial_, QByteArray());
        if (table_.isEmpty())
            readFrameLine(line);
        else if (line == "\\.")
            readLines("\\.\n");
    }
    if (!table_.isEmpty())
        refuseRows(file_, table_, QStringLiteral("chybí konec dat"));
    if (!statement_.isEmpty())
        refuseLine(file_, statement_);
}

void DumpedRowsReader::readLines(QByteArrayView lines)
{
    const char* rows = nullptr;   // the row lines not handed on yet
    for (qsizetype start = 0; start < lines.size();) {
        const qsizetype end = lines.indexOf('\n', start);
        if (end + 1 - start > toolOutputCapBytes())
            failLineTooLong();
        const QByteArrayView line = lines.sliced(start, end - start);
        if (table_.isEmpty()) {
            readFrameLine(line);
        } else if (const pgdump::BlockLine kind = pgdump::blockLine(line); kind == pgdump::BlockLine::End) {
            flushRows(rows, line.data());
            rows = nullptr;
            sink_.end(count_);
            table_.clear();
        } else {
            if (kind == pgdump::BlockLine::CarriageReturn)
                refuseRows(file_, table_, QStringLiteral("řádek dat se znakem CR"));
            if (kind == pgdump::BlockLine::EndMarkerStart)
                refuseRows(file_, table_, QStringLiteral("řádek dat začíná „\\.“"));
            ++count_;
            if (!rows)
                rows = line.data();
        }
        start = end + 1;
    }
    flushRows(rows, lines.data() + lines.size());
}

void DumpedRowsReader::readFrameLine(QByteArrayView line)
{
    if (!statement_.isEmpty() || line.startsWith("SELECT pg_catalog.setval(")) {
        if (!statement_.isEmpty())
            statement_ += '\n';
        if (statement_.size() + line.size() > toolOutputCapBytes())
            failLineTooLong();
        statement_ += line;
        if (!pgdump::opensLiteral(QString::fromUtf8(statement_)))
            readSetval(std::exchange(statement_, QByteArray()));
        return;
    }
    if (line.startsWith("INSERT INTO "))
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze programu Revize, její řádky jsou zapsány příkazy INSERT.")
                                .arg(file_));
    if (!line.startsWith("COPY ")) {
        checkFrameLine(line, file_);
        return;
    }
    const std::optional<pgdump::CopyLine> copy = pgdump::copyLine(QString::fromUtf8(line));
    if (!copy || !tables_.contains(copy->table))
        refuseLine(file_, line.toByteArray());
    if (read_.contains(copy->table))
        refuseRows(file_, copy->table, QStringLiteral("více bloků dat"));
    read_.insert(copy->table);
    table_ = copy->table;
    count_ = 0;
    sink_.begin(table_, copy->columns);
}

void DumpedRowsReader::readSetval(const QByteArray& statement)
{
    const std::optional<pgdump::SetvalLine> setval = pgdump::setvalLine(QString::fromUtf8(statement));
    if (!setval || !sequences_.contains(setval->sequence) || countersRead_.contains(setval->sequence))
        refuseLine(file_, statement);
    countersRead_.insert(setval->sequence);
    sink_.counter(sequences_.value(setval->sequence), setval->lastId);
}

void DumpedRowsReader::flushRows(const char* from, const char* to)
{
    if (from && to > from)
        sink_.rows(QByteArrayView(from, to - from));
}

namespace {

// True when pg_restore, reading every block of the archive, meets the file's end before the
// archive's own, or fails inside its last block: a dump cut short, or whose last block another
// file's bytes go on (a copy over another stopped there), whose last rows may read as anything.
bool endsBeforeItsBlocks(const DumpedBackup& backup)
{
    const ToolResult r = runTool(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--data-only"), QStringLiteral("--verbose"), QStringLiteral("--file=/dev/null")},
                                 backup.archive.get(), {}, restoreReadStalled(backup.file));
    if (r.exitCode == 0)
        return false;
    if (r.errors.contains(QLatin1String("could not read from input file: end of file")))
        return true;
    static const QRegularExpression processing(QStringLiteral("^pg_restore: processing data for table \"public\\.(.*)\"$"),
                                               QRegularExpression::MultilineOption);
    QString failedIn;
    for (auto it = processing.globalMatch(r.errors); it.hasNext();)
        failedIn = it.next().captured(1);
    const ToolResult list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list")}, backup.archive.get(), {},
                                    restoreReadStalled(backup.file));
    const QMultiMap<QString, QByteArray> data =
        pgdump::listedEntries(QString::fromUtf8(list.output), QStringLiteral("TABLE DATA"), {failedIn});
    const QStringList lines = QString::fromUtf8(list.output).split(u'\n');
    const auto last = std::find_if(lines.crbegin(), lines.crend(), [](const QString& line) {
        return line.contains(QLatin1String(" TABLE DATA public "));
    });
    return list.exitCode == 0 && !failedIn.isEmpty() && last != lines.crend() && data.contains(failedIn)
           && QString::fromUtf8(data.value(failedIn)).trimmed() == last->trimmed();
}

void checkDumpedBackup(DumpedBackup& backup, DumpCheck checked);

}  // namespace

DumpedBackup readDumpedBackup(const QString& path, const QString& file, DumpCheck checked)
{
    DumpedBackup backup;
    backup.file = file;
    // Opened and its first bytes read through a medium, as the folder of a copy may stop answering.
    backup.medium = std::make_shared<BackupMedium>(restoreReadStalled(file));
    const SystemResult opened = backup.medium->open(path, O_RDONLY);
    const SystemResult head = opened.value < 0 ? opened : backup.medium->read(int(opened.value));
    backup.archive = std::make_shared<QFile>();
    if (head.value < 0 || !backup.medium->piece(head.value).startsWith("PGDMP")
        || !backup.archive->open(int(opened.value), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze.").arg(file));
    // A dump cut short is told as such, whatever its rows read as before the end.
    try {
        checkDumpedBackup(backup, checked);
    } catch (const RefusedBackup&) {
        if (endsBeforeItsBlocks(backup))
            failIncomplete(file);
        throw;
    }
    return backup;
}

namespace {

void checkDumpedBackup(DumpedBackup& backup, DumpCheck checked)
{
    const QString& file = backup.file;
    const ToolResult list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list")}, backup.archive.get(), {},
                                   restoreReadStalled(file));
    if (list.exitCode != 0) {
        refuseUnknownFormat(backup, list);
        failDamaged(file, toolFailure(QStringLiteral("pg_restore"), list));
    }
    const QString listing = QString::fromUtf8(list.output);
    const QMultiMap<QString, QByteArray> entries = pgdump::listedEntries(listing, QStringLiteral("TABLE DATA"));
    backup.version = dumpedSchemaVersionOf(backup, entries);
    QStringList missing;
    QStringList extra;
    if (backup.version > 0 && backup.version <= schema::schemaVersion()) {
        const schema::TableColumns expected = schema::tablesOfVersion(backup.version);
        const QMultiMap<QString, QByteArray> listed = pgdump::listedEntries(listing, QStringLiteral("TABLE"));
        QStringList present;
        for (const QString& table : schema::tableLoadOrder(backup.version))
            if (listed.contains(table))
                present << table;
        for (const QString& table : listed.uniqueKeys())
            if (!expected.contains(table))
                extra << table;
        const QString definitions = dumpedDefinitions(backup, listing, present);
        const QMap<QString, QString> sequences = dumpedCounters(backup, definitions);
        for (auto it = sequences.cbegin(); it != sequences.cend(); ++it)
            backup.counterNames.insert(it.value(), it.key());
        backup.columnTypes = pgdump::columnTypes(definitions);
        requireAllData(backup, listing, present, sequences);
        CheckSink check(backup, checked);
        streamDumpedRows(backup,
                         pgdump::entriesOf(entries, present)
                             + pgdump::entriesOf(pgdump::listedEntries(listing, QStringLiteral("SEQUENCE SET"), sequences.keys()),
                                                 sequences.keys()),
                         present, check, sequences);
        schema::TableColumns found;
        for (const QString& table : std::as_const(present)) {
            // A table without rows has no block that names its columns.
            const auto rows = backup.tables.constFind(table);
            const QSet<QString> columns = rows == backup.tables.cend() ? expected.value(table) : columnSet(rows->columns);
            found.insert(table, columns);
            extra << unknownColumns(table, columns, expected.value(table));
        }
        missing = schema::missingTablesAndColumns(expected, found);
        extra.sort();
        if (missing.isEmpty() && extra.isEmpty() && checked == DumpCheck::Values)
            requireCountersThatFit(backup, check);
        present.removeOne(schema::kMarkerTable);   // the new schema carries its own
        backup.dataEntries = pgdump::entriesOf(entries, present);
    }
    checkSchemaOf(file, backup.version > 0, backup.version, missing, extra);
}

}  // namespace

void verifyPostgresBackup(const QString& file) { readDumpedBackup(file, file, DumpCheck::Form); }

dbengine::CountersGivenOut liveCountersGivenOut(QSqlDatabase& db)
{
    try {
        return dbengine::countersGivenOut(db, kEngineSource);
    } catch (const dbengine::SqlFailure& e) {
        fail(QStringLiteral("Čítače záznamů nelze přečíst: %1").arg(e.description()));
    }
}

void restoreDumpedRows(QSqlDatabase& db, const DumpedBackup& backup, const dbengine::CountersGivenOut& givenOut)
{
    PGconn* conn = dbengine::postgresHandle(db);
    if (!conn)
        fail(QStringLiteral("Spojení s databází nelze použít k obnově."));
    startFromEmptySchema(db);
    schema::createSchemaOfVersion(db, backup.version);
    loadDumpedRows(db, conn, backup);
    schema::upgradeInTransaction(db);
    continueCounters(db, backup, givenOut);
}

}  // namespace backup
