/*
 * Checks schema::splitStatements against a table of scripts, each run as its own named case, and
 * checks the statements the schema builds for the current version. A statement ends at a semicolon
 * only when that semicolon is outside string literals, quoted identifiers, line and block
 * comments, and a trigger's BEGIN … END body. The split drops semicolons, comments and empty
 * pieces. The script checks cover both engines: no statement may keep an '@', and no PostgreSQL
 * statement may use SMALLINT.
 */
#include "database/schema/Schema.h"

#include <gtest/gtest.h>

namespace {

// One case: the name that titles it, the script as UTF-8, and the statements the split must give,
// in order.
struct SplitCase {
    const char* name;
    const char* script;
    QStringList expected;
};

// Lets GoogleTest print a parameter on failure by its name alone rather than by its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitStatements : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStatements, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    // The script is decoded as UTF-8, so the accented case compares its letters unchanged.
    EXPECT_EQ(schema::splitStatements(QString::fromUtf8(GetParam().script)), GetParam().expected);
}

// Each expected statement is trimmed and loses its semicolon. A comment inside a statement is cut
// out, but the text around it stays, so "SELECT 1 -- one; two\n + 2;" gives "SELECT 1 \n + 2". A
// piece that is empty or holds only comments gives no statement.
const SplitCase kSplitCases[] = {
    {"two_statements", "SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
    {"last_without_semicolon", "SELECT 1;\nSELECT 2", {"SELECT 1", "SELECT 2"}},
    // A semicolon inside a seed text must not cut the statement (RTF is full of them).
    {"semicolon_in_string", "INSERT INTO t VALUES ('a;b'); SELECT 2",
     {"INSERT INTO t VALUES ('a;b')", "SELECT 2"}},
    {"doubled_apostrophe", "INSERT INTO t VALUES ('it''s; here');",
     {"INSERT INTO t VALUES ('it''s; here')"}},
    {"rtf_backslashes", "INSERT INTO t VALUES ('{\\rtf1\\ansi;\\f0 x}');",
     {"INSERT INTO t VALUES ('{\\rtf1\\ansi;\\f0 x}')"}},
    {"quoted_identifier", "CREATE TABLE t (\"a;b\" TEXT);", {"CREATE TABLE t (\"a;b\" TEXT)"}},
    // An apostrophe in a comment must not open a string that swallows the rest.
    {"line_comment", "-- don't; split\nSELECT 1;", {"SELECT 1"}},
    {"block_comment", "/* a; 'b */ SELECT 1;", {"SELECT 1"}},
    {"comment_inside_statement", "SELECT 1 -- one; two\n + 2;", {"SELECT 1 \n + 2"}},
    {"comment_marks_in_string", "SELECT '-- x; /* y'; SELECT 2;", {"SELECT '-- x; /* y'", "SELECT 2"}},
    {"comments_only", "-- nothing here\n/* nor; here */\n", {}},
    {"empty_statements", ";;  ;\n;", {}},
    // A trigger's body ends at its END, not at the semicolon of its statement.
    {"trigger_body", "CREATE TRIGGER g BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'x; y'); SELECT 1; END; SELECT 2;",
     {"CREATE TRIGGER g BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'x; y'); SELECT 1; END", "SELECT 2"}},
    {"server_trigger", "CREATE TRIGGER g BEFORE DELETE ON t FOR EACH STATEMENT EXECUTE FUNCTION f(); SELECT 2;",
     {"CREATE TRIGGER g BEFORE DELETE ON t FOR EACH STATEMENT EXECUTE FUNCTION f()", "SELECT 2"}},
    {"czech_text", "INSERT INTO t VALUES ('Příliš žluťoučký kůň');",
     {QString::fromUtf8("INSERT INTO t VALUES ('Příliš žluťoučký kůň')")}},
};

// Each case's name becomes its test name, so names must stay unique and be made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitStatements, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any '@' left in a statement of the current version's script counts as a token the script did not
// replace.
TEST(SchemaScript, EveryTokenIsReplacedOnBothEngines)
{
    for (schema::Engine engine : {schema::Engine::SQLite, schema::Engine::PostgreSQL})
        for (const QString& statement : schema::schemaStatementsOfVersion(engine, schema::schemaVersion()))
            EXPECT_FALSE(statement.contains(u'@')) << statement.toStdString();
}

TEST(SchemaScript, KeysAre32BitOnPostgreSQL)
{
    // A 16-bit key would refuse ids above 32767.
    for (const QString& statement : schema::schemaStatementsOfVersion(schema::Engine::PostgreSQL, schema::schemaVersion()))
        EXPECT_FALSE(statement.contains(QLatin1String("SMALLINT"), Qt::CaseInsensitive)) << statement.toStdString();
}

}  // namespace
