// A backup folder that stops answering (a network share, a failing medium): a read or a write
// that never returns ends the restore or the backup within the stall limit, while the windows
// keep being painted, and leaves the live data and the previous backup as they were.
#include "LiveRows.h"
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "backup/files/BackupMedium.h"
#include "backup/files/RestoreFailures.h"
#include "backup/restore/ToolRunner.h"
#include "platform/BusyPulse.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int kBeatsWhileSilent = 3;

QStringList scratchFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.tmp"), QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden);
}

// A medium that answers the first calls and then stops: every later call blocks until the test
// releases it. The clock of the limits stands still until the silence has lasted a few beats of
// the windows, then jumps past the stall limit: no real time is waited for.
class SilentMedium {
public:
    explicit SilentMedium(int answered) : answered_(answered)
    {
        busy::setPulseIntervalMs(0);
        backup::setBackupReadClock([this] {
            return silent_ && beatsWhileSilent_ >= kBeatsWhileSilent ? backup::backupReadLimits().stallMs + 1 : 0;
        });
    }
    ~SilentMedium()
    {
        release();
        backup::waitForHelpersLeftBehind();
        backup::setMediumRead({});
        backup::setMediumWrite({});
        backup::setBackupReadClock({});
        busy::setPulseIntervalMs(busy::kPulseIntervalMs);
    }

    // True when this call is one the medium no longer answers; it then blocks until released.
    bool stopsHere()
    {
        if (calls_.fetch_add(1) < answered_)
            return false;
        std::unique_lock lock(mutex_);
        silent_ = true;
        released_.wait(lock, [this] { return release_; });
        return true;
    }

    void release()
    {
        const std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

    void beat()
    {
        if (silent_)
            ++beatsWhileSilent_;
    }
    int beatsWhileSilent() const { return beatsWhileSilent_; }
    bool wasSilent() const { return silent_; }

private:
    const int answered_;
    std::atomic<int> calls_{0};
    std::atomic<bool> silent_{false};
    std::atomic<int> beatsWhileSilent_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// The scratch files of ours, and the files removed meanwhile, that a descriptor of this process
// holds open: their room on the disk stays taken until the descriptor is closed.
std::string heldFiles()
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        const QString name = QFileInfo(target).fileName();
        if (target.endsWith(QStringLiteral(" (deleted)")) || (name.startsWith(QLatin1Char('.')) && name.contains(QStringLiteral(".tmp"))))
            held << target;
    }
    return held.join(QLatin1Char('\n')).toStdString();
}

// A gate that a helper waits at until the test opens it.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        opened_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    bool waiting()
    {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool waiting_ = false;
    bool open_ = false;
};

std::string engineName(schema::Engine engine) { return engine == schema::Engine::SQLite ? "SQLite" : "PostgreSQL"; }

class SilentFolder : public ::testing::TestWithParam<schema::Engine> {
protected:
    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    void writeBackup(const QString& text)
    {
        REVIZE_OPEN_TEST_DATABASE(source, GetParam(), true);
        run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kBackupId).arg(text));
        try {
            backup::backupDatabase(targetOf(source), backups_.path());
        } catch (const RuntimeError& e) {
            FAIL() << e.description().toStdString();
        }
    }

    TempFolder backups_;
};

// The backup file stops answering after its first piece: the restore ends with the stalled read,
// beating meanwhile, and the live data stay. Without the helper the restore waited as long as the
// medium was silent, the windows unpainted.
TEST_P(SilentFolder, AReadThatNeverReturnsEndsTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText));
    ASSERT_NO_FATAL_FAILURE(writeBackup(QStringLiteral("ze zálohy")));
    QString failure;
    {
        SilentMedium medium(1);
        backup::setMediumRead([&medium](int descriptor, void* into, size_t bytes) -> ssize_t {
            if (medium.stopsHere()) {
                errno = EIO;
                return -1;
            }
            return ::read(descriptor, into, bytes);
        });
        const busy::BusyKeeper beats([&medium] { medium.beat(); });
        failure = restoreFailure(targetOf(live), backups_.path());
        EXPECT_TRUE(medium.wasSilent());
        EXPECT_GE(medium.beatsWhileSilent(), kBeatsWhileSilent);
    }
    EXPECT_EQ(failure.toStdString(),
              QStringLiteral("Čtení zálohy %1 se zastavilo, obnovu nelze provést.").arg(backupFile()).toStdString());
    // The helper closed what it had open once it ended: nothing holds a file's room until the program ends.
    EXPECT_EQ(heldFiles(), "");
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    // What the helper left behind owned (the copy of the backup) went with it.
    const QString copyFolder = GetParam() == schema::Engine::SQLite ? QFileInfo(live.sqliteFile()).absolutePath() : backups_.path();
    EXPECT_EQ(scratchFilesIn(copyFolder), QStringList());
}

