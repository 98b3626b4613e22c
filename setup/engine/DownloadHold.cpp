#include "setup/engine/DownloadHold.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Setup {
namespace {

// "Orvane", a number and one of the extensions: the names downloads are given.
bool IsDownloadName(std::string_view name)
{
    const std::string_view prefix = "Orvane";
    for (const char* extension : {downloadExtension, listDownloadExtension}) {
        const std::string suffix = std::string(".") + extension;
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
            continue;
        const std::string_view number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

}  // namespace

DownloadHold::~DownloadHold()
{
    if (fd >= 0)
        close(fd);
}

void DownloadHold::Take(const Util::FileName& file)
{
    if (fd >= 0)
        close(fd);
    fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        flock(fd, LOCK_SH | LOCK_NB);
}

void RemoveStaleDownloads()
{
    const std::filesystem::path folder = Util::FileName::GetTempDirectory().c_str();
    // What a download was writing when its setup was killed.
    Platform::RemoveStaleTemporariesFor(folder, IsDownloadName);
    DIR* entries = opendir(folder.c_str());
    if (!entries)
        return;
    while (const dirent* entry = readdir(entries)) {
        if (!IsDownloadName(entry->d_name))
            continue;
        // Removed only when it is a file of this user no setup holds; the
        // lock taken here keeps a setup from taking it meanwhile.
        const int fd = openat(dirfd(entries), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(entries), entry->d_name, 0);
        close(fd);
    }
    closedir(entries);
}

}  // namespace Setup
