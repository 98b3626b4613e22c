#pragma once

// A folder of a benchmark run's own for the program's settings, instance marks
// and files: an instance of another run or program holding the mark in a
// shared folder would make every start ask it whether it is running. The scan
// of the machine's serial ports, which runs beside the window on a thread of
// its own, is switched off there so that every run does the same.

#include <filesystem>

namespace Bench {

// Makes the folder and points ORVANE_SANDBOX at it; empty (after saying why)
// when it cannot be made.
std::filesystem::path MakeProgramSandbox(const char* program);

}  // namespace Bench
