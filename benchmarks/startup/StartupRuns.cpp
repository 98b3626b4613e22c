/*
 * Spawns programs as child processes and measures each from the moment before the spawn to the
 * moment the probe plugin wrote down. CompareWithEmptyWindow sets the platform, display and plugin
 * variables first, because the children inherit this process's environment. It then starts every
 * program once to warm up and afterwards in rounds, with all starts sharing one report file, so
 * they must run one after another. A failed start comes back from TimeStart as a negative time,
 * stops the remaining starts and suppresses the results.
 */
#include "StartupRuns.h"

#include "Timing.h"
#include "app/ProgramSandbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Bench {

namespace {

constexpr auto kGiveUpAfter = std::chrono::seconds(60);

// On Linux steady_clock is the monotonic clock, shared by all processes, so the probe's moment in
// the child can be subtracted from one taken here.
std::int64_t MonotonicNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the child; ends it when it outlives the limit. True when it ended
// by itself with status 0.
bool WaitFor(pid_t child, const std::string& label)
{
    const auto limit = std::chrono::steady_clock::now() + kGiveUpAfter;
    int status = 0;
    // With WNOHANG waitpid answers 0 while the child runs, which leaves room to check the limit
    // between looks. The 2 ms sleep adds nothing to the measured time, as its end comes from the
    // probe's report and not from the child's exit.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "%s did not become idle within %lld s: ended\n", label.c_str(),
                         static_cast<long long>(kGiveUpAfter.count()));
            kill(child, SIGKILL);
            // The killed child still has to be reaped, or it would stay behind as a zombie.
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal is reported as a shell would, 128 plus the signal: signal 11
    // prints 139.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", label.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return false;
    }
    return true;
}

// Milliseconds from the start to shown and idle; negative after saying why
// when the start failed. The windows shown then (title and size) go to `shown`.
double TimeStart(const ProgramStart& start, const std::filesystem::path& report, std::string* shown = nullptr)
{
    // An old report must go first: a child that ended with status 0 without writing one would
    // otherwise be timed by the previous start's moment. A report that isn't there yet is no
    // error.
    std::error_code ignored;
    std::filesystem::remove(report, ignored);
    const std::string probe = "readyprobe:" + report.string();
    setenv("QT_QPA_GENERIC_PLUGINS", probe.c_str(), 1);

    // The pointers refer to the strings in `start`, which outlive the spawn. The program's path
    // serves as argument 0, and the list must end with a null pointer.
    std::vector<char*> arguments{const_cast<char*>(start.program.c_str())};
    for (const std::string& argument : start.arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    // Taken before the spawn, so creating the process and loading its libraries count as part of
    // the start.
    const std::int64_t started = MonotonicNow();
    pid_t child = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    if (const int error = posix_spawn(&child, start.program.c_str(), nullptr, nullptr, arguments.data(), environ)) {
        std::fprintf(stderr, "%s: %s\n", start.program.c_str(), std::strerror(error));
        return -1;
    }
    if (!WaitFor(child, start.label))
        return -1;
    std::ifstream in(report);
    long long readyAt = 0;
    if (!(in >> readyAt)) {
        std::fprintf(stderr, "%s ended without being shown and idle\n", start.label.c_str());
        return -1;
    }
    // Without `shown`, as in the timed rounds, the loop ends at once. std::ws skips the line break
    // left after the number; two windows then read "First 1024x720, Second 300x200".
    for (std::string window; shown && in >> std::ws && std::getline(in, window);)
        *shown += (shown->empty() ? "" : ", ") + window;
    // Nanoseconds to milliseconds: a difference of 350000000 gives 350.0.
    return static_cast<double>(readyAt - started) / 1e6;
}

// An X server of the run's own (Xvfb), when one can be started: the programs
// then start as on a desktop, where "minimal" and "offscreen" skip the window
// system's work. Ended with the run.
class VirtualDisplay {
public:
    // Each way out on failure leaves `display` empty, which is how the caller learns that there is
    // no server.
    VirtualDisplay()
    {
        int ready[2];
        // Close-on-exec keeps both pipe ends out of the server; it gets just the copy made as
        // descriptor 3, the number passed with -displayfd.
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server writes its display number to this descriptor once it takes connections.
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* arguments[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                             const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-screen"),
                             const_cast<char*>("0"), const_cast<char*>("1920x1080x24"), nullptr};
        const bool spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, arguments, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // With this end still open here, a server that dies early would never cause an end of
        // file, and the poll below would wait its full 10 seconds.
        close(ready[1]);
        if (!spawned) {
            close(ready[0]);
            // After a failed spawn the process number is unspecified; 0 keeps the destructor from
            // signalling some other process.
            server = 0;
            return;
        }
        pollfd wait{ready[0], POLLIN, 0};
        char number[16] = {};
        // atoi gives 0 for text that is no number, so the first character tells display 0 from
        // rubbish: "7" and a line break become ":7". The buffer's last byte is never read into and
        // ends the string.
        if (poll(&wait, 1, 10000) == 1 && read(ready[0], number, sizeof number - 1) > 0 && std::atoi(number) >= 0 &&
            number[0] >= '0' && number[0] <= '9')
            display = ":" + std::to_string(std::atoi(number));
        close(ready[0]);
    }
    ~VirtualDisplay()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same server a second time.
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when no server came up.
    const std::string& Display() const { return display; }

private:
    pid_t server = 0;
    std::string display;
};

}  // namespace

