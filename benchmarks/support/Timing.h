#pragma once

// What every benchmark needs to time its work fairly on a shared machine: the
// time of one run, the fastest and the median of several, pieces of work
// timed in turns (so that a change in the machine's load falls on all alike),
// the one way every goal is judged, and a line saying on what machine, and
// under what load, the figures were taken.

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
// The calling thread's processor time in work, in milliseconds.
double CpuMilliseconds(const std::function<void()>& work);

struct Spread {
    double fastest = 0.0;
    double median = 0.0;
    double slowest = 0.0;
};
Spread Summarise(std::vector<double> milliseconds);
// "fastest / median / slowest" with one decimal (or `decimals`).
std::string MinMedianMax(const Spread& spread, int decimals = 1);

// Every goal a benchmark states is judged here, one way for all of them. Its
// figures are measured in rounds, at least kVerdictRounds of them: in a round
// every piece of work the goal compares runs once, side by side (in turns)
// with the others, in one run of the benchmark, so that what the machine's
// load does at a moment falls on all of them alike. The load only ever adds
// to a time: the fastest round of each figure stands for it. A goal on one
// figure compares its fastest round with the bound; a goal on a ratio, the
// fastest round of the figure with the fastest round of its baseline. A goal
// on the program's own work on one thread is measured in that thread's
// processor time, which a busy machine does not stretch as it stretches the
// clock (no number of rounds gives back the share of a core a lasting load
// takes, and the clock's slices cut long work more often than short); a goal
// on what a user waits for across processes, threads or the disk (a start, an
// end, the window standing still, a transfer, a save that syncs) on the
// clock. Each judgement is kept, and a benchmark program ends with the
// verdict of all it judged (Finish, which every benchmark's main calls).
constexpr std::size_t kVerdictRounds = 5;
struct Judgement {
    bool met = false;
    double figure = 0.0;  // the fastest round, or the ratio of the fastest rounds
    std::string text;     // "met: 1.82, fastest of 9 rounds", "not met: ...", "not judged: 3 rounds, 5 needed"
};
// The goal named: the fastest of the rounds at most the bound.
Judgement Judge(const std::string& goal, const std::vector<double>& rounds, double bound);
// The goal named: the fastest of the rounds at most bound times the fastest
// of the baseline's, measured in the same rounds.
Judgement Judge(const std::string& goal, const std::vector<double>& rounds, const std::vector<double>& baseline,
                double bound);
// The goal named on several figures, each measured in the same rounds: the
// slowest of their fastest rounds at most the bound (each of them meets it).
Judgement JudgeEach(const std::string& goal, const std::vector<std::vector<double>>& figures, double bound);
// A goal that no load changes (memory kept, a count, what a window showed):
// judged as measured, and kept with the others.
Judgement Require(const std::string& goal, bool met);
// The benchmark's exit status: its own when not 0 (it could not run), else 1
// when a goal it judged was not met; prints the goals not met.
int Finish(int status);
// Each a[i] / b[i]: the ratios of work timed in turns, printed beside a goal.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b);
// The milliseconds of each of repetitions runs of work, one after the other.
std::vector<double> Time(int repetitions, const std::function<void()>& work);
// The same in the calling thread's processor time.
std::vector<double> ProcessorTime(int repetitions, const std::function<void()>& work);

// Each piece of work, repetitions times, in turns: each round's milliseconds
// of each, in the order given.
std::vector<std::vector<double>> TimeInTurns(int repetitions, const std::vector<std::function<void()>>& works);
// The same with each piece of work answering its own figure (its
// milliseconds, its processor time, or a baseline that leaves out what it
// does not measure).
std::vector<std::vector<double>> RunsInTurns(int repetitions, const std::vector<std::function<double()>>& works);

// The allocator keeps the memory work frees for the process (no trimming, no
// separate mappings below 32 MB), so that work of every size reuses the heap
// the rounds before it grew: a large piece of work would otherwise pay the
// system's page faults for fresh memory each round (costly on a busy machine)
// that a small one, whose memory stays at hand, never pays. Called once, as a
// benchmark begins.
void KeepFreedMemory();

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
