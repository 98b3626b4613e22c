#pragma once

// What a user who may not open a serial port's device reads: the port by its
// device, and how to get access. Every place that meets the refusal (a
// connection, Identify, the options page) gives these same sentences.

#include "foundation/String.h"

namespace WinUtil {

// "You are not allowed to use <port>." and then: joining the device's group
// when that group may read and write it (never the system's own group), else
// who may open it and what an administrator can do (a udev rule, or the
// "dialout" group).
Util::String PortPermissionText(const Util::String& port);

}  // namespace WinUtil
