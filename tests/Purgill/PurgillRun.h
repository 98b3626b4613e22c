#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace PurgillTest {

// How the program is started, beyond its arguments.
struct RunOptions {
    std::filesystem::path workingFolder;  // empty: the test's own
    long openFileLimit = 0;               // 0: the test's own
    // A command that runs Purgill, placed before its path and arguments (found
    // on PATH); empty: Purgill is started itself.
    std::vector<std::string> launcher;
};

struct Outcome {
    int exitCode = -1;
    std::string errorText;   // everything the program wrote to standard error
    std::string outputText;  // and to standard output
};

// Purgill started with the given arguments. HOME points at `home` for it, so that
// the real home folder is never at stake.
class PurgillRun {
public:
    PurgillRun(const std::vector<std::string>& arguments, const std::filesystem::path& home,
               const RunOptions& options = {});
    ~PurgillRun();
    PurgillRun(const PurgillRun&) = delete;
    PurgillRun& operator=(const PurgillRun&) = delete;

    bool IsRunning();
    Outcome Finish();

private:
    pid_t pid_ = -1;
    int errorPipe_ = -1;
    int outputPipe_ = -1;
    bool finished_ = false;
    Outcome outcome_;
};

// Runs Purgill to its end.
Outcome RunPurgill(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                   const RunOptions& options = {});

// A child process that lives until End() (or, as a safety net, one minute).
class ProcessToWaitFor {
public:
    ProcessToWaitFor();
    ~ProcessToWaitFor();
    ProcessToWaitFor(const ProcessToWaitFor&) = delete;
    ProcessToWaitFor& operator=(const ProcessToWaitFor&) = delete;

    pid_t Id() const { return pid_; }
    bool IsRunning();
    void End();

private:
    pid_t pid_ = -1;
    int releasePipe_ = -1;
    bool reaped_ = false;
};

}  // namespace PurgillTest
