#include "TreeRemoval.h"

#include "ErrorReport.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace {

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

// The folder's entries, read in full before anything is deleted. Takes over folderFd.
bool ListEntries(int folderFd, std::vector<Entry>& entries)
{
    DIR* listing = fdopendir(folderFd);
    if (!listing) {
        const int openError = errno;
        close(folderFd);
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

// Removes the entry `name` of the folder open as parentFd; `path` names it for the user.
bool RemoveFolderAt(int parentFd, const std::string& name, const std::string& path)
{
    const int folderFd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        ReportDeletionFailure(path, errno);
        return false;
    }
    // A second descriptor stays open for the deletions; the listing consumes the first.
    const int deleteFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    std::vector<Entry> entries;
    if (deleteFd < 0 || !ListEntries(folderFd, entries)) {
        ReportDeletionFailure(path, errno);
        if (deleteFd >= 0)
            close(deleteFd);
        return false;
    }

    bool removed = true;
    for (const Entry& entry : entries) {
        const std::string entryPath = path + "/" + entry.name;
        if (entry.isFolder) {
            removed = RemoveFolderAt(deleteFd, entry.name, entryPath);
        } else if (unlinkat(deleteFd, entry.name.c_str(), 0) != 0) {
            ReportDeletionFailure(entryPath, errno);
            removed = false;
        }
        if (!removed)
            break;
    }
    close(deleteFd);
    if (!removed)
        return false;

    if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0) {
        ReportDeletionFailure(path, errno);
        return false;
    }
    return true;
}

}  // namespace

bool RemoveTree(const std::string& folder)
{
    // A trailing slash would make the kernel follow a link named as the folder.
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return RemoveFolderAt(AT_FDCWD, name, folder);
}
