#pragma once

// The port names of the whole system: COMn (a serial port of the computer,
// platform/SerialPortNames.h gives its device) and USBn (the n-th adapter of
// the FTDI library's list), their numeric form and the list offered to users.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <atomic>

namespace WinUtil {

// n for "COMn" and "\\.\COMn", n | 0x10000 for "USBn", 0 for anything else.
int ParsePortName(const char* name);

// The COM ports that exist (in use or refused ones too), in ascending order,
// then USB1..USBn for the adapters the FTDI library lists. A run flag that goes
// false stops the COM probing; the adapters are still listed.
Util::Vector<Util::String> EnumerateSerialPorts(const std::atomic<bool>* running = nullptr);

}  // namespace WinUtil
