#include "EventLoopStall.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace Bench {

namespace {

constexpr int kTickMs = 5;
// The loop runs this long before the work and after it.
constexpr int kMarginMs = 60;

struct GapRun {
    double longestGapMs = 0;
    double workMs = 0;
    double workCpuMs = 0;
};

GapRun LongestGapAround(const std::function<void()>& work)
{
    QEventLoop loop;
    LoopTicks ticks;
    GapRun run;
    // The ticks start half a margin in, once the loop has settled.
    QTimer::singleShot(kMarginMs / 2, &loop, [&] { ticks.Start(); });
    QTimer::singleShot(kMarginMs, &loop, [&] {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = ThreadCpuMilliseconds();
        work();
        run.workCpuMs = ThreadCpuMilliseconds() - cpuBefore;
        run.workMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QTimer::singleShot(kMarginMs, &loop, &QEventLoop::quit);
    });
    loop.exec();
    run.longestGapMs = ticks.LongestGapMs();
    return run;
}

}  // namespace

LoopTicks::LoopTicks()
{
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(kTickMs);
    QObject::connect(&ticks, &QTimer::timeout, [this] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
}

void LoopTicks::Start()
{
    clock.start();
    lastTick = 0;
    ticks.start();
}

Stalls MeasureStalls(int repetitions, const std::function<void()>& work)
{
    std::vector<double> withWork, withoutWork, times, cpuTimes;
    for (int i = 0; i < repetitions; ++i) {
        withoutWork.push_back(LongestGapAround([] {}).longestGapMs);
        const GapRun run = LongestGapAround(work);
        withWork.push_back(run.longestGapMs);
        times.push_back(run.workMs);
        cpuTimes.push_back(run.workCpuMs);
    }
    Stalls stalls;
    stalls.withWorkRuns = withWork;
    stalls.withWork = Summarise(std::move(withWork));
    stalls.slowest = stalls.withWork.slowest;
    stalls.withoutWork = Summarise(std::move(withoutWork));
    stalls.work = Summarise(std::move(times));
    stalls.workCpu = Summarise(std::move(cpuTimes));
    return stalls;
}

Ticking MeasureTicking(int milliseconds)
{
    QEventLoop loop;
    LoopTicks ticks;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ThreadCpuMilliseconds();
    ticks.Start();
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    const double wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return {ticks.LongestGapMs(), (ThreadCpuMilliseconds() - cpuBefore) / wallMs};
}

}  // namespace Bench
