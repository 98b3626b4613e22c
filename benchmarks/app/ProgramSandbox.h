#pragma once

// A folder of a benchmark run's own for the program's settings, instance marks
// and files: an instance of another run or program holding the mark in a
// shared folder would make every start ask it whether it is running. For the
// benchmarks that drive Sysloom inside their own process, the scan of the
// machine's serial ports, which runs beside the window on a thread of its own,
// is switched off there so that every run does the same.

#include "app/ConfigApp.h"
#include "foundation/String.h"

#include <filesystem>
#include <memory>
#include <vector>

class CMainFrame;

namespace Bench {

// Makes the folder and points ORVANE_SANDBOX at it; empty (after saying why)
// when it cannot be made.
std::filesystem::path MakeSandboxFolder(const char* program);
// The same, with Sysloom's port scan switched off in it.
std::filesystem::path MakeProgramSandbox(const char* program);

// Sysloom made as it makes itself at start, under the benchmark's own name and
// with the definitions of the source tree. The arguments it was given live as
// long as it does.
class SysloomProgram {
public:
    SysloomProgram(char* name, bool noCheck);
    CConfigApp& App() { return *app; }

private:
    std::vector<Util::String> kept;
    std::vector<char*> arguments;
    int count = 1;
    std::unique_ptr<CConfigApp> app;  // last: gone before its arguments
};

// The events waiting and the main window's idle pass, as the event loop runs them.
void Idle(CMainFrame& frame);

}  // namespace Bench
