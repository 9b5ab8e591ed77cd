#pragma once
#include <QDeadlineTimer>
#include <QtGlobal>

struct sqlite3;

namespace dbengine {

// The defences of a connection to an SQLite file from outside, set before its first statement
// (the first one reads and parses the file's schema): defensive mode, an untrusted schema,
// neither triggers nor views, checked cell sizes, limits far below SQLite's defaults, and a
// deadline after which every statement stops with SQLITE_INTERRUPT. The handle must stay open
// while the guard lives; a file whose defences could not all be set (armed() false, the handle's
// error says why) must not be read.
class UntrustedFileGuard {
public:
    UntrustedFileGuard(sqlite3* handle, int maxValueBytes, int maxColumns, QDeadlineTimer deadline);
    ~UntrustedFileGuard();
    UntrustedFileGuard(const UntrustedFileGuard&) = delete;
    UntrustedFileGuard& operator=(const UntrustedFileGuard&) = delete;

    bool armed() const { return armed_; }

private:
    sqlite3* handle_;
    QDeadlineTimer deadline_;
    bool armed_ = false;
};

// While it lives, SQLite's heap in the whole process grows by at most bytes: an allocation
// beyond fails with SQLITE_NOMEM. The earlier heap limits come back afterwards.
class SqliteHeapBudget {
public:
    explicit SqliteHeapBudget(qint64 bytes);
    ~SqliteHeapBudget();
    SqliteHeapBudget(const SqliteHeapBudget&) = delete;
    SqliteHeapBudget& operator=(const SqliteHeapBudget&) = delete;

private:
    qint64 previousHard_;
    qint64 previousSoft_;
};

}  // namespace dbengine
