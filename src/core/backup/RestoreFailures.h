#pragma once
#include "platform/RuntimeError.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

// The failures a backup and the restores of both engines share: every one raises a RuntimeError
// numbered kFailed whose description says what went wrong.
namespace backup {

constexpr int kFailed = 3050;

// The source a failure of a backup or a restore names in the error log.
inline const QString kFailureSource = QStringLiteral("frmZaloha");

// RuntimeError(kFailed, why).
[[noreturn]] void fail(const QString& why);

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

[[noreturn]] void failDamaged(const QString& file, const QString& why);   // DamagedBackup

// Refuses a backup file that is not ours, comes from a newer version, lacks tables or columns
// ("table", "table.column") of its own version, or holds columns beyond them (extra), with RefusedBackup.
void checkSchemaOf(const QString& file, bool ours, int version, const QStringList& missing, const QStringList& extra);

// A restore compares what its check read of a backup with what its load read by this digest.
inline constexpr auto kBackupDigest = QCryptographicHash::Blake2b_256;

// Refuses file, which read otherwise for the load than for the check.
[[noreturn]] void failChangedSinceCheck(const QString& file);

}  // namespace backup
