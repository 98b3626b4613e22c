#pragma once

// The baseline of the benchmarks that parse: a file read with one read and its
// bytes handed to the XML parser itself, without the project's XML wrapper.

#include "Timing.h"

#include <filesystem>
#include <vector>

namespace Bench {

// The time on the clock and the calling thread's processor time to read and
// parse every file of the list; the trees are destroyed outside the time
// taken. Throws Util::Exception when one fails.
WallAndCpu RawParseTimes(const std::vector<std::filesystem::path>& paths);
// The same on the clock alone.
double RawParseMilliseconds(const std::vector<std::filesystem::path>& paths);

}  // namespace Bench
