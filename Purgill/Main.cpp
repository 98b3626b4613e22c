// Purgill waits until a given process has ended, then removes a given folder:
// only an empty one, or with "-recurse" the whole tree. Setup starts it during
// removal because it cannot delete the folder it runs from.
//
// Exit code: 0 when the folder was removed, 1 otherwise.

#include "CommandLine.h"
#include "ErrorReport.h"
#include "ProcessWait.h"
#include "ProtectedFolders.h"
#include "TreeRemoval.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int Removed = 0;
constexpr int NotRemoved = 1;

std::string WithoutTrailingSeparator(std::string path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine request = ParseCommandLine(JoinArguments(argc, argv));
    if (request.folder.empty())
        return NotRemoved;

    const std::string folder = WithoutTrailingSeparator(request.folder);
    if (IsProtectedFolder(folder)) {
        ReportDeletionFailure(request.folder, EPERM);
        return NotRemoved;
    }

    WaitForProcessEnd(request.processToWaitFor);

    if (request.recursive)
        return RemoveTree(folder) ? Removed : NotRemoved;
    // A folder that is not empty stays, without a word.
    return rmdir(folder.c_str()) == 0 ? Removed : NotRemoved;
}
