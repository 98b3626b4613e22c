// The Hovan family's further standard cards, one entry per family row: video
// switch, zone, analogue and digital output cards and, for the third model, the
// third digital input card.

#include "catalogues/CardRows.h"
#include "catalogues/CatalogueData.h"

namespace {

using namespace CardRow;
constexpr std::pair<int, int> kEnd = {-1, -1};

const HovanStandardCardSpec kHovanStandardCards[] = {
    {"PIR20", {{HovanAnalogueOut, -1}, {CoaxAnalogueOut, -1}, kEnd}},
    {"TSM20T", {{TessaroAnalogueOut, -1}, {TessaroOut, 0}, kEnd}},
    {"TSM25TR", {{TessaroAnalogueOut, -1}, {TessaroOut, 0}, {SwitchHdmi, -1}, kEnd}},
    {"H2VN22", {{CoaxAnalogueOut, -1}, {TwoOut96, 0}, {SwitchCompositeS, -1}, kEnd}},
    {"HVX30", {{Mdi3, -1}, {TessaroAnalogueOut, -1}, {TwoOut96, 0}, kEnd}},
    {"HVN11", {{SwitchCompositeS, -1}, {Zone1, -1}, {ThreeOut96, 0}, {CoaxAnalogueOut, -1}, kEnd}},
    {"HVN12", {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {Zone2, -1}, {ThreeOut96, 0}, {CoaxAnalogueOut, -1}, kEnd}},
    {"HVN13",
     {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {Zone2, -1}, {ThreeOut96, 0}, {TwoOut96, 1},
      {TessaroAnalogueOut, -1}, kEnd}},
    {"HVN14",
     {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {SwitchHdmi, -1}, {Zone2, -1}, {ThreeOut96, 0},
      {ThreeOut96, 1}, {TessaroAnalogueOut, -1}, {TessaroOut, 0}, kEnd}},
    {"HVN15", {{SwitchHdmi, -1}, {Zone2, -1}, {CoaxAnalogueOut, -1}, {DualDigitalOut, 0}, kEnd}},
    {"HVN16", {{SwitchHdmi, -1}, {Zone2, -1}, {CoaxAnalogueOut, -1}, {DualDigitalOut, 0}, {DualDigitalOut, 1}, kEnd}},
    {"HVN17",
     {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {SwitchHdmi, -1}, {Zone2, -1}, {TessaroAnalogueOut, -1},
      {TessaroOut, 0}, {ThreeOut96, 0}, {ThreeOut96, 1}, {DualDigitalOut, 0}, {DualDigitalOut, 1}}},
    {"HVN18", {{ThreeOut96, 0}, {CoaxAnalogueOut, -1}, kEnd}},
};

}  // namespace

std::span<const HovanStandardCardSpec> HovanStandardCardRows()
{
    return kHovanStandardCards;
}
