#pragma once

// A serial device opened the way the product links need it: exclusively
// (TIOCEXCL and an flock), raw 8N1 without flow control, modem lines low, at
// 9600 baud; any rate the driver takes (termios2, so 14400 and 28800 too).
// Close gives the device back with the settings it had before the open, so a
// terminal opened by mistake keeps its echo and line editing.
// Failures answer errno values; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <termios.h>

namespace Platform {

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // 0, or the errno of the failure (EBUSY when someone else holds the port).
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd >= 0; }
    int Descriptor() const { return fd; }

    // 0 or errno.
    int SetBaudRate(int rate);
    // The rate the driver runs at; 0 when it cannot tell.
    int GetBaudRate() const;
    // Bytes waiting to be read; -1 when the driver cannot tell.
    int BytesAvailable() const;

    struct Result {
        long count = 0;      // bytes moved; -1 on failure
        bool woken = false;  // the wake descriptor ended the wait
        int error = 0;
    };
    // Reads up to count bytes. timeoutMs -1 waits until all have come, 0 takes
    // what is there, N waits up to N ms for the rest. Ends early when wakeFd
    // (-1: none) becomes readable.
    Result Read(void* buffer, std::size_t count, int timeoutMs, int wakeFd);
    // Waits up to timeoutMs (-1: no limit) for input; false on time-out or wake.
    bool WaitForInput(int timeoutMs, int wakeFd, bool& woken);
    // Writes all bytes, waiting up to 1000 ms + 500 ms per byte for room.
    Result Write(const void* bytes, std::size_t count);

    // The line errors the driver counted since the last call (or the open), and
    // the break condition cleared. A driver without counters reports none.
    enum LineError : unsigned {
        BREAK = 0x1,
        FRAME = 0x2,
        OVERRUN = 0x4,        // the UART lost a byte
        BUFFER_OVERRUN = 0x8, // the driver's buffer was full
        PARITY = 0x10,
    };
    unsigned TakeLineErrors();

private:
    int fd = -1;
    std::optional<termios> settingsBefore;
    struct Counts {
        int brk = 0, frame = 0, overrun = 0, bufferOverrun = 0, parity = 0;
    } counted;
};

// Sets or reads a rate through termios2 (BOTHER): 0 or errno; the rate or 0.
int SetTermiosRate(int fd, int rate);
int GetTermiosRate(int fd);

}  // namespace Platform
