// The generic amplifiers: power amplifiers of no particular make. Each output
// repeats the input of the same label (companion bit 26 + the input's index).

#include "catalogues/CatalogueData.h"

namespace {

constexpr std::uint32_t A = ConnectionKind::Analogue;
constexpr std::uint32_t P = ConnectionKind::Amplified;

// The output's 0x6800000 is bit 26 (0x4000000) for input 0 plus 0x2800000. Bit 0x800000 is set on
// the connectors that carry a single channel, inputs and outputs alike.
const ConnectorSpec kMono[] = {{A, 0x1C00000}, {P, 0x6800000}};
const ConnectorSpec kStereo[] = {{A, 0x1400000, 0, "1-2"}, {P, 0x6000000, 0, "1-2"}};
const ConnectorSpec kThreeChannel[] = {
    {A, 0x1400000, 0, "1-2"}, {A, 0x1C00000, 0, "3"}, {P, 0x6000000, 0, "1-2"}, {P, 0xA800000, 0, "3"}};
// The index counts input connectors, not channels: input "5" is the third, index 2, so its output
// has bit 28, and 0x10000000 + 0x2800000 gives 0x12800000. Reordering the inputs means recomputing
// the outputs.
const ConnectorSpec kFiveChannel[] = {
    {A, 0x1400000, 0, "1-2"}, {A, 0x1400000, 0, "3-4"}, {A, 0x1C00000, 0, "5"},
    {P, 0x6000000, 0, "1-2"}, {P, 0xA000000, 0, "3-4"}, {P, 0x12800000, 0, "5"}};
const ConnectorSpec kSixChannel[] = {
    {A, 0x1400000, 0, "1-2"}, {A, 0x1400000, 0, "3-4"}, {A, 0x1400000, 0, "5-6"},
    {P, 0x6000000, 0, "1-2"}, {P, 0xA000000, 0, "3-4"}, {P, 0x12000000, 0, "5-6"}};
// The fourth input, index 3, takes bit 29: 0x20000000 + 0x2800000 = 0x22800000.
const ConnectorSpec kSevenChannel[] = {
    {A, 0x1400000, 0, "1-2"}, {A, 0x1400000, 0, "3-4"}, {A, 0x1400000, 0, "5-6"}, {A, 0x1C00000, 0, "7"},
    {P, 0x6000000, 0, "1-2"}, {P, 0xA000000, 0, "3-4"}, {P, 0x12000000, 0, "5-6"}, {P, 0x22800000, 0, "7"}};

// The stereo and integrated rows point at the same kStereo array, so the builder makes its
// connectors once for both. The rows with three or more channels add 0x20000000 to the 0x01000000
// that every row has.
const ProductRowSpec kAmplifiers[] = {
    {"Monoblock Amplifier", "Mono", 0x01008000, 0, kMono, 12, "Generic monoblock amplifier", "", 0},
    {"Stereo Amplifier", "stAmp", 0x01000000, 0, kStereo, 12, "Generic stereo amplifier", "", 0},
    {"3-channel Amplifier", "3cAmp", 0x21000000, 0, kThreeChannel, 12, "Generic multichannel 3-output amplifier", "", 0},
    {"5-channel Amplifier", "5cAmp", 0x21000000, 0, kFiveChannel, 12, "Generic multichannel 5-output amplifier", "", 0},
    {"6-channel Amplifier", "6cAmp", 0x21000000, 0, kSixChannel, 12, "Generic multichannel 6-output amplifier", "", 0},
    {"7-channel Amplifier", "7cAmp", 0x21000000, 0, kSevenChannel, 12, "Generic multichannel 7-output amplifier", "", 0},
    {"Integrated Amplifier", "2IAmp", 0x01040000, 0x04, kStereo, 12, "Generic integrated stereo amplifier", "", 0},
};

}  // namespace

std::span<const ProductRowSpec> GenericAmplifierRows()
{
    return kAmplifiers;
}
