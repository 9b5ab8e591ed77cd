#pragma once
#include <functional>

// Long work on the windows' thread (a backup, a restore) beats now and then, so that whoever
// started it can keep the windows painted meanwhile.
namespace busy {

// Runs the keeper of the innermost BusyKeeper, at most once every pulse interval; nothing
// without one.
void pulse();

inline constexpr int kPulseIntervalMs = 50;
// Tests: the least time between two beats (0: every pulse beats); kPulseIntervalMs brings back the program's.
void setPulseIntervalMs(int ms);

// Installs keep as what pulse() runs while it lives.
class BusyKeeper {
public:
    explicit BusyKeeper(std::function<void()> keep);
    ~BusyKeeper();
    BusyKeeper(const BusyKeeper&) = delete;
    BusyKeeper& operator=(const BusyKeeper&) = delete;

private:
    std::function<void()> previous_;
};

}  // namespace busy
