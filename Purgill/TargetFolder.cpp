#include "TargetFolder.h"

#include "ProtectedFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool RemoveEmptyFolder(const TargetFolder& target)
{
    const int parent = target.parent.Get();
    struct stat entry {};
    if (fstatat(parent, target.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(entry.st_mode))
        return unlinkat(parent, target.name.c_str(), AT_REMOVEDIR) == 0;
    // Looked at again: what the link leads to may have changed while Purgill waited.
    char ledTo[PATH_MAX];
    struct stat folder {};
    if (!realpath(target.path.c_str(), ledTo) || stat(ledTo, &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        IsProtectedFolder(ledTo, &folder) || rmdir(ledTo) != 0)
        return false;
    return fstatat(parent, target.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode) &&
           unlinkat(parent, target.name.c_str(), 0) == 0;
}
