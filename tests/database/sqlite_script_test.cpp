/*
 * Runs SQL scripts through SqliteStatement::runScript on a new file opened by openSqlite, then
 * reads back the ids in table t to see which statements took effect. Each ScriptCase gives a
 * script, whether runScript should report success, and the ids the table should hold afterwards.
 * The table is created with runScript too, so if that fails the test stops before the case's own
 * script runs.
 */
#include "support/TempFolder.h"

#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct ScriptCase {
    const char* name;
    const char* script;
    bool ran;
    const char* rows;   // what the table holds afterwards
    friend void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
};

class SqliteScript : public ::testing::TestWithParam<ScriptCase> {};

// A script runs its statements in turn on a file's own handle and stops at the first that fails.
TEST_P(SqliteScript, RunsEachStatementUntilOneFails)
{
    // Each test gets its own folder, so every case starts with a new, empty file.
    TempFolder folder;
    const dbengine::OpenedSqlite file =
        dbengine::openSqlite(folder.file(QStringLiteral("skript.db")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    ASSERT_TRUE(file.opened()) << file.why().toStdString();
    sqlite3* db = file.handle.get();
    ASSERT_TRUE(dbengine::SqliteStatement::runScript(db, QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY)")));

    // On a mismatch the handle's last SQLite error text is printed, which shows which statement
    // stopped the script.
    EXPECT_EQ(dbengine::SqliteStatement::runScript(db, QString::fromUtf8(GetParam().script)), GetParam().ran)
        << dbengine::sqliteErrorText(db).toStdString();
    // group_concat gives NULL on an empty table, and coalesce turns that into '' so the empty case
    // can compare with "". The inner ORDER BY fixes the order of the joined ids.
    dbengine::SqliteStatement rows(db, QStringLiteral("SELECT coalesce(group_concat(n, ','), '') FROM (SELECT n FROM t ORDER BY n)"));
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.text(0).toStdString(), GetParam().rows);
}

// In both refused cases id 1 stays and id 3 never runs: a failure stops the script but does not
// undo earlier statements. The missing table fails when the statement is prepared, and the
// duplicate key fails when it is stepped. A SELECT's rows are stepped through, and the script then
// goes on to the next statement.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SqliteScript,
    ::testing::Values(ScriptCase{"two_statements", "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)", true, "1,2"},
                      // A comment after the last statement was taken for a statement that failed.
                      ScriptCase{"blanks_and_a_comment_after_the_last", "INSERT INTO t VALUES (1);  -- hotovo\n ", true, "1"},
                      ScriptCase{"rows_of_a_query_stepped_through", "SELECT 1 UNION SELECT 2; INSERT INTO t VALUES (4)", true, "4"},
                      ScriptCase{"refused_when_prepared", "INSERT INTO t VALUES (1); INSERT INTO chybi VALUES (2); INSERT INTO t VALUES (3)",
                                 false, "1"},
                      ScriptCase{"refused_when_run", "INSERT INTO t VALUES (1); INSERT INTO t VALUES (1); INSERT INTO t VALUES (3)",
                                 false, "1"},
                      ScriptCase{"empty", "", true, ""}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

}  // namespace
