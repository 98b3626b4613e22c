#pragma once

#include "support/TestFiles.h"

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <sstream>
#include <string>

namespace TestFiles {

inline void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    TestSupport::WriteFile(file, text);
}

inline std::string ReadText(const std::filesystem::path& file)
{
    return TestSupport::ReadFile(file);
}

// The permission bits of a file, not following a link; 0 when it is missing.
inline unsigned ModeOf(const std::filesystem::path& file)
{
    struct stat status;
    return lstat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every entry below folder, as paths relative to it, sorted.
inline std::string Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += name + ";";
    return joined;
}

// The entries below folder whose names begin with a dot, at any depth: what an
// unpacking leaves beside the files it was writing.
inline std::vector<std::string> HiddenBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with("."))
            found.push_back(it->path().string());
    return found;
}

}  // namespace TestFiles
