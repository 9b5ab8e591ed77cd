#pragma once
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

// The counters that give out the keys of the tables whose ids the database gives out
// (schema::idKeysOfVersion): SQLite's AUTOINCREMENT sequences, the server's identity sequences.
// When rows come in from elsewhere (a backup, a transfer's source), each counter of the current
// schema goes on after the counter that came with the rows, after the highest id among the rows
// and after what the live data had given out, so that no id is given out twice (photo files are
// named by their row's id). A counter further on stays, unless it is beyond
// schema::kLastProgramId, where the program never gave out an id; on SQLite a counter is left as
// one row of an integer, the one row SQLite itself reads. The program cannot continue a counter
// that came with the rows beyond an int, nor one whose rows leave no room for a next id
// (schema::counterProgramCannotHold): such a refusal writes nothing.
namespace dbengine {

// The counters that came with the rows, by table: the last id each had given out, and how a
// refusal names it (schema::sqliteCounterColumn, schema::sequenceCounterColumn).
struct OwnCounter {
    qint64 lastId = 0;
    QString column;
};
using OwnCounters = QMap<QString, OwnCounter>;

// What the live data's counters had given out, by table: the highest of a counter up to
// kLastProgramId and the highest id of its table up to kLastProgramId (at kLastProgramId the table
// has no free id left); a counter missing, no whole number, set back below its rows or beyond
// kLastProgramId was never all the program gave out.
using CountersGivenOut = QMap<QString, qint64>;

// --- The server's restore: the backup's rows replace the live data's in place

// What live's counters have given out, read before its rows are replaced. A statement the
// database refuses raises SqlFailure with source.
CountersGivenOut countersGivenOut(const QSqlDatabase& live, const QString& source);

// Each counter on db, whose rows came in, goes on after own, the highest id of its table on db
// and givenOut: the refusal, and nothing written, when the program cannot continue one; empty
// when they were written. SqlFailure with source as above.
[[nodiscard]] QString continueCounters(const QSqlDatabase& db, const OwnCounters& own, const CountersGivenOut& givenOut,
                                       const QString& source);

// --- The embedded restore: the backup's rows in a file of their own beside the live file

// How continuing a restored file's counters ended: why the program cannot continue one (nothing
// written), empty when they were written; the handle that refused a reading or a writing (its
// error says why), nullptr when none did.
struct FileCountersOutcome {
    QString refusal;
    sqlite3* refusedBy = nullptr;
};

// Each counter of the restored file goes on after own, the highest id of its table there and what
// the live file's counters have given out, each file on its own handle.
[[nodiscard]] FileCountersOutcome continueCounters(sqlite3* restored, const OwnCounters& own, sqlite3* live);

// --- The transfer: a source database's rows replace the target's

// Replaces target's rows by source's in the transaction target has open (copyRows copies them with
// their ids) and commits it; each counter of target goes on after source's own as it stands, the
// highest id copied and what target had given out before. Returns the refusal when the program
// cannot continue one of source's counters, found before anything is copied, the transaction
// rolled back; empty when the rows were committed. On any failure the transaction is rolled back,
// the server's counters are put back as they were (a sequence's setval is no part of a
// transaction) and the failure is raised again; a statement either database refuses raises
// SqlFailure with sourceName.
[[nodiscard]] QString commitCopyWithCounters(const QSqlDatabase& source, QSqlDatabase& target,
                                             const std::function<void()>& copyRows, const QString& sourceName);

}  // namespace dbengine
