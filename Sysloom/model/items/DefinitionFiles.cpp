#include "model/items/DefinitionFiles.h"

#include "foundation/Exception.h"
#include "platform/Folders.h"

#include <mutex>

namespace DefinitionFiles {

namespace {

// The first part of every definition file name: the data folder itself.
constexpr const char* kDataFolderName = "ovl";

std::mutex folderMutex;
std::filesystem::path dataFolderOverride;

[[noreturn]] void ThrowOutside(const Util::String& name)
{
    throw Util::Exception(
        Util::String::Format("The definition file \"%s\" lies outside the program's data folder.", name.c_str())
            .c_str());
}

// The entry of folder called part, exactly or else without regard to case;
// status is the exact entry's stat when it exists, else a zero st_mode.
std::filesystem::path FindEntry(const std::filesystem::path& folder, const Util::String& part, struct stat& status)
{
    std::filesystem::path exact = folder / part.c_str();
    if (::stat(exact.c_str(), &status) == 0)
        return exact;
    status.st_mode = 0;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return exact;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (Util::String(entry.path().filename().string()).CompareNoCase(part.c_str()) == 0)
            return entry.path();
    }
    return exact;
}

}  // namespace

std::filesystem::path GetDataFolder()
{
    std::lock_guard lock(folderMutex);
    if (!dataFolderOverride.empty())
        return dataFolderOverride;
    return Platform::ProgramFolder() / kDataFolderName;
}

void SetDataFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(folderMutex);
    dataFolderOverride = folder;
}

std::filesystem::path Locate(const Util::String& name, struct stat* status)
{
    struct stat found {};
    Util::String portable = name;
    portable.Replace('\\', '/');
    const bool driveLetter = portable.size() >= 2 && portable[1] == ':';
    if (portable.empty() || portable[0] == '/' || driveLetter)
        ThrowOutside(name);
    // The parts between the separators, taken one at a time (an empty last
    // part, after a final separator, is no part), the first the data folder.
    const std::string_view text(portable);
    std::size_t end = text.find('/');
    if (Util::String(text.substr(0, end)).CompareNoCase(kDataFolderName) != 0)
        ThrowOutside(name);
    std::filesystem::path located = GetDataFolder();
    while (end != std::string_view::npos && end + 1 < text.size()) {
        const std::size_t start = end + 1;
        end = text.find('/', start);
        const Util::String part(text.substr(start, end - start));
        // ".." could climb out, and an empty part starts an absolute name.
        if (part == ".." || part.empty())
            ThrowOutside(name);
        if (part == ".")
            continue;
        located = FindEntry(located, part, found);
    }
    if (status)
        *status = found;
    return located;
}

}  // namespace DefinitionFiles
