#pragma once

// A USB serial adapter named USBn: entry n of the FTDI library's list
// (platform/Ftdi.h). Its rate really changes, and GetBaudRate answers it.

#include "foundation/Physical.h"
#include "platform/Ftdi.h"

namespace WinUtil {

class CD2XXFile : public CPhysical {
public:
    CD2XXFile() = default;
    ~CD2XXFile() override { Close(); }

    bool IsOpen() const override { return port.IsOpen(); }
    Util::String LastErrorText() override { return errorText; }
    // The received count; 0 when the adapter cannot tell.
    int BytesAvailable() override;
    // "USBn".
    bool Open(const char* name) override;
    void Close() override;
    int GetBaudRate() override { return port.GetBaudRate(); }
    bool SetBaudRate(int rate) override;
    // At most what has arrived; with a time-out waits up to it for the first byte.
    int Read(void* buffer, int count, int timeoutMs) override;
    int Write(const void* buffer, int count) override;
    bool WaitForInput(int timeoutMs) override;

    bool SetReadTimeout(int timeoutMs);

    // The adapters that can be named USB1..USBn.
    static int CountAdapters();

private:
    int readTimeout = -1;
    Util::String errorText;
    Platform::FtdiPort port;
};

}  // namespace WinUtil
