#include "TargetFolder.h"

#include "ProtectedFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool SameEntry(const struct stat& first, const struct stat& second)
{
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

TargetCheck FindTargetFolder(const std::string& folder, TargetFolder& target)
{
    // "a//" names what "a" names; a lone "/" (or nothing left) is the root.
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (name.empty() || name == "/")
        return TargetCheck::Refused;

    const std::size_t slash = name.rfind('/');
    const std::string parentName = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string lastPart = slash == std::string::npos ? name : name.substr(slash + 1);
    // "." and ".." would name the working folder, the parent or a link's
    // target: never removed, but refused as protected only when what they
    // lead to is.
    if (lastPart == "." || lastPart == "..") {
        char ledTo[PATH_MAX];
        struct stat folderLedTo {};
        if (!realpath(name.c_str(), ledTo) || stat(ledTo, &folderLedTo) != 0)
            return TargetCheck::Unreachable;
        return IsProtectedFolder(ledTo, &folderLedTo) ? TargetCheck::Refused : TargetCheck::NamedByDots;
    }

    FileDescriptor parent(open(parentName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    char resolved[PATH_MAX];
    struct stat opened {};
    struct stat named {};
    if (!parent.IsOpen() || !realpath(parentName.c_str(), resolved) || fstat(parent.Get(), &opened) != 0 ||
        stat(resolved, &named) != 0)
        return TargetCheck::Unreachable;
    if (!SameEntry(opened, named)) {
        // The parent was moved or replaced between the two looks.
        errno = ESTALE;
        return TargetCheck::Unreachable;
    }
    const std::string parentPath = resolved;
    const std::string path = (parentPath == "/" ? "" : parentPath) + "/" + lastPart;

    struct stat entry {};
    const bool exists = fstatat(parent.Get(), lastPart.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (IsProtectedFolder(path, exists && S_ISDIR(entry.st_mode) ? &entry : nullptr))
        return TargetCheck::Refused;
    if (exists && S_ISLNK(entry.st_mode)) {
        // Only the link goes, but a link to a protected folder is refused all the
        // same: whoever names it most likely means the folder.
        struct stat pointedAt {};
        if (realpath(name.c_str(), resolved) && stat(resolved, &pointedAt) == 0 &&
            IsProtectedFolder(resolved, S_ISDIR(pointedAt.st_mode) ? &pointedAt : nullptr))
            return TargetCheck::Refused;
    }

    target.parent = std::move(parent);
    target.name = lastPart;
    target.path = path;
    return TargetCheck::Found;
}

namespace {

// Links are followed no further than the system follows them.
constexpr int mostLinksInAChain = 40;

// The links that the named link leads through after itself, in order, each
// as a path the system resolves; false when the chain does not end (a loop,
// or longer than the system follows), or a link cannot be read.
bool LinksFollowing(const std::string& named, std::vector<std::string>& links)
{
    std::string at = named;
    for (int step = 0; step < mostLinksInAChain; ++step) {
        char text[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), text, sizeof text - 1);
        if (length <= 0)
            return false;
        std::string next(text, static_cast<std::size_t>(length));
        while (next.size() > 1 && next.back() == '/')
            next.pop_back();
        if (next.front() != '/')
            next = at.substr(0, at.rfind('/') + 1) + next;
        struct stat entry {};
        if (lstat(next.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            return true;
        links.push_back(next);
        at = next;
    }
    return false;
}

// A link's own place: the folder holding it resolved, its name kept.
std::string PlaceOfLink(const std::string& link)
{
    const std::size_t slash = link.rfind('/');
    char folder[PATH_MAX];
    if (slash == std::string::npos || !realpath(slash == 0 ? "/" : link.substr(0, slash).c_str(), folder))
        return {};
    const std::string above = folder;
    return (above == "/" ? "" : above) + link.substr(slash);
}

}  // namespace

bool RemoveEmptyFolder(const TargetFolder& target)
{
    const int parent = target.parent.Get();
    struct stat entry {};
    if (fstatat(parent, target.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(entry.st_mode))
        return unlinkat(parent, target.name.c_str(), AT_REMOVEDIR) == 0;
    // Looked at again: what the link leads to may have changed while Purgill
    // waited. A link that leads through other links goes with all of them,
    // so that none is left leading nowhere; none goes while one of them is a
    // protected place.
    std::vector<std::string> links;
    char ledTo[PATH_MAX];
    struct stat folder {};
    if (!LinksFollowing(target.path, links) || !realpath(target.path.c_str(), ledTo) || stat(ledTo, &folder) != 0 ||
        !S_ISDIR(folder.st_mode) || IsProtectedFolder(ledTo, &folder))
        return false;
    for (const std::string& link : links) {
        const std::string place = PlaceOfLink(link);
        if (place.empty() || IsProtectedFolder(place, nullptr))
            return false;
    }
    if (rmdir(ledTo) != 0)
        return false;
    // The links nearest the folder first.
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        if (lstat(link->c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode) || unlink(link->c_str()) != 0)
            return false;
    }
    return fstatat(parent, target.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode) &&
           unlinkat(parent, target.name.c_str(), 0) == 0;
}
