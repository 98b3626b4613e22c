// Sysloom started as a user starts it (build/Sysloom/Sysloom, no switches, its
// data folders beside it, the port scan on) against a Qt-only program that
// shows an empty window, each start a process of its own, timed to the window
// shown and idle.
//
//   bench_startup [runs]

#include "startup/StartupRuns.h"

namespace StartupBenchmark {

int Main(int argc, char** argv)
{
    return Bench::CompareWithEmptyWindow("bench_startup", {"Sysloom main window", ORVANE_SYSLOOM_PROGRAM, {}},
                                         argc, argv);
}

}  // namespace StartupBenchmark
