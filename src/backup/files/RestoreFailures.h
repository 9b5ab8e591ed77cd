#pragma once
#include "database/engine/StorageFault.h"
#include "database/schema/OutsideChecks.h"
#include "platform/RuntimeError.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

// The failures a backup and the restores of both engines share: every one raises a RuntimeError
// numbered kFailed whose description says what went wrong.
namespace backup {

constexpr int kFailed = 3050;

// The source a failure of a backup or a restore names: the engine, whichever window runs it.
inline const QString kEngineSource = QStringLiteral("backup");

// Name stems of the safety copies ("<data file>.pred_obnovou_<time>", "revize_pred_obnovou_<time>.dat").
inline constexpr char kSafetyCopyStem[] = "pred_obnovou";

// RuntimeError(kFailed, why).
[[noreturn]] void fail(const QString& why);

// A backup file refused for what it holds: damaged, no backup, not one of this program's.
class RefusedBackup : public RuntimeError {
public:
    explicit RefusedBackup(const QString& why);
};

// A backup whose content the program or the server refuses: "Záloha <file> je poškozená: <why>".
// engineText, when given, is the engine's own words for the error log.
class DamagedBackup : public RefusedBackup {
public:
    DamagedBackup(const QString& file, const QString& why, QString engineText = {});
    const QString& engineText() const { return engineText_; }

private:
    QString engineText_;
};

[[noreturn]] void failDamaged(const QString& file, const QString& why, const QString& engineText = {});   // DamagedBackup

// A restore that failed once the safety copy was written, the data unchanged, for another reason
// than the backup's refusal: the safety copy stays.
class FailedWithSafetyCopy : public RuntimeError {
public:
    FailedWithSafetyCopy(const QString& why, QString safetyCopy);
    const QString& safetyCopy() const { return safetyCopy_; }

private:
    QString safetyCopy_;
};

// A restore that failed after the live rows were replaced by the backup's.
class FailedAfterReplacement : public RuntimeError {
public:
    FailedAfterReplacement(const QString& why, QString safetyCopy);
    const QString& safetyCopy() const { return safetyCopy_; }

private:
    QString safetyCopy_;
};

// A rule of the program's schema that rows of a backup break, told as every outside database's.
using schema::BrokenRule;
using schema::brokenRuleReason;

// A write of the program's own files that the machine refused: a refusal with kFailed that says
// what failed with the folder (or the server), never a fault of the backup. A restore names
// backupFile, when given, as untouched. A file that could not be opened in a folder that can be
// written is no refusal of the folder: the fault's own description tells it.
QString storageFailureText(const dbengine::StorageFault& fault, const QString& folder, const QString& backupFile = {});
[[noreturn]] void failStorage(const dbengine::StorageFault& fault, const QString& folder, const QString& backupFile = {});

// A restore's failStorage, folder being where it writes its safety copy: a disk without room also
// names the newest safety copy in folder, which an earlier restore left there and which now takes
// that room. A backup folder (the server's restores) that cannot be written is told as the place
// the safety copy could not go, with the way out: the backup restores from a folder that can be.
[[noreturn]] void failRestoreStorage(const dbengine::StorageFault& fault, const QString& folder, const QString& backupFile,
                                     bool backupFolder);

// Runs work; a StorageFault that ends it is told by failStorage.
template <typename Work>
auto tellStorageFaults(const QString& folder, const QString& backupFile, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const dbengine::StorageFault& fault) {
        failStorage(fault, folder, backupFile);
    }
}

// Raises a StorageFault for the system error number error (errno) of a write of file when it is
// one, and else fails with "Soubor <file> nelze <verb>: <reason>".
[[noreturn]] void failFileWrite(const QString& file, const QString& verb, int error);

// Fails with message, as a StorageFault when SQLite's result code is the machine's refusal.
[[noreturn]] void failSqlite(int code, const QString& message);

// Refuses a backup file that is not ours, comes from a newer version, lacks tables or columns
// ("table", "table.column") of its own version, or holds tables or columns beyond them (extra), with
// RefusedBackup (schemaMismatchReason).
void checkSchemaOf(const QString& file, bool ours, int version, const QStringList& missing, const QStringList& extra);

// A restore compares what its check read of a backup with what its load read by this digest.
inline constexpr auto kBackupDigest = QCryptographicHash::Blake2b_256;

// Refuses file, which ends before what it holds does: a backup still being copied, or cut short
// (RefusedBackup).
[[noreturn]] void failIncomplete(const QString& file);

// What a read of a restore's backup file that stopped answering is told by.
QString restoreReadStalled(const QString& file);

// What a write into folder that stopped answering is told by, in a restore and in a backup.
QString restoreWriteStalled(const QString& folder);
QString backupWriteStalled(const QString& folder);

// Refuses file, which read otherwise for the load than for the check.
[[noreturn]] void failChangedSinceCheck(const QString& file);

}  // namespace backup
