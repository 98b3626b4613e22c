// The Hovan family's rows: the role each plays in the family's rules, the
// video kinds it keeps source inputs for (the three rows that carry both video
// switch cards follow component, S-Video and composite video; HVN17 follows its
// component inputs only; every other row follows audio only), and its further
// standard cards (video switch, zone, analogue and digital output cards and,
// for the third model, the third digital input card), and the rows whose
// sources have a single trigger output.

#include "catalogues/CardRows.h"
#include "catalogues/CatalogueData.h"

namespace {

using namespace CardRow;
constexpr std::pair<int, int> kEnd = {-1, -1};
constexpr HovanVideoInputs kAudioOnly = HovanVideoInputs::None;
constexpr HovanVideoInputs kComponent = HovanVideoInputs::Component;
constexpr HovanVideoInputs kAllVideo = HovanVideoInputs::ComponentSVideoComposite;

const HovanStandardCardSpec kHovanStandardCards[] = {
    {"PIR20", HovanRowRole::Model2Plain, kAudioOnly, {{HovanAnalogueOut, -1}, {CoaxAnalogueOut, -1}, kEnd}},
    {"TSM20T", HovanRowRole::Model2, kAudioOnly, {{TessaroAnalogueOut, -1}, {TessaroOut, 0}, kEnd}},
    {"TSM25TR", HovanRowRole::Model2, kAudioOnly, {{TessaroAnalogueOut, -1}, {TessaroOut, 0}, {SwitchHdmi, -1}, kEnd}},
    {"H2VN22", HovanRowRole::Model2Alternative, kAudioOnly, {{CoaxAnalogueOut, -1}, {TwoOut96, 0}, {SwitchCompositeS, -1}, kEnd}},
    {"HVX30", HovanRowRole::Model3, kAudioOnly, {{Mdi3, -1}, {TessaroAnalogueOut, -1}, {TwoOut96, 0}, kEnd}},
    {"HVN11", HovanRowRole::Tuner1, kAudioOnly, {{SwitchCompositeS, -1}, {Zone1, -1}, {ThreeOut96, 0}, {CoaxAnalogueOut, -1}, kEnd}},
    {"HVN12", HovanRowRole::Tuner2, kAllVideo, {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {Zone2, -1}, {ThreeOut96, 0}, {CoaxAnalogueOut, -1}, kEnd}},
    {"HVN13", HovanRowRole::Tuner2, kAllVideo,
     {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {Zone2, -1}, {ThreeOut96, 0}, {TwoOut96, 1},
      {TessaroAnalogueOut, -1}, kEnd}},
    {"HVN14", HovanRowRole::Tuner2, kAllVideo,
     {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {SwitchHdmi, -1}, {Zone2, -1}, {ThreeOut96, 0},
      {ThreeOut96, 1}, {TessaroAnalogueOut, -1}, {TessaroOut, 0}, kEnd}},
    {"HVN15", HovanRowRole::Usb, kAudioOnly, {{SwitchHdmi, -1}, {Zone2, -1}, {CoaxAnalogueOut, -1}, {DualDigitalOut, 0}, kEnd}},
    {"HVN16", HovanRowRole::Usb, kAudioOnly, {{SwitchHdmi, -1}, {Zone2, -1}, {CoaxAnalogueOut, -1}, {DualDigitalOut, 0}, {DualDigitalOut, 1}, kEnd}},
    {"HVN17", HovanRowRole::Usb, kComponent,
     {{SwitchCompositeS, -1}, {SwitchComponent, -1}, {SwitchHdmi, -1}, {Zone2, -1}, {TessaroAnalogueOut, -1},
      {TessaroOut, 0}, {ThreeOut96, 0}, {ThreeOut96, 1}, {DualDigitalOut, 0}, {DualDigitalOut, 1}}},
    {"HVN18", HovanRowRole::Plain, kAudioOnly, {{ThreeOut96, 0}, {CoaxAnalogueOut, -1}, kEnd}},
};

const char* const kSingleTriggerRows[] = {"HVN11", "HVN18"};

}  // namespace

std::span<const HovanStandardCardSpec> HovanStandardCardRows()
{
    return kHovanStandardCards;
}

std::span<const char* const> HovanSingleTriggerRows()
{
    return kSingleTriggerRows;
}
