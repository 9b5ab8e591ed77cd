#pragma once
#include <QSqlDatabase>

// The connections inside a transaction that every later statement, procedure call and row
// write on them joins instead of beginning one of their own; whoever began it alone ends it.
namespace dbengine {

bool inJoinedTransaction(const QSqlDatabase& db);

// Marks db's transaction, once begun, as the one to join; endJoining before it ends.
void beginJoining(const QSqlDatabase& db);
void endJoining(const QSqlDatabase& db);

}  // namespace dbengine
