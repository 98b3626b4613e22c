#include "TreeRemoval.h"

#include "ErrorReport.h"
#include "FileDescriptor.h"
#include "StringTable.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Open folders kept at most; the ones nearest the top are closed first and
// found again through ".." on the way back up. A low limit of open files
// (half of it for the walk, beside whatever else is open) lowers the number.
std::size_t MaxOpenFolders()
{
    constexpr rlim_t preferred = 64;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return preferred;
    return std::clamp<rlim_t>(limit.rlim_cur / 2 > 8 ? limit.rlim_cur / 2 - 8 : 1, 1, preferred);
}

// The id of the mount that holds the open folder; where the system cannot tell
// it, the device stands in (a bind mount then goes unnoticed).
std::uint64_t MountOf(int folderFd, const struct stat& info)
{
    struct statx details {};
    if (statx(folderFd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &details) == 0 &&
        (details.stx_mask & STATX_MNT_ID))
        return details.stx_mnt_id;
    return static_cast<std::uint64_t>(info.st_dev);
}

struct Entry {
    std::string name;
    bool isFolder;
};

bool IsFolderEntry(int folderFd, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// The folder's entries, read in full before anything in it is deleted.
bool ListEntries(int folderFd, std::vector<Entry>& entries)
{
    // The listing consumes a descriptor of its own.
    const int listingFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listingFd >= 0 ? fdopendir(listingFd) : nullptr;
    if (!listing) {
        const int openError = errno;
        if (listingFd >= 0)
            close(listingFd);
        errno = openError;
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), IsFolderEntry(folderFd, *entry)});
        errno = 0;
    }
    const int readError = errno;
    closedir(listing);
    errno = readError;
    return readError == 0;
}

// One folder on the way down: opened, listed, its entries deleted one by one.
struct Level {
    FileDescriptor folder;  // closed while the level is beyond the descriptor budget
    dev_t device;
    std::uint64_t mount;
    ino_t inode;
    std::string name;  // within the level above
    std::size_t shownPathLength;
    std::vector<Entry> entries;
    std::size_t nextEntry = 0;
};

class TreeWalk {
public:
    TreeWalk(int topParentFd, const std::string& shownPath) : topParentFd_(topParentFd), shownPath_(shownPath) {}

    bool Run(const std::string& name)
    {
        if (!Enter(topParentFd_, name))
            return false;
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.nextEntry == level.entries.size()) {
                if (!Leave())
                    return false;
                continue;
            }
            const Entry& entry = level.entries[level.nextEntry++];
            shownPath_.resize(level.shownPathLength);
            shownPath_ += '/';
            shownPath_ += entry.name;
            if (entry.isFolder) {
                if (!Enter(level.folder.Get(), entry.name))
                    return false;
            } else if (unlinkat(level.folder.Get(), entry.name.c_str(), 0) != 0) {
                return Fail(errno);
            }
        }
        return true;
    }

private:
    bool Fail(int errorNumber)
    {
        ReportDeletionFailure(shownPath_, errorNumber);
        return false;
    }

    // Opens and lists the folder `name` of `parentFd`; shownPath_ names it.
    // Takes `name` by value: it may live in the level that a new one displaces.
    bool Enter(int parentFd, std::string name)
    {
        FileDescriptor folder(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        std::vector<Entry> entries;
        if (!folder.IsOpen() || fstat(folder.Get(), &info) != 0)
            return Fail(errno);
        // The walk stays on the removed folder's own mount: whatever is mounted
        // below it (another file system, or a bind mount of a folder elsewhere
        // on the same one) is not part of it.
        const std::uint64_t mount = MountOf(folder.Get(), info);
        if (!levels_.empty() && (info.st_dev != levels_.front().device || mount != levels_.front().mount)) {
            ReportDeletionRefused(shownPath_, StringTable::OtherFileSystem);
            return false;
        }
        if (!ListEntries(folder.Get(), entries))
            return Fail(errno);
        if (levels_.size() - firstOpenLevel_ == maxOpenFolders_)
            levels_[firstOpenLevel_++].folder.Close();
        levels_.push_back({std::move(folder), info.st_dev, mount, info.st_ino, std::move(name), shownPath_.size(),
                           std::move(entries)});
        return true;
    }

    // Removes the emptied folder of the last level and climbs to the level above.
    bool Leave()
    {
        Level& level = levels_.back();
        shownPath_.resize(level.shownPathLength);
        int parentFd = topParentFd_;
        if (levels_.size() > 1) {
            Level& parent = levels_[levels_.size() - 2];
            if (!parent.folder.IsOpen() && !Reopen(parent, level))
                return false;
            parentFd = parent.folder.Get();
        }
        level.folder.Close();
        if (unlinkat(parentFd, level.name.c_str(), AT_REMOVEDIR) != 0)
            return Fail(errno);
        levels_.pop_back();
        return true;
    }

    // Opens `parent` again through the ".." of its child, provided it is still
    // the folder the walk came down through.
    bool Reopen(Level& parent, const Level& child)
    {
        FileDescriptor folder(openat(child.folder.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!folder.IsOpen() || fstat(folder.Get(), &info) != 0) {
            shownPath_.resize(parent.shownPathLength);
            return Fail(errno);
        }
        if (info.st_dev != parent.device || info.st_ino != parent.inode) {
            // Moved elsewhere while the walk was below it.
            shownPath_.resize(parent.shownPathLength);
            return Fail(ESTALE);
        }
        parent.folder = std::move(folder);
        firstOpenLevel_ = levels_.size() - 2;
        return true;
    }

    const int topParentFd_;
    const std::size_t maxOpenFolders_ = MaxOpenFolders();
    std::string shownPath_;
    std::vector<Level> levels_;
    std::size_t firstOpenLevel_ = 0;  // levels below it have their folder closed
};

}  // namespace

bool RemoveTree(int parentFd, const std::string& name, const std::string& shownPath)
{
    struct stat info {};
    if (fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        ReportDeletionFailure(shownPath, errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        if (unlinkat(parentFd, name.c_str(), 0) == 0)
            return true;
        ReportDeletionFailure(shownPath, errno);
        return false;
    }
    return TreeWalk(parentFd, shownPath).Run(name);
}
