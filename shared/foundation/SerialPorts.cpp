/*
 * Translates port names between what users type, what the system opens and what lists show. Typed
 * names are normalised first, because ParsePortName matches capitals only. The way from a name to
 * its device runs through PortDevicePath, on which both the removal of duplicates and the display
 * form rely. The folders searched come from the platform's current serial roots.
 */
#include "foundation/SerialPorts.h"

#include "foundation/D2XXFile.h"
#include "platform/SerialPortNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include <strings.h>

namespace WinUtil {
namespace {

// The number after prefix, as "%d" would read it; -1 when there is none.
long NumberAfter(const char* name, const char* prefix)
{
    std::size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0)
        return -1;
    const char* digits = name + length;
    while (std::isspace(static_cast<unsigned char>(*digits)))
        ++digits;
    char* end = nullptr;
    long number = std::strtol(digits, &end, 10);
    // No digits read gives -1, as for "COM"; text after the digits is ignored, so "COM3x" gives 3.
    return end == digits ? -1 : number;
}

// "COM" or "USB" (any case) followed by decimal digits only.
bool IsNumberedName(const Util::String& name, const char* prefix)
{
    // The size check comes first: it demands at least one digit and keeps begin() + 3 inside the
    // name.
    return name.size() > 3 && strncasecmp(name.c_str(), prefix, 3) == 0 &&
           std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name without the device namespace's "\\.\" before it.
Util::String WithoutDevicePrefix(const Util::String& name)
{
    return name.rfind("\\\\.\\", 0) == 0 ? Util::String(name.substr(4)) : name;
}

}  // namespace

Util::String TypedPortName(const Util::String& typed)
{
    Util::String name = typed;
    name.Trim();
    // "com3" becomes "COM3", while "com" without a number falls through and is taken as a device
    // name.
    if (IsNumberedName(name, "COM") || IsNumberedName(name, "USB")) {
        for (std::size_t index = 0; index < 3; ++index)
            name[index] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[index])));
        return name;
    }
    if (name.empty() || name.find('/') != Util::String::npos || name.rfind("\\\\.\\", 0) == 0)
        return name;
    return Platform::CurrentSerialRoots().dev + "/" + name;
}

int ParsePortName(const char* name)
{
    if (!name)
        return 0;
    // A negative result counts as no match, so "COM-5" ends as 0. "COM0" also gives 0 and cannot
    // be told from an unknown name.
    long number = NumberAfter(name, "COM");
    if (number < 0)
        number = NumberAfter(name, "\\\\.\\COM");
    if (number >= 0)
        return static_cast<int>(number);
    number = NumberAfter(name, "USB");
    // The added bit keeps the two kinds apart: "USB2" gives 0x10002, "COM2" gives 2.
    if (number >= 0)
        return static_cast<int>(number) | kUsbPortBit;
    return 0;
}

Util::Vector<Util::String> EnumerateSerialPorts(const std::atomic<bool>* running)
{
    Util::Vector<Util::String> names;
    for (const std::string& name : Platform::ListComPorts(Platform::CurrentSerialRoots(), running))
        names.push_back(name);
    int adapters = CD2XXFile::CountAdapters();
    // Adapter names count from 1, so two adapters give USB1 and USB2.
    for (int n = 1; n <= adapters; ++n)
        names.push_back(Util::String::Format("USB%d", n));
    for (const std::string& path : Platform::ListOtherSerialDevices(Platform::CurrentSerialRoots()))
        names.push_back(path);
    return names;
}

Util::String PortDevicePath(const Util::String& name)
{
    return Platform::PortDevicePath(WithoutDevicePrefix(name), Platform::CurrentSerialRoots());
}

Util::Vector<Util::String> DistinctPorts(const Util::Vector<Util::String>& names)
{
    Util::Vector<Util::String> distinct;
    std::set<std::string> devices;
    for (const Util::String& name : names) {
        std::error_code error;
        const Util::String path = PortDevicePath(name);
        // canonical follows links, so a by-id link and the COM name of the same device yield one
        // path.
        const std::filesystem::path device =
            path.empty() ? std::filesystem::path() : std::filesystem::canonical(path.c_str(), error);
        // A name without a device, or whose path cannot be resolved, is kept and never enters the
        // set; otherwise only the first name to reach a device stays.
        if (device.empty() || error || devices.insert(device.string()).second)
            distinct.push_back(name);
    }
    return distinct;
}

Util::String PortDisplayName(const Util::String& name)
{
    const Util::String port = WithoutDevicePrefix(name);
    const Util::String device = PortDevicePath(port);
    // A name that is itself a path comes back unchanged from the lookup and would only be shown
    // twice.
    if (device.empty() || device == port)
        return port;
    return Util::String::Format("%s (%s)", port.c_str(), device.c_str());
}

}  // namespace WinUtil
