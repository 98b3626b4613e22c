#pragma once

// The time source of everything that measures intervals or waits (the serial
// protocols' timing, WinUtil::Delay): a monotonic microsecond clock and a sleep.
// Tests install a ManualClock so that long waits take no real time.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds on a monotonic scale; only differences mean anything.
    virtual std::int64_t NowMicroseconds() = 0;
    // Sleeps at least that long; 0 only gives the processor to other threads.
    virtual void Sleep(std::int64_t microseconds) = 0;
};

// The steady system clock and real sleeps.
class SystemClock : public Clock {
public:
    std::int64_t NowMicroseconds() override;
    void Sleep(std::int64_t microseconds) override;
};

// A clock that moves only when slept on or advanced: Sleep(n) moves it by n,
// Sleep(0) by one microsecond (so that a yield loop ends). It remembers the
// sleeps it was asked for. Safe to share between threads.
class ManualClock : public Clock {
public:
    // Starts at the system clock's reading, so readings taken before it was
    // installed stay earlier than its own.
    ManualClock();
    explicit ManualClock(std::int64_t start) : now_(start) {}

    std::int64_t NowMicroseconds() override { return now_.load(); }
    void Sleep(std::int64_t microseconds) override;
    void Advance(std::int64_t microseconds) { now_ += microseconds; }

    // The non-zero sleeps in order, and the number of zero-length ones.
    std::vector<std::int64_t> Sleeps() const;
    std::int64_t Yields() const { return yields_.load(); }

private:
    std::atomic<std::int64_t> now_;
    std::atomic<std::int64_t> yields_{0};
    mutable std::mutex mutex_;
    std::vector<std::int64_t> sleeps_;
};

// The clock in use; the system clock unless one was installed.
Clock& CurrentClock();

// Installs a clock (null: the system clock again) and answers the one it replaces.
// The caller keeps the clock alive while it is installed.
Clock* InstallClock(Clock* clock);

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(InstallClock(&clock)) {}
    ~ScopedClock() { InstallClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace Platform
