#pragma once

// The baseline of the benchmarks that parse: a file read with one read and its
// bytes handed to the XML parser itself, without the project's XML wrapper.

#include <filesystem>
#include <vector>

namespace Bench {

// Milliseconds to read and parse every file of the list; the trees are
// destroyed outside the time taken. Throws Util::Exception when one fails.
double RawParseMilliseconds(const std::vector<std::filesystem::path>& paths);

}  // namespace Bench
