/*
 * Measures work, reduces the rounds to one figure and keeps a verdict for the exit status. The
 * timing helpers rest on Milliseconds and ThreadCpuMilliseconds. The judging functions pass
 * through Keep into one list for the whole process, which Finish reads, so Finish has to come
 * after the last judgement. SharedNothingLoop runs arithmetic on a crew of threads held in step by
 * two barriers.
 */
#include "Timing.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace Bench {

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuMilliseconds()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The processor readings enclose the wall measurement, so both cover the same run. Threads that
// work starts add nothing to the cpu figure, since the clock read is the calling thread's own.
WallAndCpu MeasureWallAndCpu(const std::function<void()>& work)
{
    const double cpuBefore = ThreadCpuMilliseconds();
    WallAndCpu taken;
    taken.wall = Milliseconds(work);
    taken.cpu = ThreadCpuMilliseconds() - cpuBefore;
    return taken;
}



double CpuMilliseconds(const std::function<void()>& work)
{
    return MeasureWallAndCpu(work).cpu;
}

// Sorts its own copy. With an even count the median is the upper of the two middle values: 1, 2,
// 3, 4 gives 3. An empty list gives three zeros.
Spread Summarise(std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return {};
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds.front(), milliseconds[milliseconds.size() / 2], milliseconds.back()};
}

std::string MinMedianMax(const Spread& spread, int decimals)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.*f / %.*f / %.*f", decimals, spread.fastest, decimals, spread.median,
                  decimals, spread.slowest);
    return text;
}

namespace {

struct Kept {
    std::string goal;
    Judgement judgement;
};

// Every goal judged in the process, in order.
std::vector<Kept>& Judged()
{
    // Made on first use and kept until the process ends, so judgements from anywhere in the
    // program meet in one list.
    static std::vector<Kept> judged;
    return judged;
}

Judgement Keep(const std::string& goal, Judgement judgement)
{
    Judged().push_back({goal, judgement});
    return judgement;
}

// The 0.0 for an empty list is never taken for a good time: JudgeFigure sees 0 rounds and does not
// judge.
double Fastest(const std::vector<double>& rounds)
{
    return rounds.empty() ? 0.0 : *std::min_element(rounds.begin(), rounds.end());
}

std::string Figure(double figure)
{
    char text[32];
    // Fewer decimals as the figure grows: 150.3 prints as "150", 1.816 as "1.82" and 0.0312 as
    // "0.0312".
    std::snprintf(text, sizeof text, "%.*f", figure >= 100.0 ? 0 : figure >= 1.0 ? 2 : 4, figure);
    return text;
}

Judgement JudgeFigure(const std::string& goal, std::size_t rounds, double figure, double bound)
{
    Judgement judgement;
    judgement.figure = figure;
    char text[128];
    // With too few rounds met keeps its default of false, so a goal that was not judged counts as
    // missed in Finish and turns exit status 0 into 1.
    if (rounds < kVerdictRounds) {
        std::snprintf(text, sizeof text, "not judged: %zu rounds, %zu needed", rounds, kVerdictRounds);
    } else {
        judgement.met = figure <= bound;
        std::snprintf(text, sizeof text, "%s: %s, fastest of %zu rounds", judgement.met ? "met" : "not met",
                      Figure(figure).c_str(), rounds);
    }
    judgement.text = text;
    return Keep(goal, judgement);
}

}  // namespace

Judgement Judge(const std::string& goal, const std::vector<double>& rounds, double bound)
{
    return JudgeFigure(goal, rounds.size(), Fastest(rounds), bound);
}

Judgement Judge(const std::string& goal, const std::vector<double>& rounds, const std::vector<double>& baseline,
                double bound)
{
    const double base = Fastest(baseline);
    // The shorter of the two lists decides whether there are enough rounds. Fastest rounds of 9.1
    // ms against 5.0 ms give the figure 1.82, which is compared with the bound directly.
    return JudgeFigure(goal, std::min(rounds.size(), baseline.size()), base > 0.0 ? Fastest(rounds) / base : 0.0,
                       bound);
}

Judgement JudgeEach(const std::string& goal, const std::vector<std::vector<double>>& figures, double bound)
{
    // Starts from the first list's length and shrinks to the shortest, so one figure with too few
    // rounds leaves the whole goal unjudged. No figures at all means 0 rounds.
    std::size_t rounds = figures.empty() ? 0 : figures.front().size();
    double slowest = 0.0;
    for (const std::vector<double>& figure : figures) {
        rounds = std::min(rounds, figure.size());
        slowest = std::max(slowest, Fastest(figure));
    }
    return JudgeFigure(goal, rounds, slowest, bound);
}

Judgement Require(const std::string& goal, bool met)
{
    return Keep(goal, {met, met ? 1.0 : 0.0, met ? "met" : "not met"});
}

int Finish(int status)
{
    const std::vector<Kept>& judged = Judged();
    const auto missed = std::count_if(judged.begin(), judged.end(), [](const Kept& kept) { return !kept.judgement.met; });
    if (!judged.empty()) {
        std::printf("goals: %td of %zu met\n", static_cast<std::ptrdiff_t>(judged.size()) - missed, judged.size());
        for (const Kept& kept : judged)
            if (!kept.judgement.met)
                std::printf("  %s: %s\n", kept.goal.c_str(), kept.judgement.text.c_str());
    }
    std::fflush(stdout);
    if (status != 0)
        return status;
    return missed > 0 ? 1 : 0;
}

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return ratios;
}

