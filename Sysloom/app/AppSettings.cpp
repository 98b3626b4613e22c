#include "app/AppSettings.h"

#include "foundation/SerialPorts.h"
#include "model/products/ProgramSettings.h"
#include "ui/options/ColourTable.h"

#include <algorithm>

namespace {

// The port a start takes when none was chosen and none is found.
constexpr const char* kUnfoundPort = "COM1";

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
      commsPortPicked(ProgramSettings::CommsPortPicked()),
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

Util::String ChooseStartPort(const Util::String& saved, bool picked, const Util::Vector<Util::String>& ports)
{
    // The port the user chose stays while its device is unplugged: the
    // options page and every connection attempt say that it is not present.
    // Until one is chosen, the start takes the first port found.
    const Util::String chosen = WinUtil::TypedPortName(saved);
    const bool earlierFallback =
        !picked && chosen == kUnfoundPort && std::find(ports.begin(), ports.end(), chosen) == ports.end();
    if (!chosen.empty() && !earlierFallback)
        return chosen;
    return ports.empty() ? Util::String(kUnfoundPort) : ports.front();
}
