#include "setup/engine/DownloadHold.h"

#include <cctype>
#include <filesystem>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Setup {
namespace {

// "Orvane", a number and the extension: the names downloads are given.
bool IsDownloadName(const std::string& name)
{
    const std::string prefix = "Orvane";
    const std::string suffix = std::string(".") + downloadExtension;
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    for (size_t at = prefix.size(); at < name.size() - suffix.size(); ++at)
        if (!std::isdigit(static_cast<unsigned char>(name[at])))
            return false;
    return true;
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
