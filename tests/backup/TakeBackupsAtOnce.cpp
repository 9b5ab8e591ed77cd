// The tests write a backup just before they restore it: the restore takes it at once, as it takes
// one written long ago. The wait for a backup still being written has tests of its own.
#include "backup/files/BackupCopy.h"

namespace {

const bool kTakenAtOnce = [] {
    backup::BackupReadLimits limits = backup::backupReadLimits();
    limits.settleMs = 0;
    backup::setBackupReadLimits(limits);
    return true;
}();

}  // namespace
