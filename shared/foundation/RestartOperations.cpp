/*
 * Queues file deletions and replacements for later, runs the queue and tells whether a restart is
 * wanted. No state is kept here: requests go to the platform layer's queue, and empty names are
 * refused before anything is recorded.
 */
#include "foundation/RestartOperations.h"

#include "foundation/Stream.h"
#include "platform/Folders.h"
#include "platform/PendingFileOperations.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace WinUtil {
namespace {

bool Record(const CFileName& path, const CFileName& destination)
{
    Platform::PendingFileOperation operation;
    // Full paths keep the entry independent of the current folder at the time it is carried out; a
    // destination left unset marks a deletion.
    operation.path = path.GetFullPath();
    if (!destination.empty())
        operation.destination = destination.GetFullPath();
    return Platform::PendingFileOperations::ForThisProcess().Add(operation);
}

}  // namespace

bool DeleteFileAtRestart(const CFileName& file)
{
    return !file.empty() && Record(file, CFileName());
}

bool ReplaceFileAtRestart(const CFileName& source, const CFileName& destination)
{
    return !source.empty() && !destination.empty() && Record(source, destination);
}

bool IsRestartPending()
{
    return Platform::PendingFileOperations::ForThisProcess().HasRebootEntries();
}

bool RunPendingFileOperations()
{
    return Platform::RunPendingFileOperations(
        [](const std::string& line) { Util::GetTraceStream().PrintLine(line.c_str()); });
}

CFileName GetWininitPath()
{
    const auto file = Platform::PendingFileOperations::ForThisProcess().File();
    try {
        Platform::EnsureFolder(file.parent_path());
        // Without O_TRUNC or O_EXCL an existing queue keeps its contents. O_NOFOLLOW makes the
        // open fail when the file itself is a symbolic link, and 0600 limits a new file to its
        // owner.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category());
        ::close(fd);
        return CFileName(file.c_str());
    } catch (const std::system_error&) {
        Util::Warning("Cannot create %s", file.c_str());
        return CFileName();
    }
}

}  // namespace WinUtil
