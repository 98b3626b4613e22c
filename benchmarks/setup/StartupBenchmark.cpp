// setup started as a user installing from a release folder starts it
// ("setup -l build/release": the component list is read and the wizard's
// first page shown) against a Qt-only program that shows an empty window,
// each start a process of its own, timed to the window shown and idle.
// Installing needs administrative rights (an ordinary user's setup starts
// itself again through pkexec), so the benchmark runs as root.
//
//   bench_setup [runs]

#include "startup/StartupRuns.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace SetupStartupBenchmark {

int Main(int argc, char** argv)
{
    if (geteuid() != 0) {
        std::fputs("setup installs with administrative rights only: run the benchmark as root\n", stderr);
        return 2;
    }
    if (!std::filesystem::exists(std::filesystem::path(ORVANE_RELEASE_FOLDER) / "components.xml")) {
        std::fputs("no release folder: build the release target first (" ORVANE_RELEASE_FOLDER ")\n", stderr);
        return 2;
    }
    return Bench::CompareWithEmptyWindow("bench_setup",
                                         {{"setup's first page", ORVANE_SETUP_PROGRAM, {"-l", ORVANE_RELEASE_FOLDER}}},
                                         argc, argv);
}

}  // namespace SetupStartupBenchmark
