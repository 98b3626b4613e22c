/*
 * Routes time through one atomic pointer, where null stands for the system clock. InstallClock
 * swaps the pointer and hands back the old value, which lets ScopedClock restore it.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace Platform {
namespace {

SystemClock systemClock;
std::atomic<Clock*> installedClock{nullptr};

}  // namespace

std::int64_t SystemClock::NowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(std::int64_t microseconds)
{
    if (microseconds <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

ManualClock::ManualClock() : now_(systemClock.NowMicroseconds()) {}

void ManualClock::Sleep(std::int64_t microseconds)
{
    // A zero or negative sleep counts as a yield and is not recorded in sleeps_.
    if (microseconds <= 0) {
        ++yields_;
        now_ += 1;
        return;
    }
    {
        // The mutex guards only the list; the time and the yield count are atomics.
        std::lock_guard<std::mutex> lock(mutex_);
        sleeps_.push_back(microseconds);
    }
    now_ += microseconds;
}

std::vector<std::int64_t> ManualClock::Sleeps() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
}

Clock& CurrentClock()
{
    Clock* clock = installedClock.load();
    return clock ? *clock : systemClock;
}

Clock* InstallClock(Clock* clock)
{
    return installedClock.exchange(clock);
}

}  // namespace Platform
