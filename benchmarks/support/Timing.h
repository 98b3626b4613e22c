#pragma once

// What every benchmark needs to time its work fairly on a shared machine: the
// time of one run, the fastest and the median of several, two pieces of work
// timed in turns (so that a change in the machine's load falls on both alike)
// and a line saying on what machine, and under what load, the figures were taken.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

double Milliseconds(const std::function<void()>& work);
// The processor time the calling thread has used so far, in milliseconds: the
// program's own work, which the machine's load does not stretch as it does
// the time on the clock.
double ThreadCpuMilliseconds();
struct WallAndCpu {
    double wall = 0.0;
    double cpu = 0.0;  // of the calling thread
};
WallAndCpu MeasureWallAndCpu(const std::function<void()>& work);
// The median of the calling thread's processor time over repetitions runs of work.
double MedianCpu(int repetitions, const std::function<void()>& work);

struct Spread {
    double fastest = 0.0;
    double median = 0.0;
    double slowest = 0.0;
};
Spread Summarise(std::vector<double> milliseconds);
// "fastest / median / slowest" with one decimal (or `decimals`).
std::string MinMedianMax(const Spread& spread, int decimals = 1);

// A goal is met only when every run meets it, in at least this many runs.
constexpr std::size_t kVerdictRuns = 5;
// Whether each value is at most the bound, with enough runs to say so.
bool MetInEveryRun(const std::vector<double>& values, double bound);
// "met in 5 of 5 runs", "not met: 2 of 7 runs over", "not judged: 3 runs, 5 needed".
std::string Verdict(const std::vector<double>& values, double bound);
// Each a[i] / b[i]: the ratios of work timed in turns.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b);
Spread Time(int repetitions, const std::function<void()>& work);

// a and b, repetitions times each, in turns.
struct Pair {
    Spread a, b;
    double Ratio() const { return a.median / b.median; }  // of the medians
};
Pair TimeInTurns(int repetitions, const std::function<void()>& a, const std::function<void()>& b);
// Any number of pieces of work, repetitions times each, in turns.
std::vector<Spread> TimeInTurns(int repetitions, const std::vector<std::function<void()>>& works);
// The same with every run's time kept, each piece of work answering its own
// milliseconds (a baseline may leave out what it does not measure).
std::vector<std::vector<double>> RunsInTurns(int repetitions, const std::vector<std::function<double()>>& works);

// What the machine can give to work that shares nothing: a loop of arithmetic
// on values of its own, about `milliseconds` long on one thread, split into
// equal parts on `threads` threads that are started once and kept (one thread:
// the calling one). Its speed-up on several threads, timed beside the work
// under test, is the most that work can show on this machine at that time.
class SharedNothingLoop {
public:
    SharedNothingLoop(int threads, double milliseconds);
    ~SharedNothingLoop();
    SharedNothingLoop(const SharedNothingLoop&) = delete;
    SharedNothingLoop& operator=(const SharedNothingLoop&) = delete;
    void Run();

private:
    struct Crew;
    std::unique_ptr<Crew> crew;
};

// Prints the date, the cores, the load averages (/proc/loadavg) and the
// display, e.g. "2026-12-13 00:10 UTC, 8 cores, load 9.1 8.7 7.9, display xcb on :1".
// A benchmark prints it as it ends (the load after).
void PrintMachine();
// Prints "load before: 9.1 8.7 7.9 (2026-12-13 00:10 UTC)", as a benchmark begins.
void PrintLoadBefore();

}  // namespace Bench
