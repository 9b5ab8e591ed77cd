#include "UntrustedSqlite.h"

#include "SqliteStatement.h"
#include "platform/BusyPulse.h"

#include <algorithm>
#include <sqlite3.h>

namespace dbengine {

namespace {

struct Limit {
    int id;
    int value;
};

constexpr int kProgressSteps = 100;   // virtual machine steps between two looks at the clock

int deadlinePassed(void* deadline)
{
    busy::pulse();
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

}  // namespace

UntrustedFileGuard::UntrustedFileGuard(sqlite3* handle, int maxValueBytes, int maxColumns, QDeadlineTimer deadline)
    : handle_(handle), deadline_(deadline)
{
    sqlite3_progress_handler(handle_, kProgressSteps, deadlinePassed, &deadline_);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Far above what a file of a few plain tables needs.
    const Limit limits[] = {
        {SQLITE_LIMIT_LENGTH, std::max(maxValueBytes, 1)},
        {SQLITE_LIMIT_SQL_LENGTH, 100000},
        {SQLITE_LIMIT_COLUMN, std::max(maxColumns, 1)},
        {SQLITE_LIMIT_EXPR_DEPTH, 100},
        {SQLITE_LIMIT_COMPOUND_SELECT, 3},
        {SQLITE_LIMIT_FUNCTION_ARG, 8},
        {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50},
        {SQLITE_LIMIT_VARIABLE_NUMBER, 10},
        {SQLITE_LIMIT_TRIGGER_DEPTH, 10},
    };
    for (const Limit& l : limits)
        sqlite3_limit(handle_, l.id, l.value);
    // A flag of the connection: it does not read the schema.
    armed_ = SqliteStatement::runScript(handle_, QStringLiteral("PRAGMA cell_size_check = ON"));
}

UntrustedFileGuard::~UntrustedFileGuard() { sqlite3_progress_handler(handle_, 0, nullptr, nullptr); }

SqliteHeapBudget::SqliteHeapBudget(qint64 bytes)
    : previousHard_(sqlite3_hard_heap_limit64(-1)), previousSoft_(sqlite3_soft_heap_limit64(-1))
{
    const qint64 limit = sqlite3_memory_used() + std::max<qint64>(bytes, 0);
    sqlite3_hard_heap_limit64(previousHard_ > 0 ? std::min(previousHard_, limit) : limit);
}

SqliteHeapBudget::~SqliteHeapBudget()
{
    // The hard limit lowers the soft one with it, so both go back.
    sqlite3_hard_heap_limit64(previousHard_);
    sqlite3_soft_heap_limit64(previousSoft_);
}

}  // namespace dbengine
