#pragma once

// The port names of the whole system: COMn (a serial port of the computer,
// platform/SerialPortNames.h gives its device), USBn (the n-th adapter of the
// FTDI library's list) and a device's path for any other port, their numeric
// form and the list offered to users.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <atomic>

namespace WinUtil {

// Set in the numeric form of a USB adapter's name.
inline constexpr int kUsbPortBit = 0x10000;

// n for "COMn" and "\\.\COMn", n | kUsbPortBit for "USBn", 0 for anything else.
int ParsePortName(const char* name);

// The COM ports that exist (in use or refused ones too), in ascending order,
// then USB1..USBn for the adapters the FTDI library lists, then the paths of
// the serial devices no COM name reaches and the stable by-id links. A run
// flag that goes false stops the COM probing; the rest is still listed.
Util::Vector<Util::String> EnumerateSerialPorts(const std::atomic<bool>* running = nullptr);

// The device a port name opens ("" for a USBn adapter or an unknown name).
Util::String PortDevicePath(const Util::String& name);

// The names without those that reach a device an earlier name reaches (a
// by-id link to a COM port's device), in their order.
Util::Vector<Util::String> DistinctPorts(const Util::Vector<Util::String>& names);

// A port name as the user typed or stored it, in the system's own form: "COMn"
// and "USBn" in capitals, a bare device name ("ttyUSB3") as its path under the
// device folder, anything else (a path) as it stands; spaces around it go.
Util::String TypedPortName(const Util::String& typed);

// A port as users read it: "COM1 (/dev/ttyS0)" for a COM name with a device
// (also when given as the device path "\\.\COM1" a link opens), else the
// name itself.
Util::String PortDisplayName(const Util::String& name);

}  // namespace WinUtil
