// A restore beside other workstations and programs on the server, and the ids it leaves to
// hand out on both engines.
#include "RestoreOutcome.h"
#include "core/backup/BackupEngine.h"
#include "database/engine/Connection.h"
#include "database/engine/SqlFailure.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const QString kInUse = QStringLiteral("Databázi právě používají jiní uživatelé");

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
    bool liveSequenceBeyond = false;   // and its sequence beyond what the program holds, as an older version left it
};
void PrintTo(const IdsCase& c, std::ostream* os) { *os << c.name; }

const IdsCase kIdsCases[] = {
    {"rows_added_after_the_backup", true, 3, 12},
    {"backup_further_on", false, 20, 12},
    // The sequence went into the restored data: the next vessel's id did not fit an int, or the
    // server refused it ("nextval: reached maximum value").
    {"live_sequence_beyond_the_program", false, 2, 5, true},
};

// The live sequence of provozovatel beyond the highest id the program gives out.
void setLiveSequenceBeyond(const TestDatabase& live)
{
    run(live.db(), live.engine() == schema::Engine::SQLite
                       ? QStringLiteral("UPDATE sqlite_sequence SET seq = 4294967297 WHERE name = 'provozovatel'")
                       : QStringLiteral("SELECT setval(pg_get_serial_sequence('provozovatel', 'id'), 2147483647)"));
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
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Sekvenci %1 nelze přečíst: ").arg(sequence))) << failure.toStdString();
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM provozovatel")).toInt(), 2);
    EXPECT_TRUE(QDir(backups.path()).entryList({QStringLiteral("revize_pred_obnovou_*")}, QDir::Files).isEmpty());
}

// Another workstation: a process of its own that saves operators into the database, each in a
// new session, until it is stopped.
class Workstation {
public:
    Workstation(const TestDatabase& t, int pauseMs)
    {
        const QStringList hostPort = t.serverName().split(QLatin1Char(':'));
        QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 connect_timeout=4")
                               .arg(hostPort.at(0), hostPort.value(1), t.databaseName());
        if (!t.userName().isEmpty())
            conninfo += QStringLiteral(" user=") + t.userName();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(REVIZE_PG_PEER), {conninfo, QStringLiteral("pracoviste-"), QString::number(pauseMs)});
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
    QStringList safetyCopies() const
    {
        return QDir(backups_.path()).entryList({QStringLiteral("*pred_obnovou*")}, QDir::Files);
    }
    void TearDown() override { backup::setBeforeSafetyCopyHook({}); }

    TempFolder backups_;
};

// A workstation that connected after the check for other sessions saved while the safety copy
// was taken and the rows replaced: its saves were in neither place.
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
    backUp(t);
    run(t.db(), QStringLiteral("DELETE FROM provozovatel"));
    QSqlDatabase other = t.openAnotherConnection();
    ASSERT_TRUE(other.transaction());
    run(other, QStringLiteral("INSERT INTO texty (id, text) VALUES (990001, 'rozepsáno')"));

    EXPECT_EQ(restoreFailure(targetOf(t), backups_.path()),
              QStringLiteral("Databázi právě používají jiní uživatelé, nelze ji uzamknout. Obnovu lze provést, "
                             "až budou všechny ostatní programy Revize ukončeny."));
    ASSERT_TRUE(other.commit());
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM provozovatel")).toInt(), 0);
    EXPECT_TRUE(safetyCopies().isEmpty());
}

// A program started during a restore stayed connected to the data replaced under it; the
// program's own connection does not keep its restore out.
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

// A schema named as the login user came first in the program's search path and hid our
// tables; a restore dropped every schema the user owned.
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

}  // namespace
