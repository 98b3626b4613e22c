#include "Timing.h"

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

WallAndCpu MeasureWallAndCpu(const std::function<void()>& work)
{
    const double cpuBefore = ThreadCpuMilliseconds();
    WallAndCpu taken;
    taken.wall = Milliseconds(work);
    taken.cpu = ThreadCpuMilliseconds() - cpuBefore;
    return taken;
}

double MedianCpu(int repetitions, const std::function<void()>& work)
{
    std::vector<double> cpu;
    for (int run = 0; run < repetitions; ++run)
        cpu.push_back(MeasureWallAndCpu(work).cpu);
    return Summarise(cpu).median;
}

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

bool MetInEveryRun(const std::vector<double>& values, double bound)
{
    return values.size() >= kVerdictRuns &&
           std::all_of(values.begin(), values.end(), [bound](double value) { return value <= bound; });
}

std::string Verdict(const std::vector<double>& values, double bound)
{
    const auto over = std::count_if(values.begin(), values.end(), [bound](double value) { return value > bound; });
    char text[96];
    if (over > 0)
        std::snprintf(text, sizeof text, "not met: %td of %zu runs over", over, values.size());
    else if (values.size() < kVerdictRuns)
        std::snprintf(text, sizeof text, "not judged: %zu runs, %zu needed", values.size(), kVerdictRuns);
    else
        std::snprintf(text, sizeof text, "met in %zu of %zu runs", values.size(), values.size());
    return text;
}

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return ratios;
}

Spread Time(int repetitions, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i)
        times.push_back(Milliseconds(work));
    return Summarise(std::move(times));
}

Pair TimeInTurns(int repetitions, const std::function<void()>& a, const std::function<void()>& b)
{
    const std::vector<Spread> spreads = TimeInTurns(repetitions, {a, b});
    return {spreads[0], spreads[1]};
}

std::vector<Spread> TimeInTurns(int repetitions, const std::vector<std::function<void()>>& works)
{
    std::vector<std::vector<double>> times(works.size());
    for (int i = 0; i < repetitions; ++i)
        for (std::size_t k = 0; k < works.size(); ++k)
            times[k].push_back(Milliseconds(works[k]));
    std::vector<Spread> spreads;
    for (std::vector<double>& each : times)
        spreads.push_back(Summarise(std::move(each)));
    return spreads;
}

std::vector<std::vector<double>> RunsInTurns(int repetitions, const std::vector<std::function<double()>>& works)
{
    std::vector<std::vector<double>> times(works.size());
    for (int i = 0; i < repetitions; ++i)
        for (std::size_t k = 0; k < works.size(); ++k)
            times[k].push_back(works[k]());
    return times;
}

namespace {

// A chain of dependent arithmetic on one value: no memory but the stack.
double Spin(long iterations)
{
    double x = 1.0;
    for (long i = 0; i < iterations; ++i)
        x = x * 0.999999 + std::sqrt(x + double(i & 1023));
    return x;
}

}  // namespace

struct SharedNothingLoop::Crew {
    Crew(int threads, long share) : share(share), start(threads), done(threads)
    {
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
    threads = std::max(threads, 1);
    long calibration = 1 << 20;
    double taken = 0.0;
    while ((taken = Milliseconds([&] { Crew::Keep(Spin(calibration)); })) < 5.0)
        calibration *= 2;
    crew = std::make_unique<Crew>(threads, long(double(calibration) * milliseconds / taken) / threads);
}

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
    std::string display = platform && *platform ? platform : "Qt's default";
    if ((!platform || std::strncmp(platform, "xcb", 3) == 0) && x && *x)
        display += std::string(" on ") + x;
    std::printf("%s, %u cores, load %s, display %s\n", UtcNow().c_str(), std::thread::hardware_concurrency(),
                LoadAverages().c_str(), display.c_str());
}

}  // namespace Bench
