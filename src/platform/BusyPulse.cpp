/*
 * Keeps one keeper for the whole process: a callback, a timer and a flag that stops it
 * re-entering. pulse() runs the callback only when the interval has passed. Each BusyKeeper swaps
 * its callback in and puts the previous one back when it ends, so keepers nest like a stack.
 */
#include "BusyPulse.h"

#include <QElapsedTimer>

#include <utility>

namespace busy {

namespace {

struct Keeper {
    std::function<void()> keep;
    QElapsedTimer sinceLast;
    bool running = false;
    int intervalMs = kPulseIntervalMs;
};

Keeper& keeper()
{
    static Keeper k;
    return k;
}

}  // namespace

void pulse()
{
    Keeper& k = keeper();
    // The running flag stops the callback's own work from recursing through pulse(). An invalid
    // timer lets the first pulse run at once.
    if (!k.keep || k.running || (k.sinceLast.isValid() && k.sinceLast.elapsed() < k.intervalMs))
        return;
    k.running = true;   // the keeper may run work that beats again
    k.sinceLast.start();
    try {
        k.keep();
    } catch (...) {
        k.running = false;
        throw;
    }
    k.running = false;
}

void setPulseIntervalMs(int ms) { keeper().intervalMs = ms; }

// The outer keeper moves into previous_. Invalidating the timer makes the first pulse under the
// new keeper beat immediately.
BusyKeeper::BusyKeeper(std::function<void()> keep) : previous_(std::exchange(keeper().keep, std::move(keep)))
{
    keeper().sinceLast.invalidate();
}

BusyKeeper::~BusyKeeper() { keeper().keep = std::move(previous_); }

}  // namespace busy
