#pragma once

// How long a piece of work run from the event loop keeps the loop from
// running, as a user sees the window stand still: a timer ticks every 5 ms,
// the work runs once from inside the loop, and the longest gap between two
// ticks around it is the stall. The same wait without the work shows what the
// machine's load alone gives.

#include "Timing.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <vector>

namespace Bench {

// A tick every 5 ms in the event loop once started; the longest gap between
// two ticks (or since the start) is how long the loop stood still.
class LoopTicks {
public:
    LoopTicks();
    void Start();
    double LongestGapMs() const { return static_cast<double>(longest) / 1e6; }

private:
    QTimer ticks;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
};

struct Stalls {
    Spread withWork;     // the longest gap of each run: fastest / median / slowest
    double slowest = 0;  // the longest gap of all runs with the work
    std::vector<double> withWorkRuns;  // each run's longest gap, in order
    Spread withoutWork;
    Spread work;         // the work's own time
    Spread workCpu;      // the main thread's processor time in the work
};

// The work `repetitions` times, each between two quiet spells of the loop,
// in turns with the same wait without it.
Stalls MeasureStalls(int repetitions, const std::function<void()>& work);

// The loop left alone for `milliseconds` but for its 5 ms tick (an event that
// wakes the window each time, as a blinking caret or a timer does): the
// longest gap between two ticks, and the main thread's processor time over
// the time on the clock.
struct Ticking {
    double longestGapMs = 0;
    double cpuShare = 0;
};
Ticking MeasureTicking(int milliseconds);

}  // namespace Bench
