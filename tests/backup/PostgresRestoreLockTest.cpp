// A restore beside other workstations and programs on the server, and the ids it leaves to
// hand out on both engines.
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "database/engine/Connection.h"
#include "database/engine/SqlFailure.h"
#include "database/schema/WriteGuard.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <csignal>
#include <libpq-fe.h>

namespace {

const QString kInUse = QStringLiteral("Databázi právě používají jiní uživatelé");
const QString kLockedOut = QStringLiteral("Databázi právě používají jiní uživatelé, nelze ji uzamknout. Obnovu lze provést, "
                                          "až budou všechny ostatní programy Revize ukončeny.");

void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

void addOperators(const QSqlDatabase& db, int count)
{
    for (int i = 0; i < count; ++i)
        insertTestRow(db, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("živý %1").arg(i)}});
}

// The limit only ends a test that would hang.
bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QThread::msleep(10))
        if (done())
            return true;
    return done();
}

// Photo files are named by row id: the next row continues after the backup's rows and after
// every id the data before the restore had given out.
struct IdsCase {
    const char* name;
    bool backupOfLive;      // the backup taken of the live data, else of another database
    int backupOperators;    // operators in the backup
    int liveOperators;      // ids the live data had given out before the restore
    bool liveSequenceBeyond = false;   // and its sequence beyond the last id the program gives out
};
void PrintTo(const IdsCase& c, std::ostream* os) { *os << c.name; }

const IdsCase kIdsCases[] = {
    {"rows_added_after_the_backup", true, 3, 12},
    {"backup_further_on", false, 20, 12},
    // The live sequence beyond the program stays out of the restored data: taken in, the next
    // vessel's id does not fit an int, or the server refuses it ("nextval: reached maximum value").
    {"live_sequence_beyond_the_program", false, 2, 5, true},
};

// The live sequence of provozovatel beyond the highest id the program gives out; on the server
// the column and its sequence widened first.
void setLiveSequenceBeyond(const TestDatabase& live)
{
    if (live.engine() == schema::Engine::SQLite) {
        run(live.db(), QStringLiteral("UPDATE sqlite_sequence SET seq = 4294967297 WHERE name = 'provozovatel'"));
        return;
    }
    run(live.db(), QStringLiteral("ALTER TABLE provozovatel ALTER COLUMN id TYPE bigint"));
    run(live.db(), QStringLiteral("SELECT setval(pg_get_serial_sequence('provozovatel', 'id'), 4294967297)"));
}

class RestoredIds : public ::testing::TestWithParam<std::tuple<schema::Engine, IdsCase>> {};

TEST_P(RestoredIds, NextRowFollowsTheBackupAndTheDataBefore)
{
    const auto& [engine, c] = GetParam();
    TempFolder backups;
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    if (c.backupOfLive) {
        addOperators(live.db(), c.backupOperators);
        backup::backupDatabase(targetOf(live), backups.path());
        addOperators(live.db(), c.liveOperators - c.backupOperators);
    } else {
        REVIZE_OPEN_TEST_DATABASE(source, engine, true);
        addOperators(source.db(), c.backupOperators);
        backup::backupDatabase(targetOf(source), backups.path());
        addOperators(live.db(), c.liveOperators);
    }
    if (c.liveSequenceBeyond) {
        ASSERT_NO_FATAL_FAILURE(setLiveSequenceBeyond(live));
    }

    const QString failure = restoreFailure(targetOf(live), backups.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM provozovatel")).toInt(), c.backupOperators);
    EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("nový")}}),
              qMax(c.backupOperators, c.liveOperators) + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoredIds, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kIdsCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, IdsCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class RestoreAtTheLastId : public ::testing::TestWithParam<schema::Engine> {};

