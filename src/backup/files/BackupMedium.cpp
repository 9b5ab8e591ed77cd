#include "BackupMedium.h"

#include "RestoreFailures.h"
#include "platform/BusyPulse.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace backup {

namespace {

BackupReadLimits readLimits;
std::function<qint64()> readClock;
MediumRead readSeam;
MediumWrite writeSeam;
std::function<void()> touchSeam;
thread_local OneStallLimit* currentWork = nullptr;

// The helpers left behind that have not ended yet.
struct HelpersLeftBehind {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

// Never destroyed: a helper left behind may return while the program exits.
HelpersLeftBehind& helpersLeftBehind()
{
    static HelpersLeftBehind* const helpers = new HelpersLeftBehind;
    return *helpers;
}

}  // namespace

// What the waiting thread and the helper share. The descriptors, the objects and the buffer are
// the helper's: the waiting thread reads the buffer only between touches, never once it left.
struct BackupMedium::State {
    std::mutex mutex;
    std::condition_variable wake;       // the helper: a touch to run, or the end
    std::condition_variable finished;   // the waiting thread
    std::function<void()> work;
    bool done = false;
    bool ending = false;
    bool leftBehind = false;
    bool committed = false;   // the touch under way made a result that stands
    std::exception_ptr failure;
    std::thread helper;

    std::vector<int> descriptors;
    std::vector<std::shared_ptr<void>> owned;
    QByteArray buffer = QByteArray(kBackupReadPieceBytes, Qt::Uninitialized);

    // Closes the descriptors, then destroys the objects, the last made first.
    void release()
    {
        for (const int descriptor : std::exchange(descriptors, {}))
            ::close(descriptor);
        while (!owned.empty())
            owned.pop_back();
    }

    // With the mutex held: counted before the helper can end.
    void markLeftBehind()
    {
        HelpersLeftBehind& helpers = helpersLeftBehind();
        {
            const std::lock_guard count(helpers.mutex);
            ++helpers.count;
        }
        leftBehind = true;
        wake.notify_all();
    }

    void serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return work || ending || leftBehind; });
            if (!work)
                break;
            std::function<void()> next = std::exchange(work, nullptr);
            lock.unlock();
            std::exception_ptr failed;
            try {
                next();
            } catch (...) {
                failed = std::current_exception();
            }
            next = nullptr;   // what it holds ends here, on the helper
            lock.lock();
            failure = failed;
            done = true;
            finished.notify_all();
            if (leftBehind)
                break;
        }
        const bool left = leftBehind;
        lock.unlock();
        release();
        if (left) {
            HelpersLeftBehind& helpers = helpersLeftBehind();
            const std::lock_guard count(helpers.mutex);
            --helpers.count;
            helpers.ended.notify_all();
        }
    }
};

BackupReadLimits backupReadLimits() { return readLimits; }

void setBackupReadLimits(const BackupReadLimits& limits) { readLimits = limits; }

qint64 backupClockNow() { return readClock ? readClock() : QDeadlineTimer::current().deadline(); }

void setBackupReadClock(std::function<qint64()> clock) { readClock = std::move(clock); }

void setMediumRead(MediumRead read) { readSeam = std::move(read); }

void setMediumWrite(MediumWrite write) { writeSeam = std::move(write); }

void setMediumTouch(std::function<void()> touch) { touchSeam = std::move(touch); }

OneStallLimit::OneStallLimit() : outer_(currentWork) { currentWork = this; }

OneStallLimit::~OneStallLimit() { currentWork = outer_; }

QString OneStallLimit::stalled() { return currentWork ? currentWork->stalled_ : QString(); }

void OneStallLimit::stallWith(const QString& refusal)
{
    if (currentWork && currentWork->stalled_.isEmpty())
        currentWork->stalled_ = refusal;
}

void waitForHelpersLeftBehind()
{
    HelpersLeftBehind& helpers = helpersLeftBehind();
    std::unique_lock lock(helpers.mutex);
    helpers.ended.wait(lock, [&] { return helpers.count == 0; });
}

BackupMedium::BackupMedium(QString stalled) : state_(std::make_shared<State>()), stalled_(std::move(stalled))
{
    state_->helper = std::thread([state = state_] { state->serve(); });
}

