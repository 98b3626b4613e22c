/*
 * Runs a serial line through a Linux tty descriptor in raw 8N1 form. Open claims the device,
 * remembers its settings and fills fd only once the setup has succeeded; Close puts those settings
 * back. Read and Write loop over a non-blocking descriptor and sleep only when the kernel has no
 * bytes or no room. When CurrentPeerClock gives a peer, transfers are also reported to it.
 * Failures come back as errno values, not as exceptions.
 */
#include "platform/SerialPort.h"

#include "platform/SerialWait.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace Platform {

SerialPort::~SerialPort()
{
    Close();
}

namespace {

// Returns 0 or an errno value, which Open passes on to its caller.
int ConfigureRaw(int fd)
{
    termios settings {};
    if (tcgetattr(fd, &settings) != 0)
        return errno;
    cfmakeraw(&settings);
    // cfmakeraw leaves stop bits, hardware flow control and HUPCL as the last user set them, so
    // they are cleared here. Without HUPCL the last close does not drop the modem lines.
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    // CLOCAL makes the driver ignore the carrier line, so a device that never raises it still
    // works.
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // cfmakeraw has just cleared IGNBRK. Setting it again keeps a break from arriving as a zero
    // byte among the data.
    settings.c_iflag |= IGNBRK;
    // With VMIN 1 a non-blocking read without input fails with EAGAIN, so 0
    // bytes means a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return errno;
    return 0;
}

std::int64_t DeadlineAfter(int timeoutMs)
{
    if (timeoutMs < 0)
        return -1;
    // Widened before multiplying: 3,000,000 ms is 3,000,000,000 microseconds, too much for a
    // 32-bit int.
    return CurrentClock().NowMicroseconds() + std::int64_t(timeoutMs) * 1000;
}

}  // namespace

// Each step runs only while error is 0, so the first failure is the one reported.
int SerialPort::Open(const std::string& path)
{
    Close();
    int opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return errno;
    int error = 0;
    // TIOCEXCL keeps others out but not root; the lock also holds against root.
    if (flock(opened, LOCK_EX | LOCK_NB) != 0)
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    if (!error && ioctl(opened, TIOCEXCL) != 0)
        error = errno;
    // Taken before ConfigureRaw changes anything, so that a later failure can still put the device
    // back.
    std::optional<termios> before;
    if (!error) {
        before.emplace();
        if (tcgetattr(opened, &*before) != 0) {
            error = errno;
            before.reset();
        }
    }
    if (!error)
        error = ConfigureRaw(opened);
    if (!error)
        error = SetTermiosRate(opened, 9600);
    if (error) {
        if (before)
            tcsetattr(opened, TCSANOW, &*before);
        ::close(opened);
        return error;
    }
    // Linux raises DTR and RTS at open; the products want both low. A device
    // without modem lines (a pseudo-terminal) refuses, which changes nothing.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(opened, TIOCMBIC, &lines);
    if (PeerClock* peer = CurrentPeerClock())
        peer->Flush(opened);
    else
        tcflush(opened, TCIOFLUSH);
    fd = opened;
    // Kept for Close, which restores them while the descriptor is still open.
    settingsBefore = before;
    counted = Counts();
    // Needs fd already set. The driver's counters run on from before this open, so the result is
    // dropped and only the new baseline in counted matters.
    TakeLineErrors();
    return 0;
}

// Reports which kinds of error occurred since the last call, not how many: three framing errors
// give one FRAME bit. Without readable counters it returns 0 and leaves the baseline alone.
unsigned SerialPort::TakeLineErrors()
{
    serial_icounter_struct now {};
    if (fd < 0 || ioctl(fd, TIOCGICOUNT, &now) != 0)
        return 0;
    ioctl(fd, TIOCCBRK);
    const std::pair<bool, LineError> changes[] = {
        {now.brk != counted.brk, BREAK},
        {now.frame != counted.frame, FRAME},
        {now.overrun != counted.overrun, OVERRUN},
        {now.buf_overrun != counted.bufferOverrun, BUFFER_OVERRUN},
        {now.parity != counted.parity, PARITY},
    };
    unsigned errors = 0;
    for (const auto& [changed, error] : changes)
        if (changed)
            errors |= error;
    counted = {now.brk, now.frame, now.overrun, now.buf_overrun, now.parity};
    return errors;
}

