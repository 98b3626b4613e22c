#pragma once

// The byte device beneath a serial link: a COM port (CCommFile) or a USB
// adapter of the FTDI library (CD2XXFile). Nothing here throws for a device
// failure: results say it and LastErrorText gives the reason. A read that the
// thread's current cancel token stops ends with Util::CancelException.

#include "foundation/String.h"

namespace WinUtil {

class CPhysical {
public:
    virtual ~CPhysical() = default;
    virtual bool IsOpen() const = 0;
    // The text of the last failure.
    virtual Util::String LastErrorText();
    // Bytes waiting; 0 none; -1 the device cannot tell.
    virtual int BytesAvailable() = 0;
    virtual bool Open(const char* name) = 0;
    virtual void Close() = 0;
    // The current rate; 0 when unknown.
    virtual int GetBaudRate() = 0;
    virtual bool SetBaudRate(int rate) = 0;
    // Bytes read (0 or more), -1 on failure. timeoutMs: -1 until count have
    // come, 0 what is there, N at most N ms.
    virtual int Read(void* buffer, int count, int timeoutMs) = 0;
    // Bytes written, -1 on failure.
    virtual int Write(const void* buffer, int count) = 0;
    // Waits up to timeoutMs for input (the link's poll thread); false when none
    // came. Cancellable as Read is.
    virtual bool WaitForInput(int timeoutMs) = 0;
    // The device has gone (unplugged, or hung up): nothing more will pass.
    virtual bool IsGone() const { return false; }
};

}  // namespace WinUtil
