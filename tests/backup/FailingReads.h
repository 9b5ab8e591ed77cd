/*
 * Wraps SQLite's current default VFS in one that forwards every file method to the real one,
 * except that reads of read-only main database files return SQLITE_IOERR_READ while failing is on.
 * Each file object SQLite allocates holds a small header (owner and read-only flag) followed by
 * the real VFS's own file object. The constructor registers the wrapper as the default VFS, and
 * the destructor restores the previous default. Connections opened in between use the wrapper.
 */
#pragma once
#include <sqlite3.h>

#include <cstring>

// SQLite's default file system with a disk that stops reading: while failing is on, every read
// of a database file opened read-only ends in SQLITE_IOERR_READ, as the system's own layer
// reports a read the disk refused. Every other file reads and writes as before. Installed as the
// default for as long as it lives; one at a time.
class FailingReads {
public:
    FailingReads()
    {
        // Copying the found default keeps all its VFS-level methods (delete, access, randomness
        // and so on); only open is replaced.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        // SQLite allocates this many bytes per file: the File header first, then room for the real
        // VFS's file object, which real() locates just past the header.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "revize_failing_reads";
        // Lets the static open find this instance and its methods_.
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        methods_ = {};
        // Version 3 makes SQLite use the shared-memory and fetch methods set below.
        methods_.iVersion = 3;
        methods_.xClose = [](sqlite3_file* f) {
            const int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* to, int amount, sqlite3_int64 at) {
            File* file = reinterpret_cast<File*>(f);
            // Only files marked read-only at open, and only while failing_ is set, are refused;
            // each refusal is counted.
            if (file->readOnly && file->owner->failing_) {
                ++file->owner->refused_;
                return SQLITE_IOERR_READ;
            }
            return real(f)->pMethods->xRead(real(f), to, amount, at);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* from, int amount, sqlite3_int64 at) {
            return real(f)->pMethods->xWrite(real(f), from, amount, at);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
        methods_.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
        methods_.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        methods_.xUnlock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); };
        methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, at);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); };
        methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
        // No memory map: every read of a page goes through xRead.
        methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** at) {
            *at = nullptr;
            return SQLITE_OK;
        };
        methods_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        // Registered as the default (second argument 1), so new connections use it without naming
        // it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingReads()
    {
        // Connections opened through this VFS must be closed before it is destroyed, since their
        // files point at methods_ and back at this object.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite and every open file hold pointers into this object, so it can be neither copied nor
    // assigned.
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // Checked on each read, so switching takes effect for files that are already open.
    void setFailing(bool failing) { failing_ = failing; }
    int refused() const { return refused_; }   // reads refused so far

private:
    struct File {
        // Must stay first, so that the sqlite3_file pointer SQLite passes in can be cast to File.
        sqlite3_file base;
        FailingReads* owner;
        bool readOnly;
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* self = static_cast<FailingReads*>(vfs->pAppData);
        File* file = reinterpret_cast<File*>(f);
        // Zeroing the header leaves pMethods null until the real open has succeeded.
        std::memset(file, 0, sizeof(File));
        file->owner = self;
        // Journal, WAL and temporary files never match, and neither does a main database opened
        // read-write, so those keep working normally.
        file->readOnly = (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY);
        const int rc = self->real_->xOpen(self->real_, name, real(f), flags, outFlags);
        // When the real open set no methods, pMethods stays null, so SQLite will not call xClose
        // on a file that was never opened.
        file->base.pMethods = real(f)->pMethods ? &self->methods_ : nullptr;
        return rc;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    bool failing_ = false;
    // Never reset, not even by setFailing(false).
    int refused_ = 0;
};
