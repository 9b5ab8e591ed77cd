/*
 * Checks on SQLite that a registered write procedure which reads and then inserts waits for
 * another connection holding the file's write lock, rather than failing. holdWriteLock takes the
 * lock on a second thread and sets a flag once it holds it. The test waits for that flag before
 * calling the procedure, so the call always meets the held lock, which is released after 300 ms.
 */
#include "database/connection/Connection.h"
#include "database/procedures/Registry.h"
#include "database/schema/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Holds the write lock of the file from another thread (another workstation) for a moment.
void holdWriteLock(const QString& file, std::atomic<bool>* locked)
{
    const QString name = QStringLiteral("other_workstation");
    {
        // A separate named connection for this thread. The inner block ends the QSqlDatabase
        // object before removeDatabase, which needs no live handles.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // BEGIN IMMEDIATE takes the write lock at once, and the update then holds an uncommitted
        // write.
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.exec(QStringLiteral("UPDATE firma SET nazev = nazev"));
        *locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        q.exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A procedure that reads before it writes waits for another workstation that writes, instead of
// failing as "database is locked".
TEST(ProcedureTransaction, ReadThenWriteWaitsForAnotherWorkstationOnSqlite)
{
    REVIZE_OPEN_TEST_DATABASE(database, schema::Engine::SQLite, true);
    const QString name = QStringLiteral("testReadThenWrite");
    procedures::registerProcedure(name, procedures::Access::Writes, [](procedures::Context& c, const QVariantList&) -> std::optional<procedures::Result> {
        const QVariant count = c.scalar(QStringLiteral("SELECT count(*) FROM velunlog"));
        c.execute(QStringLiteral("INSERT INTO velunlog (objekt_chyba) VALUES (?)"), {count.toString()});
        return std::nullopt;
    });
    std::atomic<bool> locked = false;
    std::thread other(holdWriteLock, database.sqliteFile(), &locked);
    while (!locked)
        std::this_thread::yield();
    EXPECT_NO_THROW(procedures::call(database.db(), name, {}));
    other.join();
    procedures::unregisterProcedure(name);
    QSqlQuery q(database.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM velunlog")) && q.next());
    // The procedure's single insert is the only velunlog row expected.
    EXPECT_EQ(q.value(0).toInt(), 1);
}

}  // namespace