// The backup folder stops answering while the backup is written there: the backup ends with the
// stalled write naming the folder, beating meanwhile, and the previous backup stays, also once
// the write returns.
TEST_P(SilentFolder, AWriteThatNeverReturnsEndsTheBackup)
{
    ASSERT_NO_FATAL_FAILURE(writeBackup(QStringLiteral("předchozí")));
    const QByteArray previous = bytesOf(backupFile());
    ASSERT_FALSE(previous.isEmpty());
    REVIZE_OPEN_TEST_DATABASE(source, GetParam(), true);
    run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'nová')").arg(kBackupId));
    QString failure;
    {
        SilentMedium medium(0);
        backup::setMediumWrite([&medium](int descriptor, const void* from, size_t bytes) -> ssize_t {
            medium.stopsHere();
            return ::write(descriptor, from, bytes);
        });
        const busy::BusyKeeper beats([&medium] { medium.beat(); });
        try {
            backup::backupDatabase(targetOf(source), backups_.path());
        } catch (const RuntimeError& e) {
            failure = e.description();
        }
        EXPECT_GE(medium.beatsWhileSilent(), kBeatsWhileSilent);
        EXPECT_EQ(bytesOf(backupFile()), previous);
    }
    EXPECT_EQ(failure.toStdString(),
              QStringLiteral("Zápis zálohy do složky %1 se zastavil, zálohu nelze vytvořit.").arg(backups_.path()).toStdString());
    // The write returned and its helper ended: nothing of the backup was put in place or left.
    EXPECT_EQ(bytesOf(backupFile()), previous);
    EXPECT_EQ(scratchFilesIn(backups_.path()), QStringList());
    EXPECT_EQ(heldFiles(), "");
}

// A helper left behind returned while the program exited, after the exit had destroyed the
// record of the helpers left behind that it counts itself out of on its way.
TEST(HelperLeftBehind, ReturningWhileTheProgramExitsEndsIt)
{
    const TempFolder folder;
    const QString file = folder.file(QStringLiteral("soubor"));
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    QProcess program;
    program.start(QStringLiteral(REVIZE_MEDIUM_EXIT), {file});
    ASSERT_TRUE(program.waitForFinished(60 * 1000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "helper ended\n");
}

// pg_restore reading a restore's copy in a folder that stopped answering waits as long as the
// folder does: the run made no progress, and the restore waited for the tools' own limit of
// minutes, not for the stall limit of the folder.
TEST(ToolOnSilentFolder, EndsOnceItsInputsFolderIsSilentForTheLimit)
{
    const TempFolder folder;
    QFile input(folder.file(QStringLiteral("kopie")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly) && input.write("PGDMP") == 5);
    input.close();
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    const QString stalled = backup::restoreReadStalled(folder.file(QStringLiteral("revize.dat")));
    Gate gate;
    std::atomic<int> touches{0};
    std::atomic<qint64> now{0};
    busy::setPulseIntervalMs(0);
    backup::setBackupReadClock([&now] { return now.load(); });
    backup::setMediumTouch([&] {
        ++touches;
        gate.wait();
    });
    QString failure;
    {
        // Every beat moves the clock by half the stall limit: the run is quiet, then its folder silent.
        const busy::BusyKeeper beats([&now] { now += backup::backupReadLimits().stallMs / 2; });
        try {
            backup::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec sleep 600")}, &input, {}, stalled);
        } catch (const RuntimeError& e) {
            failure = e.description();
        }
    }
    gate.open();
    backup::waitForHelpersLeftBehind();
    backup::setMediumTouch({});
    backup::setBackupReadClock({});
    busy::setPulseIntervalMs(busy::kPulseIntervalMs);
    EXPECT_EQ(failure.toStdString(), stalled.toStdString());
    EXPECT_EQ(touches, 1);
}

// The last touch of a backup, putting its copy in place as revize.dat, held at a gate past the
// stall limit while the clock of the limits jumps past it; the clock stands still again once the
// backup was told as stalled.
class HeldPlacement {
public:
    HeldPlacement()
    {
        busy::setPulseIntervalMs(0);
        backup::setBackupReadClock([this] {
            return jumping_ && gate_.waiting() && beats_ >= kBeatsWhileSilent ? backup::backupReadLimits().stallMs + 1 : 0;
        });
        backup::setBeforePlacingHook([this] { gate_.wait(); });
    }
    ~HeldPlacement()
    {
        let();
        backup::setBeforePlacingHook({});
        backup::setBackupReadClock({});
        busy::setPulseIntervalMs(busy::kPulseIntervalMs);
    }

    void beat()
    {
        if (gate_.waiting())
            ++beats_;
    }
    // Later backups are put in place at once.
    void told()
    {
        jumping_ = false;
        backup::setBeforePlacingHook({});
    }
    // The held helper goes on and ends.
    void let()
    {
        gate_.open();
        backup::waitForHelpersLeftBehind();
    }

private:
    Gate gate_;
    std::atomic<int> beats_{0};
    std::atomic<bool> jumping_{true};
};

struct PlacementCase {
    const char* name;
    schema::Engine engine;
    bool backUpAgain;   // successfully, before the held helper goes on
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class StalledPlacement : public ::testing::TestWithParam<PlacementCase> {
protected:
    // A backup of a database holding text; failure: its failure, empty when it succeeded.
    void backUp(const QString& text, QString& failure)
    {
        REVIZE_OPEN_TEST_DATABASE(source, GetParam().engine, true);
        ASSERT_NO_FATAL_FAILURE(run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kBackupId).arg(text)));
        failure.clear();
        try {
            backup::backupDatabase(targetOf(source), backups_.path());
        } catch (const RuntimeError& e) {
            failure = e.description();
        }
    }

    TempFolder backups_;
};

