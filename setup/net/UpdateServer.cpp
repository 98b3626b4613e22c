/*
 * Reads the update server and the extra trust anchors from the registry anew on each call; a
 * missing key or a blank value reads as empty, and only the server has a default to replace it.
 */
#include "setup/net/UpdateServer.h"

#include "foundation/RegistryKey.h"

namespace Setup {

namespace {

Util::String ReadSetting(const char* name)
{
    const auto key = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, updateSettingsKey);
    if (!key.IsOpen())
        return {};
    Util::String value = key.ReadString(name);
    value.Trim();
    return value;
}

}  // namespace

Util::String GetUpdateServer()
{
    Util::String server = ReadSetting(updateServerValue);
    return server.empty() ? Util::String(defaultUpdateServer) : server;
}

Util::String GetUpdateCaFile() { return ReadSetting(updateCaFileValue); }

}  // namespace Setup