// The last id photos had given out: 0 when none.
qint64 photoCounter(const TestDatabase& t)
{
    if (t.engine() == schema::Engine::SQLite)
        return scalarOf(t.db(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'revize_fotodokumentace'")).toLongLong();
    const QString sequence = scalarOf(t.db(), QStringLiteral("SELECT pg_get_serial_sequence('revize_fotodokumentace', 'id')")).toString();
    return scalarOf(t.db(), QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1").arg(sequence))
        .toLongLong();
}

// The counter stays at the last id the program holds, and a second restore of the same backup still
// succeeds without setting it one back, where the next photo would take that id, and its file name,
// again.
TEST_P(RestoreAtTheLastId, TheCounterStaysThereAndTheRestoreStillSucceeds)
{
    constexpr qint64 kLastId = 2147483647;
    TempFolder backups;
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    {
        REVIZE_OPEN_TEST_DATABASE(source, GetParam(), true);
        run(source.db(), QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')"));
        run(source.db(), QStringLiteral("INSERT INTO revize_fotodokumentace (id, id_revize, popis) VALUES (%1, 1, 'ze zálohy')")
                             .arg(kLastId - 1));
        backup::backupDatabase(targetOf(source), backups.path());
    }
    QString failure = restoreFailure(targetOf(live), backups.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(photoCounter(live), kLastId - 1);
    EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("revize_fotodokumentace"),
                            {{QStringLiteral("id_revize"), 1}, {QStringLiteral("popis"), QStringLiteral("nová")}}),
              kLastId);

    // Without the photo the counter is told by the counter alone, not by the highest id.
    run(live.db(), QStringLiteral("DELETE FROM revize_fotodokumentace WHERE id = %1").arg(kLastId));

    failure = restoreFailure(targetOf(live), backups.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(photoCounter(live), kLastId);
    QSqlQuery next(live.db());
    EXPECT_FALSE(next.exec(QStringLiteral("INSERT INTO revize_fotodokumentace (id_revize, popis) VALUES (1, 'další')")));
    EXPECT_EQ(dbengine::SqlFailure(next, live.db(), QString(), QStringLiteral("revize_fotodokumentace")).description(),
              QStringLiteral("Tabulka revize_fotodokumentace už nemá volné číslo záznamu."));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM revize_fotodokumentace WHERE id = %1").arg(kLastId)).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, RestoreAtTheLastId, bothEngines(), engineTestName);

struct Key {
    QString table;
    QString column;
};

// The keys the database of t gives out.
QList<Key> keysOf(const TestDatabase& t)
{
    QList<Key> keys;
    for (const QString& key : keysGivenOutBy(t.db(), t.engine()))
        keys << Key{key.section(u'.', 0, 0), key.section(u'.', 1)};
    return keys;
}

// What key's counter has given out, read as the database keeps it.
qint64 counterOf(const TestDatabase& t, const Key& key)
{
    if (t.engine() == schema::Engine::SQLite)
        return scalarOf(t.db(), QStringLiteral("SELECT coalesce(max(seq), 0) FROM sqlite_sequence WHERE name = ?"), {key.table})
            .toLongLong();
    const QString sequence =
        scalarOf(t.db(), QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"), {QStringLiteral("\"%1\"").arg(key.table), key.column}).toString();
    return scalarOf(t.db(), QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1").arg(sequence))
        .toLongLong();
}

void setCounter(const TestDatabase& t, const Key& key, qint64 lastId)
{
    if (t.engine() == schema::Engine::SQLite) {
        run(t.db(), QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(key.table));
        run(t.db(), QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)").arg(key.table).arg(lastId));
        return;
    }
    run(t.db(), QStringLiteral("SELECT setval(pg_get_serial_sequence('\"%1\"', '%2'), %3)").arg(key.table, key.column).arg(lastId));
}

class BackupCounters : public ::testing::TestWithParam<schema::Engine> {};

// Every counter goes on after the backup's own, not at the highest restored id: reports given out
// up to 25 and kept up to 20 would give the next report 21 again, with the photo files of the ones
// deleted.
TEST_P(BackupCounters, EveryCounterGoesOnAfterTheBackupsOwn)
{
    TempFolder backups;
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    const Key untouched{QStringLiteral("clanky"), QStringLiteral("id")};
    QMap<QString, qint64> given;
    {
        REVIZE_OPEN_TEST_DATABASE(source, GetParam(), true);
        for (const Key& key : keysOf(source)) {
            if (key.table == untouched.table)
                continue;
            const qint64 highest =
                scalarOf(source.db(), QStringLiteral("SELECT coalesce(max(\"%1\"), 0) FROM \"%2\"").arg(key.column, key.table)).toLongLong();
            given.insert(key.table, highest + 5);
            ASSERT_NO_FATAL_FAILURE(setCounter(source, key, highest + 5));
        }
        backup::backupDatabase(targetOf(source), backups.path());
    }

    const QString failure = restoreFailure(targetOf(live), backups.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(keysOf(live).size(), 37);
    for (const Key& key : keysOf(live))
        EXPECT_EQ(counterOf(live, key), given.value(key.table)) << key.table.toStdString();
    EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R")}}),
              given.value(QStringLiteral("revize")) + 1);
    EXPECT_EQ(insertTestRow(live.db(), untouched.table, {{QStringLiteral("nadpis"), QStringLiteral("první")}}), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupCounters, bothEngines(), engineTestName);

// A role with the rights the restore takes before it reads the sequences, but the right to read
// one of them: the restore is refused before anything is written.
TEST(ServerRestoreRights, AnUnreadableSequenceRefusesTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    TempFolder backups;
    backup::backupDatabase(targetOf(t), backups.path());
    addOperators(t.db(), 2);
    const QString role = QStringLiteral("revize_bez_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString sequence = scalarOf(t.db(), QStringLiteral("SELECT pg_get_serial_sequence('provozovatel', 'id')")).toString();
    ASSERT_FALSE(sequence.isEmpty());
    ASSERT_NO_FATAL_FAILURE(run(t.db(), QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
    const auto dropRole = qScopeGuard([&] {
        run(t.db(), QStringLiteral("DROP OWNED BY %1").arg(role));
        run(t.db(), QStringLiteral("DROP ROLE %1").arg(role));
    });
    for (const QString& grant : {QStringLiteral("GRANT USAGE ON SCHEMA public TO %1"),
                                 QStringLiteral("GRANT SELECT, UPDATE ON ALL TABLES IN SCHEMA public TO %1"),
                                 QStringLiteral("GRANT SELECT ON ALL SEQUENCES IN SCHEMA public TO %1")})
        ASSERT_NO_FATAL_FAILURE(run(t.db(), grant.arg(role)));
    ASSERT_NO_FATAL_FAILURE(run(t.db(), QStringLiteral("REVOKE SELECT ON SEQUENCE %1 FROM %2").arg(sequence, role)));
    backup::Target target = targetOf(t);
    target.settings.userName = role;

    const QString failure = restoreFailure(target, backups.path());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Čítače záznamů nelze přečíst: "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(sequence.section(u'.', -1))) << failure.toStdString();
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM provozovatel")).toInt(), 2);
    EXPECT_TRUE(QDir(backups.path()).entryList({QStringLiteral("revize_pred_obnovou_*")}, QDir::Files).isEmpty());
}

// The libpq connection string of the test database.
QString conninfoOf(const TestDatabase& t)
{
    const QStringList hostPort = t.serverName().split(QLatin1Char(':'));
    QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 connect_timeout=30")
                           .arg(hostPort.at(0), hostPort.value(1), t.databaseName());
    if (!t.userName().isEmpty())
        conninfo += QStringLiteral(" user=") + t.userName();
    return conninfo;
}

// Another workstation: a process of its own that saves operators into the database, each in a
// new session, until it is stopped.
class Workstation {
public:
    Workstation(const TestDatabase& t, int pauseMs)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A workstation of the program declares the schema version it writes.
        const QString declared = QStringLiteral(" options='-c %1=%2'").arg(schema::kDeclaredVersionSetting).arg(schema::schemaVersion());
        process_.start(QStringLiteral(REVIZE_PG_PEER),
                       {conninfoOf(t) + declared, QStringLiteral("pracoviste-"), QString::number(pauseMs)});
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~Workstation() { stop(); }

    // Names of the operators it was told were saved, so far.
    const QStringList& saved()
    {
        process_.waitForReadyRead(0);
        output_ += process_.readAllStandardOutput();
        for (qsizetype end; (end = output_.indexOf('\n')) >= 0; output_.remove(0, end + 1)) {
            const QString line = QString::fromUtf8(output_.left(end));
            if (line != QLatin1String("connected"))
                saved_ << line;
        }
        return saved_;
    }

    bool waitForSaves(int count)
    {
        return waitFor([&] {
            process_.waitForReadyRead(10);
            return saved().size() >= count;
        });
    }

    const QStringList& stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            EXPECT_TRUE(process_.waitForFinished(30000));
        }
        return saved();
    }

private:
    QProcess process_;
    QByteArray output_;
    QStringList saved_;
};

// Every value of the operators' rows in a server backup file.
QSet<QString> operatorValuesIn(const QString& dump)
{
    QProcess p;
    p.start(QStringLiteral("pg_restore"),
            {QStringLiteral("--data-only"), QStringLiteral("--table=provozovatel"), QStringLiteral("--file=-"), dump});
    EXPECT_TRUE(p.waitForFinished(60000));
    QSet<QString> values;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        for (const QString& value : line.split(QLatin1Char('\t')))
            values.insert(value);
    return values;
}

// Saves that neither a safety copy nor the database holds, blank-separated.
std::string lostSaves(const QStringList& saved, const QStringList& safetyCopies, const QSqlDatabase& live)
{
    QSet<QString> kept;
    for (const QString& copy : safetyCopies)
        kept += operatorValuesIn(copy);
    QSqlQuery q(live);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT nazev FROM provozovatel")));
    while (q.next())
        kept.insert(q.value(0).toString());
    QStringList lost;
    for (const QString& name : saved)
        if (!kept.contains(name))
            lost << name;
    return lost.join(QLatin1Char(' ')).toStdString();
}

// A client outside the program on a connection of its own, whose statements may wait while the
// test goes on; usable from any one thread at a time.
class OutsideClient {
public:
    explicit OutsideClient(const TestDatabase& t) : conn_(PQconnectdb(conninfoOf(t).toUtf8().constData())) {}
    ~OutsideClient() { PQfinish(conn_); }
    OutsideClient(const OutsideClient&) = delete;
    OutsideClient& operator=(const OutsideClient&) = delete;

    // Connected, with setting made (when given), in a transaction.
    bool begin(const QString& setting = {})
    {
        return PQstatus(conn_) == CONNECTION_OK && (setting.isEmpty() || run(setting).isEmpty())
            && run(QStringLiteral("BEGIN")).isEmpty();
    }

    // Sends sql without waiting for it.
    bool send(const QString& sql) { return PQsendQuery(conn_, sql.toUtf8().constData()) == 1; }

    // Waits for what was sent to end: the server's error, empty when it succeeded. The first
    // value of its last result goes to value.
    QString finish(QString* value = nullptr)
    {
        QString error;
        while (PGresult* result = PQgetResult(conn_)) {
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_TUPLES_OK && value)
                *value = PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
            else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.isEmpty())
                error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            PQclear(result);
        }
        return error;
    }

    QString run(const QString& sql, QString* value = nullptr)
    {
        return send(sql) ? finish(value) : QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    }

private:
    PGconn* conn_;
};

int sessionsWaitingForALock(const QSqlDatabase& db)
{
    return scalarOf(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                       "WHERE datname = current_database() AND wait_event_type = 'Lock'"))
        .toInt();
}

class ServerRestoreBesideOthers : public ::testing::Test {
protected:
    // Three operators, backed up.
    void backUp(TestDatabase& t)
    {
        addOperators(t.db(), 3);
        backup::backupDatabase(targetOf(t), backups_.path());
    }
    // The same, then none in the database: what a refused restore leaves.
    void backUpThenEmpty(TestDatabase& t)
    {
        backUp(t);
        run(t.db(), QStringLiteral("DELETE FROM provozovatel"));
    }
    // After a refused restore; the safety copy is made only once the restore has its locks.
    void expectNoOperators(const TestDatabase& t, bool safetyCopyMade)
    {
        EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM provozovatel")).toInt(), 0);
        EXPECT_EQ(safetyCopies().size(), safetyCopyMade ? 1 : 0);
    }
    QStringList safetyCopies() const
    {
        return QDir(backups_.path()).entryList({QStringLiteral("*pred_obnovou*")}, QDir::Files);
    }
    void TearDown() override { backup::setBeforeSafetyCopyHook({}); }

    TempFolder backups_;
};

// A workstation that connects after the check for other sessions and saves while the safety copy is
// taken and the rows replaced loses no save: each is in the safety copy or in the database.
TEST_F(ServerRestoreBesideOthers, WorkstationConnectingAfterTheCheckLosesNoSave)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUp(t);
    std::optional<Workstation> other;
    backup::setBeforeSafetyCopyHook([&] {
        other.emplace(t, 5);
        // Its first save is made, or waits for the restore.
        EXPECT_TRUE(waitFor([&] { return !other->saved().isEmpty() || sessionsWaitingForALock(t.db()) > 0; }));
    });
    QString safety;
    try {
        safety = backup::restoreDatabase(targetOf(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    ASSERT_TRUE(other.has_value());
    // It goes on saving after the restore.
    const qsizetype before = other->saved().size();
    EXPECT_TRUE(other->waitForSaves(int(before) + 5));
    const QStringList saved = other->stop();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(lostSaves(saved, {safety}, t.db()), "");
}

// The same with saves every few milliseconds throughout: a round the check refuses changes
// nothing, and some go ahead.
TEST_F(ServerRestoreBesideOthers, StressRoundsLoseNoSave)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUp(t);
    Workstation other(t, 5);
    ASSERT_TRUE(other.waitForSaves(1));
    QStringList copies;
    int refused = 0;
    // Whether a round finds the workstation between two sessions is chance: enough rounds
    // that some go ahead on a machine of any speed.
    for (int round = 0; round < 400 && copies.size() < 4; ++round) {
        try {
            copies << backup::restoreDatabase(targetOf(t), backups_.path());
        } catch (const RuntimeError& e) {
            ASSERT_TRUE(e.description().startsWith(kInUse)) << e.description().toStdString();
            ++refused;
        }
        other.saved();
    }
    const QStringList saved = other.stop();
    ASSERT_FALSE(copies.isEmpty()) << refused << " rounds refused";
    EXPECT_EQ(lostSaves(saved, copies, t.db()), "") << copies.size() << " restores, " << saved.size() << " saves";
}

// A session in the middle of a change holds the restore up only as long as the lock wait.
TEST_F(ServerRestoreBesideOthers, ChangeLeftOpenRefusesTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUpThenEmpty(t);
    QSqlDatabase other = t.openAnotherConnection();
    ASSERT_TRUE(other.transaction());
    run(other, QStringLiteral("INSERT INTO texty (id, text) VALUES (990001, 'rozepsáno')"));

    EXPECT_EQ(restoreFailure(targetOf(t), backups_.path()), kLockedOut);
    ASSERT_TRUE(other.commit());
    expectNoOperators(t, false);
}

// A client that asks for a table alone after the restore locked it refuses the restore: the safety
// copy's pg_dump would queue behind it, the client wait for the restore, the restore for pg_dump,
// and nothing would end.
TEST_F(ServerRestoreBesideOthers, ClientQueuedBeforeTheSafetyCopyRefusesTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUpThenEmpty(t);
    std::optional<OutsideClient> client;
    backup::setBeforeSafetyCopyHook([&] {
        client.emplace(t);
        // It gives up by itself at last, so that a restore that waits for it ends too.
        ASSERT_TRUE(client->begin(QStringLiteral("SET lock_timeout = '60s'")));
        ASSERT_TRUE(client->send(QStringLiteral("LOCK TABLE provozovatel IN ACCESS EXCLUSIVE MODE")));
        EXPECT_TRUE(waitFor([&] { return sessionsWaitingForALock(t.db()) > 0; }, 60000));
    });

    const QString failure = restoreFailure(targetOf(t), backups_.path());
    EXPECT_EQ(failure, kLockedOut) << failure.toStdString();
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->finish(), QString());   // the lock came once the restore let go
    ASSERT_EQ(client->run(QStringLiteral("ROLLBACK")), QString());
    expectNoOperators(t, false);
}

// A client writing into a table that the restore is still to lock, then into one it locked: the
// restore is refused in Czech, not with the server's English words on the deadlock.
TEST_F(ServerRestoreBesideOthers, DeadlockInTheLockStepRefusesTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUpThenEmpty(t);
    // The restore locks the tables in the order of their names: this one last.
    const QString last = scalarOf(t.db(), QStringLiteral("SELECT quote_ident(max(relname)) FROM pg_class WHERE "
                                                         "relnamespace = 'public'::regnamespace AND relkind = 'r'"))
                             .toString();
    OutsideClient client(t);
    // The restore is the session the server cancels (or, on a machine slower than its deadlock
    // check, the one whose lock wait runs out).
    ASSERT_TRUE(client.begin(QStringLiteral("SET deadlock_timeout = '1h'")));
    ASSERT_EQ(client.run(QStringLiteral("LOCK TABLE %1 IN ROW EXCLUSIVE MODE").arg(last)), QString());
    QString secondLock = QStringLiteral("not asked");
    std::thread writer([&] {
        QString held;
        const bool restoreWaits = waitFor([&] {
            client.run(QStringLiteral("SELECT quote_ident(c.relname) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                                      "JOIN pg_locks w ON w.pid = l.pid AND NOT w.granted AND w.relation = '%1'::regclass "
                                      "WHERE l.granted AND l.locktype = 'relation' AND l.mode = 'ExclusiveLock' LIMIT 1")
                           .arg(last),
                       &held);
            return !held.isEmpty();
        }, 60000);
        if (restoreWaits)
            secondLock = client.run(QStringLiteral("LOCK TABLE %1 IN ROW EXCLUSIVE MODE").arg(held));
    });

    const QString failure = restoreFailure(targetOf(t), backups_.path());
    writer.join();
    EXPECT_EQ(failure, kLockedOut);
    EXPECT_EQ(secondLock, QString());
    ASSERT_EQ(client.run(QStringLiteral("ROLLBACK")), QString());
    expectNoOperators(t, false);
}

// A reader that connects after the check for other sessions and keeps its transaction open refuses
// the restore in Czech, not with the server's English words when the drop of the old tables runs
// out of its lock wait.
TEST_F(ServerRestoreBesideOthers, ReaderConnectingAfterTheCheckRefusesTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUpThenEmpty(t);
    std::optional<OutsideClient> reader;
    backup::setBeforeSafetyCopyHook([&] {
        reader.emplace(t);
        ASSERT_TRUE(reader->begin());
        ASSERT_EQ(reader->run(QStringLiteral("SELECT count(*) FROM provozovatel")), QString());
    });

    EXPECT_EQ(restoreFailure(targetOf(t), backups_.path()), kLockedOut);
    ASSERT_TRUE(reader.has_value());
    ASSERT_EQ(reader->run(QStringLiteral("COMMIT")), QString());
    expectNoOperators(t, true);
}

// A backup started during a restore is refused: it would read tables that the restore is dropping.
TEST_F(ServerRestoreBesideOthers, BackupDuringTheRestoreIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUp(t);
    TempFolder otherFolder;
    std::optional<RuntimeError> refused;
    backup::setBeforeSafetyCopyHook([&] {
        try {
            backup::backupDatabase(targetOf(t), otherFolder.path());
        } catch (const RuntimeError& e) {
            refused = e;
        }
    });

    const QString failure = restoreFailure(targetOf(t), backups_.path());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->number(), dbengine::errors::databaseInUse);
    EXPECT_EQ(refused->description(), QStringLiteral("Databáze %1 se právě obnovuje ze zálohy. Připojit se lze, až obnova skončí.")
                                          .arg(t.databaseName()));
    EXPECT_FALSE(QFileInfo::exists(backup::backupFilePath(otherFolder.path())));
}

// A program started during a restore is kept out, not left connected to the data replaced under it;
// the program's own connection does not keep its restore out.
TEST_F(ServerRestoreBesideOthers, ProgramStartedDuringTheRestoreIsKeptOut)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUp(t);
    const QString own = QStringLiteral("revize_test_program");
    const QString late = QStringLiteral("revize_test_late_program");
    backup::Target target = targetOf(t);
    target.ownConnectionName = own;
    QSqlDatabase program = dbengine::openConnection(own, target.settings);
    t.closeConnections();   // the program's connection is the only one
    std::optional<RuntimeError> refused;
    backup::setBeforeSafetyCopyHook([&] {
        try {
            dbengine::openConnection(late, target.settings);
        } catch (const RuntimeError& e) {
            refused = e;
        }
    });

    const QString failure = restoreFailure(target, backups_.path());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->number(), dbengine::errors::databaseInUse);
    EXPECT_EQ(refused->description(), QStringLiteral("Databáze %1 se právě obnovuje ze zálohy. Připojit se lze, až obnova skončí.")
                                          .arg(t.databaseName()));
    // The own connection holds its share again; a program starts as usual.
    EXPECT_EQ(scalarOf(program, QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                               "AND pid = pg_backend_pid() AND mode = 'ShareLock'")).toInt(), 1);
    EXPECT_NO_THROW(dbengine::openConnection(late, target.settings));
    program = QSqlDatabase();
    dbengine::closeConnection(late);
    dbengine::closeConnection(own);
}