// The held helper put its copy in place once it went on: revize.dat silently held the backup the
// user was told had failed, over the one made after it.
TEST_P(StalledPlacement, IsNeverPutInPlaceOnceTold)
{
    const QString file = backup::backupFilePath(backups_.path());
    QString failure;
    ASSERT_NO_FATAL_FAILURE(backUp(QStringLiteral("předchozí"), failure));
    ASSERT_EQ(failure.toStdString(), "");
    QByteArray told = bytesOf(file);
    {
        HeldPlacement held;
        {
            const busy::BusyKeeper beats([&held] { held.beat(); });
            ASSERT_NO_FATAL_FAILURE(backUp(QStringLiteral("zastavená"), failure));
        }
        EXPECT_EQ(failure.toStdString(),
                  QStringLiteral("Zápis zálohy do složky %1 se zastavil, zálohu nelze vytvořit.").arg(backups_.path()).toStdString());
        held.told();
        EXPECT_EQ(bytesOf(file), told);
        if (GetParam().backUpAgain) {
            ASSERT_NO_FATAL_FAILURE(backUp(QStringLiteral("další"), failure));
            ASSERT_EQ(failure.toStdString(), "");
            told = bytesOf(file);
        }
        held.let();
    }
    EXPECT_EQ(bytesOf(file), told);
    EXPECT_EQ(scratchFilesIn(backups_.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledPlacement,
                         ::testing::Values(PlacementCase{"SQLite_alone", schema::Engine::SQLite, false},
                                           PlacementCase{"SQLite_backed_up_again", schema::Engine::SQLite, true},
                                           PlacementCase{"PostgreSQL_alone", schema::Engine::PostgreSQL, false},
                                           PlacementCase{"PostgreSQL_backed_up_again", schema::Engine::PostgreSQL, true}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The held helper named the server restore's safety copy once it went on: the backup folder kept a
// copy of the current data from a restore the user was told had stalled.
TEST(StalledSafetyCopy, IsNeverNamedOnceTold)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::PostgreSQL, true);
    TempFolder backups;
    ASSERT_NO_THROW(backup::backupDatabase(targetOf(live), backups.path()));
    QString failure;
    {
        HeldPlacement held;
        {
            const busy::BusyKeeper beats([&held] { held.beat(); });
            try {
                backup::restoreDatabase(targetOf(live), backups.path());
            } catch (const RuntimeError& e) {
                failure = e.description();
            }
        }
        EXPECT_EQ(failure.toStdString(), backup::restoreWriteStalled(backups.path()).toStdString());
        held.told();
        held.let();
    }
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), "revize.dat");
}

