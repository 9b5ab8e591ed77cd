#pragma once
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Moving a firm's data between the embedded file and a PostgreSQL server.
namespace kalmiset {

enum class TransferDirection { ToServer, FromServer };

// What target holds before the copy: our schema, or nothing (an empty server database, which
// gets the schema in the copy's transaction, so that a failed copy leaves it empty).
enum class TargetSchema { Present, MadeWithTheRows };

// Copies every row of source into target, which holds our schema of the same version and no
// operators, after source's rows are checked as a restore checks a backup's (values the program
// cannot hold refuse the copy before target is touched): in one transaction on target its rows
// are replaced table by table, every id kept, each id counter continued after the copied ids and
// after the ids the source's counter had given out (never lowered), and the row counts of each
// table compared before the commit. Raises RuntimeError with the reason and leaves target
// unchanged on any failure.
void copyDatabase(const QSqlDatabase& source, QSqlDatabase& target, TargetSchema targetSchema = TargetSchema::Present);

// "Kalmiset PREVOD" (and "PREVOD ZPET"): the databases named by Revize.ini, opened live.
// Reports the result with a message and, on a failure, in the error log; false on a failure.
// Back into the file, a missing file is created with the current schema first.
bool PrevodDat(TransferDirection direction);

// The direction of a trimmed command line that begins with "PREVOD": alone it copies towards
// the server, followed by blanks and "ZPET" or "ZPĚT" (any case) back into the file; any
// other word, or more letters run into "PREVOD", is no direction.
std::optional<TransferDirection> transferDirection(const QString& command);

// Runs such a command line: an unknown direction is refused with a message and moves nothing.
// False when nothing was moved.
bool runTransferCommand(const QString& command);

}  // namespace kalmiset