void SerialPort::Close()
{
    if (fd < 0)
        return;
    if (settingsBefore)
        tcsetattr(fd, TCSANOW, &*settingsBefore);
    settingsBefore.reset();
    // Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted before
    // closing.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
}

int SerialPort::SetBaudRate(int rate)
{
    if (fd < 0)
        return EBADF;
    if (rate <= 0)
        return EINVAL;
    return SetTermiosRate(fd, rate);
}

int SerialPort::GetBaudRate() const
{
    return fd < 0 ? 0 : GetTermiosRate(fd);
}

// Returns -1 for a closed port or a failed query, so 0 means an open port with nothing waiting.
int SerialPort::BytesAvailable() const
{
    int count = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

bool SerialPort::WaitForInput(int timeoutMs, int wakeFd, bool& woken)
{
    woken = false;
    // Qualified because the member's own name hides the free function. A timeout and a failure
    // both end as false with woken false.
    WaitResult result = Platform::WaitForInput(fd, wakeFd, DeadlineAfter(timeoutMs));
    woken = result == WaitResult::Woken;
    return result == WaitResult::Ready;
}

SerialPort::Result SerialPort::Read(void* buffer, std::size_t count, int timeoutMs, int wakeFd)
{
    Result result;
    if (fd < 0) {
        result.count = -1;
        result.error = EBADF;
        return result;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    // Fixed once for the whole call, so bytes that trickle in do not extend the wait.
    std::int64_t deadline = DeadlineAfter(timeoutMs);
    // A simulated peer first delivers what is due, so that one look sees it.
    if (PeerClock* peer = CurrentPeerClock(); peer && timeoutMs == 0)
        peer->Settle();
    std::size_t total = 0;
    while (total < count) {
        ssize_t got = ::read(fd, bytes + total, count - total);
        if (got > 0) {
            total += static_cast<std::size_t>(got);
            if (PeerClock* peer = CurrentPeerClock())
                peer->NoteRead(static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // 0 bytes after poll said ready is a hang-up; EIO a vanished device.
        bool wouldBlock = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!wouldBlock) {
            result.error = got < 0 ? errno : EIO;
            break;
        }
        // With a timeout of 0 the call takes what has already arrived and never waits.
        if (timeoutMs == 0)
            break;
        WaitResult waited = Platform::WaitForInput(fd, wakeFd, deadline, count - total);
        if (waited == WaitResult::Woken) {
            result.woken = true;
            break;
        }
        if (waited == WaitResult::TimedOut)
            break;
        if (waited == WaitResult::Failed) {
            result.error = errno;
            break;
        }
    }
    result.count = static_cast<long>(total);
    // Bytes already read are not lost to a later error: 4 bytes followed by a hang-up give count 4
    // with error EIO, while a hang-up at once gives count -1.
    if (total == 0 && result.error)
        result.count = -1;
    return result;
}

SerialPort::Result SerialPort::Write(const void* bytes, std::size_t count)
{
    Result result;
    if (fd < 0) {
        result.count = -1;
        result.error = EBADF;
        return result;
    }
    auto* data = static_cast<const unsigned char*>(bytes);
    std::size_t total = 0;
    // One second plus half a second per byte, so 10 bytes allow 6000 ms. The cap on count keeps
    // the product within an int. Each wait for room gets the whole budget again.
    int budgetMs = 1000 + static_cast<int>(std::min<std::size_t>(count, 1'000'000) * 500);
    while (total < count) {
        ssize_t put = ::write(fd, data + total, count - total);
        if (put > 0) {
            total += static_cast<std::size_t>(put);
            if (PeerClock* peer = CurrentPeerClock())
                peer->NoteWritten(static_cast<std::size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Room comes from the hardware draining, which takes real time.
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, budgetMs) > 0 && !(room.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
            result.error = ETIMEDOUT;
        } else {
            result.error = put < 0 ? errno : EIO;
        }
        break;
    }
    result.count = static_cast<long>(total);
    if (total == 0 && result.error)
        result.count = -1;
    return result;
}

}  // namespace Platform
