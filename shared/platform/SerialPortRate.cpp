// termios2 lives in the kernel's headers, which clash with <termios.h>: this
// file sees only the kernel's.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace Platform {

int SetTermiosRate(int fd, int rate)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return errno;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(rate);
    settings.c_ospeed = static_cast<speed_t>(rate);
    if (ioctl(fd, TCSETS2, &settings) != 0)
        return errno;
    return 0;
}

int GetTermiosRate(int fd)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return static_cast<int>(settings.c_ospeed);
}

}  // namespace Platform
