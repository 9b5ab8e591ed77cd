#include "database/connection/Connection.h"
#include "database/engine/SqlFailure.h"
#include "database/schema/Schema.h"
#include "database/schema/Upgrade.h"
#include "database/schema/WriteGuard.h"
#include "platform/RuntimeError.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using schema::Engine;

namespace {

const QString kProgramConnection = QStringLiteral("server_upgrade_test");

// How long a wait for another session may take before it fails the test: far beyond what it needs.
constexpr int kWaitDeadlineMs = 120000;

// A database of version 7 holding one company row, with no connection of the test left open.
void makeVersion7(TestDatabase& t)
{
    QSqlDatabase db = t.db();
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, 7);
    ASSERT_TRUE(db.commit());
    QSqlQuery company(db);
    ASSERT_TRUE(company.exec(QStringLiteral("INSERT INTO firma (id, nazev) VALUES (1, 'Kotle Brno')")));
    t.closeConnections();
}

// A session of another workstation, opened under its own name as an outside program names itself.
class OtherSession {
public:
    OtherSession(const TestDatabase& t, const QString& application) : name_(QStringLiteral("other_%1").arg(++count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        const QStringList server = t.serverName().split(u':');
        db.setHostName(server.value(0));
        db.setPort(server.value(1).toInt());
        db.setUserName(t.userName());
        db.setDatabaseName(t.databaseName());
        db.setConnectOptions(QStringLiteral("connect_timeout=30;application_name='%1'").arg(application));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~OtherSession()
    {
        close();
        QSqlDatabase::removeDatabase(name_);
    }
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    void close() { db().close(); }

private:
    static inline std::atomic<int> count{0};
    QString name_;
};

QVariant valueOn(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
    return q.value(0);
}

int guardCount(const QSqlDatabase& db)
{
    return valueOn(db, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal")).toInt();
}

// An upgrade under a workstation that still runs the previous program left that program writing
// into a schema it did not know.
TEST(ServerUpgrade, WaitsUntilNoOtherSessionUsesTheDatabase)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::PostgreSQL, false);
    ASSERT_NO_FATAL_FAILURE(makeVersion7(t));
    const auto closeProgram = qScopeGuard([] { dbengine::closeConnection(kProgramConnection); });
    {
        OtherSession other(t, QStringLiteral("Pracoviste 2"));
        try {
            dbengine::openConnection(kProgramConnection, t.connectionSettings());
            FAIL() << "upgraded under another session";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), dbengine::errors::databaseInUse);
            EXPECT_EQ(e.description(),
                      QStringLiteral("Databázi %1 je třeba převést na novou verzi programu, ale právě s ní pracuje: uživatel %2 "
                                     "na počítači 127.0.0.1 v programu Pracoviste 2.\n"
                                     "Nejdříve tam ukončete program, potom tento program spusťte znovu. Databáze nebyla změněna.")
                          .arg(t.databaseName(), valueOn(other.db(), QStringLiteral("SELECT current_user")).toString()));
        }
        EXPECT_FALSE(QSqlDatabase::contains(kProgramConnection));
        EXPECT_EQ(schema::storedSchemaVersion(other.db()), 7);
        EXPECT_EQ(guardCount(other.db()), 0);
    }
    const QSqlDatabase db = dbengine::openConnection(kProgramConnection, t.connectionSettings());
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
    EXPECT_EQ(valueOn(db, QStringLiteral("SELECT nazev FROM firma")).toString(), QStringLiteral("Kotle Brno"));
}

// A session that connects after the upgrade has checked for others, before it has ended, and writes
// as the previous program: its write waits for the upgrade and then meets the new guard.
TEST(ServerUpgrade, ASessionConnectingDuringTheUpgradeWritesNothing)
{
    REVIZE_OPEN_TEST_DATABASE(t, Engine::PostgreSQL, false);
    ASSERT_NO_FATAL_FAILURE(makeVersion7(t));
    std::thread previousProgram;
    std::atomic<int> previousPid{0};
    std::atomic<bool> written{false};
    QSqlError refusal;
    schema::setUpgradeHeldHook([&] {
        previousProgram = std::thread([&] {
            {
                OtherSession session(t, QStringLiteral("Revize"));
                previousPid = valueOn(session.db(), QStringLiteral("SELECT pg_backend_pid()")).toInt();
                QSqlQuery write(session.db());
                // A write that waits on for good fails instead of holding up the upgrade and the test.
                EXPECT_TRUE(write.exec(QStringLiteral("SET lock_timeout = %1").arg(kWaitDeadlineMs)))
                    << write.lastError().text().toStdString();
                if (!write.exec(QStringLiteral("UPDATE firma SET nazev = 'Předchozí program'")))
                    refusal = write.lastError();
            }
            written = true;
        });
        // The upgrade goes on once the write waits for it, or has gone through.
        OtherSession monitor(t, QStringLiteral("monitor"));
        for (const QDeadlineTimer deadline(kWaitDeadlineMs); !written;) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "the previous program's write neither waited for the upgrade nor went through";
                break;
            }
            if (const int pid = previousPid; pid != 0) {
                QSqlQuery waiting(monitor.db());
                waiting.prepare(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted"));
                waiting.addBindValue(pid);
                if (waiting.exec() && waiting.next() && waiting.value(0).toInt() > 0)
                    break;
            }
            std::this_thread::yield();
        }
    });
    const auto cleanUp = qScopeGuard([&] {
        schema::setUpgradeHeldHook({});
        if (previousProgram.joinable())
            previousProgram.join();
        dbengine::closeConnection(kProgramConnection);
    });
    const QSqlDatabase db = dbengine::openConnection(kProgramConnection, t.connectionSettings());
    previousProgram.join();
    EXPECT_EQ(schema::storedSchemaVersion(db), schema::schemaVersion());
    EXPECT_TRUE(dbengine::isNewerSchemaRefusal(refusal, true)) << refusal.text().toStdString();
    EXPECT_EQ(valueOn(db, QStringLiteral("SELECT nazev FROM firma")).toString(), QStringLiteral("Kotle Brno"));
}

}  // namespace