// A schema named as the login user stays as it is and hides nothing: it does not come before our
// tables in the program's search path, and a restore drops none of the user's schemas but ours.
TEST_F(ServerRestoreBesideOthers, SchemaOfAnotherNameStaysAndHidesNothing)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    backUp(t);
    run(t.db(), QStringLiteral("CREATE SCHEMA AUTHORIZATION CURRENT_USER"));
    const QString userSchema = scalarOf(t.db(), QStringLiteral("SELECT quote_ident(current_user)")).toString();
    run(t.db(), QStringLiteral("CREATE TABLE %1.provozovatel (id integer, nazev text)").arg(userSchema));
    run(t.db(), QStringLiteral("INSERT INTO %1.provozovatel VALUES (1, 'cizí')").arg(userSchema));
    const QString name = QStringLiteral("revize_test_program");
    const auto programOperators = [&] {
        const int count = scalarOf(dbengine::openConnection(name, targetOf(t).settings),
                                   QStringLiteral("SELECT count(*) FROM provozovatel")).toInt();
        dbengine::closeConnection(name);
        return count;
    };
    EXPECT_EQ(programOperators(), 3);

    const QString failure = restoreFailure(targetOf(t), backups_.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT nazev FROM %1.provozovatel").arg(userSchema)).toString(),
              QStringLiteral("cizí"));
    EXPECT_EQ(programOperators(), 3);
}

