#include "setup/engine/CreatedFolders.h"

#include "foundation/Stream.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/PathPlace.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Setup {
namespace {

namespace fs = std::filesystem;

fs::path NoteFile(const Platform::InstallFolders& folders) { return folders.setupState / "CreatedFolders.txt"; }

std::set<fs::path> ReadNote(const fs::path& note)
{
    std::set<fs::path> noted;
    std::ifstream in(note);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && fs::path(line).is_absolute())
            noted.insert(line);
    }
    return noted;
}

void WriteNote(const fs::path& note, const std::set<fs::path>& noted)
{
    std::string text;
    for (const fs::path& path : noted)
        text += path.string() + "\n";
    try {
        Platform::WriteFileAtomically(note, text, 0644);
    } catch (const std::system_error& error) {
        Util::Warning("Cannot write %s: %s", note.c_str(), error.what());
    }
}

// The folder and those above it that do not exist yet, the highest first.
std::vector<fs::path> MissingFolders(fs::path folder)
{
    std::vector<fs::path> missing;
    std::error_code error;
    for (; !folder.empty() && folder != folder.root_path() && !fs::exists(folder, error);
         folder = folder.parent_path())
        missing.insert(missing.begin(), folder);
    return missing;
}

}  // namespace

void EnsureNotedFolder(const Platform::InstallFolders& folders, const fs::path& folder)
{
    std::vector<fs::path> made = MissingFolders(folder.lexically_normal());
    if (made.empty())
        return;
    const fs::path note = NoteFile(folders);
    // The note's own folders are setup's too.
    for (const fs::path& stateFolder : MissingFolders(folders.setupState))
        made.push_back(stateFolder);
    Platform::EnsureFolder(folder);
    Platform::EnsureFolder(folders.setupState);
    std::set<fs::path> noted = ReadNote(note);
    noted.insert(made.begin(), made.end());
    WriteNote(note, noted);
}

NotedFoldersLeft RemoveNotedFolders(const Platform::InstallFolders& folders)
{
    const fs::path note = NoteFile(folders);
    const std::set<fs::path> noted = ReadNote(note);
    if (noted.empty())
        return {};
    // A folder's path is longer than the paths of the folders above it.
    std::vector<fs::path> deepestFirst(noted.begin(), noted.end());
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
    // A folder that still holds something (another program's files) stays
    // noted: a later removal takes it once it is empty.
    std::set<fs::path> kept;
    std::vector<fs::path> holdingTheNote;
    for (const fs::path& folder : deepestFirst) {
        if (Platform::LiesBelow(note.c_str(), folder.c_str()))
            holdingTheNote.push_back(folder);
        else if (rmdir(folder.c_str()) != 0 && errno != ENOENT)
            kept.insert(folder);
    }
    if (!kept.empty()) {
        NotedFoldersLeft left;
        left.keptForOthers.assign(kept.begin(), kept.end());
        // The note, then the folders that hold it up to the settings folder,
        // which stays for it whoever made it.
        left.note.push_back(note);
        for (fs::path folder = note.parent_path(); Platform::LiesBelow(note.c_str(), folder.c_str());
             folder = folder.parent_path()) {
            left.note.push_back(folder);
            if (folder == folders.setupState.parent_path())
                break;
        }
        kept.insert(holdingTheNote.begin(), holdingTheNote.end());
        WriteNote(note, kept);
        return left;
    }
    unlink(note.c_str());
    for (const fs::path& folder : holdingTheNote)
        rmdir(folder.c_str());
    return {};
}

}  // namespace Setup
