#include "app/AppSettings.h"

#include "model/products/ProgramSettings.h"
#include "ui/options/ColourTable.h"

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
    // A device path was typed by the user: it stays even while the device is
    // unplugged, and the options page says that it is absent.
    if (!saved.empty() && saved[0] == '/')
        return saved;
    for (const Util::String& port : ports)
        if (port == saved)
            return saved;
    return ports.empty() ? Util::String("COM1") : ports.front();
}
