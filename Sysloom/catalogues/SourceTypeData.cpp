// Source types of other makes: players, tuners, recorders, computers, displays.
// Every connector is labelled "<AUTO>" and numbered when a product gets it,
// except the Blu-ray player's multichannel group.

#include "catalogues/CatalogueData.h"

namespace {

using namespace ConnectionKind;

// These helpers fill in only the kind and the flags and leave the later members at their defaults,
// so the label stays with the automatic numbering. A connector that needs a text of its own has to
// be written out in full, as in kBluRay. 0x2000000 is the bit that the outputs carry.
constexpr ConnectorSpec Out(std::uint32_t kind) { return {kind, 0x2000000}; }
constexpr ConnectorSpec In(std::uint32_t kind) { return {kind, 0x1000000}; }
// 0x3000000 joins the output bit 0x2000000 and the input bit 0x1000000, for one socket that works
// in both directions.
constexpr ConnectorSpec InOut(std::uint32_t kind) { return {kind, 0x3000000}; }
// 0x2100000 is a plain output with the bit 0x100000 added, the same value that the grouped Blu-ray
// rows hold. Unlike those rows, connectors made here set no label.
constexpr ConnectorSpec GroupOut(std::uint32_t kind) { return {kind, 0x2100000}; }

const ConnectorSpec k8Track[] = {Out(Balanced), In(Balanced)};
// The three analogue outputs are spelled out because they carry the fixed labels "1" to "3" and
// the shared text "A1", which GroupOut cannot set. There is no analogue output outside this group;
// the other six entries are plain outputs.
const ConnectorSpec kBluRay[] = {
    {Analogue, 0x2100000, 0, "1", 0, 0, "A1"}, {Analogue, 0x2100000, 0, "2", 0, 0, "A1"},
    {Analogue, 0x2100000, 0, "3", 0, 0, "A1"}, Out(DigitalCoax), Out(Optical), Out(HDMI), Out(Component),
    Out(SVideo), Out(Composite)};
const ConnectorSpec kCD[] = {Out(Analogue), Out(DigitalCoax), Out(Optical)};
// A recorder needs an entry for each direction: the three outputs of kCD, then the same three
// kinds again as inputs.
const ConnectorSpec kCDR[] = {Out(Analogue), Out(DigitalCoax), Out(Optical), In(Analogue), In(DigitalCoax), In(Optical)};
const ConnectorSpec kCable[] = {Out(Analogue), Out(Optical), Out(Composite), Out(SVideo), Out(Component)};
const ConnectorSpec kCamera[] = {Out(Analogue), Out(Composite), Out(SVideo)};
// The same three outputs as kCD, held in an array of their own so that a change to one source type
// does not reach the other.
const ConnectorSpec kChanger[] = {Out(Analogue), Out(DigitalCoax), Out(Optical)};
// The order is audio out, audio in, video out, video in. USB audio and DVI are outputs only, while
// the other five kinds appear once in each direction.
const ConnectorSpec kComputer[] = {Out(Analogue), Out(DigitalCoax), Out(USBAudio), In(Analogue), In(DigitalCoax),
                                   Out(Composite), Out(SVideo), Out(Component), Out(DVI), In(Composite), In(SVideo),
                                   In(Component)};
const ConnectorSpec kDAB[] = {Out(Analogue), Out(DigitalCoax), Out(Optical)};
const ConnectorSpec kDAT[] = {In(Analogue), In(DigitalCoax), In(Optical), Out(Analogue), Out(DigitalCoax), Out(Optical)};
const ConnectorSpec kDVD[] = {Out(Analogue), Out(DigitalCoax), Out(Kestrux), Out(Optical), Out(Composite),
                              Out(SVideo), Out(Component), Out(DVI), Out(HDMI)};
// The repeated GroupOut entries are three separate connectors and not duplicates to be merged.
// With the plain output in front, this player has four analogue entries, one of them outside the
// group.
const ConnectorSpec kDVDA[] = {Out(Analogue), Out(DigitalCoax), Out(Optical),
                               GroupOut(Analogue), GroupOut(Analogue), GroupOut(Analogue)};
const ConnectorSpec kDVDR[] = {Out(Analogue), Out(DigitalCoax), Out(Optical), Out(Composite), Out(SVideo),
                               Out(Component), In(Analogue), In(DigitalCoax), In(Optical), In(Composite),
                               In(SVideo), In(Component)};
const ConnectorSpec kGame[] = {Out(Analogue), Out(DigitalCoax), Out(Optical), Out(Composite), Out(SVideo),
                               Out(Component), Out(Scart), Out(HDMI)};
const ConnectorSpec kHeadphoneAmp[] = {In(Analogue), In(DigitalCoax)};
const ConnectorSpec kHDTV[] = {Out(Analogue), Out(DigitalCoax), Out(Optical), Out(Composite), Out(SVideo),
                               Out(Scart), In(HDMI)};
const ConnectorSpec kIPod[] = {Out(Analogue), Out(Optical), In(Analogue), In(Optical)};
const ConnectorSpec kLaserdisc[] = {Out(Analogue), Out(Optical), Out(Composite), Out(SVideo), Out(LaserdiscRF)};
const ConnectorSpec kLP[] = {Out(Analogue)};
const ConnectorSpec kMP3[] = {Out(Analogue), Out(Optical), In(Analogue), In(Optical)};
const ConnectorSpec kMinidisc[] = {Out(Analogue), Out(Optical), In(Optical)};
// One entry stands for one socket, so three equal inputs make three analogue inputs beside the
// single output.
const ConnectorSpec kMixer[] = {Out(Analogue), In(Analogue), In(Analogue), In(Analogue)};
const ConnectorSpec kMixingDesk[] = {Out(Analogue), Out(DigitalCoax), In(Analogue), In(DigitalCoax)};
const ConnectorSpec kNetworkAudio[] = {Out(Analogue), Out(DigitalCoax), Out(Optical)};
const ConnectorSpec kNetworkMedia[] = {Out(Analogue), Out(DigitalCoax), Out(Optical), Out(HDMI), Out(Component),
                                       Out(SVideo), Out(Composite)};
const ConnectorSpec kPVR[] = {Out(Analogue), Out(RF), Out(Composite), Out(SVideo), Out(Component), Out(Scart),
                              In(Analogue), In(RF), In(Composite), In(SVideo), In(Component)};
const ConnectorSpec kRadio[] = {Out(Analogue)};
// Analogue sound leaves only through the three grouped outputs. Unlike kDVDA, this set has no
// plain analogue output.
const ConnectorSpec kSACD[] = {Out(DigitalCoax), Out(Composite), Out(SVideo), Out(Component),
                               GroupOut(Analogue), GroupOut(Analogue), GroupOut(Analogue)};
// Each of the two Scart entries counts as input and output at once, so neither is repeated among
// the outputs that follow.
const ConnectorSpec kSVHS[] = {In(Analogue), In(Composite), In(SVideo), InOut(Scart), InOut(Scart),
                               Out(Analogue), Out(Composite), Out(SVideo)};
const ConnectorSpec kSatellite[] = {Out(Analogue), Out(Optical), Out(Composite), Out(SVideo), Out(Component), Out(DVI)};
const ConnectorSpec kDisplay[] = {In(Analogue), In(Composite), In(SVideo), In(Component), In(Scart), In(DVI), In(HDMI)};
const ConnectorSpec kDVISwitch[] = {In(DVI), In(DVI), In(DVI), In(DVI), Out(DVI)};
const ConnectorSpec kServer[] = {Out(Composite), Out(SVideo), Out(Analogue), Out(DigitalCoax), In(Analogue),
                                 In(DigitalCoax)};
// The two Scart entries differ: the first works both ways, the second is an input only.
const ConnectorSpec kTV[] = {Out(Analogue), Out(Composite), InOut(Scart), In(Scart), In(Analogue), In(Composite),
                             In(SVideo), In(Component), In(HDMI)};
const ConnectorSpec kTape[] = {Out(Analogue), In(Analogue)};
const ConnectorSpec kVCD[] = {Out(Analogue), Out(DigitalCoax), Out(Optical), Out(Composite), Out(SVideo)};
const ConnectorSpec kVCR[] = {Out(Analogue), Out(Composite), InOut(Scart), InOut(Scart), In(Analogue), In(Composite)};

// This value fills the third column of the source rows, except for Headphone Amp., Display and
// DVI4x1, which have 0 there. Those three are also the rows with 12 in the sixth column, so keep
// the two columns in step when adding a row of their sort.
constexpr std::uint32_t S = 0x2000;

// The second column is a short form of the name, at most five characters long. It is null where
// the name itself has no more than five, as in "Cable" or "TV"; a name of six or more, such as
// "Camera", comes with its short form "Cam". Keep to this when adding a row, and define the row's
// connector array above the table.
const ProductRowSpec kSources[] = {
    {"8-Track", "8Trk", S, 0, k8Track, 2, "8-Track player", "", 0},
    {"BD Player", "BD", S, 0, kBluRay, 8, "Blu-ray disc player", "", 0},
    {"CD", nullptr, S, 0, kCD, 0, "CD player", "", 0},
    {"CDR", nullptr, S, 0, kCDR, 0, "CD recorder", "", 0},
    {"Cable", nullptr, S, 0, kCable, 7, "Cable source", "", 0},
    {"Camera", "Cam", S, 0, kCamera, 5, "Digital camera", "", 0},
    {"CD Changer", "Chng", S, 0, kChanger, 0, "CD changer", "", 0},
    {"Computer", "PC", S, 0, kComputer, 2, "Computer", "", 0},
    {"DAB", nullptr, S, 0, kDAB, 1, "Digital radio", "", 0},
    {"DAT", nullptr, S, 0, kDAT, 4, "Digital audio tape recorder", "", 0},
    {"DVD", nullptr, S, 0, kDVD, 8, "DVD player", "", 0},
    {"DVDA", nullptr, S, 0, kDVDA, 8, "DVD audio player", "", 0},
    {"DVDR", nullptr, S, 0, kDVDR, 8, "DVD recorder", "", 0},
    {"Game", nullptr, S, 0, kGame, 11, "Game console", "", 0},
    {"Headphone Amp.", "HAmp", 0, 0, kHeadphoneAmp, 12, "Headphones amplifier", "", 0},
    {"HDTV", nullptr, S, 0, kHDTV, 3, "Integrated digital television", "", 0},
    {"iPod", nullptr, S, 0, kIPod, 4, "Apple iPod MP3 player", "", 0},
    {"Laserdisc", "LD", S, 0, kLaserdisc, 11, "Laserdisc player", "", 0},
    {"LP", nullptr, S, 0, kLP, 2, "Turntable", "", 0},
    {"MP3", nullptr, S, 0, kMP3, 4, "MP3 player", "", 0},
    {"Minidisc", "MD", S, 0, kMinidisc, 4, "Minidisc player", "", 0},
    {"Mixer", nullptr, S, 0, kMixer, 2, "Mixer", "", 0},
    {"Mixing Desk", "MixD", S, 0, kMixingDesk, 2, "Mixing desk", "", 0},
    {"Network Audio", "NetAP", S, 0, kNetworkAudio, 2, "Network audio player", "", 0},
    {"Network Media", "NetMP", S, 0, kNetworkMedia, 2, "Network media player", "", 0},
    {"PVR", nullptr, S, 0, kPVR, 10, "Personal video recorder", "", 0},
    {"Radio", nullptr, S, 0, kRadio, 1, "Radio", "", 0},
    {"SACD", nullptr, S, 0, kSACD, 2, "Super audio compact disc player", "", 0},
    {"SVHS", nullptr, S, 0, kSVHS, 10, "SuperVHS player", "", 0},
    {"Satellite", "Sat", S, 0, kSatellite, 5, "Satellite decoder", "", 0},
    {"Display", "Dsply", 0, 0, kDisplay, 12, "LCD or plasma display", "", 0},
    {"DVI4x1", "DV4x1", 0, 0, kDVISwitch, 12, "4 x 1 DVI Switcher", "", 0},
    {"Server", "Svr", S, 0, kServer, 4, "Sound server", "", 0},
    {"TV", nullptr, S, 0, kTV, 3, "Television", "", 0},
    {"Tape", nullptr, S, 0, kTape, 4, "Tape deck", "", 0},
    {"VCD", nullptr, S, 0, kVCD, 0, "Video CD player", "", 0},
    {"VCR", nullptr, S, 0, kVCR, 9, "Video cassette recorder", "", 0},
};

}  // namespace

std::span<const ProductRowSpec> SourceTypeRows()
{
    // The span takes its length from the array, so a new row needs no count to be changed. It
    // refers to static data and stays valid for the whole run.
    return kSources;
}
