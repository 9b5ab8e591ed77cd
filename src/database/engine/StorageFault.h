#pragma once
#include "platform/RuntimeError.h"

#include <QString>
#include <QStringView>

#include <optional>

class QSqlError;

namespace dbengine {

// What the machine refused of a write: no room on the disk, no right to write there, the disk
// failing, no memory left. None of them says anything of the data being written.
enum class StorageFaultKind { NoRoom, NoPermission, DiskError, NoMemory };

// The fault a system error number (errno) stands for; none for any other.
std::optional<StorageFaultKind> systemStorageFault(int error);
// The same for the server's SQLSTATE (disk full, out of memory, an I/O error).
std::optional<StorageFaultKind> serverStorageFault(QStringView state);
// The same for the driver's report of the server (onServer) or of the embedded engine: a state
// such as 53100 is a number too, and no SQLite code.
std::optional<StorageFaultKind> storageFaultOf(const QSqlError& error, bool onServer);
// The same for the errors a tool wrote: the system's own words for the fault, as the tool, run
// in this program's locale, prints them.
std::optional<StorageFaultKind> toolStorageFault(QStringView errors);

// A statement or a write that failed for the machine's sake, the embedded engine's or this
// program's (a file in a folder of this computer) or the server's; description says what failed
// in the words of the engine or of the step that failed.
class StorageFault : public RuntimeError {
public:
    StorageFault(int number, StorageFaultKind kind, const QString& description, const QString& source, bool onServer = false);
    StorageFaultKind kind() const { return kind_; }
    bool onServer() const { return onServer_; }

private:
    StorageFaultKind kind_;
    bool onServer_;
};

// Raises StorageFault when the SQLite result code is a storage fault.
void raiseSqliteStorageFault(int code, int number, const QString& description, const QString& source);

}  // namespace dbengine
