// What the program can tell about its build and the machine it runs on, for
// "-?v" and for error reports.

#include "foundation/FileName.h"
#include "foundation/SystemInformation.h"
#include "foundation/TimeStamp.h"
#include "foundation/Version.h"
#include "foundation/WinUtil.h"
#include "platform/Folders.h"

#include <climits>

#include <unistd.h>

namespace Util {
namespace {

// Shared by the build time and the run time, so both read alike.
constexpr char timeFormat[] = "%Y-%m-%d %H:%M:%S";

}  // namespace

Version GetCompilerVersion()
{
#if defined(__clang__)
    // The minor number is passed times ten: 14.2.1 goes in as 14, 20, 1, 0.
    return Version(__clang_major__, __clang_minor__ * 10, __clang_patchlevel__, 0);
#elif defined(__GNUC__)
    return Version(__GNUC__, __GNUC_MINOR__ * 10, __GNUC_PATCHLEVEL__, 0);
#else
    return Version(0, 0, 0, 0);
#endif
}

Version GetProgramFileVersion()
{
    return Version(String(Platform::ProgramFile().string()));
}

String GetHostName()
{
    // The array starts zeroed and gethostname is offered one byte less than it holds, so the name
    // stays terminated even when it is cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return String();
    return String(name);
}

// The map orders entries by key, so the order of the assignments does not show. The computer name
// is left out when the host name cannot be read.
std::map<String, String> GetBuildInfo()
{
    std::map<String, String> info;
    info["Executable"] = WinUtil::GetModuleFileName().GetFileName();
    info["Version"] = Version::GetProgramVersionText();
    info["Operating System"] = WinUtil::GetWindowsVersionText();
    if (String host = GetHostName(); !host.empty())
        info["Computer name"] = host;
    info["Compiler Version"] = GetCompilerVersion().ToString(true);
    info["Build Time"] = GetBuildTime().Format(timeFormat);
    // Taken anew at each call, so it is not the time the program started.
    info["Run Time"] = TimeStamp::Now().Format(timeFormat);
    return info;
}

}  // namespace Util
