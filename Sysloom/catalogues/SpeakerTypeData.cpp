// Loudspeaker types: the maker's models with their centre versions, the three
// generic rows and the module loudspeakers. Inputs are speaker-level feeds;
// the labels "I" and "O" stay, "<AUTO>" is numbered per loudspeaker.

#include "catalogues/CatalogueData.h"

namespace {

using namespace ConnectionKind;

// This is the input bit 0x1000000 used for the source types with 0x800000 added; kOut below has no
// such extra bit.
constexpr std::uint32_t kIn = 0x1800000;
constexpr std::uint32_t kOut = 0x2000000;

// The single feed of the passive rows: the generic one, PTV1 to PTV3, PC4 and Yorrin. It gives no
// label and so is numbered.
const ConnectorSpec kAmplifiedSet[] = {{Amplified, kIn}};
// Holds the same two inputs as kAnalogueSet but serves only the generic active loudspeaker and the
// generic subwoofer. The maker's analogue models can therefore change their connectors without
// touching the generic rows.
const ConnectorSpec kGenericAnalogueSet[] = {{Analogue, kIn}, {Balanced, kIn}};
const ConnectorSpec kAnalogueSet[] = {{Analogue, kIn}, {Balanced, kIn}};
// Each kind comes as a pair, an input "I" and an output "O". The fixed labels keep the two ends of
// a pair apart, so they must not be left to the numbering.
const ConnectorSpec kDigitalSet[] = {
    {DigitalCoax, kIn, 0, "I"}, {DigitalCoax, kOut, 0, "O"}, {Comms, kIn, 0, "I"}, {Comms, kOut, 0, "O"}};
// The four connectors of kDigitalSet with a Tessaro pair between the coaxial and the Comms pair.
const ConnectorSpec kDigitalTessaroSet[] = {{DigitalCoax, kIn, 0, "I"}, {DigitalCoax, kOut, 0, "O"},
                                            {Tessaro, kIn, 0, "I"},     {Tessaro, kOut, 0, "O"},
                                            {Comms, kIn, 0, "I"},       {Comms, kOut, 0, "O"}};
// Here the coaxial connector has only its input. Tessaro alone has both ends, and there is no
// Comms pair. Only the two Fiora rows use this set.
const ConnectorSpec kCoaxTessaroSet[] = {{DigitalCoax, kIn, 0, "I"}, {Tessaro, kIn, 0, "I"}, {Tessaro, kOut, 0, "O"}};
const ConnectorSpec kTessaroSet[] = {{Tessaro, kIn, 0, "I"}, {Tessaro, kOut, 0, "O"}};
// Analogue inputs without labels stand beside labelled digital pairs. The Hybra rows use this
// array and SpeakerTerminatorSet returns it too, so an edit here changes both.
const ConnectorSpec kAnalogueDigitalSet[] = {{Analogue, kIn},           {Balanced, kIn},       {DigitalCoax, kIn, 0, "I"},
                                             {DigitalCoax, kOut, 0, "O"}, {Comms, kIn, 0, "I"}, {Comms, kOut, 0, "O"}};
const ConnectorSpec kModuleSet[] = {{Modular, kIn}};

// Some bits of the second column follow the kind of row. 0x10000 is set in all but the three
// generic rows, 0x200 in the rows named C, HC, VC or IWC, and 0x1 in the subwoofers. For Orsa,
// 0x1002A becomes 0x1022A for the VC and 0x102AA for the HC. Veltra shows that a centre version
// cannot simply be computed from its base: 0x1004A stands beside 0x1022A. The Orsa and Brenna
// names appear twice, with the same description, and only the third column and the connector set
// tell the two apart: 0x800000 goes with Tessaro, 0x400000 without.
const SpeakerRowSpec kSpeakers[] = {
    {"Corra", 0x10028, 0, kDigitalSet, "Corra digital loudspeaker"},
    {"Corra C", 0x102A8, 0, kDigitalSet, "Corra C centre channel digital loudspeaker"},
    {"Sella", 0x10028, 0, kDigitalSet, "Sella digital loudspeaker"},
    {"Sella C", 0x102A8, 0, kDigitalSet, "Sella C centre channel digital loudspeaker"},
    {"Nimba", 0x10028, 0, kTessaroSet, "Nimba digital loudspeaker"},
    {"Lirra", 0x10028, 0, kTessaroSet, "Lirra digital loudspeaker"},
    {"Lirra C", 0x10228, 0x200000, kTessaroSet, "Lirra C centre channel digital loudspeaker"},
    {"DSW", 0x10029, 0, kTessaroSet, "Digital Subwoofer"},
    {"DSW-IW", 0x10029, 0, kTessaroSet, "In-Wall Digital Subwoofer"},
    {"Wenna IW", 0x10028, 0, kTessaroSet, "In-Wall digital loudspeaker"},
    {"Wenna IWC", 0x10228, 0x200000, kTessaroSet, "In-Wall digital loudspeaker"},
    {"Marla", 0x1004A, 0, kDigitalSet, "Marla digital loudspeaker"},
    {"Marla HC", 0x102CA, 0, kDigitalSet, "Marla HC horizontal centre channel digital loudspeaker"},
    {"Marla VC", 0x1024A, 0, kDigitalSet, "Marla VC vertical centre channel digital loudspeaker"},
    {"Orsa", 0x1002A, 0x800000, kDigitalTessaroSet, "Orsa digital loudspeaker"},
    {"Orsa HC", 0x102AA, 0xA00000, kDigitalTessaroSet, "Orsa HC horizontal centre channel digital loudspeaker"},
    {"Orsa VC", 0x1022A, 0x800000, kDigitalTessaroSet, "Orsa VC vertical centre channel digital loudspeaker"},
    {"Orsa", 0x1002A, 0x400000, kDigitalSet, "Orsa digital loudspeaker"},
    {"Orsa HC", 0x102AA, 0x400000, kDigitalSet, "Orsa HC horizontal centre channel digital loudspeaker"},
    {"Orsa VC", 0x1022A, 0x400000, kDigitalSet, "Orsa VC vertical centre channel digital loudspeaker"},
    {"Veltra", 0x1004A, 0, kDigitalSet, "Veltra digital loudspeaker"},
    {"Veltra HC", 0x102AA, 0, kDigitalSet, "Veltra HC horizontal centre channel digital loudspeaker"},
    {"Veltra VC", 0x1022A, 0, kDigitalSet, "Veltra VC vertical centre channel digital loudspeaker"},
    {"Dunna", 0x1004A, 0, kDigitalSet, "Dunna digital loudspeaker"},
    {"Dunna C", 0x1024A, 0, kDigitalSet, "Dunna C centre channel digital loudspeaker"},
    {"Kessa", 0x1002A, 0, kDigitalSet, "Kessa digital loudspeaker"},
    {"Kessa C", 0x1022A, 0, kDigitalSet, "Kessa C centre channel digital loudspeaker"},
    {"Solvi", 0x1002A, 0, kDigitalTessaroSet, "Solvi digital loudspeaker"},
    {"Solvi HC", 0x102AA, 0x200000, kDigitalTessaroSet, "Solvi HC horizontal centre channel digital loudspeaker"},
    {"Solvi VC", 0x1022A, 0, kDigitalTessaroSet, "Solvi VC vertical centre channel digital loudspeaker"},
    {"Brenna", 0x1002A, 0x800000, kDigitalTessaroSet, "Brenna digital loudspeaker"},
    {"Brenna C", 0x1022A, 0x800000, kDigitalTessaroSet, "Brenna C centre channel digital loudspeaker"},
    {"Brenna", 0x1002A, 0x400000, kDigitalSet, "Brenna digital loudspeaker"},
    {"Brenna C", 0x1022A, 0x400000, kDigitalSet, "Brenna C centre channel digital loudspeaker"},
    {"Fiora", 0x1002A, 0, kCoaxTessaroSet, "Fiora digital loudspeaker"},
    {"Fiora C", 0x1022A, 0, kCoaxTessaroSet, "Fiora C centre channel digital loudspeaker"},
    {"Mika", 0x10028, 0, kTessaroSet, "Mika digital loudspeaker"},
    {"Analogue [active]", 0x12, 0, kGenericAnalogueSet, "Generic active analogue loudspeaker"},
    {"Analogue [passive]", 0x112, 0, kAmplifiedSet, "Generic passive analogue loudspeaker"},
    {"Rova", 0x10012, 0, kAnalogueSet, "Rova active loudspeaker"},
    {"Rova C", 0x10212, 0, kAnalogueSet, "Rova C centre channel active loudspeaker"},
    {"Lenna", 0x10010, 0, kAnalogueSet, "Lenna active loudspeaker"},
    {"Lenna C", 0x10210, 0, kAnalogueSet, "Lenna C centre channel active loudspeaker"},
    {"Hallo", 0x10012, 0, kAnalogueSet, "Hallo active loudspeaker"},
    {"Hallo C", 0x10212, 0, kAnalogueSet, "Hallo C centre channel active loudspeaker"},
    {"Rova IW", 0x10010, 0, kAnalogueSet, "Rova IW in-wall active loudspeaker"},
    {"Subwoofer", 0x11, 0, kGenericAnalogueSet, "Generic active analogue subwoofer"},
    {"Grava", 0x10029, 0, kDigitalSet, "Grava digital subwoofer"},
    {"Tumbo", 0x10029, 0, kDigitalSet, "Tumbo digital subwoofer"},
    {"Dorro", 0x10011, 0, kAnalogueSet, "Dorro active subwoofer"},
    {"Dorro Max", 0x10011, 0, kAnalogueSet, "Dorro Max active subwoofer"},
    {"Hybra", 0x10039, 0, kAnalogueDigitalSet, "Hybra digital/analogue Subwoofer"},
    {"Hybra Max", 0x10039, 0, kAnalogueDigitalSet, "Hybra Max digital/analogue Subwoofer"},
    {"AM5", 0x10512, 0, kModuleSet, "Orvane module-based active analogue loudspeaker"},
    {"AM7", 0x10512, 0, kModuleSet, "Orvane module-based active analogue loudspeaker"},
    {"AM9", 0x10512, 0, kModuleSet, "Orvane module-based active analogue loudspeaker"},
    {"PTV1", 0x10112, 0, kAmplifiedSet, "Orvane module-based passive analogue loudspeaker"},
    {"PTV2", 0x10112, 0, kAmplifiedSet, "Orvane module-based passive analogue loudspeaker"},
    {"PTV3", 0x10112, 0, kAmplifiedSet, "Orvane module-based passive analogue loudspeaker"},
    {"PC4", 0x10112, 0, kAmplifiedSet, "Orvane module-based passive analogue ceiling loudspeaker"},
    {"Yorrin", 0x10111, 0, kAmplifiedSet, "Orvane subwoofer"},
};

}  // namespace

std::span<const SpeakerRowSpec> SpeakerTypeRows()
{
    // Callers see the rows in table order, with names that can repeat, so a search by name alone
    // stops at the first Orsa or Brenna, the one with Tessaro.
    return kSpeakers;
}

ConnectorSet SpeakerTerminatorSet()
{
    // Six connectors: analogue and balanced inputs, then a coaxial and a Comms pair. It is the
    // very array of the Hybra rows, so give the terminator a set of its own before changing one
    // without the other.
    return kAnalogueDigitalSet;
}
