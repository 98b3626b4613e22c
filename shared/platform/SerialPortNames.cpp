/*
 * Translates COM names to device nodes through one table and lists the ports that exist by looking
 * in the dev and sys trees. ComPortDevicePath goes from name to node, ListComPorts walks the
 * table, and ListOtherSerialDevices scans the folder for what the table leaves out. They work on
 * the roots given as an argument; the shared roots are reached through a getter and a setter that
 * hold a mutex.
 */
#include "platform/SerialPortNames.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <mutex>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

struct NameRange {
    const char* device;
    int firstCom;
    int count;
};

// The COM ranges must not overlap: 1 + 8 = 9 and 9 + 16 = 25 start the next rows. A firstCom of 1
// also marks the built-in UARTs, which the listings check for a chip.
constexpr NameRange nameTable[] = {
    {"ttyS", 1, 8},
    {"ttyUSB", 9, 16},
    {"ttyACM", 25, 8},
};

std::mutex rootsMutex;
// Functions with a roots parameter hide this one, so they never read it without the lock.
SerialRoots roots;

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A built-in UART's node exists whether or not a chip is behind it; the serial
// core's "type" attribute is 0 (unknown) for a missing one.
bool HasUartBehind(const std::string& device, const std::string& devicePath, const SerialRoots& roots)
{
    std::string sysfs = roots.sys + "/class/tty/" + device;
    if (!Exists(sysfs + "/device"))
        return false;
    std::ifstream typeFile(sysfs + "/type");
    int type = 0;
    // A missing or unreadable type leaves the decision to the driver below.
    if (typeFile >> type)
        return type != 0;
    // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the port from becoming
    // the controlling terminal.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Other failures, such as EBUSY or EACCES, still mean that a port is there.
    if (fd < 0)
        return errno != EIO && errno != ENXIO && errno != ENODEV && errno != ENOENT;
    serial_struct info {};
    // A driver that refuses the query counts as having a chip.
    bool known = ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

// The table's range of a node name such as "ttyUSB17", with its number.
const NameRange* RangeOf(const std::string& device, int& index)
{
    for (const NameRange& range : nameTable) {
        const std::string prefix = range.device;
        // The min keeps substr from throwing on names shorter than the prefix.
        const std::string digits = device.substr(std::min(prefix.size(), device.size()));
        // At most four digits keeps stoi within int; "ttyUSB17" passes with index 17, which lies
        // past that row's count of 16.
        if (device.rfind(prefix, 0) != 0 || digits.empty() || digits.size() > 4 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        index = std::stoi(digits);
        return &range;
    }
    return nullptr;
}

std::vector<std::string> SortedEntries(const std::string& folder, bool nodesOnly)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list through the error code.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (!nodesOnly || !entry.is_directory(error))
            names.push_back(entry.path().filename().string());
    // The order is that of text, so ttyS10 comes before ttyS8.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

SerialRoots CurrentSerialRoots()
{
    std::lock_guard lock(rootsMutex);
    return roots;
}

void SetSerialRoots(const SerialRoots& replacement)
{
    std::lock_guard lock(rootsMutex);
    roots = replacement;
}

std::string ComPortDevicePath(const std::string& name, const SerialRoots& roots)
{
    if (name.size() < 4 || strncasecmp(name.c_str(), "COM", 3) != 0)
        return {};
    char* end = nullptr;
    long number = std::strtol(name.c_str() + 3, &end, 10);
    // strtol would accept a sign, so "COM+5" is refused here, as is trailing text.
    if (*end != '\0' || name[3] == '+' || name[3] == '-')
        return {};
    // COM10 falls in the row starting at 9, and 10 - 9 gives ttyUSB1.
    for (const NameRange& range : nameTable)
        if (number >= range.firstCom && number < range.firstCom + range.count)
            return roots.dev + "/" + range.device + std::to_string(number - range.firstCom);
    return {};
}

std::vector<std::string> ListComPorts(const SerialRoots& roots, const std::atomic<bool>* running)
{
    std::vector<std::string> names;
    for (const NameRange& range : nameTable) {
        for (int index = 0; index < range.count; ++index) {
            std::string device = range.device + std::to_string(index);
            std::string path = roots.dev + "/" + device;
            bool listed = Exists(path);
            if (listed && range.firstCom == 1)
                listed = HasUartBehind(device, path, roots);
            if (listed)
                names.push_back("COM" + std::to_string(range.firstCom + index));
            // Checked after each candidate, so a stop returns the names found so far.
            if (running && !running->load())
                return names;
        }
    }
    return names;
}

std::vector<std::string> ListOtherSerialDevices(const SerialRoots& roots)
{
    std::vector<std::string> paths;
    for (const std::string& device : SortedEntries(roots.dev, true)) {
        int index = 0;
        const NameRange* range = RangeOf(device, index);
        if (!range || index < range->count)
            continue;
        const std::string path = roots.dev + "/" + device;
        if (range->firstCom != 1 || HasUartBehind(device, path, roots))
            paths.push_back(path);
    }
    // Links are not matched against the nodes, so one adapter can appear under both paths.
    const std::string stable = roots.dev + "/serial/by-id";
    for (const std::string& link : SortedEntries(stable, false))
        paths.push_back(stable + "/" + link);
    return paths;
}

std::string PortDevicePath(const std::string& name, const SerialRoots& roots)
{
    if (!name.empty() && name[0] == '/')
        return name;
    return ComPortDevicePath(name, roots);
}

}  // namespace Platform
