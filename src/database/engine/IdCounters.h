#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <climits>
#include <optional>

// The counters that hand out the ids (key "id") of our tables: SQLite's AUTOINCREMENT
// sequences, the server's identity sequences. The program holds ids in int.
namespace dbengine {

inline constexpr qint64 kLastProgramId = INT_MAX;

// SQLite would hand out ids beyond kLastProgramId: on this connection an insert that gets one
// in a table whose ids the database gives out (those of the version its marker names) is
// refused with data::noFreeIdMessage and stores nothing (temporary triggers, no part of the
// file). The server's sequences end at kLastProgramId by themselves. The error when it failed.
[[nodiscard]] QSqlError refuseIdsBeyondTheProgram(const QSqlDatabase& db);

// The last id table's counter has handed out, 0 when none; nullopt when table has no counter.
// Raises SqlFailure when the counter cannot be read.
std::optional<qint64> lastIdHandedOut(const QSqlDatabase& db, const QString& table, const QString& source);

// The next id of table's counter follows lastId at the earliest; a counter further on stays.
void handOutAfter(const QSqlDatabase& db, const QString& table, qint64 lastId, const QString& source);

}  // namespace dbengine
