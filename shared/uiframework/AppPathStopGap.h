#pragma once

// Stop-gap until the foundation's WinUtil::FindAppPath is available; delete
// this file then and call that instead.

#include "foundation/String.h"

namespace MFCUtil {

// The default value of the program's App Paths registration; empty when none.
Util::String FindAppPathStopGap(const char* programFileName);

}  // namespace MFCUtil
