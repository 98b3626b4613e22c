/*
 * Turns the system's last error code into text, for devices without their own override.
 */
#include "foundation/Physical.h"

#include "foundation/ErrorText.h"

namespace WinUtil {

Util::String CPhysical::LastErrorText()
{
    return Util::GetWin32ErrorText(Util::GetLastErrorCode());
}

}  // namespace WinUtil
