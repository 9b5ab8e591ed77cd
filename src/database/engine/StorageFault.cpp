/*
 * Sorts storage failures into four kinds (no room, no permission, disk error, no memory) from four
 * sources: SQLite result codes, errno values, server SQLSTATE codes, and an outside tool's error
 * text. storageFaultOf reads the code a QSqlError carries: an SQLSTATE on the server, a decimal
 * SQLite code otherwise. raiseSqliteStorageFault throws only for a code that has a kind and
 * otherwise returns, leaving the caller to raise its own error.
 */
#include "StorageFault.h"

#include <QSqlError>

#include <cerrno>
#include <cstring>

#include <sqlite3.h>

namespace dbengine {

namespace {

// The fault an SQLite result code (primary or extended) stands for; none for any other code.
std::optional<StorageFaultKind> sqliteStorageFault(int code)
{
    // Masking maps extended codes to primary ones, e.g. SQLITE_IOERR_WRITE (778) masks to
    // SQLITE_IOERR (10).
    switch (code & 0xff) {
    case SQLITE_FULL:
        return StorageFaultKind::NoRoom;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return StorageFaultKind::NoPermission;
    case SQLITE_IOERR:
        return StorageFaultKind::DiskError;
    case SQLITE_NOMEM:
        return StorageFaultKind::NoMemory;
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<StorageFaultKind> systemStorageFault(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return StorageFaultKind::NoRoom;
    case EACCES:
    case EPERM:
    case EROFS:
        return StorageFaultKind::NoPermission;
    case EIO:
        return StorageFaultKind::DiskError;
    case ENOMEM:
        return StorageFaultKind::NoMemory;
    default:
        return std::nullopt;
    }
}

std::optional<StorageFaultKind> serverStorageFault(QStringView state)
{
    // Class 53: insufficient resources; 58030: an I/O error.
    if (state == u"53100")
        return StorageFaultKind::NoRoom;
    if (state == u"53200")
        return StorageFaultKind::NoMemory;
    if (state == u"58030")
        return StorageFaultKind::DiskError;
    return std::nullopt;
}

std::optional<StorageFaultKind> storageFaultOf(const QSqlError& error, bool onServer)
{
    const QString code = error.nativeErrorCode();
    if (onServer)
        return serverStorageFault(code);
    bool number = false;
    // A code that is not a number, an empty one included, has no kind.
    const int sqliteCode = code.toInt(&number);
    return number ? sqliteStorageFault(sqliteCode) : std::nullopt;
}

std::optional<StorageFaultKind> toolStorageFault(QStringView errors)
{
    // Each errno's strerror text is searched for in the tool's output, and the first found in this
    // order wins. ENOMEM is not searched for.
    for (const int error : {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, EIO}) {
        if (errors.contains(QString::fromLocal8Bit(std::strerror(error))))
            return systemStorageFault(error);
    }
    return std::nullopt;
}

StorageFault::StorageFault(int number, StorageFaultKind kind, const QString& description, const QString& source, bool onServer)
    : RuntimeError(number, description, source), kind_(kind), onServer_(onServer)
{
}

void raiseSqliteStorageFault(int code, int number, const QString& description, const QString& source)
{
    if (const std::optional<StorageFaultKind> fault = sqliteStorageFault(code))
        throw StorageFault(number, *fault, description, source);
}

}  // namespace dbengine
