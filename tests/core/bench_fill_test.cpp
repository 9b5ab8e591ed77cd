// The databases the benchmarks fill are databases the program can work in.
#include "core/bench/WindowBench.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class BenchFill : public ::testing::TestWithParam<schema::Engine> {};

// The next row follows the filled ids: with the server's id counters left at 1, the program's next
// row is a duplicate key.
TEST_P(BenchFill, NextRowFollowsTheFilledIds)
{
    REVIZE_OPEN_TEST_DATABASE(t, GetParam(), false);
    QSqlDatabase db = t.db();
    windowbench::fill(db, [&] {
        QSqlQuery rows(db);
        ASSERT_TRUE(rows.exec(QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (1, 'a'), (2, 'b'), (7, 'c')")))
            << rows.lastError().text().toStdString();
    });
    EXPECT_EQ(insertTestRow(db, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("nový")}}), 8);
}

INSTANTIATE_TEST_SUITE_P(Engines, BenchFill, bothEngines(), engineTestName);

}  // namespace
