#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The rows of a database of our schema held to the program's rule for values (HeldValues.h).
namespace schema {

// Why the program cannot hold the rows of tables in db, empty when it can. On both engines the
// columns the version's schema declares INTEGER hold values by heldInteger (on the server those of
// another type than integer or smallint: these hold a whole number within an int by their type),
// on the embedded engine also the tables' counters; and no table whose ids the database gives
// out (schema::idKeysOfStoredVersion) holds a key below 1, which the program never gives out,
// each key read by heldInteger. Raises RuntimeError when db cannot be read.
QString valuesProgramCannotHold(const QSqlDatabase& db, const QStringList& tables);

}  // namespace schema
