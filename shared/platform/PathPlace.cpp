/*
 * Tells whether a path is a folder itself, lies below it or is outside it. Both paths are resolved
 * against the file system and normalised before being compared by component; an empty or
 * unresolvable path counts as outside.
 */
#include "platform/PathPlace.h"

#include <system_error>

namespace Platform {

namespace fs = std::filesystem;

namespace {

// The path as the file system reaches it; empty when it cannot be resolved.
fs::path Resolved(const fs::path& path, LastLink lastLink)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    const fs::path name = absolute.filename();
    // Only the parent is resolved, so a link is judged by where it stands: /a/link leading to
    // /etc/x is below /a here, but outside it when followed. An empty name, "." or ".." names no
    // entry of its own and is resolved whole.
    if (lastLink == LastLink::keep && !name.empty() && name != "." && name != "..") {
        const fs::path parent = fs::weakly_canonical(absolute.parent_path(), error);
        return error ? fs::path() : parent / name;
    }
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? fs::path() : resolved;
}

// Without "." and "..", and without a trailing separator ("/a/b/" is "/a/b").
fs::path Normal(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    if (normal.has_relative_path() && normal.filename().empty())
        normal = normal.parent_path();
    return normal;
}

}  // namespace

PathPlace PlaceInFolder(const fs::path& path, const fs::path& folder, LastLink lastLink)
{
    if (path.empty() || folder.empty())
        return PathPlace::outside;
    const fs::path item = Normal(Resolved(path, lastLink));
    const fs::path root = Normal(Resolved(folder, LastLink::follow));
    if (item.empty() || root.empty())
        return PathPlace::outside;
    const fs::path relative = item.lexically_relative(root);
    // Comparing components keeps siblings apart: /a/bc relative to /a/b is "../bc", so it is
    // outside despite the common prefix, while an entry named "..x" still counts as below.
    if (relative.empty() || *relative.begin() == "..")
        return PathPlace::outside;
    return relative == "." ? PathPlace::folderItself : PathPlace::below;
}

}  // namespace Platform
