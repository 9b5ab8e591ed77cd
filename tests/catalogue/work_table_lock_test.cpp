/*
 * Checks dbengine::rewriteExclusively on each engine using the revize_plan table. While the
 * callback runs, a second connection still reads the old rows and cannot take the table for
 * writing, and it sees the new rows only after the commit. A throw from the callback is rolled
 * back and raised again, and the connection stays usable. A procedure called inside runs within
 * the same rewrite and sees its rows. Reads inside see the database at one moment. The helpers
 * rows and otherCanTakeTheTable probe from the second connection.
 */
#include "database/engine/WorkTableLock.h"
#include "database/procedures/Registry.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

using schema::Engine;

namespace {

class WorkTableLock : public testing::TestWithParam<Engine> {};

int rows(QSqlDatabase db)
{
    // Counts only what the given connection can see, so uncommitted rows of another connection are
    // not included.
    return scalarOf(db, QStringLiteral("SELECT count(*) FROM revize_plan")).toInt();
}

void addRow(QSqlDatabase db, const QString& porcis)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO revize_plan (porcis) VALUES (?)"));
    q.addBindValue(porcis);
    // Throws, so a failed insert inside a rewrite callback propagates out of it.
    if (!q.exec())
        throw std::runtime_error("insert failed");
}

// Whether another workstation could take the table for its own rewrite without waiting.
bool otherCanTakeTheTable(Engine engine, QSqlDatabase other)
{
    QSqlQuery q(other);
    bool taken = false;
    if (engine == Engine::PostgreSQL) {
        other.transaction();
        // NOWAIT makes the lock fail at once when the rewrite holds a conflicting lock, and the
        // rollback releases a lock that was taken.
        taken = q.exec(QStringLiteral("LOCK TABLE revize_plan IN EXCLUSIVE MODE NOWAIT"));
        other.rollback();
    } else {
        // A zero busy timeout makes BEGIN IMMEDIATE fail at once while another connection holds
        // the write lock, and a successful attempt is rolled back so the probe holds nothing.
        q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        taken = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (taken)
            q.exec(QStringLiteral("ROLLBACK"));
    }
    return taken;
}

TEST_P(WorkTableLock, OthersReadTheOldRowsAndCannotWriteUntilTheCommit)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    addRow(db, QStringLiteral("old"));
    QSqlDatabase other = tdb.openAnotherConnection();

    // Both start at values the expectations reject, so a callback that never ran fails the test.
    int seenInside = -1;
    bool takenInside = true;
    dbengine::rewriteExclusively(db, QStringLiteral("Revize_plan"), QStringLiteral("test"), [&] {
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM revize_plan"));
        addRow(db, QStringLiteral("new 1"));
        addRow(db, QStringLiteral("new 2"));
        seenInside = rows(other);
        takenInside = otherCanTakeTheTable(GetParam(), other);
    });

    // Inside, the other connection still counts the one old row; after the commit it counts the
    // two new ones.
    EXPECT_EQ(seenInside, 1);
    EXPECT_FALSE(takenInside);
    EXPECT_EQ(rows(other), 2);
    EXPECT_TRUE(otherCanTakeTheTable(GetParam(), other));
}

TEST_P(WorkTableLock, AFailedWriteIsRolledBackAndRaisedAgain)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    addRow(db, QStringLiteral("old"));

    // The delete runs, then the throw; the count of 1 afterwards shows the delete was undone.
    EXPECT_THROW(dbengine::rewriteExclusively(db, QStringLiteral("Revize_plan"), QStringLiteral("test"), [&] {
                     QSqlQuery(db).exec(QStringLiteral("DELETE FROM revize_plan"));
                     throw std::runtime_error("computation failed");
                 }),
                 std::runtime_error);

    EXPECT_EQ(rows(db), 1);
    // Not left inside a transaction: the next rewrite works.
    dbengine::rewriteExclusively(db, QStringLiteral("Revize_plan"), QStringLiteral("test"),
                                 [&] { QSqlQuery(db).exec(QStringLiteral("DELETE FROM revize_plan")); });
    // Counted on a fresh connection, so the delete must be committed and not just visible inside
    // an open transaction.
    EXPECT_EQ(rows(tdb.openAnotherConnection()), 0);
}

// A procedure run inside the rewrite joins it: it began a transaction of its own, which the
// embedded file refused and the server took for the rewrite's, committing it half-written.
TEST_P(WorkTableLock, AProcedureInsideJoinsTheRewriteAndReadsItsRows)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    addRow(db, QStringLiteral("old"));
    QSqlDatabase other = tdb.openAnotherConnection();
    const QString count = QStringLiteral("testCountPlanRows");
    procedures::registerProcedure(count, procedures::Access::ReadOnly,
                                  [](procedures::Context& c, const QVariantList&) -> std::optional<procedures::Result> {
                                      return c.select(QStringLiteral("SELECT count(*) FROM revize_plan"));
                                  });

    QVariant counted;
    int seenByOther = -1;
    bool takenByOther = true;
    dbengine::rewriteExclusively(db, QStringLiteral("Revize_plan"), QStringLiteral("test"), [&] {
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM revize_plan"));
        addRow(db, QStringLiteral("new 1"));
        addRow(db, QStringLiteral("new 2"));
        // The procedure counts 2, so it reads the rewrite's uncommitted rows.
        counted = procedures::call(db, count, {})->rows.value(0).value(0);
        seenByOther = rows(other);
        takenByOther = otherCanTakeTheTable(GetParam(), other);
    });
    procedures::unregisterProcedure(count);

    EXPECT_EQ(counted.toInt(), 2);
    EXPECT_EQ(seenByOther, 1) << "nothing committed before the rewrite ended";
    EXPECT_FALSE(takenByOther);
    EXPECT_EQ(rows(other), 2);
}

// What a rewrite reads is the database at one moment: on the server a change another
// workstation commits meanwhile was seen by the rewrite's later reads; the embedded file lets
// no other workstation write meanwhile.
TEST_P(WorkTableLock, ReadsTheDatabaseAtOneMoment)
{
    REVIZE_OPEN_TEST_DATABASE(tdb, GetParam(), true);
    QSqlDatabase db = tdb.db();
    const qint32 op = insertTestRow(db, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Teplárna")}});
    // This connection does not wait on locks, so the rename fails at once on SQLite instead of
    // blocking the thread the rewrite runs on.
    QSqlDatabase other = tdb.openConnectionThatNeverWaits();
    const QString name = QStringLiteral("SELECT nazev FROM provozovatel WHERE id = ?");

    QStringList read;
    dbengine::rewriteExclusively(db, QStringLiteral("Revize_plan"), QStringLiteral("test"), [&] {
        read << scalarOf(db, name, {op}).toString();
        QSqlQuery rename(other);
        rename.prepare(QStringLiteral("UPDATE provozovatel SET nazev = ? WHERE id = ?"));
        rename.addBindValue(QStringLiteral("Mlékárna"));
        rename.addBindValue(op);
        // PostgreSQL accepts the rename and SQLite refuses it.
        EXPECT_EQ(rename.exec(), GetParam() == Engine::PostgreSQL);
        read << scalarOf(db, name, {op}).toString();
    });

    // Both reads give the old name, including on PostgreSQL, where the rename was already
    // committed before the second read.
    EXPECT_EQ(read, (QStringList{"Teplárna", "Teplárna"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkTableLock, bothEngines(), engineTestName);

}  // namespace
