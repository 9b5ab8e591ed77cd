#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Rows of a database of our schema that the program cannot hold, on either engine: a restore
// checks a backup's rows with it, the set-up tool the rows it moves.
namespace backup {

// Why the program cannot hold the rows of tables in db, empty when it can. On the embedded
// engine an INTEGER column holds nothing but whole numbers within an int (or NULL), a key or
// reference column no number beyond an int; on both engines no table whose ids the database
// gives out (schema::idKeysOfStoredVersion) holds a key below 1, which the program never gives
// out. Raises RuntimeError when db cannot be read.
QString valuesProgramCannotHold(const QSqlDatabase& db, const QStringList& tables);

// The reason for a column holding a number beyond an int.
QString beyondIntReason(const QString& column);

// Why the program cannot continue table's counter after rows that came in with their own counter
// at ownCounter (column names it) and their highest id at highestId, empty when it can: the
// counter holds a number beyond an int, or one of them leaves no room for the next id (kHighestId).
QString counterProgramCannotHold(const QString& column, const QString& table, qint64 ownCounter, qint64 highestId);

}  // namespace backup
