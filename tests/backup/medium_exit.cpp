// A program that leaves a helper of a medium behind after a stall, holding a file of its own, and
// ends while the helper is still held: the helper goes on only once the program's exit has
// destroyed what it made after it started, then returns and ends. The program must end normally.
//   medium_exit <file>
#include "backup/files/BackupMedium.h"
#include "platform/BusyPulse.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <fcntl.h>

namespace {

// Made before anything of the medium, so destroyed after it, as the program exits: lets the
// held helper go on, then waits for it to end.
class HeldUntilExit {
public:
    ~HeldUntilExit()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
            opened_.notify_all();
        }
        backup::waitForHelpersLeftBehind();
        std::fputs("helper ended\n", stdout);
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        held_ = true;
        opened_.wait(lock, [this] { return open_; });
    }
    bool held()
    {
        const std::lock_guard lock(mutex_);
        return held_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool held_ = false;
    bool open_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    static HeldUntilExit gate;
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fputs("usage: medium_exit <file>\n", stderr);
        return 2;
    }
    std::atomic<int> beats{0};
    busy::setPulseIntervalMs(0);
    const busy::BusyKeeper beating([&beats] { ++beats; });
    backup::setBackupReadClock([&beats] { return gate.held() && beats >= 3 ? backup::backupReadLimits().stallMs + 1 : 0; });
    backup::BackupMedium medium(QStringLiteral("stalled"));
    if (medium.open(app.arguments().at(1), O_RDONLY).value < 0)
        return 3;
    backup::setMediumTouch([] { gate.wait(); });
    try {
        medium.run([] {});
        return 4;
    } catch (const RuntimeError&) {
        // Left behind, holding the file open.
    }
    backup::setMediumTouch({});
    backup::setBackupReadClock({});
    return 0;
}