std::vector<double> Time(int repetitions, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i)
        times.push_back(Milliseconds(work));
    return times;
}

std::vector<double> ProcessorTime(int repetitions, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i)
        times.push_back(CpuMilliseconds(work));
    return times;
}

std::vector<std::vector<double>> TimeInTurns(int repetitions, const std::vector<std::function<void()>>& works)
{
    std::vector<std::function<double()>> timed;
    // The lambdas hold references into works, which stays alive because RunsInTurns calls them
    // before this function returns.
    for (const std::function<void()>& work : works)
        timed.push_back([&work] { return Milliseconds(work); });
    return RunsInTurns(repetitions, timed);
}

std::vector<std::vector<double>> RunsInTurns(int repetitions, const std::vector<std::function<double()>>& works)
{
    // Indexed by work first, then by round: times[k][i] is work k in round i. The round is the
    // outer loop, so all works run once before one runs again.
    std::vector<std::vector<double>> times(works.size());
    for (int i = 0; i < repetitions; ++i)
        for (std::size_t k = 0; k < works.size(); ++k)
            times[k].push_back(works[k]());
    return times;
}

void KeepFreedMemory()
{
    // Trimming waits for 1 GB of free memory at the top of the heap. Setting the thresholds by
    // hand also stops glibc from adjusting them as the program runs.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

namespace {

// A chain of dependent arithmetic on one value: no memory but the stack.
double Spin(long iterations)
{
    // Each step needs the x of the step before, so the iterations cannot be computed side by side.
    // The mask keeps the added term between 0 and 1023.
    double x = 1.0;
    for (long i = 0; i < iterations; ++i)
        x = x * 0.999999 + std::sqrt(x + double(i & 1023));
    return x;
}

}  // namespace

// The calling thread is one of the crew, so threads - 1 workers are started while both barriers
// count all threads. A run is: all meet at start, each spins its share, all meet at done.
struct SharedNothingLoop::Crew {
    Crew(int threads, long share) : share(share), start(threads), done(threads)
    {
        // The workers start in the constructor's body, when the barriers they wait on already
        // exist.
        for (int i = 1; i < threads; ++i)
            workers.emplace_back([this] {
                for (;;) {
                    start.arrive_and_wait();
                    if (stopping)
                        return;
                    Keep(Spin(this->share));
                    done.arrive_and_wait();
                }
            });
    }
    ~Crew()
    {
        // Set before arriving at the barrier: the workers read the plain bool after passing it,
        // and the barrier orders the write before the reads. They return without going to done,
        // and the jthreads then join.
        stopping = true;
        start.arrive_and_wait();
    }
    void Run()
    {
        start.arrive_and_wait();
        Keep(Spin(share));
        done.arrive_and_wait();
    }
    static void Keep(double value)
    {
        // Storing the result where other threads could see it keeps the compiler from dropping the
        // arithmetic as unused.
        static std::atomic<double> sink;
        sink.store(value, std::memory_order_relaxed);
    }

    long share;
    bool stopping = false;
    std::barrier<> start;
    std::barrier<> done;
    std::vector<std::jthread> workers;  // last, so they join before the barriers go
};

SharedNothingLoop::SharedNothingLoop(int threads, double milliseconds)
{
    // With one thread there are no workers, and barriers that expect one arrival let the caller
    // straight through.
    threads = std::max(threads, 1);
    long calibration = 1 << 20;
    double taken = 0.0;
    // Doubles the count until a run lasts at least 5 ms, long enough to scale from. The loop ends
    // without another doubling, so taken belongs to the final calibration. If 4194304 iterations
    // take 8 ms, 80 ms on 4 threads gives 41943040 in all and 10485760 for each thread.
    while ((taken = Milliseconds([&] { Crew::Keep(Spin(calibration)); })) < 5.0)
        calibration *= 2;
    crew = std::make_unique<Crew>(threads, long(double(calibration) * milliseconds / taken) / threads);
}

// Defaulted here because the unique_ptr needs the complete Crew to destroy it, and the header only
// declares it.
SharedNothingLoop::~SharedNothingLoop() = default;

void SharedNothingLoop::Run()
{
    crew->Run();
}

namespace {

std::string LoadAverages()
{
    std::string load;
    std::ifstream averages("/proc/loadavg");
    std::string average;
    // The first three fields are the load averages; the rest of the line is left unread.
    for (int i = 0; i < 3 && averages >> average; ++i)
        load += (i ? " " : "") + average;
    return load.empty() ? "unknown" : load;
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return date;
}

}  // namespace

void PrintLoadBefore()
{
    std::printf("load before: %s (%s)\n", LoadAverages().c_str(), UtcNow().c_str());
    std::fflush(stdout);
}

void PrintMachine()
{
    // The display the programs drew on: Qt's platform as the run set it, and
    // the X server's name where that is one.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* x = std::getenv("DISPLAY");
    // An empty QT_QPA_PLATFORM counts as unset for the name shown. The X server is added when the
    // variable is missing or begins with "xcb", provided DISPLAY is not empty.
    std::string display = platform && *platform ? platform : "Qt's default";
    if ((!platform || std::strncmp(platform, "xcb", 3) == 0) && x && *x)
        display += std::string(" on ") + x;
    std::printf("%s, %u cores, load %s, display %s\n", UtcNow().c_str(), std::thread::hardware_concurrency(),
                LoadAverages().c_str(), display.c_str());
}

}  // namespace Bench
