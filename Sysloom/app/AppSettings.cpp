#include "app/AppSettings.h"

#include "foundation/Settings.h"
#include "ui/options/ColourTable.h"

namespace {

template <class T>
T& Setting(const char* section, const char* name, const T& byDefault)
{
    return WinUtil::_CStatic<T>::Get(section, name, byDefault);
}

std::array<int*, AppSettings::kColourCount> RegisterColours()
{
    std::array<int*, AppSettings::kColourCount> colours{};
    for (int index = 0; index < AppSettings::kColourCount; ++index)
        colours[static_cast<size_t>(index)] = &ColourTable::Entry(index);
    return colours;
}

}  // namespace

AppSettings::AppSettings()
    : checkPort(Setting<bool>("Options", "Check Port", true)),
      transferRate(Setting<int>("Options", "Transfer rate", 38400)),
      commsPort(Setting<Util::String>("Options", "Comms Port", "COM1")),
      autoToolTip(Setting<bool>("Options", "AutoToolTip", false)),
      followDocument(Setting<bool>("Orvane", "Follow Document", false)),
      useOvfs(Setting<bool>("Internal", "Use OVFs", false)),
      ovfFile(Setting<Util::String>("Internal", "OVFFile", "")),
      simulatedProduct(Setting<Util::String>("Internal", "Simulated Product", "")),
      colours(RegisterColours()),
      packetDelay(Setting<int>("Options", "Packet Delay", 55))
{
    Setting<int>("Reminder", "Unconnected Sources", -1);
}

Util::String ChooseStartPort(const Util::String& saved, const Util::Vector<Util::String>& ports)
{
    for (const Util::String& port : ports)
        if (port == saved)
            return saved;
    return ports.empty() ? Util::String("COM1") : ports.front();
}
