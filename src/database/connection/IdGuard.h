#pragma once
#include <QSqlDatabase>
#include <QSqlError>

// The program holds ids in int: its last id is schema::kLastProgramId.
namespace dbengine {

// SQLite would hand out ids beyond schema::kLastProgramId: on this connection an insert that gets
// one in a table whose ids the database gives out (those of the version its marker names) is
// refused with noFreeIdMessage (SqlFailure) and stores nothing (temporary triggers, no part of the
// file). The server's sequences end at kLastProgramId by themselves. The error when it failed,
// a marker that could not be read among them (another program's lock: a busy error).
[[nodiscard]] QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db);

}  // namespace dbengine
