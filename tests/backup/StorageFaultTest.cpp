// What the machine refuses, sorted from the words each layer reports it in, and what the user
// reads of it; no disk, no database.
#include "backup/files/RestoreFailures.h"
#include "database/engine/StorageFault.h"
#include "platform/RuntimeError.h"

#include <QSqlError>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sqlite3.h>

namespace {

using dbengine::StorageFaultKind;

// None of them exists: a refusal to write here is told as the folder's.
const QString kFolder = QStringLiteral("/neexistuje/revize");
const QString kFile = QStringLiteral("/neexistuje/revize/.obnova.tmp");
const QString kBackupFile = QStringLiteral("/zalohy/revize.dat");
const QString kWhat = QStringLiteral("Kopie databáze selhala");

// Where the refusal comes from, and so how it is reported.
enum class Reporter { Sqlite, System, Server, Tool };

struct RefusalCase {
    const char* name;
    Reporter reporter;
    int code;             // SQLite's result code, or the system's error number (a tool's words for it)
    const char* state;    // the server's SQLSTATE
    std::optional<StorageFaultKind> kind;
    // What the user reads: %1 the folder, %2 the backup, %3 the system's words for the error number.
    const char* told;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

#define REVIZE_UNTOUCHED " Záloha %2 tím není dotčena, obnovu z ní lze zopakovat."
#define REVIZE_NO_ROOM "Na disku se složkou %1 není dost místa." REVIZE_UNTOUCHED
#define REVIZE_NO_PERMISSION "Do složky %1 nelze zapisovat." REVIZE_UNTOUCHED
#define REVIZE_DISK_ERROR "Při zápisu do složky %1 došlo k chybě disku." REVIZE_UNTOUCHED
#define REVIZE_NO_MEMORY "Programu nestačila paměť." REVIZE_UNTOUCHED

const RefusalCase kRefusals[] = {
    {"sqlite_full", Reporter::Sqlite, SQLITE_FULL, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"sqlite_read_only", Reporter::Sqlite, SQLITE_READONLY, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"sqlite_read_only_file_moved", Reporter::Sqlite, SQLITE_READONLY_DBMOVED, "", StorageFaultKind::NoPermission,
     REVIZE_NO_PERMISSION},
    {"sqlite_cannot_open", Reporter::Sqlite, SQLITE_CANTOPEN_ISDIR, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"sqlite_no_access", Reporter::Sqlite, SQLITE_PERM, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"sqlite_read_error", Reporter::Sqlite, SQLITE_IOERR_READ, "", StorageFaultKind::DiskError, REVIZE_DISK_ERROR},
    {"sqlite_sync_error", Reporter::Sqlite, SQLITE_IOERR_FSYNC, "", StorageFaultKind::DiskError, REVIZE_DISK_ERROR},
    {"sqlite_no_memory", Reporter::Sqlite, SQLITE_NOMEM, "", StorageFaultKind::NoMemory, REVIZE_NO_MEMORY},
    // What the file holds, or another program's lock, is no fault of the machine.
    {"sqlite_corrupt", Reporter::Sqlite, SQLITE_CORRUPT, "", std::nullopt, "Kopie databáze selhala"},
    {"sqlite_busy", Reporter::Sqlite, SQLITE_BUSY_SNAPSHOT, "", std::nullopt, "Kopie databáze selhala"},

    {"system_no_space", Reporter::System, ENOSPC, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"system_quota", Reporter::System, EDQUOT, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"system_file_too_large", Reporter::System, EFBIG, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"system_access", Reporter::System, EACCES, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"system_not_permitted", Reporter::System, EPERM, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"system_read_only_file_system", Reporter::System, EROFS, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"system_input_output", Reporter::System, EIO, "", StorageFaultKind::DiskError, REVIZE_DISK_ERROR},
    {"system_no_memory", Reporter::System, ENOMEM, "", StorageFaultKind::NoMemory, REVIZE_NO_MEMORY},
    {"system_no_such_file", Reporter::System, ENOENT, "", std::nullopt, "Soubor /neexistuje/revize/.obnova.tmp nelze zapsat: %3"},

    {"server_disk_full", Reporter::Server, 0, "53100", StorageFaultKind::NoRoom,
     "Server nemá na disku dost místa." REVIZE_UNTOUCHED},
    {"server_out_of_memory", Reporter::Server, 0, "53200", StorageFaultKind::NoMemory, "Serveru nestačila paměť." REVIZE_UNTOUCHED},
    {"server_io_error", Reporter::Server, 0, "58030", StorageFaultKind::DiskError, "Na serveru došlo k chybě disku." REVIZE_UNTOUCHED},
    // Too many connections is of class 53 too, and no fault of a disk or of memory.
    {"server_too_many_connections", Reporter::Server, 0, "53300", std::nullopt, "Kopie databáze selhala"},
    {"server_unique_violation", Reporter::Server, 0, "23505", std::nullopt, "Kopie databáze selhala"},
    // Read as SQLite's codes, these were the want of memory and a refusal to write.
    {"server_invalid_argument", Reporter::Server, 0, "22023", std::nullopt, "Kopie databáze selhala"},
    {"server_more_than_one_row", Reporter::Server, 0, "21000", std::nullopt, "Kopie databáze selhala"},

    {"tool_no_space", Reporter::Tool, ENOSPC, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"tool_quota", Reporter::Tool, EDQUOT, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"tool_file_too_large", Reporter::Tool, EFBIG, "", StorageFaultKind::NoRoom, REVIZE_NO_ROOM},
    {"tool_access", Reporter::Tool, EACCES, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"tool_not_permitted", Reporter::Tool, EPERM, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"tool_read_only_file_system", Reporter::Tool, EROFS, "", StorageFaultKind::NoPermission, REVIZE_NO_PERMISSION},
    {"tool_input_output", Reporter::Tool, EIO, "", StorageFaultKind::DiskError, REVIZE_DISK_ERROR},
    {"tool_connection_refused", Reporter::Tool, ECONNREFUSED, "", std::nullopt, "Kopie databáze selhala"},
};

#undef REVIZE_NO_MEMORY
#undef REVIZE_DISK_ERROR
#undef REVIZE_NO_PERMISSION
#undef REVIZE_NO_ROOM
#undef REVIZE_UNTOUCHED

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What a refusal came to: the kind it was sorted into and what the user reads, or the failure's
// own words when it is no fault of the machine.
struct Outcome {
    std::optional<StorageFaultKind> kind;
    QString told;
};

Outcome toldOf(const dbengine::StorageFault& fault)
{
    return {fault.kind(), backup::storageFailureText(fault, kFolder, kBackupFile)};
}

template <typename Raise>
Outcome raisedBy(Raise raise)
{
    try {
        raise();
    } catch (const dbengine::StorageFault& fault) {
        return toldOf(fault);
    } catch (const RuntimeError& e) {
        return {std::nullopt, e.description()};
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

// A fault that a layer sorted and a restore raises as it does: on the server, or by this machine.
Outcome sorted(std::optional<StorageFaultKind> kind, bool onServer)
{
    if (!kind)
        return {std::nullopt, kWhat};
    return toldOf(dbengine::StorageFault(backup::kFailed, *kind, kWhat, backup::kEngineSource, onServer));
}

Outcome outcomeOf(const RefusalCase& c)
{
    switch (c.reporter) {
    case Reporter::Sqlite:
        return raisedBy([&] { backup::failSqlite(c.code, kWhat); });
    case Reporter::System:
        return raisedBy([&] { backup::failFileWrite(kFile, QStringLiteral("zapsat"), c.code); });
    case Reporter::Server:
        return sorted(dbengine::storageFaultOf(QSqlError(QStringLiteral("QPSQL: Unable to execute statement"), kWhat,
                                                         QSqlError::StatementError, QString::fromLatin1(c.state)),
                                               true),
                      true);
    case Reporter::Tool:
        return sorted(dbengine::toolStorageFault(QStringLiteral("pg_dump: error: could not write to output file: %1\n"
                                                                "pg_dump: error: dump failed")
                                                     .arg(systemWords(c.code))),
                      false);
    }
    return {};
}

// The driver's report of an error of the embedded engine: its code as a number.
std::optional<StorageFaultKind> reportedBySqliteDriver(int code)
{
    return dbengine::storageFaultOf(QSqlError(QStringLiteral("Unable to execute statement"), kWhat, QSqlError::StatementError,
                                              QString::number(code)),
                                    false);
}

class MachineRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MachineRefusal, IsSortedByWhatFailedAndToldInCzech)
{
    const RefusalCase& c = GetParam();
    const Outcome outcome = outcomeOf(c);
    EXPECT_EQ(outcome.kind, c.kind);
    const QString told = QString::fromUtf8(c.told)
                             .replace(QStringLiteral("%1"), kFolder)
                             .replace(QStringLiteral("%2"), kBackupFile)
                             .replace(QStringLiteral("%3"), systemWords(c.code));
    EXPECT_EQ(outcome.told, told);
    if (c.reporter == Reporter::Sqlite) {
        EXPECT_EQ(reportedBySqliteDriver(c.code), c.kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, MachineRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
