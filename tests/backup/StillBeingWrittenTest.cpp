// Whether a restore waits for its backup file to stand still, by the times the system gives the
// file: the later of its modification and change times within the settle time of now, or ahead
// of this machine's clock, means a writer may still be at it.
#include "backup/files/BackupCopy.h"
#include "platform/RuntimeError.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr qint64 kHour = 60 * 60;
constexpr qint64 kDay = 24 * kHour;

struct WrittenCase {
    const char* name;
    qint64 modifiedAgo;   // seconds before now; negative: ahead of this machine's clock
    qint64 changedAgo;
    bool waits;
};
void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }

const WrittenCase kWrittenCases[] = {
    {"written_long_ago", kDay, kDay, false},
    {"written_just_now", 0, 0, true},
    // cp -p keeps the original's modification time; the copy's change time is when it was made.
    {"copied_keeping_its_time", kDay, 0, true},
    // Another machine's clock, ahead of this one's, wrote the file on a share.
    {"written_by_a_clock_ahead", -kHour, -kHour, true},
};

timespec secondsFrom(const timespec& now, qint64 ago) { return timespec{time_t(now.tv_sec - ago), now.tv_nsec}; }

class BackupWrittenAt : public ::testing::TestWithParam<WrittenCase> {
protected:
    void SetUp() override { limits_ = backup::backupReadLimits(); }
    void TearDown() override
    {
        backup::setBackupReadLimits(limits_);
        backup::setBackupReadClock({});
        backup::setIdentityReader({});
    }

    backup::BackupReadLimits limits_;
};

TEST_P(BackupWrittenAt, IsWaitedForWhileAWriterMayBeAtIt)
{
    const WrittenCase& c = GetParam();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    backup::setIdentityReader([&](int, const QString&) {
        return std::optional<backup::FileIdentity>(
            backup::FileIdentity{1, 2, 4096, secondsFrom(now, c.modifiedAgo), secondsFrom(now, c.changedAgo)});
    });
    // An hour to stand still: "now" stays within it however long the test takes to get there.
    backup::BackupReadLimits limits = backup::backupReadLimits();
    limits.settleMs = kHour * 1000;
    limits.settleMaxMs = kDay * 1000;
    // Each look at the file is a touch of its medium, timed by the same clock: none stalls here.
    limits.stallMs = 1000 * kDay * 1000;
    backup::setBackupReadLimits(limits);
    // Each reading of the clock an hour on: the file that does not change stands still at once.
    backup::setBackupReadClock([at = qint64(0)]() mutable { return at += kHour * 1000 + 1; });
    const QString file = QStringLiteral("/zalohy/revize.dat");
    QStringList told;

    try {
        backup::waitUntilStill(file, [&](const QString& text) { told << text; });
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }

    const QStringList waited{QStringLiteral("Záloha %1 se právě zapisuje, obnova začne, až zápis skončí...").arg(file), QString()};
    EXPECT_EQ(told, c.waits ? waited : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Times, BackupWrittenAt, ::testing::ValuesIn(kWrittenCases),
                         [](const ::testing::TestParamInfo<WrittenCase>& info) { return std::string(info.param.name); });

}  // namespace
