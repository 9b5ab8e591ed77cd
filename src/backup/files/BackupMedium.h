#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <sys/types.h>

// The folder of the backups and the files in it may stop answering (a network share, a failing
// medium): a call into the system that never returns. Every touch of such a folder runs on a
// helper thread while the calling thread waits for it and keeps the windows painted; a touch that
// has not returned within the stall limit ends the wait, and the helper is left behind with all
// that it owns.
namespace backup {

// How reading and writing a backup is bounded. Each touch of the medium must return within
// stallMs: one that takes longer is refused, a backup that makes progress goes on however long it
// takes. The checks and the load of a restore's copy, where the engine works on what the file
// holds, take at most loadMs plus loadMsPerMegabyte for each megabyte of the file. A file written
// less than settleMs ago (a copy still under way) is read only once it has stood still for
// settleMs, up to settleMaxMs.
struct BackupReadLimits {
    qint64 stallMs = 60 * 1000;
    qint64 loadMs = 5 * 60 * 1000;
    qint64 loadMsPerMegabyte = 6 * 1000;
    qint64 settleMs = 3 * 1000;
    qint64 settleMaxMs = 2 * 60 * 1000;
};
BackupReadLimits backupReadLimits();
void setBackupReadLimits(const BackupReadLimits& limits);   // tests

// The clock of these limits: milliseconds of a steady clock. Tests set their own; a null clock
// brings back the real one.
qint64 backupClockNow();
void setBackupReadClock(std::function<qint64()> clock);

// Tests: how the helper reads and writes a file of the medium (::read and ::write, by descriptor);
// null brings back the system's. A touch takes the functions set when it starts.
using MediumRead = std::function<ssize_t(int descriptor, void* into, size_t bytes)>;
using MediumWrite = std::function<ssize_t(int descriptor, const void* from, size_t bytes)>;
void setMediumRead(MediumRead read);
void setMediumWrite(MediumWrite write);

// Tests: runs on the helper at the start of every touch (a medium that does not answer blocks
// there); null runs nothing. A touch takes the function set when it starts.
void setMediumTouch(std::function<void()> touch);

// Tests: waits until every helper that was left behind has ended, after whatever held it returned.
void waitForHelpersLeftBehind();

// One backup or one restore on the calling thread, while this lives: once a touch of one of its
// media stalls, every later touch of any of them is refused at once as stalled, and a medium that
// ends leaves its clean-up to its helper rather than waiting for the folder again. The work is
// told within one stall limit however many media it touches.
class OneStallLimit {
public:
    OneStallLimit();
    ~OneStallLimit();
    OneStallLimit(const OneStallLimit&) = delete;
    OneStallLimit& operator=(const OneStallLimit&) = delete;

    // The refusal of the touch that stalled first; empty while none has.
    static QString stalled();

private:
    friend class BackupMedium;
    static void stallWith(const QString& refusal);

    OneStallLimit* outer_;
    QString stalled_;
};

// The medium's files are read in pieces of this size.
inline constexpr qint64 kBackupReadPieceBytes = 64 * 1024;

// The result of a call into the system: its value, or -1 and the error number.
struct SystemResult {
    qint64 value = 0;
    int error = 0;
};

// One medium as one piece of work touches it: a helper thread that runs each touch in turn.
// Descriptors it opens and objects it makes are its own, closed and destroyed on the helper when
// the medium ends, or when the helper returns after it was left behind.
class BackupMedium {
public:
    // stalled: the refusal of a touch that does not return in time.
    explicit BackupMedium(QString stalled);
    ~BackupMedium();
    BackupMedium(const BackupMedium&) = delete;
    BackupMedium& operator=(const BackupMedium&) = delete;

    // Runs work on the helper and gives what it returns or raises. A touch that does not return
    // within the stall limit raises RuntimeError(kFailed, stalled), and so does every touch after
    // it. work must own all it touches: once left behind, it runs on alone.
    template <typename Work>
    auto run(Work work) -> decltype(work())
    {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            runOnHelper(std::function<void()>(std::move(work)));
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            runOnHelper([work = std::move(work), result]() mutable { result->emplace(work()); });
            return std::move(**result);
        }
    }

    // For a touch whose result must stand as it is told (a file put in place): work calls what
    // this gives once it has made its result. True: the waiting side takes the result however
    // late it comes; false: the wait gave up and told the touch as stalled, and work takes back
    // what it made.
    std::function<bool()> commitment() const;

    // An object made on the helper and destroyed there when the medium ends (a scratch file, whose
    // removal touches the medium). Valid while the medium lives.
    template <typename T, typename... Args>
    T& make(Args... args)
    {
        return *run([state = state_, args...] {
            auto made = std::make_shared<T>(args...);
            own(*state, made);
            return made.get();
        });
    }

    // Files of the medium by descriptor. read fills the medium's own buffer: piece() holds what it
    // read until the next touch. write writes all of bytes or fails.
    SystemResult open(const QString& path, int flags, mode_t mode = 0);
    SystemResult read(int descriptor);
    QByteArrayView piece(qint64 bytes) const;
    SystemResult write(int descriptor, QByteArrayView bytes);
    SystemResult sync(int descriptor);
    SystemResult close(int descriptor);

private:
    struct State;

    void runOnHelper(std::function<void()> work);
    static void own(State& state, std::shared_ptr<void> object);   // on the helper
    bool giveUp(bool done);
    void endOnHelper();

    std::shared_ptr<State> state_;
    QString stalled_;
    bool leftBehind_ = false;
};

}  // namespace backup
