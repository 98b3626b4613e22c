#pragma once

// Where a path lies relative to a folder, judged on the real file system: both
// are made absolute (against the working folder), links are followed and "."
// and ".." are taken as the file system takes them, so "folder/link/x" with
// the link leading elsewhere, or "folder/a/../../x", lie outside. Parts that
// do not exist yet are taken as written.

#include <filesystem>

namespace Platform {

enum class PathPlace { outside, folderItself, below };

// Whether the path's own last part is followed when it is a link. Reading or
// copying through the path follows it; deleting or replacing the entry itself
// does not, so a link inside the folder that leads out may still be removed.
enum class LastLink { follow, keep };

PathPlace PlaceInFolder(const std::filesystem::path& path, const std::filesystem::path& folder,
                        LastLink lastLink = LastLink::follow);

// The folder itself or anything below it.
inline bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& folder,
                       LastLink lastLink = LastLink::follow)
{
    return PlaceInFolder(path, folder, lastLink) != PathPlace::outside;
}

// Strictly below the folder, never the folder itself.
inline bool LiesBelow(const std::filesystem::path& path, const std::filesystem::path& folder,
                      LastLink lastLink = LastLink::follow)
{
    return PlaceInFolder(path, folder, lastLink) == PathPlace::below;
}

}  // namespace Platform
