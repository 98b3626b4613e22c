#pragma once

#include "foundation/String.h"

namespace Util {

// The system's message text for an error code (an errno value here), trimmed at
// both ends; empty for 0 and for codes the system has no text for. The text
// does not depend on the process locale.
String GetWin32ErrorText(int code);

// The calling thread's last error code (errno) and setting it.
int GetLastErrorCode();
void SetLastErrorCode(int code);

}  // namespace Util
