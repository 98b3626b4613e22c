#pragma once

// What every benchmark needs to time its work fairly on a shared machine: the
// time of one run, the fastest and the median of several, two pieces of work
// timed in turns (so that a change in the machine's load falls on both alike)
// and a line saying on what machine, and under what load, the figures were taken.

#include <functional>
#include <vector>

namespace Bench {

double Milliseconds(const std::function<void()>& work);

struct Spread {
    double fastest = 0.0;
    double median = 0.0;
};
Spread Summarise(std::vector<double> milliseconds);
Spread Time(int repetitions, const std::function<void()>& work);

// a and b, repetitions times each, in turns.
struct Pair {
    Spread a, b;
    double Ratio() const { return a.median / b.median; }  // of the medians
};
Pair TimeInTurns(int repetitions, const std::function<void()>& a, const std::function<void()>& b);

// Prints the date, the cores and the load averages, e.g.
// "2026-12-13 00:10 UTC, 8 cores, load 9.1 8.7 7.9".
void PrintMachine();

}  // namespace Bench
