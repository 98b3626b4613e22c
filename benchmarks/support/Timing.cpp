#include "Timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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

Spread Summarise(std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return {};
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds.front(), milliseconds[milliseconds.size() / 2]};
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
    std::vector<double> first;
    std::vector<double> second;
    for (int i = 0; i < repetitions; ++i) {
        first.push_back(Milliseconds(a));
        second.push_back(Milliseconds(b));
    }
    return {Summarise(std::move(first)), Summarise(std::move(second))};
}

void PrintMachine()
{
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::string load;
    std::ifstream averages("/proc/loadavg");
    std::string average;
    for (int i = 0; i < 3 && averages >> average; ++i)
        load += (i ? " " : "") + average;
    std::printf("%s, %u cores, load %s\n", date, std::thread::hardware_concurrency(),
                load.empty() ? "unknown" : load.c_str());
}

}  // namespace Bench
