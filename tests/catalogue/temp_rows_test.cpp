// The connection's temporary tables, filled by one insert per row on the embedded engine and by
// the copy protocol on the server: both must store the same rows.
#include "support/TestDatabase.h"

#include "database/engine/CopyIn.h"
#include "database/engine/PostgresHandle.h"
#include "database/engine/TempRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The first column of a query's rows, as texts.
QStringList columnOf(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

class TempRows : public ::testing::TestWithParam<schema::Engine> {};

// Columns are counted as declared: counted by the commas of one declaration, a type with a comma in
// it makes the fill bind one value too many and fail.
TEST_P(TempRows, ColumnsAreCountedAsDeclared)
{
    REVIZE_OPEN_TEST_DATABASE(database, GetParam(), false);
    const dbengine::TempTable table{QStringLiteral("t_amounts"), {QStringLiteral("id INTEGER"), QStringLiteral("cena NUMERIC(12, 2)")}};
    ASSERT_NO_THROW(dbengine::fillTempTable(database.db(), table, {{1, 12.5}, {2, 1000.25}}, QStringLiteral("test")));
    EXPECT_EQ(columnOf(database.db(), QStringLiteral("SELECT id || ':' || CAST(cena * 100 AS INTEGER) FROM t_amounts ORDER BY id")),
              (QStringList{QStringLiteral("1:1250"), QStringLiteral("2:100025")}));
}

// A null text is Null on both engines, not '' on the server.
TEST_P(TempRows, ANullTextIsNullOnBothEngines)
{
    REVIZE_OPEN_TEST_DATABASE(database, GetParam(), false);
    const dbengine::TempTable table{QStringLiteral("t_texts"), {QStringLiteral("id INTEGER"), QStringLiteral("txt TEXT")}};
    dbengine::fillTempTable(database.db(), table,
                            {{1, QString()}, {2, QStringLiteral("")}, {3, QVariant()}, {4, QStringLiteral("a\tb")}},
                            QStringLiteral("test"));
    EXPECT_EQ(columnOf(database.db(), QStringLiteral("SELECT id FROM t_texts WHERE txt IS NULL ORDER BY id")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(columnOf(database.db(), QStringLiteral("SELECT id FROM t_texts WHERE txt = '' ORDER BY id")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(columnOf(database.db(), QStringLiteral("SELECT txt FROM t_texts WHERE id = 4")), QStringList{QStringLiteral("a\tb")});
}

// A list naming an id twice keeps it once instead of failing on the table's key.
TEST_P(TempRows, AnIdGivenTwiceIsKeptOnce)
{
    REVIZE_OPEN_TEST_DATABASE(database, GetParam(), false);
    const dbengine::TempTable table{QStringLiteral("t_ids"), {QStringLiteral("id INTEGER PRIMARY KEY")}};
    ASSERT_NO_THROW(dbengine::fillTempIds(database.db(), table, {5, 3, 5, 7, 3}, QStringLiteral("test")));
    EXPECT_EQ(columnOf(database.db(), QStringLiteral("SELECT id FROM t_ids ORDER BY id")),
              (QStringList{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, TempRows, bothEngines(), engineTestName);

// An aborted copy leaves nothing gathered that would go out with the next copy's rows.
TEST(CopyIn, AnAbortedCopyLeavesNothingForTheNext)
{
    REVIZE_OPEN_TEST_DATABASE(database, schema::Engine::PostgreSQL, false);
    QSqlQuery make(database.db());
    ASSERT_TRUE(make.exec(QStringLiteral("CREATE TEMP TABLE t_copied (id INTEGER)"))) << make.lastError().text().toStdString();
    dbengine::CopyIn copy(dbengine::postgresHandle(database.db()));
    const QByteArray statement("COPY t_copied FROM STDIN");
    ASSERT_TRUE(copy.start(statement)) << copy.error().toStdString();
    copy.field("1", '\n');
    EXPECT_FALSE(copy.end("stopped").error.isNull());
    ASSERT_TRUE(copy.start(statement)) << copy.error().toStdString();
    copy.field("2", '\n');
    const dbengine::CopyIn::End copied = copy.end();
    EXPECT_TRUE(copied.error.isNull()) << copied.error.toStdString();
    EXPECT_EQ(copied.rows, 1);
    EXPECT_EQ(columnOf(database.db(), QStringLiteral("SELECT id FROM t_copied")), QStringList{QStringLiteral("2")});
}

}  // namespace
