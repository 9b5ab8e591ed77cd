#pragma once
#include "database/engine/Connection.h"
#include "platform/RuntimeError.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>

// Backup and restore of the database revize, shared by both programs. Every failure raises a
// RuntimeError whose description says what went wrong: backup::kFailed, or the refusal of the
// server connection a backup holds (errors::databaseInUse while a restore runs). A failed
// restore leaves the current data unchanged unless it raises FailedAfterReplacement.
namespace backup {

constexpr int kFailed = 3050;
inline constexpr char kBackupFileName[] = "revize.dat";

struct Target {
    dbengine::ConnectionSettings settings;
    // PostgreSQL: the program's own connection, whose session does not count as another user.
    QString ownConnectionName;
};

// The live database as Revize.ini names it (ServerName default "(local)", Database default "revize").
Target targetFromIni();

QString backupFilePath(const QString& folder);   // folder + "/revize.dat"

// Writes folder/revize.dat: a verified copy of the live database, put in place by a rename.
// On the server it holds a program's connection meanwhile, so that no restore runs during it.
void backupDatabase(const Target& target, const QString& folder);

// Restores the live database from folder/revize.dat after a safety copy of the current data.
// Returns the path of the safety copy: a new file each time, never overwritten or removed.
// SQLite: beside the data file; PostgreSQL: in the backup folder. A failure once the rows are
// replaced raises FailedAfterReplacement; the program's own connection is open again after it
// unless it could not be opened.
QString restoreDatabase(const Target& target, const QString& folder);

// A restore that failed after the live rows were replaced by the backup's.
class FailedAfterReplacement : public RuntimeError {
public:
    FailedAfterReplacement(const QString& why, QString safetyCopy);
    const QString& safetyCopy() const { return safetyCopy_; }

private:
    QString safetyCopy_;
};

// A backup file refused for what it holds: damaged, no backup, not one of this program's.
class RefusedBackup : public RuntimeError {
public:
    explicit RefusedBackup(const QString& why);
};

// A backup whose content the program or the server refuses: "Záloha <file> je poškozená: <why>".
class DamagedBackup : public RefusedBackup {
public:
    DamagedBackup(const QString& file, const QString& why);
};

// Name stems of the safety copies ("<data file>.pred_obnovou_<time>", "revize_pred_obnovou_<time>.dat").
inline constexpr char kSafetyCopyStem[] = "pred_obnovou";

// Every scratch file of ours (".<stem>.<uuid>.tmp") that a killed backup or restore left in the
// folders and no writer holds, whatever its age: at start-up (the data file's folder, the backup
// folder) and before each backup and restore in the folders it writes to.
void removeAbandonedScratchFiles(const QStringList& folders);

// Refuses a backup file that is not ours, comes from a newer version, lacks tables or columns
// ("table", "table.column") of its own version, or holds columns beyond them (extra), with RefusedBackup.
void checkSchemaOf(const QString& file, bool ours, int version, const QStringList& missing, const QStringList& extra);

// The program holds ids in int: the highest id a backup's or a transfer's source table may hold
// or have given out, which leaves room for the table's next id (counterProgramCannotHold). The
// live data's counters are not held to it.
inline constexpr qint64 kHighestId = INT_MAX - 1;

// A restore compares what its check read of a backup with what its load read by this digest.
inline constexpr auto kBackupDigest = QCryptographicHash::Blake2b_256;

// Refuses file, which read otherwise for the load than for the check.
[[noreturn]] void failChangedSinceCheck(const QString& file);

// SQLite pieces, public for the tests.
void sqliteOnlineCopy(const QString& fromFile, const QString& toFile, bool createTarget);
void verifySqliteBackup(const QString& file);        // a sound database file with a schema of ours

// PostgreSQL pieces.
void verifyPostgresBackup(const QString& file);     // a custom-format dump of our schema

// Tests: runs in a restore once it holds the database alone (after the server's check for other
// sessions, or the embedded file's exclusive hold), before the safety copy.
void setBeforeSafetyCopyHook(std::function<void()> hook);

}  // namespace backup
