#pragma once

// The one table between the system's port names and Linux devices:
//   COM1-8   = <dev>/ttyS0-7    (only with hardware behind them)
//   COM9-24  = <dev>/ttyUSB0-15
//   COM25-32 = <dev>/ttyACM0-7
// USBn names the n-th adapter of the FTDI library's list (platform/Ftdi.h).
// Any other port is named by its device path: a device the table does not
// reach, a stable <dev>/serial/by-id link or a pseudo-terminal.
// The /dev and /sys roots are parameters so that tests give a tree of their own.

#include <atomic>
#include <string>
#include <vector>

namespace Platform {

struct SerialRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
};

// The roots in use; tests replace them.
SerialRoots CurrentSerialRoots();
void SetSerialRoots(const SerialRoots& roots);

// "COMn" (any case) within the table: its device path; else "".
std::string ComPortDevicePath(const std::string& name, const SerialRoots& roots);

// The COM names among COM1..COM32 whose device exists, in order. A port in use
// or refused is listed too. Stops early when running is given and goes false.
std::vector<std::string> ListComPorts(const SerialRoots& roots, const std::atomic<bool>* running = nullptr);

// The serial devices the COM table does not name, by path: ttyS (with a chip
// behind), ttyUSB and ttyACM nodes past its ranges, then the stable links in
// <dev>/serial/by-id; each group sorted.
std::vector<std::string> ListOtherSerialDevices(const SerialRoots& roots);

// The device a port name opens: the COM table's path for a COM name, the name
// itself for a path, "" for anything else (a USBn adapter has no device node).
std::string PortDevicePath(const std::string& name, const SerialRoots& roots);

}  // namespace Platform
