#pragma once

// A program started as a user starts it, each start a process of its own,
// timed from the start to its window shown and idle. What "shown and idle"
// means is decided in one place for every program alike: a probe Qt loads
// into the program (ReadyProbe.cpp) notes when the event loop began a quiet
// wait with a painted window on the screen, and ends the program.

#include <string>
#include <vector>

namespace Bench {

// How many times the baseline's start a program's may take (the fastest of
// each), unless its start says otherwise.
constexpr double kMaxStartRatio = 3.0;

struct ProgramStart {
    std::string label;
    std::string program;
    std::vector<std::string> arguments;
    double maxRatio = kMaxStartRatio;
    // Timed and printed beside the others with no goal of its own; the other
    // programs' fastest starts are also printed against it.
    bool forComparison = false;
};

// The start-up baseline: a program that links Qt Widgets only and shows one
// empty window.
ProgramStart EmptyQtWindow();

// For comparison: a Qt-only program that shows a window comparable with a main
// window (menu bar, toolbar, status bar, formatted text; Widgets and
// PrintSupport linked).
ProgramStart ComparableQtWindow();

// The whole benchmark "name [runs]" (9 runs unless given): in a sandbox folder
// of the run's own (ORVANE_SANDBOX), starts the baseline and each program once
// (warm), then `runs` times each in turns, prints the fastest and the medians
// and judges each program's fastest start against the baseline's with its
// maxRatio (a start for comparison has none); answers 2 when a start failed,
// else 0.
int CompareWithEmptyWindow(const char* name, const std::vector<ProgramStart>& programs, int argc, char** argv);

}  // namespace Bench