BackupMedium::~BackupMedium()
{
    // The clean-up of a work that stalled would wait for the folder again: the helper does it alone.
    if (!leftBehind_ && !OneStallLimit::stalled().isEmpty())
        endOnHelper();
    if (leftBehind_)
        return;
    try {
        runOnHelper([state = state_] { state->release(); });
    } catch (...) {
        // A medium that stopped answering keeps what it holds; the clean-up at start-up takes it.
    }
    if (leftBehind_)
        return;
    {
        const std::lock_guard lock(state_->mutex);
        state_->ending = true;
        state_->wake.notify_all();
    }
    state_->helper.join();
}

// The clock is read here only, on the waiting thread: a touch is timed from its start.
void BackupMedium::runOnHelper(std::function<void()> work)
{
    if (leftBehind_)
        fail(stalled_);
    if (const QString stalled = OneStallLimit::stalled(); !stalled.isEmpty())
        fail(stalled);
    const qint64 started = backupClockNow();
    std::unique_lock lock(state_->mutex);
    state_->work = [touch = touchSeam, work = std::move(work)] {
        if (touch)
            touch();
        work();
    };
    state_->done = false;
    state_->committed = false;
    state_->failure = nullptr;
    state_->wake.notify_all();
    for (;;) {
        const bool done = state_->finished.wait_for(lock, std::chrono::milliseconds(busy::kPulseIntervalMs),
                                                    [&] { return state_->done; });
        lock.unlock();
        if (backupClockNow() - started > readLimits.stallMs && giveUp(done)) {
            OneStallLimit::stallWith(stalled_);
            fail(stalled_);
        }
        busy::pulse();
        if (done)
            break;
        lock.lock();
    }
    lock.lock();
    if (const std::exception_ptr failed = std::exchange(state_->failure, nullptr))
        std::rethrow_exception(failed);
}

std::function<bool()> BackupMedium::commitment() const
{
    return [state = state_] {
        const std::lock_guard lock(state->mutex);
        state->committed = !state->leftBehind;
        return state->committed;
    };
}

void BackupMedium::own(State& state, std::shared_ptr<void> object) { state.owned.push_back(std::move(object)); }

// The touch under way kept the waiting side past the stall limit: false when it committed its
// result, which then stands; else the helper is left behind unless the touch returned.
bool BackupMedium::giveUp(bool done)
{
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->committed)
            return false;
        if (done)
            return true;
        state_->markLeftBehind();
    }
    leftBehind_ = true;
    state_->helper.detach();
    return true;
}

// The helper releases what it holds and ends on its own, counted as left behind.
void BackupMedium::endOnHelper()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->markLeftBehind();
    }
    leftBehind_ = true;
    state_->helper.detach();
}

SystemResult BackupMedium::open(const QString& path, int flags, mode_t mode)
{
    return run([state = state_, name = QFile::encodeName(path), flags, mode] {
        const int descriptor = ::open(name.constData(), flags | O_CLOEXEC, mode);
        if (descriptor < 0)
            return SystemResult{-1, errno};
        state->descriptors.push_back(descriptor);
        return SystemResult{descriptor, 0};
    });
}

SystemResult BackupMedium::read(int descriptor)
{
    return run([state = state_, descriptor, read = readSeam ? readSeam : MediumRead(::read)] {
        for (;;) {
            const ssize_t bytes = read(descriptor, state->buffer.data(), size_t(state->buffer.size()));
            if (bytes >= 0)
                return SystemResult{bytes, 0};
            if (errno != EINTR)
                return SystemResult{-1, errno};
        }
    });
}

QByteArrayView BackupMedium::piece(qint64 bytes) const { return QByteArrayView(state_->buffer).first(bytes); }

SystemResult BackupMedium::write(int descriptor, QByteArrayView bytes)
{
    return run([data = bytes.toByteArray(), descriptor, write = writeSeam ? writeSeam : MediumWrite(::write)] {
        for (qsizetype at = 0; at < data.size();) {
            const ssize_t written = write(descriptor, data.constData() + at, size_t(data.size() - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return SystemResult{-1, written < 0 ? errno : ENOSPC};
            at += written;
        }
        return SystemResult{data.size(), 0};
    });
}

SystemResult BackupMedium::sync(int descriptor)
{
    return run([descriptor] { return ::fsync(descriptor) == 0 ? SystemResult{} : SystemResult{-1, errno}; });
}

SystemResult BackupMedium::close(int descriptor)
{
    return run([state = state_, descriptor] {
        std::erase(state->descriptors, descriptor);
        return ::close(descriptor) == 0 ? SystemResult{} : SystemResult{-1, errno};
    });
}

}  // namespace backup
