/*
 * Drives a USB adapter through a Platform::FtdiPort and copies the port's error text into
 * errorText when a call on it fails. Read relies on WaitForInput, which polls BytesAvailable until
 * bytes arrive, the time is up or the thread's cancel token throws.
 */
#include "foundation/D2XXFile.h"

#include "foundation/CancelToken.h"
#include "foundation/Timing.h"
#include "platform/Clock.h"

#include <cstdio>

namespace WinUtil {

int CD2XXFile::CountAdapters()
{
    return Platform::CountFtdiAdapters();
}

bool CD2XXFile::Open(const char* name)
{
    readTimeout = -1;
    int number = 0;
    char rest = 0;
    // The %c catches trailing characters: "USB3" converts one item and opens entry 2, while
    // "USB3x" converts two and is refused.
    if (!name || std::sscanf(name, "USB%d%c", &number, &rest) != 1 || number < 1) {
        errorText = Util::String::Format("\"%s\" names no USB adapter.", name ? name : "");
        return false;
    }
    if (!port.Open(number - 1)) {
        errorText = port.ErrorText();
        return false;
    }
    return true;
}

void CD2XXFile::Close()
{
    port.Close();
}

int CD2XXFile::BytesAvailable()
{
    int count = port.BytesAvailable();
    if (count < 0) {
        errorText = port.ErrorText();
        return 0;
    }
    return count;
}

bool CD2XXFile::SetBaudRate(int rate)
{
    if (port.SetBaudRate(rate))
        return true;
    errorText = port.ErrorText();
    return false;
}

bool CD2XXFile::SetReadTimeout(int timeoutMs)
{
    readTimeout = timeoutMs;
    return true;
}

// A negative timeoutMs skips the deadline test, so only input or a cancel ends the wait; 0 looks
// once and returns.
bool CD2XXFile::WaitForInput(int timeoutMs)
{
    // libftdi has no descriptor to wait on: look every millisecond.
    Platform::Clock& clock = Platform::CurrentClock();
    std::int64_t deadline = clock.NowMicroseconds() + std::int64_t(timeoutMs) * 1000;
    auto token = Util::GetCurrentCancelToken();
    for (;;) {
        token->ThrowIfCancelled();
        if (BytesAvailable() > 0)
            return true;
        if (timeoutMs >= 0 && clock.NowMicroseconds() >= deadline)
            return false;
        clock.Sleep(1000);
    }
}

int CD2XXFile::Read(void* buffer, int count, int timeoutMs)
{
    if (!port.IsOpen() || count < 0)
        return -1;
    // Bytes that are already there are read without a wait; a time-out that runs out is 0 bytes
    // read, not an error.
    if (BytesAvailable() == 0 && (timeoutMs == 0 || !WaitForInput(timeoutMs)))
        return 0;
    if (!SetReadTimeout(timeoutMs))
        return -1;
    int got = port.Read(buffer, static_cast<std::size_t>(count));
    if (got < 0)
        errorText = port.ErrorText();
    return got;
}

int CD2XXFile::Write(const void* buffer, int count)
{
    int put = port.Write(buffer, count < 0 ? 0 : static_cast<std::size_t>(count));
    if (put < 0)
        errorText = port.ErrorText();
    return put;
}

}  // namespace WinUtil
