#include "model/products/ProgramSettings.h"

#include "foundation/Settings.h"
#include "model/items/DefinitionCaches.h"

namespace ProgramSettings {

bool& CheckPort()
{
    return WinUtil::_CStatic<bool>::Get("Options", "Check Port", true);
}

int& TransferRate()
{
    return WinUtil::_CStatic<int>::Get("Options", "Transfer rate", 38400);
}

Util::String& CommsPort()
{
    return WinUtil::_CStatic<Util::String>::Get("Options", "Comms Port", "COM1");
}

bool& AutoToolTip()
{
    return WinUtil::_CStatic<bool>::Get("Options", "AutoToolTip", false);
}

int& PacketDelay()
{
    return WinUtil::_CStatic<int>::Get("Options", "Packet Delay", 55);
}

bool& FollowDocument()
{
    return WinUtil::_CStatic<bool>::Get("Orvane", "Follow Document", false);
}

bool& UseOvfs()
{
    return WinUtil::_CStatic<bool>::Get("Internal", "Use OVFs", false);
}

Util::String& OvfFile()
{
    return WinUtil::_CStatic<Util::String>::Get("Internal", "OVFFile", "");
}

Util::String& SimulatedProduct()
{
    return WinUtil::_CStatic<Util::String>::Get("Internal", "Simulated Product", "");
}

int& DefinitionCacheMegabytes()
{
    return WinUtil::_CStatic<int>::Get("Internal", "Definition Cache MB",
                                       static_cast<int>(DefinitionCaches::kDefaultBudgetBytes >> 20));
}

}  // namespace ProgramSettings
