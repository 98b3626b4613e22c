#pragma once

// What an installation leaves in the sandbox: files and folders, and registry
// keys named after the maker.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace SetupTest {

// A part of the sandbox that a listing passes over, and why it may.
struct Unlisted {
    std::filesystem::path path;
    std::string reason;
    // Whether what a folder holds is passed over too, or only the folder.
    bool withContents = true;
};

// Every file and folder below the sandbox but the unlisted parts, as relative
// paths; folders end in "/".
std::set<std::string> SandboxListing(const std::vector<Unlisted>& unlisted = {});
// unlisted and the folders that belong to the session, not to an
// installation: the runtime folder (each program's instance lock stays there
// after it ends, as does the lock of the running test) and the private folder
// for temporary files (the folder only: what it holds is listed).
std::vector<Unlisted> WithTheSessionsFolders(std::vector<Unlisted> unlisted);
// The unlisted parts with their reasons, a line each, for a failure message.
std::string Describe(const std::vector<Unlisted>& unlisted);

// A listing as it is once the maker's keys are gone from every hive, when
// they were all it held: a hive goes with its lock, and its folder when that
// is left empty.
std::set<std::string> WithoutTheMakersKeys(std::set<std::string> listing);

// The paths of the keys of every hive whose name holds "Orvane", in any case.
std::vector<std::string> OrvaneKeys();

}  // namespace SetupTest
