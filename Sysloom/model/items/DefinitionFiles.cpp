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

// Moves located from a folder to its entry called part, exactly or else
// without regard to case; status is the exact entry's stat when it exists,
// else a zero st_mode. The exact name is joined in place: most entries exist.
void StepInto(std::filesystem::path& located, const Util::String& part, struct stat& status)
{
    located /= part.c_str();
    if (::stat(located.c_str(), &status) == 0)
        return;
    status.st_mode = 0;
    // The folder again (an entry found in it is named as the folder joined
    // with the entry's own name, whichever way the folder ends).
    const std::filesystem::path folder = located.parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (Util::String(entry.path().filename().string()).CompareNoCase(part.c_str()) == 0) {
            located = entry.path();
            return;
        }
    }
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
        StepInto(located, part, found);
    }
    if (status)
        *status = found;
    return located;
}

}  // namespace DefinitionFiles
