/*
 * Looks up a program's registration under App Paths in the local machine hive; a key that does not
 * open gives an empty text.
 */
#include "uiframework/AppPathStopGap.h"

#include "foundation/Registry.h"

namespace MFCUtil {

Util::String FindAppPathStopGap(const char* programFileName)
{
    const WinUtil::CRegistryKey key = WinUtil::CRegistryKey::OpenExisting(
        HKEY_LOCAL_MACHINE, Util::String("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + programFileName);
    return key.IsOpen() ? key.ReadString("") : Util::String();
}

}  // namespace MFCUtil
