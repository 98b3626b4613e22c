#pragma once

// What an installation leaves in the sandbox: files and folders, and registry
// keys named after the maker.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace SetupTest {

// Everything below the sandbox but the hives (their files, locks and folders),
// the instance marks, the private temporary folder and the skipped folders, as
// relative paths; folders end in "/".
std::set<std::string> SandboxListing(const std::set<std::filesystem::path>& skipped = {});

// The paths of the keys of every hive whose name holds "Orvane", in any case.
std::vector<std::string> OrvaneKeys();

}  // namespace SetupTest
