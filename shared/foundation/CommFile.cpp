/*
 * Adapts a serial port to the CPhysical interface, adding readable errors, cancellable waits and
 * detection of an unplugged device. Open resolves the name and keeps both name and path, which
 * later error texts and the check for a vanished device node need. Failures pass through
 * ErrorText, which stores the text, sets the last error code and may mark the device as gone. Read
 * and WaitForInput wait on the port together with a CancelWake descriptor, so cancelling the
 * thread's token ends them with an exception.
 */
#include "foundation/CommFile.h"

#include "foundation/CancelWake.h"
#include "foundation/ErrorText.h"
#include "foundation/PortPermission.h"
#include "foundation/SerialPorts.h"

#include <cerrno>

#include <unistd.h>

namespace WinUtil {

Util::String CCommFile::DevicePath(const Util::String& name)
{
    return PortDevicePath(name);
}

Util::String CCommFile::FailureText(int code, unsigned lineErrors, const Util::String& portName)
{
    using Port = Platform::SerialPort;
    static const struct {
        unsigned error;
        const char* sentence;
    } sentences[] = {
        {Port::BREAK, "\nThe hardware detected a break condition."},
        {Port::FRAME, "\nThe hardware detected a framing error."},
        {Port::OVERRUN, "\nA character-buffer overrun has occurred. The next character is lost."},
        {Port::BUFFER_OVERRUN, "\nAn input buffer overflow has occurred. There is either no room in the input "
                               "buffer, or a character was received after the end-of-file (EOF) character."},
        {Port::PARITY, "\nThe hardware detected a parity error."},
    };
    Util::String text = Util::GetWin32ErrorText(code);
    // At most one of these device hints is added, whereas the loop below adds a sentence for each
    // bit set: FRAME with PARITY gives two.
    if (code == EACCES || code == EPERM)
        text += "\n" + PortPermissionText(portName);
    else if (code == EBUSY)
        text += "\nAnother program is using the port.";
    else if (code == ENOENT || code == ENODEV || code == ENXIO)
        text += "\nThe device is not present: check that it is plugged in.";
    else if (code == ENOTTY)
        text += Util::String::Format("\n%s is not a serial port.", PortDisplayName(portName).c_str());
    for (const auto& entry : sentences)
        if (lineErrors & entry.error)
            text += entry.sentence;
    if (lineErrors)
        text.Trim();
    return text;
}

// Once set, gone stays set through later errors and Close until the next Open, so a caller can
// still ask for it after closing the port.
Util::String CCommFile::ErrorText(int code)
{
    // A hang-up reads as EIO; a device unplugged answers EIO, ENXIO or ENODEV.
    if (code == EIO || code == ENXIO || code == ENODEV)
        gone = true;
    errorText = FailureText(code, port.TakeLineErrors(), portName);
    Util::SetLastErrorCode(code);
    return errorText;
}

bool CCommFile::Open(const char* name)
{
    readTimeout = -1;
    gone = false;
    portName = name ? name : "";
    Util::String path = DevicePath(portName);
    devicePath = path;
    // An unknown name has an empty path and fails as ENOENT without touching the port.
    int error = path.empty() ? ENOENT : port.Open(path);
    if (error) {
        ErrorText(error);
        return false;
    }
    return true;
}

void CCommFile::Close()
{
    port.Close();
}

int CCommFile::GetBaudRate()
{
    return port.GetBaudRate();
}

bool CCommFile::SetBaudRate(int rate)
{
    int error = 0;
    // Up to six tries in a row. Each failure is recorded, so the error text of a failed try
    // remains even when a later one succeeds.
    for (int attempt = 0; attempt < 6; ++attempt) {
        error = port.SetBaudRate(rate);
        if (!error)
            return true;
        ErrorText(error);
    }
    return false;
}

bool CCommFile::SetReadTimeout(int timeoutMs)
{
    readTimeout = timeoutMs;
    return true;
}

// Answers the bytes read, 0 on time-out or a negative number on failure. A negative count is taken
// as 0, since as an unsigned size it would be huge.
int CCommFile::Read(void* buffer, int count, int timeoutMs)
{
    // SetReadTimeout is virtual, so a derived class can refuse the time-out and stop the read
    // here.
    if (!SetReadTimeout(timeoutMs))
        return -1;
    Util::CancelWake wake;
    // Tested before the port is touched, so a run already cancelled takes no bytes from it.
    wake.ThrowIfCancelled();
    Platform::SerialPort::Result result =
        port.Read(buffer, count < 0 ? 0 : static_cast<std::size_t>(count), timeoutMs, wake.Descriptor());
    if (result.woken)
        wake.ThrowIfCancelled();
    if (result.count < 0)
        ErrorText(result.error);
    // The node is looked up only after a real wait that brought nothing, so polling with a zero
    // time-out is spared the extra call.
    if (result.count == 0 && timeoutMs != 0 && !result.woken && access(devicePath.c_str(), F_OK) != 0 &&
        errno == ENOENT) {
        // A quiet line whose device node is gone: the adapter was unplugged.
        ErrorText(ENODEV);
        return -1;
    }
    return static_cast<int>(result.count);
}

int CCommFile::Write(const void* buffer, int count)
{
    Platform::SerialPort::Result result = port.Write(buffer, count < 0 ? 0 : static_cast<std::size_t>(count));
    // Sending nothing of a non-empty request is a failure, as EIO if the port names no error. A
    // partial write answers the smaller count, and the caller must send the rest. No wake
    // descriptor is passed, unlike in Read.
    if (result.count <= 0 && count > 0) {
        ErrorText(result.error ? result.error : EIO);
        return -1;
    }
    return static_cast<int>(result.count);
}

bool CCommFile::WaitForInput(int timeoutMs)
{
    Util::CancelWake wake;
    wake.ThrowIfCancelled();
    bool woken = false;
    bool ready = port.WaitForInput(timeoutMs, wake.Descriptor(), woken);
    if (woken)
        wake.ThrowIfCancelled();
    return ready;
}

}  // namespace WinUtil