ProgramStart EmptyQtWindow()
{
    return {"empty Qt window", ORVANE_EMPTY_WINDOW_PROGRAM, {}};
}

ProgramStart ComparableQtWindow()
{
    ProgramStart start{"comparable Qt window", ORVANE_COMPARABLE_WINDOW_PROGRAM, {}};
    start.forComparison = true;
    return start;
}

int CompareWithEmptyWindow(const char* name, const std::vector<ProgramStart>& programs, int argc, char** argv)
{
    // An argument that is no number counts as 0 and is raised to kVerdictRounds, as is any smaller
    // count.
    const int runs = std::max(static_cast<int>(kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 9);
    // On an X server of the run's own where one starts; else not "offscreen",
    // on which the programs answer their modal windows unattended (setup's
    // wizard would never show), but "minimal" with fonts.
    std::optional<VirtualDisplay> x;
    // A platform chosen by the caller stays as it is, and no server is started. Otherwise `x`
    // lives until this function returns, so the server outlasts every start.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        x.emplace();
        if (!x->Display().empty()) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", x->Display().c_str(), 1);
        } else {
            std::printf("no X server could be started (Xvfb): the programs run on \"minimal\"\n");
            setenv("QT_QPA_PLATFORM", "minimal:enable_fonts", 1);
        }
    }
    setenv("QT_PLUGIN_PATH", ORVANE_PROBE_PLUGIN_FOLDER, 1);
    const std::filesystem::path folder = MakeSandboxFolder(name);
    if (folder.empty())
        return 2;
    // The probe's report sits beside the program's own folders.
    const std::filesystem::path report = folder / "ready-probe";
    // The baseline must stay at index 0: the loops over the results begin at 1 and compare with
    // the front element.
    std::vector<ProgramStart> starts{EmptyQtWindow()};
    starts.insert(starts.end(), programs.begin(), programs.end());
    std::vector<std::vector<double>> ms(starts.size());
    std::vector<std::string> shown(starts.size());
    bool failed = false;
    // The warm-up times are dropped; this pass only checks that each program starts and collects
    // its window titles.
    for (std::size_t start = 0; start < starts.size() && !failed; ++start)
        failed = TimeStart(starts[start], report, &shown[start]) < 0;
    // Taking the programs in turns spreads a slow spell of the machine over all of them instead of
    // one.
    for (int run = 0; run < runs && !failed; ++run)
        for (std::size_t start = 0; start < starts.size() && !failed; ++start) {
            ms[start].push_back(TimeStart(starts[start], report));
            failed = ms[start].back() < 0;
        }
    // Runs after a failure too, so the sandbox folder doesn't pile up.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (failed)
        return 2;

    PrintMachine();
    std::printf("%d starts each, start to shown and idle (fastest / median):\n", runs);
    std::vector<Spread> spreads;
    for (std::size_t start = 0; start < starts.size(); ++start) {
        spreads.push_back(Summarise(ms[start]));
        std::printf("%s: %.1f / %.1f ms (shown: %s)\n", starts[start].label.c_str(), spreads.back().fastest,
                    spreads.back().median, shown[start].c_str());
    }
    // Index 0 is the baseline, so 0 can stand for "no comparison start". With several of them the
    // last one counts.
    std::size_t comparison = 0;
    for (std::size_t start = 1; start < starts.size(); ++start) {
        // With fastest starts of 240 ms and 120 ms this is 2.00. It is printed for a comparison
        // start; the others hand all their times to Judge.
        const double ratio = spreads[start].fastest / spreads.front().fastest;
        if (starts[start].forComparison) {
            std::printf("%s: ratio of the fastest %.2f (for comparison, no goal)\n", starts[start].label.c_str(),
                        ratio);
            comparison = start;
            continue;
        }
        std::printf("%s: against the empty window %s (goal at most %.1f)\n", starts[start].label.c_str(),
                    Judge(starts[start].label + " against the empty window", ms[start], ms.front(),
                          starts[start].maxRatio)
                        .text.c_str(),
                    starts[start].maxRatio);
    }
    for (std::size_t start = 1; comparison && start < starts.size(); ++start)
        if (!starts[start].forComparison)
            std::printf("%s against the %s: %.2f\n", starts[start].label.c_str(), starts[comparison].label.c_str(),
                        spreads[start].fastest / spreads[comparison].fastest);
    // The verdicts are printed and don't alter the status.
    return 0;
}

}  // namespace Bench
