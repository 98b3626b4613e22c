/*
 * Tells a program its own path and kind, and hands web and file addresses to the desktop. OpenUrl
 * checks the scheme, starts xdg-open and, on failure, turns errno into the words of a message box.
 * Path, process and registry work is passed on to the Platform and CRegistryKey calls.
 */
#include "foundation/WinUtil.h"

#include "foundation/RegistryKey.h"
#include "foundation/UserMessage.h"
#include "platform/Folders.h"
#include "platform/Process.h"

#include <cerrno>

extern "C" {
// Weak, so that a program without the declaration still links; the symbol's address is then null.
[[gnu::weak]] extern const bool orvane_windowed_program;
}

namespace WinUtil {
namespace {

bool IsOpenableAddress(const Util::String& url)
{
    for (const char* scheme : {"http://", "https://", "file:"}) {
        Util::String start = url.Left(static_cast<int>(Util::String(scheme).size()));
        if (start.CompareNoCase(scheme) == 0)
            return true;
    }
    return false;
}

// The reason a program could not be started, in the words the message uses.
const char* StartFailureName(int error)
{
    switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM: return "Access denied";
    case ENOMEM: return "Out of memory";
    case ENOEXEC: return "Invalid EXE file or error in EXE image";
    default: return "Unknown error";
    }
}

}  // namespace

COLORREF ToGrey(COLORREF colour)
{
    COLORREF red = colour & 0xff;
    COLORREF green = (colour >> 8) & 0xff;
    COLORREF blue = (colour >> 16) & 0xff;
    // The weights add up to 100, so the brightness stays within 0 to 255 and the multiplication
    // copies it into three bytes without a carry: pure red, 0x0000FF, gives 7650 / 100 = 76, hence
    // 0x4C4C4C.
    return (30 * red + 59 * green + 11 * blue) / 100 * 0x010101;
}

bool OpenUrl(const char* url)
{
    Util::String address(url);
    const char* failure = "Only web (http, https) and file addresses can be opened";
    if (IsOpenableAddress(address)) {
        if (Platform::StartDetachedProcess({"xdg-open", address}))
            return true;
        // Read straight after the failed start, before another call can change errno.
        failure = StartFailureName(errno);
    }
    ShowMessageBox(Util::String::Format("Failed to open URL \"%s\".\n%s.\nPlease check your internet settings.",
                                        address.c_str(), failure),
                   "URL Open Failure", MB_ICONERROR);
    return false;
}

Util::FileName GetModuleFileName()
{
    return Util::FileName(Platform::ProgramFile().string());
}

Util::FileName GetModuleDirectory()
{
    return GetModuleFileName().GetDirectory();
}

Util::FileName FindAppPath(const char* programFileName)
{
    Util::String path = Util::String("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + programFileName;
    return Util::FileName(CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, path).ReadString(""));
}

bool IsWindowsApplication()
{
    // The address is tested first, because reading an undefined weak symbol would go through a
    // null address.
    static const bool windowed = &orvane_windowed_program != nullptr && orvane_windowed_program;
    return windowed;
}

int GetWindowsVersion()
{
    return -1;
}

}  // namespace WinUtil
