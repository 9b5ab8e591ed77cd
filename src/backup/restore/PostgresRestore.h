#pragma once
#include "backup/files/BackupMedium.h"
#include "database/connection/Counters.h"
#include "platform/RuntimeError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

// Restore from a custom-format dump on the server: the program makes the schema of the
// dump's version itself and takes nothing from the dump but rows, read through pg_restore.
// Nothing else of the dump is ever executed.
namespace backup {

// Other sessions held a server restore up past the lock wait of its transaction, or into a
// deadlock that the server broke by cancelling the restore's statement. The data stay as they were.
class LockedOut : public RuntimeError {
public:
    LockedOut();
};

// Runs a statement of a restore's transaction that waits for other sessions' locks: LockedOut
// when they hold it up, RuntimeError(kFailed) with the server's reason on any other refusal.
void runWaitingStatement(QSqlDatabase& db, const QString& statement);

// What a DumpedRowsReader hands on: each block of rows as it is read.
class DumpedRowsSink {
public:
    virtual ~DumpedRowsSink() = default;
    // A block of public.<table> with the columns its COPY names.
    virtual void begin(const QString& table, const QStringList& columns) = 0;
    // Checked lines of the block in the copy's text form, each ending in a line break.
    virtual void rows(QByteArrayView lines) = 0;
    // The block's end line "\." after count rows.
    virtual void end(qint64 count) = 0;
    // The counter of table's identity column, as the dump sets it: lastId given out.
    virtual void counter(const QString& table, qint64 lastId)
    {
        Q_UNUSED(table);
        Q_UNUSED(lastId);
    }
};

// Reads the output of `pg_restore --data-only` for some tables strictly, in pieces of any size
// as they come: the settings, comments and \restrict lines pg_restore writes, at most one
// COPY block of each public.<table> with distinct columns, ended by the line "\.", and at most
// one statement "SELECT pg_catalog.setval('public.<sequence>', <whole number>, true|false);" of each
// of sequences (each named with its table; a line break in the name goes on on the next line), all
// in UTF-8. Rows written as INSERT statements refuse the dump as none of the program's. A row line holding a carriage return
// or starting with "\." is no row the server would read alike. Anything else refuses the dump
// (RuntimeError(kFailed) naming file). A table without a block has no rows.
class DumpedRowsReader {
public:
    DumpedRowsReader(const QStringList& tables, const QString& file, DumpedRowsSink& sink,
                     const QMap<QString, QString>& sequences = {});
    void read(QByteArrayView piece);
    void finish();   // the output has ended
    // The longest start of a line held at once, the one held now included.
    qsizetype largestHeld() const { return qMax(largestHeld_, partial_.size()); }

private:
    void hold(QByteArrayView start);
    void readLines(QByteArrayView lines);   // whole lines
    void readFrameLine(QByteArrayView line);
    void readSetval(const QByteArray& statement);
    void flushRows(const char* from, const char* to);

    QStringList tables_;
    QMap<QString, QString> sequences_;
    QString file_;
    DumpedRowsSink& sink_;
    QByteArray partial_;   // a line without its line break yet
    QByteArray statement_;   // the lines of a setval whose literal goes on
    qsizetype largestHeld_ = 0;
    QSet<QString> read_;   // tables whose block was read
    QSet<QString> countersRead_;   // sequences whose counter was read
    QString table_;        // the block being read, empty outside one
    qint64 count_ = 0;
};

// One table's block of rows as the check read it.
struct DumpedTable {
    QStringList columns;
    qint64 rows = 0;
    QByteArray digest;   // of the rows' bytes: the load must read the same
};

// A custom-format dump checked for a restore: the version its marker names, the blocks of that
// version's tables, the counters it sets for their identity columns and the list that has
// pg_restore write the rows parents first. The file stays open, so that the rows are loaded
// from the very file that was checked.
struct DumpedBackup {
    QString file;   // named in the refusals
    std::shared_ptr<BackupMedium> medium;   // opened the archive and holds it open
    std::shared_ptr<QFile> archive;
    int version = 0;
    QByteArray dataEntries;   // pg_restore's list of the TABLE DATA entries, in load order
    QMap<QString, DumpedTable> tables;
    QMap<QString, qint64> counters;   // the last id each table's counter had given out
    QMap<QString, QString> counterNames;   // each table's counter: the dump's sequence
    QMap<QString, QMap<QString, QString>> columnTypes;   // each table's columns' types in the dump
};

// What readDumpedBackup holds a dump's rows to: their form alone (a backup, which keeps the data
// as they are), or also the program's rule for values, keys and counters (a restore).
enum class DumpCheck { Form, Values };

// Reads path (file, or a copy of it) as a dump of our schema, streaming its rows and keeping none
// of them: a marker of a version this program knows, every table and column of that version and
// no table or column beyond them, the rows of every table and the value of every counter of that
// version's keys the dump defines, rows as the reader takes them, and the counters of that
// version's identity columns; with DumpCheck::Values every value by its column's rule
// (schema::RowRules), read by the column's type in the dump (schema::storedServerCopyField),
// every key one the database could have given out, and every counter one the program can continue.
// An archive of a pg_dump newer than pg_restore is told so. Nothing of the dump is executed. Anything else is refused
// naming file, with checkSchemaOf's messages or as damaged or no backup (RefusedBackup), or
// RuntimeError(kFailed) when the tools fail to run.
DumpedBackup readDumpedBackup(const QString& path, const QString& file, DumpCheck check = DumpCheck::Values);

// Refuses file unless readDumpedBackup takes it: a custom-format dump of our schema.
void verifyPostgresBackup(const QString& file);

// What the counter of each table whose ids the database gives out had given out
// (dbengine::countersGivenOut), by table, read in db's transaction; RuntimeError when one cannot
// be read.
dbengine::CountersGivenOut liveCountersGivenOut(QSqlDatabase& db);

// Replaces the public schema of the database db is connected to by the dump's rows, in the
// transaction db has open: an empty public schema with the usual grants, the schema of its
// version, the rows of its tables parents first with their ids, streamed from pg_restore into
// the server's COPY, each table's count as the server took it checked against the reader's and
// the check's, its rows against the check's digest, the references among the tables made again
// over the rows, the upgrade steps, each counter continued after the dump's own, the highest
// restored id and givenOut, so that no id is handed out again. Rules of the schema the rows break
// (schema::serverRefusalReason) and counters it cannot continue (counterProgramCannotHold) refuse
// the backup. Other schemas stay as they are. On a failure (RuntimeError) the caller rolls the
// transaction back.
void restoreDumpedRows(QSqlDatabase& db, const DumpedBackup& backup, const dbengine::CountersGivenOut& givenOut);

}  // namespace backup