// Every touch of the media from the one numbered answered on is silent until released. While they
// are silent, each beat of the windows moves the clock of the limits by half the stall limit.
class SilentFromTouch {
public:
    explicit SilentFromTouch(int answered) : answered_(answered)
    {
        busy::setPulseIntervalMs(0);
        backup::setBackupReadClock([this] { return now_.load(); });
        backup::setMediumTouch([this] {
            if (touches_.fetch_add(1) >= answered_) {
                ++silentTouches_;
                silent_ = true;
                gate_.wait();
            }
        });
    }
    ~SilentFromTouch()
    {
        gate_.open();
        backup::waitForHelpersLeftBehind();
        backup::setMediumTouch({});
        backup::setBackupReadClock({});
        busy::setPulseIntervalMs(busy::kPulseIntervalMs);
    }

    void beat()
    {
        if (!silent_)
            return;
        now_ += backup::backupReadLimits().stallMs / 2;
        ++beats_;
    }
    int beatsWhileSilent() const { return beats_; }
    int touches() const { return touches_; }
    // The touches that met the silence, each waited for up to the stall limit.
    int silentTouches() const { return silentTouches_; }

private:
    const int answered_;
    Gate gate_;
    std::atomic<int> touches_{0};
    std::atomic<int> silentTouches_{0};
    std::atomic<bool> silent_{false};
    std::atomic<qint64> now_{0};
    std::atomic<int> beats_{0};
};

enum class FolderWork { Backup, Restore };

struct OneLimitCase {
    const char* name;
    schema::Engine engine;
    FolderWork work;
};
void PrintTo(const OneLimitCase& c, std::ostream* os) { *os << c.name; }

class OneLimit : public ::testing::TestWithParam<OneLimitCase> {
protected:
    void SetUp() override
    {
        REVIZE_OPEN_TEST_DATABASE(source, GetParam().engine, true);
        ASSERT_NO_FATAL_FAILURE(run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'ze zálohy')").arg(kBackupId)));
        backup::backupDatabase(targetOf(source), backups_.path());
    }

    // The work's failure, empty when it succeeded.
    QString work(const TestDatabase& live)
    {
        try {
            if (GetParam().work == FolderWork::Backup)
                backup::backupDatabase(targetOf(live), backups_.path());
            else
                backup::restoreDatabase(targetOf(live), backups_.path());
        } catch (const RuntimeError& e) {
            return e.description();
        }
        return {};
    }

    TempFolder backups_;
};

// A folder that stops answering at any touch of a backup or a restore, from the first (a share
// that went away before the work started) to the last, is told as stalled within one stall limit
// while the windows beat. The clean-up of the restore's copy waited for the silent folder again:
// the restore ended only after twice the limit.
TEST_P(OneLimit, AFolderThatStopsAnsweringIsToldWithinOneLimit)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam().engine, true);
    int touches = 0;
    {
        const SilentFromTouch counting(INT_MAX);
        ASSERT_EQ(work(live).toStdString(), "");
        touches = counting.touches();
    }
    ASSERT_GT(touches, 0);
    for (int answered = 0; answered < touches; ++answered) {
        QString failure;
        {
            SilentFromTouch silent(answered);
            {
                const busy::BusyKeeper beats([&silent] { silent.beat(); });
                failure = work(live);
            }
            EXPECT_EQ(silent.silentTouches(), 1) << answered << " of " << touches << ": " << failure.toStdString();
            EXPECT_GE(silent.beatsWhileSilent(), 2) << answered;
        }
        // A touch of a clean-up after the outcome is not told; every other is.
        EXPECT_TRUE(failure.isEmpty() || failure.contains(QStringLiteral(" se zastavil"))) << answered << ": " << failure.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Works, OneLimit,
                         ::testing::Values(OneLimitCase{"SQLite_backup", schema::Engine::SQLite, FolderWork::Backup},
                                           OneLimitCase{"SQLite_restore", schema::Engine::SQLite, FolderWork::Restore},
                                           OneLimitCase{"PostgreSQL_backup", schema::Engine::PostgreSQL, FolderWork::Backup},
                                           OneLimitCase{"PostgreSQL_restore", schema::Engine::PostgreSQL, FolderWork::Restore}),
                         [](const ::testing::TestParamInfo<OneLimitCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Engines, SilentFolder, ::testing::Values(schema::Engine::SQLite, schema::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<schema::Engine>& info) { return engineName(info.param); });

}  // namespace
