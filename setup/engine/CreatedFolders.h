#pragma once

// The folders outside the install folder that an installation made for itself
// (the applications folder, the icon theme's, the menu's), noted in setup's
// state folder as they are made, so that removal takes exactly those when they
// are left empty and keeps every folder that was there before.

#include "platform/InstallFolders.h"

#include <filesystem>
#include <vector>

namespace Setup {

// Makes the folder and the missing ones above it, noting each one it made.
void EnsureNotedFolder(const Platform::InstallFolders& folders, const std::filesystem::path& folder);

// What a removal leaves of the noted folders: those other programs keep files
// in, and setup's note of them with the folders that hold it (up to and with
// the settings folder). Both empty when everything went.
struct NotedFoldersLeft {
    std::vector<std::filesystem::path> keptForOthers;
    std::vector<std::filesystem::path> note;
};

// Removes the noted folders that are empty, deepest first; the note keeps
// those that are not (they go at a later removal once emptied).
NotedFoldersLeft RemoveNotedFolders(const Platform::InstallFolders& folders);

}  // namespace Setup
