#pragma once

// A COM port: a termios device found through the port-name table
// (platform/SerialPortNames.h), or any absolute device path as it is.

#include "foundation/Physical.h"
#include "platform/SerialPort.h"

namespace WinUtil {

class CCommFile : public CPhysical {
public:
    CCommFile() = default;
    ~CCommFile() override { Close(); }

    bool IsOpen() const override { return port.IsOpen(); }
    Util::String LastErrorText() override { return errorText; }
    // Always -1: the link asks for what it wants and lets the time-out end it.
    int BytesAvailable() override { return -1; }
    // "\\.\COMn", "COMn" or an absolute device path.
    bool Open(const char* name) override;
    void Close() override;
    int GetBaudRate() override;
    bool SetBaudRate(int rate) override;
    int Read(void* buffer, int count, int timeoutMs) override;
    int Write(const void* buffer, int count) override;
    bool WaitForInput(int timeoutMs) override;
    bool IsGone() const override { return gone; }

    // Remembers the read time-out; true. The cache is -1 after every Open.
    virtual bool SetReadTimeout(int timeoutMs);
    int GetReadTimeout() const { return readTimeout; }

    // The device path a name opens; "" for a name the table does not know.
    static Util::String DevicePath(const Util::String& name);
    // The system's text for an errno value followed by a sentence for each
    // line error (platform/SerialPort.h LineError) that came with it, trimmed;
    // a refusal gets the advice for the port's device (PortPermission.h), a
    // device that is no terminal (a plain file) is said not to be a serial port.
    static Util::String FailureText(int code, unsigned lineErrors, const Util::String& portName);

private:
    // Records the text of an errno value and answers it.
    Util::String ErrorText(int code);

    int readTimeout = -1;
    Util::String errorText;
    Util::String portName;
    Util::String devicePath;
    bool gone = false;
    Platform::SerialPort port;
};

}  // namespace WinUtil