// A process that has ended: no entry in /proc, or a zombie whose parent has not reaped it.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    const qsizetype nameEnd = fields.lastIndexOf(')');
    return nameEnd < 0 || fields.mid(nameEnd + 2, 1) == "Z";
}

// A plain backup waits out an administrator's statement that holds a table alone longer than a
// restore waits for its locks, instead of giving up with the server's statement timeout.
TEST(ServerBackupBesideOthers, WaitsOutATableHeldAlone)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    addOperators(t.db(), 3);
    TempFolder backups;
    OutsideClient administrator(t);
    ASSERT_TRUE(administrator.begin());
    ASSERT_EQ(administrator.run(QStringLiteral("LOCK TABLE provozovatel IN ACCESS EXCLUSIVE MODE")), QString());
    bool dumpWaited = false;
    std::thread release([&] {
        OutsideClient watcher(t);
        dumpWaited = waitFor([&] {
            QString waiting;
            watcher.run(QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid) "
                                       "WHERE NOT l.granted AND a.application_name = 'pg_dump'"),
                        &waiting);
            return waiting.toInt() > 0;
        });
        // Well past the few seconds a restore waits for its locks.
        if (dumpWaited)
            std::this_thread::sleep_for(std::chrono::seconds(5));
        administrator.run(QStringLiteral("ROLLBACK"));
    });
    QString failure;
    try {
        backup::backupDatabase(targetOf(t), backups.path());
    } catch (const RuntimeError& e) {
        failure = e.description();
    }
    release.join();
    EXPECT_TRUE(dumpWaited);
    EXPECT_EQ(failure, QString()) << failure.toStdString();
    EXPECT_TRUE(operatorValuesIn(backup::backupFilePath(backups.path())).contains(QStringLiteral("živý 2")));
}

class ToolsOfAKilledProgram : public ::testing::TestWithParam<const char*> {};

// The tools of a killed program end with it: a killed restore's pg_dump running on with a session
// of its own keeps the next restore out.
TEST_P(ToolsOfAKilledProgram, EndWithIt)
{
    TempFolder folder;
    const QString pidFile = folder.file(QStringLiteral("tool.pid"));
    QProcess starter;
    starter.setProcessChannelMode(QProcess::ForwardedChannels);
    starter.start(QStringLiteral(REVIZE_TOOL_STARTER), {QString::fromLatin1(GetParam()), pidFile});
    ASSERT_TRUE(starter.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(pidFile); }, 60000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 tool = file.readAll().trimmed().toLongLong();
    ASSERT_GT(tool, 0);

    starter.kill();
    ASSERT_TRUE(starter.waitForFinished(60000));
    const bool gone = waitFor([&] { return processGone(tool); }, 60000);
    if (!gone)
        ::kill(pid_t(tool), SIGKILL);
    EXPECT_TRUE(gone);
}

INSTANTIATE_TEST_SUITE_P(Ways, ToolsOfAKilledProgram, ::testing::Values("backup_tool", "waited_program"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
