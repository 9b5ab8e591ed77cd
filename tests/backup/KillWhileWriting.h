#pragma once
#include <sqlite3.h>

#include <csignal>
#include <cstring>

// For a child process that a test kills half-way through writing a file: once armed, SQLite's
// first write at or beyond offset into a database file whose path contains part ends the
// process with SIGKILL, as a kill from outside at that moment would, however fast the machine.
namespace killwhilewriting {

struct Trap {
    sqlite3_vfs vfs;
    sqlite3_vfs* base;
    sqlite3_io_methods methods;
    const sqlite3_io_methods* real;
    const char* part;
    sqlite3_int64 offset;
};

inline Trap& trap()
{
    static Trap t{};
    return t;
}

inline int write(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 at)
{
    if (at >= trap().offset)
        ::raise(SIGKILL);
    return trap().real->xWrite(file, data, bytes, at);
}

inline int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    Trap& t = trap();
    const int rc = t.base->xOpen(t.base, name, file, flags, outFlags);
    if (rc == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB) && std::strstr(name, t.part) && file->pMethods) {
        t.real = file->pMethods;
        t.methods = *file->pMethods;
        t.methods.xWrite = write;
        file->pMethods = &t.methods;
    }
    return rc;
}

// Every connection opened afterwards goes through the trap.
inline void arm(const char* part, sqlite3_int64 offset)
{
    Trap& t = trap();
    t.base = sqlite3_vfs_find(nullptr);
    t.vfs = *t.base;
    t.vfs.zName = "kill_while_writing";
    t.vfs.xOpen = open;
    t.part = part;
    t.offset = offset;
    sqlite3_vfs_register(&t.vfs, 1);
}

}  // namespace killwhilewriting
