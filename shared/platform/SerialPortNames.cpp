#include "platform/SerialPortNames.h"

#include <cerrno>
#include <cstdlib>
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

constexpr NameRange nameTable[] = {
    {"ttyS", 1, 8},
    {"ttyUSB", 9, 16},
    {"ttyACM", 25, 8},
};

std::mutex rootsMutex;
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
    if (typeFile >> type)
        return type != 0;
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno != EIO && errno != ENXIO && errno != ENODEV && errno != ENOENT;
    serial_struct info {};
    bool known = ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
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
    if (*end != '\0' || name[3] == '+' || name[3] == '-')
        return {};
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
            if (running && !running->load())
                return names;
        }
    }
    return names;
}

}  // namespace Platform
