#pragma once
#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Restore from a custom-format dump on the server: the program makes the schema of the
// dump's version itself and takes nothing from the dump but rows, read through pg_restore.
// Nothing else of the dump is ever executed.
namespace backup {

// A run of pg_dump or pg_restore with an argument list, never through a shell.
struct ToolResult {
    int exitCode = -1;
    QByteArray output;
    QString errors;
};
ToolResult runTool(const QString& name, const QStringList& args);

// What a run may write (output and errors together) before it is stopped and refused: the
// rows of a restore are held in memory until they are loaded.
inline constexpr qint64 kToolOutputCapBytes = qint64(1) << 30;
void setToolOutputCapBytes(qint64 bytes);   // tests: a smaller cap

// One table's rows as `pg_restore --data-only` writes them: the columns its COPY names and
// the lines in the copy's text form, each ending in a line break.
struct DumpedRows {
    QStringList columns;
    QByteArray lines;
};

using DumpedTables = QMap<QString, DumpedRows>;

// Reads the output of `pg_restore --data-only` for some tables strictly: the settings,
// comments and \restrict lines pg_restore writes, and at most one COPY block of each
// public.<table> with distinct columns, ended by "\.", all in UTF-8. Anything else refuses
// the dump (RuntimeError(kFailed) naming file). A table without a block has no rows.
DumpedTables parseDumpedRows(const QByteArray& output, const QStringList& tables, const QString& file);

// A custom-format dump read once for a restore: the version its marker names and the rows of
// that version's tables.
struct DumpedBackup {
    int version = 0;
    DumpedTables rows;
};

// Reads file as a dump of our schema: a marker of a version this program knows, every table
// and column of that version and no column beyond them. Anything else is refused with
// checkSchemaOf's messages or as damaged (RuntimeError(kFailed)).
DumpedBackup readDumpedBackup(const QString& file);

// The last id each identity column ("table.column") of the public schema has given out, read
// in db's transaction; RuntimeError when one cannot be read.
using IdentitiesGivenOut = QMap<QString, qint64>;
IdentitiesGivenOut identitiesGivenOut(QSqlDatabase& db);

// Replaces the public schema of the database db is connected to by the dump's rows, in the
// transaction db has open: an empty public schema with the usual grants, the schema of its
// version, the rows of its tables parents first with their ids, the upgrade steps, identity
// sequences continued after the highest of the restored ids and of givenOut, so that no id is
// handed out again. Other schemas stay as they are. On a failure (RuntimeError) the caller
// rolls the transaction back.
void restoreDumpedRows(QSqlDatabase& db, const DumpedBackup& backup, const IdentitiesGivenOut& givenOut);

}  // namespace backup
