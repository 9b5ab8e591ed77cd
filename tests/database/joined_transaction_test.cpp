#include "database/engine/Driver.h"
#include "database/engine/JoinedTransaction.h"
#include "database/engine/PreparedQuery.h"
#include "database/procedures/Registry.h"
#include "platform/RuntimeError.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using schema::Engine;

const QString kSource = QStringLiteral("test");

// A table of the test's own on a database without the program's schema; the scopes' begins counted.
class JoinedTransactionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        holder_ = TestDatabase::open(GetParam(), false);
        REVIZE_END_TEST_WITHOUT_DATABASE(holder_, GetParam());
        dbengine::runUnprepared(db(), QStringLiteral("CREATE TABLE rows_written (x INTEGER)"), kSource);
        other_ = holder_->openAnotherConnection();
    }
    void TearDown() override
    {
        procedures::unregisterProcedure(QStringLiteral("test_outer"));
        procedures::unregisterProcedure(QStringLiteral("test_inner"));
    }

    QSqlDatabase db() const { return holder_->db(); }
    // What another workstation sees: only what was committed.
    int committedRows() const { return scalarOf(other_, QStringLiteral("SELECT COUNT(*) FROM rows_written")).toInt(); }
    int rowsHere() const { return scalarOf(db(), QStringLiteral("SELECT COUNT(*) FROM rows_written")).toInt(); }
    void write() const { dbengine::runUnprepared(db(), QStringLiteral("INSERT INTO rows_written (x) VALUES (1)"), kSource); }

    dbengine::JoinedTransaction scope()
    {
        return dbengine::JoinedTransaction(
            db(), kSource,
            [this](QSqlDatabase& d) {
                ++begun_;
                if (dbengine::isPostgres(d))
                    ASSERT_TRUE(d.transaction());
                else
                    dbengine::runUnprepared(d, QStringLiteral("BEGIN IMMEDIATE"), kSource);
            },
            [this] { ++ended_; });
    }

    std::optional<TestDatabase> holder_;
    QSqlDatabase other_;
    int begun_ = 0;
    int ended_ = 0;
};

// An inner scope that began a transaction of its own, or committed the outer one, left the outer
// one's rollback nothing to undo.
TEST_P(JoinedTransactionTest, AnInnerScopeJoinsAndOnlyTheOuterOneEndsIt)
{
    {
        dbengine::JoinedTransaction outer = scope();
        EXPECT_TRUE(dbengine::inJoinedTransaction(db()));
        {
            dbengine::JoinedTransaction inner = scope();
            write();
            inner.commit();
        }
        EXPECT_EQ(begun_, 1);
        EXPECT_EQ(ended_, 0);
        EXPECT_TRUE(dbengine::inJoinedTransaction(db()));
        EXPECT_EQ(rowsHere(), 1);
        EXPECT_EQ(committedRows(), 0);
    }
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(dbengine::inJoinedTransaction(db()));
    EXPECT_EQ(committedRows(), 0);

    dbengine::JoinedTransaction again = scope();
    write();
    again.commit();
    EXPECT_EQ(begun_, 2);
    EXPECT_EQ(ended_, 2);
    EXPECT_FALSE(dbengine::inJoinedTransaction(db()));
    EXPECT_EQ(committedRows(), 1);
}

// A begin that failed left the connection marked as inside a transaction, joined by every later
// statement that then never committed.
TEST_P(JoinedTransactionTest, ABeginThatFailsLeavesNothingToJoin)
{
    EXPECT_THROW(dbengine::JoinedTransaction(db(), kSource, [](QSqlDatabase&) { throw std::runtime_error("refused"); },
                                             [this] { ++ended_; }),
                 std::runtime_error);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(dbengine::inJoinedTransaction(db()));
}

// A procedure that calls another joins it: its failure after both wrote undoes both, and once it
// returns both writes are committed together.
TEST_P(JoinedTransactionTest, AProcedureCalledByAnotherJoinsItsTransaction)
{
    bool fail = true;
    procedures::registerProcedure(QStringLiteral("test_inner"), procedures::Access::Writes,
                                  [this](procedures::Context&, const QVariantList&) -> std::optional<procedures::Result> {
                                      write();
                                      return std::nullopt;
                                  });
    procedures::registerProcedure(
        QStringLiteral("test_outer"), procedures::Access::Writes,
        [this, &fail](procedures::Context& context, const QVariantList&) -> std::optional<procedures::Result> {
            write();
            procedures::call(context.db(), QStringLiteral("test_inner"), {});
            EXPECT_EQ(committedRows(), 0);
            if (fail)
                throw RuntimeError(1, QStringLiteral("refused"), kSource);
            return std::nullopt;
        });
    EXPECT_THROW(procedures::call(db(), QStringLiteral("test_outer"), {}), RuntimeError);
    EXPECT_FALSE(dbengine::inJoinedTransaction(db()));
    EXPECT_EQ(committedRows(), 0);
    fail = false;
    procedures::call(db(), QStringLiteral("test_outer"), {});
    EXPECT_EQ(committedRows(), 2);
}

// A reading scope that ended by a failure left the embedded connection refusing every later write.
TEST_P(JoinedTransactionTest, AReadingScopeEndedByAFailureLeavesTheConnectionWriting)
{
    try {
        procedures::TransactionScope reading(db(), procedures::Access::ReadOnly);
        EXPECT_EQ(rowsHere(), 0);
        throw RuntimeError(1, QStringLiteral("refused"), kSource);
    } catch (const RuntimeError&) {
    }
    EXPECT_FALSE(dbengine::inJoinedTransaction(db()));
    write();
    EXPECT_EQ(committedRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, JoinedTransactionTest, bothEngines(), engineTestName);

}  // namespace
