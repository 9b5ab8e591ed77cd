// A backup folder that stops answering (a network share, a failing medium): a read or a write
// that never returns ends the restore or the backup within the stall limit, while the windows
// keep being painted, and leaves the live data and the previous backup as they were.
#include "LiveRows.h"
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "backup/files/BackupMedium.h"
#include "platform/BusyPulse.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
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
}

INSTANTIATE_TEST_SUITE_P(Engines, SilentFolder, ::testing::Values(schema::Engine::SQLite, schema::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<schema::Engine>& info) { return engineName(info.param); });

}  // namespace
