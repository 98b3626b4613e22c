#pragma once

// Small builders of loudspeaker systems: controllers of a test's own connector
// set or of a catalogue row over the loudspeaker controller definition file
// (fixtures/SpeakerController.ovl), loudspeakers placed with their mirror
// partner, and the table of who feeds whom.

#include "ConnectionTestSupport.h"

#include "model/system/Speaker.h"

#include <filesystem>
#include <string>

using SP = CSpeakerType::SpeakerPosition;

constexpr std::uint64_t Channel(int position)
{
    return 1ull << position;
}
constexpr std::uint64_t SubChannel(int position)
{
    return 1ull << (ConnectorFlag::SubwooferShift + position);
}

class LoudspeakerSystemTest : public ConnectionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The controller definition file serves every catalogue controller row.
    CProduct* MakeCatalogueController(const CProductType* row);
    // A controller of the test's own row (flag 0x20000: loudspeakers beyond the
    // front pair), its connectors in order.
    CProduct* MakeController(const std::vector<CConnectionType>& connectors, std::uint32_t flags = 0x20000,
                             const char* code = "CTL1");
    // A loudspeaker of the type at the position and, with mirror, one at the
    // mirror position, their connectors named as an insertion names them;
    // answers the first.
    static CSpeaker* Place(const CSpeakerType* type, SP position, bool mirror = true);
    // One line per linked input of every placed loudspeaker, main loudspeakers
    // first: "<code>[sub] <input> <- <owner code> <connector>".
    static std::string WhoFeedsWhom();

private:
    std::filesystem::path dataFolder;
};
