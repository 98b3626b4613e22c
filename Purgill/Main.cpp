// Purgill waits until a given process has ended, then removes a given folder:
// only an empty one (a link named as the folder with the empty folder it leads
// to), or with "-recurse" the whole tree. Setup starts it during
// removal because it cannot delete the folder it runs from.
//
// Exit code: 0 when the folder was removed, 1 otherwise, 2 when the command
// line names no folder, holds an unknown switch or a -wait= without an id, or
// asks for --help (the usage is printed).

#include "CommandLine.h"
#include "ErrorReport.h"
#include "ProcessWait.h"
#include "StringTable.h"
#include "TargetFolder.h"
#include "TreeRemoval.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr int Removed = 0;
constexpr int NotRemoved = 1;
constexpr int UsageShown = 2;

std::string WithoutTrailingSeparator(std::string path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine request = ParseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc});
    if (std::ranges::find(request.unknownSwitches, "--help") != request.unknownSwitches.end()) {
        ShowUsage(stdout);
        return UsageShown;
    }
    if (!request.unknownSwitches.empty() || !request.waitsWithoutId.empty() || request.folder.empty()) {
        for (const std::string& unknown : request.unknownSwitches)
            ReportUnknownSwitch(unknown);
        for (const std::string& wait : request.waitsWithoutId)
            ReportNoProcessId(wait);
        ShowUsage(stderr);
        return UsageShown;
    }
    // Whatever a quote left in the name, it is not a folder anyone meant.
    if (request.folder.find('"') != std::string::npos) {
        ReportDeletionFailure(request.folder, EINVAL);
        return NotRemoved;
    }

    const std::string folder = WithoutTrailingSeparator(request.folder);
    TargetFolder target;
    switch (FindTargetFolder(folder, target)) {
        case TargetCheck::Found:
            break;
        case TargetCheck::Refused:
            ReportDeletionRefused(request.folder, StringTable::ProtectedFolder);
            return NotRemoved;
        case TargetCheck::NamedByDots:
            ReportDeletionRefused(request.folder, StringTable::NamedByDots);
            return NotRemoved;
        case TargetCheck::Unreachable:
            if (request.recursive)
                ReportDeletionFailure(folder, errno);
            return NotRemoved;
    }

    WaitForProcessEnd(request.processToWaitFor);

    if (request.recursive)
        return RemoveTree(target.parent.Get(), target.name, folder) ? Removed : NotRemoved;
    // A folder that is not empty stays, without a word.
    return RemoveEmptyFolder(target) ? Removed : NotRemoved;
}
