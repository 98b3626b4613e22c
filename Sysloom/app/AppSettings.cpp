#include "app/AppSettings.h"

#include "foundation/SerialPorts.h"
#include "model/products/ProgramSettings.h"
#include "ui/options/ColourTable.h"

#include <algorithm>

namespace {

std::array<int*, AppSettings::kColourCount> RegisterColours()
{
    std::array<int*, AppSettings::kColourCount> colours{};
    for (int index = 0; index < AppSettings::kColourCount; ++index)
        colours[static_cast<size_t>(index)] = &ColourTable::Entry(index);
    return colours;
}

}  // namespace

AppSettings::AppSettings()
    : checkPort(ProgramSettings::CheckPort()),
      transferRate(ProgramSettings::TransferRate()),
      commsPort(ProgramSettings::CommsPort()),
      autoToolTip(ProgramSettings::AutoToolTip()),
      followDocument(ProgramSettings::FollowDocument()),
      useOvfs(ProgramSettings::UseOvfs()),
      ovfFile(ProgramSettings::OvfFile()),
      simulatedProduct(ProgramSettings::SimulatedProduct()),
      colours(RegisterColours()),
      packetDelay(ProgramSettings::PacketDelay())
{
    ProgramSettings::UnconnectedSources();
}

Util::String ChooseStartPort(const Util::String& saved, const Util::Vector<Util::String>& ports)
{
    const Util::String port = WinUtil::TypedPortName(saved);
    // The port the user chose stays while its device is unplugged: the
    // options page and every connection attempt say that it is not present.
    // Only the port a first start assumes gives way to one that exists.
    const bool assumed = port.empty() || port == ProgramSettings::CommsPort.Default();
    if (!assumed || std::find(ports.begin(), ports.end(), port) != ports.end())
        return port;
    return ports.empty() ? ProgramSettings::CommsPort.Default() : ports.front();
}
