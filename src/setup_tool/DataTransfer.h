#pragma once
#include <QSqlDatabase>
#include <QString>

// Moving a firm's data between the embedded file and a PostgreSQL server.
namespace kalmiset {

enum class TransferDirection { ToServer, FromServer };

// Copies every row of source into target, which holds our schema of the same version and no
// operators: in one transaction on target its rows are replaced table by table, every id kept,
// the id counters set past the copied ids, and the row counts of each table compared before
// the commit. Raises RuntimeError with the reason and leaves target unchanged on any failure.
void copyDatabase(const QSqlDatabase& source, QSqlDatabase& target);

// "Kalmiset PREVOD" (and "PREVOD ZPET"): the databases named by Revize.ini, opened live.
// Reports the result with a message and, on a failure, in the error log; false on a failure.
bool PrevodDat(TransferDirection direction);

}  // namespace kalmiset
