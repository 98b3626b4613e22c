// The maker's products, in palette order, with their connector sets. Rows of
// the card-holding models have no set (their connectors come from their
// cards); each DAB row shares the set of its FM sibling. Positions that rules
// single out are named in ProductRows.h; README's role table lists them.

#include "catalogues/CatalogueData.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace {

using namespace ConnectionKind;

// An entry holds a connector kind, a flag word, a second number, a label and, on units that number
// their own inputs, that number. In the flag word 0x1000000 marks an input and 0x2000000 an
// output, so a Comms socket with 0x3000000 is both. Equal entries are separate sockets, not
// repeats to be merged. This set has 25: nine inputs, three outputs and the Comms socket, then
// eight more inputs and four more outputs. Another socket goes after the last one, because the
// places already in use must not shift.
const ConnectorSpec kBraloSet[] = {
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {DVI, 0x1000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {DVI, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"}};
// The Lurvo, Falvo and Grelt units number their own inputs as their source
// items hold them: the Lurvo's tuner is audio input 7; the Falvo's disc is
// audio input 7 and video input 0, its tuner audio input 8. The Falvo and
// Grelt units have audio inputs 0 to 6 and video inputs 1 to 6, two composite
// ("V1", "V2") and two S-Video inputs ("S1", "S2") among them. Sockets added
// to a set stand after the older ones: a document names a fixed set's
// sockets by their place.
const ConnectorSpec kLurvo1Set[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 1},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Analogue, 0x2200000, 0, "T"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 4}};
// The seven audio inputs use the numbers 0 to 6 once each, but in the order 0, 2, 5, 4, 6, 1, 3.
// Place and number are therefore independent: the optical socket is the fifth entry and is input
// 6. Keep each number with its socket when editing, and do not renumber by position. Entries
// without a fifth value, here the composite sockets and all outputs, take whatever default
// ConnectorSpec gives them; a written 0 is a real input number.
const ConnectorSpec kLurvo2Set[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 5},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 6},
    {Analogue, 0x2200000, 0, "T"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"}};
// The order differs from the MVT2's set on purpose of place: Balanced stands fourth here and
// second there. Rows 7 and 9 therefore cannot exchange sets, although this one's four kinds all
// occur in the other.
const ConnectorSpec kMavet1Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"}};
// The shortest of the CD player sets, with two outputs and no input. Its two entries match the
// first two of the FM tuner's set, but each row names its own set, so a change here reaches row 8
// alone.
const ConnectorSpec kCdp10Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"}};
// AesEbu closes the set as the fifth entry. The coax and optical outputs stand third and fourth,
// one place further on than in the set of row 7, because Balanced comes before them.
const ConnectorSpec kMavet2Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {AesEbu, 0x2000000, 0, "<AUTO>"}};
// The labels "1-2" and "3-4" each occur three times, on an analogue input, a balanced input and an
// amplified output, so a label identifies a socket only together with its kind and direction. The
// output flags hold one bit more than those of the amplifiers without balanced inputs: 0x16000000
// is 0x6000000 plus 0x10000000, and 0x2A000000 is 0xA000000 plus 0x20000000.
const ConnectorSpec kVelmarSet[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Balanced, 0x1400000, 0, "1-2"},
    {Balanced, 0x1400000, 0, "3-4"},
    {Amplified, 0x16000000, 0, "1-2"},
    {Amplified, 0x2A000000, 0, "3-4"}};
// Pairs and single channels are told apart by 0x800000, on both sides of the amplifier. The input
// "5" has 0x1C00000, which is the pair value 0x1400000 plus 0x800000, and the output "5" has
// 0x12800000, which is 0x12000000 plus the same bit. An odd channel added without that bit would
// be entered like a pair.
const ConnectorSpec kCorrinSet[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Analogue, 0x1C00000, 0, "5"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"},
    {Amplified, 0x12800000, 0, "5"}};
// Each amplified pair adds one bit of its own to the output flag 0x2000000, and the bit doubles
// from pair to pair: 0x4000000, 0x8000000, 0x10000000, 0x20000000. That gives 0x6000000,
// 0xA000000, 0x12000000 and 0x22000000. The inputs all share 0x1400000 and differ only in their
// labels, so the order of the inputs and the labels have to stay in step with the outputs.
const ConnectorSpec kPellorSet[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Analogue, 0x1400000, 0, "5-6"},
    {Analogue, 0x1400000, 0, "7-8"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"},
    {Amplified, 0x12000000, 0, "5-6"},
    {Amplified, 0x22000000, 0, "7-8"}};
// The first three input pairs and output pairs of the eight-channel set, with the same flag
// values. The inputs come first as a block, so the output "1-2" is the fourth entry here but the
// fifth in the eight-channel set.
const ConnectorSpec kPa6Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Analogue, 0x1400000, 0, "5-6"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"},
    {Amplified, 0x12000000, 0, "5-6"}};
// Place for place the same as the set of the LR15, except for the eighth and ninth entries, which
// are amplified outputs "L" and "R" instead of two analogue line outputs. The input numbers agree
// too, including the analogue input 4 that stands last, behind the Comms socket. Rows 14 and 16
// both use this set, so an edit changes the FM and the DAB model together.
const ConnectorSpec kLurvo3Set[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 1},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Analogue, 0x2200000, 0, "T"},
    {Amplified, 0x2000000, 0, "L"},
    {Amplified, 0x2000000, 0, "R"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 4}};
// Comms is entered as two one-way sockets, "I" with 0x1000000 and "O" with 0x2000000, where most
// units have a single two-way entry. The two amplified outputs share 0x6800000, the value of the
// MA1's only output, and differ in one added bit: 0x8000000 makes 0xE800000 and 0x10000000 makes
// 0x16800000. All three amplifier inputs carry the single-channel bit 0x800000; the coax input
// carries none of these extra bits.
const ConnectorSpec kDravikSet[] = {
    {DigitalCoax, 0x1000000, 0, "I"},
    {Analogue, 0x1C00000, 0, "<AUTO>"},
    {Analogue, 0x1C00000, 0, "<AUTO>"},
    {Balanced, 0x1C00000, 0, "<AUTO>"},
    {Comms, 0x1000000, 0, "I"},
    {Amplified, 0xE800000, 0, "<AUTO>"},
    {Amplified, 0x16800000, 0, "<AUTO>"},
    {Comms, 0x2000000, 0, "O"}};
// The odd channel takes the bit that the second pair would have had: 0xA800000 is 0xA000000 plus
// the single-channel bit 0x800000. Its input "3" gets 0x1C00000 for the same reason.
const ConnectorSpec kPa3Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1C00000, 0, "3"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA800000, 0, "3"}};
// Three pairs and a single. The output "7" is the fourth in line, so it takes 0x20000000 with the
// output flag 0x2000000 and the single-channel bit 0x800000, together 0x22800000.
const ConnectorSpec kPa7Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Analogue, 0x1400000, 0, "5-6"},
    {Analogue, 0x1C00000, 0, "7"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"},
    {Amplified, 0x12000000, 0, "5-6"},
    {Amplified, 0x22800000, 0, "7"}};
// The fifth pair brings the doubling bit to 0x40000000, which with the output flag makes
// 0x42000000. A sixth pair in the same pattern would need 0x80000000, the top bit of a 32-bit
// value, so check the type of the flag field before extending the series.
const ConnectorSpec kPa10Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Analogue, 0x1400000, 0, "5-6"},
    {Analogue, 0x1400000, 0, "7-8"},
    {Analogue, 0x1400000, 0, "9-10"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"},
    {Amplified, 0x12000000, 0, "5-6"},
    {Amplified, 0x22000000, 0, "7-8"},
    {Amplified, 0x42000000, 0, "9-10"}};
// No input has a number of its own here, unlike on the Lurvo and Falvo units, so the sockets of
// one kind differ by place alone. Swapping the two HDMI inputs, for instance, changes nothing
// visible in the table, but inserting an entry before them moves every later socket by one. The
// composite sockets stand after the audio and HDMI outputs, so inputs do not form one unbroken
// block.
const ConnectorSpec kKemroSet[] = {
    {Analogue, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {Optical, 0x1000000, 0, "<AUTO>"},
    {Optical, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""}};
// Follows the same sequence as the Kemro's set with fewer sockets: two analogue inputs instead of
// three, one coax and one optical instead of two, and no balanced output. Places therefore do not
// correspond between the two; the first HDMI input is the fifth entry here and the eighth there.
const ConnectorSpec kJultzSet[] = {
    {Analogue, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {Optical, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""}};
// Audio and video inputs are numbered separately, so one number may occur twice: 4 is both the
// coax and a composite input. Within each group a number must stay unique. The audio inputs cover
// 0 to 6 and the video inputs 1 to 6, with composite on 4 and 3, S-Video on 2 and 5, component on
// 1 and HDMI on 6. The table is constexpr, not merely const like its neighbours, because Joined
// reads it at compile time.
constexpr ConnectorSpec kFalvo10Sockets[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Analogue, 0x2200000, 0, "T"},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {Kestrux, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5},
    {DVI, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// The input numbers are those of the FLV10, but the places are not: the analogue input 2 is the
// third entry here and the nineteenth there. The outputs differ as well, with two HDMI outputs and
// no Scart. A rule or document that relies on a place can therefore not be carried from one
// version to the other, while an input number can.
constexpr ConnectorSpec kFalvo20Sockets[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Analogue, 0x2200000, 0, "T"},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {DVI, 0x2000000, 0, "<AUTO>"},
    {Kestrux, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5}};
// Holds the same sockets as the FLV10's table, with the same input numbers, but in another order;
// Scart, for example, is the twelfth entry here and the last there. The two tables cannot be
// folded into one, since sockets are named by their place and the places differ.
constexpr ConnectorSpec kFls30Sockets[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5},
    {Analogue, 0x2200000, 0, "T"},
    {Kestrux, 0x2000000, 0, "<AUTO>"},
    {DVI, 0x2000000, 0, "<AUTO>"}};
// The amplified outputs "L" and "R" stand seventh and eighth, ahead of the line-level outputs.
// There is no "T" output and no Scart, yet the table has 25 entries like the three Falvo tables,
// so the line outputs that Joined appends start at the same place, index 25, in all four units.
constexpr ConnectorSpec kIstrelSockets[] = {
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Amplified, 0x2000000, 0, "L"},
    {Amplified, 0x2000000, 0, "R"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {Kestrux, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {DVI, 0x2000000, 0, "<AUTO>"}};
// A Falvo-class unit drives its loudspeakers itself: a line output for the
// front pair, the centre and subwoofer, and the rear pair; and, but on the
// Istrel, its "MAIN" digital loudspeaker links, grouped as one multichannel
// output (the two-channel digital application uses the front pair's), and
// the "Aux" digital link of the front pair. The application type says which
// of them carry sound (CConnection::GetChannelMask). They stand after the
// unit's other sockets.
constexpr ConnectorSpec kFalvoLineOutputs[] = {
    {Analogue, 0x2000082, 0, "L/R"},
    {Analogue, 0x2000001, 0x1, "C/Sub"},
    {Analogue, 0x2000028, 0, "Rear L/R"}};
// The low byte gives each output its channels: 0x82 for the front pair, 0x01 for centre and
// subwoofer, 0x28 for the rear pair, the same values as on the line outputs and with no bit in
// common. The three grouped links also carry 0x100000, giving 0x2100082 for the front one. "Aux"
// has the same channels but not that bit, 0x2000082, and this difference is what keeps it out of
// the group.
constexpr ConnectorSpec kFalvoDigitalOutputs[] = {
    {DigitalCoax, 0x2100082, 0, "L/R"},
    {DigitalCoax, 0x2100001, 0x1, "C/Sub"},
    {DigitalCoax, 0x2100028, 0, "Rear L/R"},
    {DigitalCoax, 0x2000082, 0, "Aux"}};

// The sockets of the parts, one after another.
template <std::size_t... Counts>
constexpr auto Joined(const ConnectorSpec (&... parts)[Counts])
{
    // The size is the sum of the parts' lengths, which the compiler deduces from the array
    // references, so adding a socket to a part needs no count to be changed. A call without parts
    // does not compile, because a fold over + has no value for an empty pack. The parts must be
    // built-in arrays; a finished std::array cannot be passed in again. The elements are first
    // value-initialised and then assigned, so ConnectorSpec has to allow both in a constant
    // expression.
    std::array<ConnectorSpec, (Counts + ...)> joined{};
    // Index at which the next part begins. The fold handles the parts from left to right, and for
    // each one copies first and advances afterwards; the other order would leave a gap at the
    // front and write past the end. For the FLV10 it goes from 0 to 25 after the sockets, to 28
    // after the line outputs and to 32 after the digital ones.
    std::size_t at = 0;
    ((std::copy(std::begin(parts), std::end(parts), joined.begin() + at), at += Counts), ...);
    // The index has now advanced by the same lengths that were summed for the size, so it equals
    // the array's size and no element is left with its initial value.
    return joined;
}

// The order of the arguments decides the places: sockets 0 to 24, line outputs 25 to 27, digital
// outputs 28 to 31. A socket added to the unit's own table would push the seven loudspeaker
// outputs back by one, so it would change places that documents may already name. Rows 36 and 37
// share the result.
constexpr auto kFalvo10Set = Joined(kFalvo10Sockets, kFalvoLineOutputs, kFalvoDigitalOutputs);
// Has 32 entries like the FLV10's set, with the loudspeaker outputs at the same indexes 25 to 31,
// although the sockets before them are ordered differently. Rows 38 and 39 share it.
constexpr auto kFalvo20Set = Joined(kFalvo20Sockets, kFalvoLineOutputs, kFalvoDigitalOutputs);
// The third 32-entry set, for rows 40 and 41. Because the line and digital tables are common to
// all the Falvo sets, an edit to either of them changes every one of those sets at once.
constexpr auto kFls30Set = Joined(kFls30Sockets, kFalvoLineOutputs, kFalvoDigitalOutputs);
// Leaves out the digital table, so the set ends after the rear line output with 28 entries, 25
// plus 3. Code that looks for a digital loudspeaker link at index 28 or above would run past the
// end for rows 42 and 43.
constexpr auto kIstrelSet = Joined(kIstrelSockets, kFalvoLineOutputs);
// Unlike the Falvo tables, this one lists its first eight outputs before any input. The input
// numbers are still the Falvo ones, audio 0 to 6 and video 1 to 6, so an input is found by the
// same number although its place differs. Balanced, AesEbu, Scart and Kestrux outputs follow the
// inputs at the end.
const ConnectorSpec kOmbrelSet[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {DVI, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {AesEbu, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"},
    {Kestrux, 0x2000000, 0, "<AUTO>"}};
// Comms is split into an input and an output entry, both with an empty label, so only the flag
// word tells them apart: 0x1000000 against 0x2000000. The numbered inputs follow them, in the same
// order and with the same numbers as in the Ombrel's set.
const ConnectorSpec kGrelt3Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {AesEbu, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x1000000, 0, ""},
    {Comms, 0x2000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5}};
// Differs from the GRL3's set in one entry only: the tenth is Kestrux instead of Scart. All other
// places agree, so keep the two in step when an input is added to both.
const ConnectorSpec kGrelt4Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {AesEbu, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Kestrux, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x1000000, 0, ""},
    {Comms, 0x2000000, 0, ""},
    {Analogue, 0x1000000, 0, "<AUTO>", 0},
    {Analogue, 0x1000000, 0, "<AUTO>", 1},
    {Analogue, 0x1000000, 0, "<AUTO>", 2},
    {Analogue, 0x1000000, 0, "<AUTO>", 3},
    {DigitalCoax, 0x1000000, 0, "<AUTO>", 4},
    {Optical, 0x1000000, 0, "<AUTO>", 5},
    {Analogue, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 4},
    {SVideo, 0x1000000, 0, "<AUTO>", 2},
    {Component, 0x1000000, 0, "<AUTO>", 1},
    {HDMI, 0x1000000, 0, "<AUTO>", 6},
    {Composite, 0x1000000, 0, "<AUTO>", 3},
    {SVideo, 0x1000000, 0, "<AUTO>", 5}};
// Inputs and outputs are mixed here, with the USBAudio input last, behind the two outputs. Code
// that walks the set has to test the direction bits of each entry and may not stop at the first
// output.
const ConnectorSpec kDac1Set[] = {
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {Optical, 0x1000000, 0, "<AUTO>"},
    {AesEbu, 0x1000000, 0, "<AUTO>"},
    {Balanced, 0x2000000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {USBAudio, 0x1000000, 0, "<AUTO>"}};
// One two-way Comms socket makes up the whole set. The set is short but not empty, which keeps the
// row distinct from those that are given {}.
const ConnectorSpec kExt1Set[] = {
    {Comms, 0x3000000, 0, ""}};
// Four inputs of each of the four video kinds, then two outputs of each, then Comms: 16 plus 8
// plus 1 makes 25 entries. The blocks follow the same kind order on both sides, so the first HDMI
// input is the thirteenth entry and the first HDMI output the twenty-third.
const ConnectorSpec kVsw4Set[] = {
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {SVideo, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {Component, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {HDMI, 0x1000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Comms, 0x3000000, 0, ""}};
// Coax stands before optical here and after it in the CDP20's set, which otherwise has the same
// three outputs. The two sets are not interchangeable for that reason.
const ConnectorSpec kFmt1Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"}};
// Optical is the second entry and coax the third. Sorting them to match the other player sets
// would swap the two for any document that names them by place.
const ConnectorSpec kCdp20Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"}};
// The first three entries equal the FM tuner's set, with HDMI added behind them. Row 52 is the
// user of this set.
const ConnectorSpec kCindroSet[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"}};
// Eight identical two-way Comms sockets, then four coax inputs and four coax outputs. Nothing but
// the place separates the eight, so removing one from the middle would silently renumber the ones
// after it and all the coax sockets.
const ConnectorSpec kSpb1Set[] = {
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {Comms, 0x3000000, 0, ""},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"}};
// The only set with a LaserdiscRF socket: that signal goes in and a coax digital signal comes out.
// Row 54 has no other inputs or outputs.
const ConnectorSpec kLdm1Set[] = {
    {LaserdiscRF, 0x1000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"}};
// The first six entries, from analogue to component, are the common beginning of the sets for rows
// 55 to 60. What varies between those players comes after them, and Scart closes each set.
const ConnectorSpec kDvp1Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// Equal to the DVP1's set entry for entry, but a table of its own, so that a change to row 56
// leaves row 55 as it is.
const ConnectorSpec kDvp2Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// DVI is put in before Scart, which makes Scart the eighth entry instead of the seventh.
const ConnectorSpec kDvp3Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {DVI, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// Has HDMI where the DVP3 has DVI; the length and all other places are the same.
const ConnectorSpec kDvp4Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// Kestrux follows HDMI, so Scart moves to the ninth place. HDMI keeps the seventh place that it
// has in the DVP4's set.
const ConnectorSpec kDvp5Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Kestrux, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// HDMI and DVI are both present, in that order. DVI is therefore eighth here, while in the DVP3's
// set, which has no HDMI, it is seventh.
const ConnectorSpec kDvp6Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {DVI, 0x2000000, 0, "<AUTO>"},
    {Scart, 0x2000000, 0, "<AUTO>"}};
// Breaks the pattern of the other DVP sets. Three analogue outputs come first, with 0x2100000,
// which includes the 0x100000 bit of the grouped Falvo loudspeaker links but no channel bits in
// the low byte. The usual six outputs start only at the fourth entry, and there is no Scart at the
// end.
const ConnectorSpec kDvp7Set[] = {
    {Analogue, 0x2100000, 0, "<AUTO>"},
    {Analogue, 0x2100000, 0, "<AUTO>"},
    {Analogue, 0x2100000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Composite, 0x2000000, 0, "<AUTO>"},
    {SVideo, 0x2000000, 0, "<AUTO>"},
    {Component, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"}};
// A single channel on both sides: 0x1C00000 is 0x1400000 plus the bit 0x800000, and 0x6800000 is
// the first pair's 0x6000000 plus the same bit.
const ConnectorSpec kMa1Set[] = {
    {Analogue, 0x1C00000, 0, "<AUTO>"},
    {Amplified, 0x6800000, 0, "<AUTO>"}};
// The first two pairs of the larger amplifiers, with the same flags and labels. Inputs come first,
// so the outputs are the third and fourth entries.
const ConnectorSpec kPa4Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"}};
// Entry for entry the same as the Corrin's set. They stay separate tables because they belong to
// different rows, 77 and 11, and a correction to one model need not apply to the other.
const ConnectorSpec kPa5Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Analogue, 0x1400000, 0, "3-4"},
    {Analogue, 0x1C00000, 0, "5"},
    {Amplified, 0x6000000, 0, "1-2"},
    {Amplified, 0xA000000, 0, "3-4"},
    {Amplified, 0x12800000, 0, "5"}};
// The smallest pair amplifier, using only the first pair's values, 0x1400000 in and 0x6000000 out.
const ConnectorSpec kPa2Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Amplified, 0x6000000, 0, "1-2"}};
// One output pair with both an analogue and a balanced input, all three labelled "1-2". Its output
// value, 0x16000000, is that of the Velmar's first pair.
const ConnectorSpec kSa2Set[] = {
    {Analogue, 0x1400000, 0, "1-2"},
    {Balanced, 0x1400000, 0, "1-2"},
    {Amplified, 0x16000000, 0, "1-2"}};
// Ethernet is two-way like Comms, 0x3000000, and has an empty label. It is no audio output, so a
// count of outputs that tests only the 0x2000000 bit would include it.
const ConnectorSpec kNmp0Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Ethernet, 0x3000000, 0, ""}};
// USBAudio is an output here, with 0x2000000, whereas the NMC sets and the digital adapter have it
// as an input. The kind alone does not give the direction.
const ConnectorSpec kNms1Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {Ethernet, 0x3000000, 0, ""},
    {USBAudio, 0x2000000, 0, "<AUTO>"}};
// Ethernet stands third, before the optical output, while the NMP0's set with the same four
// sockets has it last.
const ConnectorSpec kNms2Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Ethernet, 0x3000000, 0, ""},
    {Optical, 0x2000000, 0, "<AUTO>"}};
// HDMI comes before Ethernet, so Ethernet is the fifth entry here. In each of the network sets its
// place is different or shared by chance, so look it up by kind.
const ConnectorSpec kNmp1Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"},
    {HDMI, 0x2000000, 0, "<AUTO>"},
    {Ethernet, 0x3000000, 0, ""}};
// Starts with Ethernet and the USBAudio input, and the outputs follow. There is no optical output.
const ConnectorSpec kNmc1Set[] = {
    {Ethernet, 0x3000000, 0, ""},
    {USBAudio, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"}};
// The NMC1's set with an optical output added at the end, so the first four places agree between
// the two.
const ConnectorSpec kNmc2Set[] = {
    {Ethernet, 0x3000000, 0, ""},
    {USBAudio, 0x1000000, 0, "<AUTO>"},
    {Analogue, 0x2000000, 0, "<AUTO>"},
    {DigitalCoax, 0x2000000, 0, "<AUTO>"},
    {Optical, 0x2000000, 0, "<AUTO>"}};

// A row's position is its identity: ProductRows.h repeats the positions as plain numbers, so
// inserting, removing or moving a row means changing the constants there, including Terminator,
// which is 87, one past row 86. The second column is nullptr where a row has no such text, not an
// empty string. A DAB row takes its sibling's first flag word, adds 0x80000000 and drops 0x800:
// 0x10053800 becomes 0x90053000. Rows with {} carry 0x4000000 in that word, except 74 and 80,
// which are empty without it.
const ProductRowSpec kProducts[] = {
    /*  0 */ {"9TV40", nullptr, 0x6C31000, 0x0, {}, 12, "Orvane Tavin 9TV40 surround controller (firmware 4)", "Tavin", 9},
    /*  1 */ {"9TV60", nullptr, 0x6C31000, 0x80, {}, 12, "Orvane Tavin 9TV60 surround controller (firmware 6)", "Tavin", 9},
    /*  2 */ {"9TV80", nullptr, 0x6C31000, 0x80, {}, 12, "Orvane Tavin 9TV80 surround controller (firmware 8)", "Tavin", 9},
    /*  3 */ {"Bralo", "Bralo", 0x982000, 0x0, kBraloSet, 3, "Orvane Bralo video processor", "", 0},
    /*  4 */ {"LR15", nullptr, 0x10053800, 0x0, kLurvo1Set, 1, "Orvane Lurvo LR15 tuner preamplifier", "Lurvo1", 2},
    /*  5 */ {"LR15 DAB", "LR15D", 0x90053000, 0x0, kLurvo1Set, 1, "Orvane Lurvo LR15 DAB tuner preamplifier", "Lurvo1", 2},
    /*  6 */ {"LR27", "LR27", 0x10053800, 0x0, kLurvo2Set, 1, "Orvane Lurvo LR27 tuner preamplifier", "Lurvo2", 9},
    /*  7 */ {"Mavet", "Mavet", 0x13000, 0x10, kMavet1Set, 0, "Orvane Mavet CD player", "Mavet1", 1},
    /*  8 */ {"CDP10", "CDP", 0x12000, 0x10, kCdp10Set, 0, "Orvane CDP10 CD player", "", 1},
    /*  9 */ {"MVT2", "Mvt2", 0x13000, 0x10, kMavet2Set, 0, "Orvane Mavet MVT2 CD player", "Mavet2", 1},
    /* 10 */ {"VLM4", "Velmr", 0x21010000, 0x0, kVelmarSet, 12, "Orvane Velmar 4-channel power amplifier", "", 0},
    /* 11 */ {"CRN5", "Corrn", 0x21010000, 0x0, kCorrinSet, 12, "Orvane Corrin 5-channel power amplifier", "", 0},
    /* 12 */ {"PLR8", "Pellr", 0x21010000, 0x0, kPellorSet, 12, "Orvane Pellor 8-channel power amplifier", "", 0},
    /* 13 */ {"PA6", nullptr, 0x21010000, 0x0, kPa6Set, 12, "Orvane PA6 6-channel power amplifier", "", 0},
    /* 14 */ {"LR39", nullptr, 0x11053800, 0x0, kLurvo3Set, 1, "Orvane Lurvo LR39 stereo receiver", "Lurvo3", 2},
    /* 15 */ {"DRV2", "Dravk", 0x1010000, 0x0, kDravikSet, 12, "Orvane Dravik digital amplifier", "", 0},
    /* 16 */ {"LR39 DAB", "LR39D", 0x91053000, 0x0, kLurvo3Set, 1, "Orvane Lurvo LR39 DAB stereo receiver", "Lurvo3", 2},
    /* 17 */ {"PA3", nullptr, 0x21010000, 0x0, kPa3Set, 12, "Orvane PA3 3-channel power amplifier", "", 0},
    /* 18 */ {"PA7", nullptr, 0x21010000, 0x0, kPa7Set, 12, "Orvane PA7 7-channel power amplifier", "", 0},
    /* 19 */ {"PA10", "P10", 0x21010000, 0x0, kPa10Set, 12, "Orvane PA10 10-channel power amplifier", "", 0},
    /* 20 */ {"PIR20", "Pirel", 0x4833000, 0x0, {}, 12, "Orvane Pirel PIR20 surround processor", "Hovan", 0},
    /* 21 */ {"TSM20T", nullptr, 0x6831000, 0x0, {}, 12, "Orvane Tesmo TSM20T surround processor", "Hovan", 0},
    /* 22 */ {"TSM25TR", nullptr, 0x6831000, 0x0, {}, 12, "Orvane Tesmo TSM25TR surround processor", "Hovan", 0},
    /* 23 */ {"H2VN22", "H2V22", 0x6831000, 0x0, {}, 12, "Orvane Hovan H2VN22 surround processor", "Hovan", 0},
    /* 24 */ {"HVX30", "HVX", 0x6831000, 0x80, {}, 12, "Orvane Hovan HVX30 surround processor", "Hovan", 0},
    /* 25 */ {"KMR22", "Kemro", 0x30000, 0x0, kKemroSet, 12, "Orvane Kemro KMR22 audio processor", "", 0},
    /* 26 */ {"JLT11", "Jultz", 0x51000, 0x20, kJultzSet, 12, "Orvane Jultz JLT11 audio processor", "Jultz", 0},
    /* 27 */ {"HVN10", nullptr, 0x16833800, 0x0, {}, 1, "Orvane Hovan HVN10 controller", "Hovan", 2},
    /* 28 */ {"HVN11", nullptr, 0x16833800, 0x2, {}, 1, "Orvane Hovan HVN11 controller", "Hovan", 2},
    /* 29 */ {"HVN12", nullptr, 0x16833800, 0x2, {}, 1, "Orvane Hovan HVN12 controller", "Hovan", 2},
    /* 30 */ {"HVN13", nullptr, 0x16833800, 0x2, {}, 1, "Orvane Hovan HVN13 controller", "Hovan", 2},
    /* 31 */ {"HVN14", nullptr, 0x16833800, 0x2, {}, 1, "Orvane Hovan HVN14 controller", "Hovan", 2},
    /* 32 */ {"HVN15", nullptr, 0x16833000, 0x2, {}, 1, "Orvane Hovan HVN15 controller", "Hovan", 2},
    /* 33 */ {"HVN16", nullptr, 0x16833000, 0x2, {}, 1, "Orvane Hovan HVN16 controller", "Hovan", 2},
    /* 34 */ {"HVN17", nullptr, 0x16833000, 0x2, {}, 12, "Orvane Hovan HVN17 controller", "Hovan", 2},
    /* 35 */ {"HVN18", nullptr, 0x6831000, 0x2, {}, 12, "Orvane Hovan HVN18 controller", "Hovan", 2},
    /* 36 */ {"FLV10", nullptr, 0x40033800, 0x0, kFalvo10Set, 8, "Orvane Falvo FLV10 DVD controller", "Falvo", 3},
    /* 37 */ {"FLV10 DAB", "FLV1D", 0xC0033000, 0x0, kFalvo10Set, 8, "Orvane Falvo FLV10 DAB DVD controller", "Falvo", 3},
    /* 38 */ {"FLV20", nullptr, 0x40033800, 0x0, kFalvo20Set, 8, "Orvane Falvo FLV20 DVD controller", "FalvoV2", 3},
    /* 39 */ {"FLV20 DAB", "FLV2D", 0xC0033000, 0x0, kFalvo20Set, 8, "Orvane Falvo FLV20 DAB DVD controller", "FalvoV2", 3},
    /* 40 */ {"FLS30", nullptr, 0x40033800, 0x0, kFls30Set, 8, "Orvane Falvo FLS30 DVD controller", "Falvo2", 3},
    /* 41 */ {"FLS30 DAB", "FLS3D", 0xC0033000, 0x0, kFls30Set, 8, "Orvane Falvo FLS30 DAB DVD controller", "Falvo2", 3},
    /* 42 */ {"IST40", "Istrl", 0x41033800, 0x0, kIstrelSet, 8, "Orvane Istrel IST40 DVD receiver", "Istrel", 3},
    /* 43 */ {"IST40 DAB", "IST4D", 0xC1033000, 0x0, kIstrelSet, 8, "Orvane Istrel IST40 DAB DVD receiver", "Istrel", 3},
    /* 44 */ {"Ombrel", "Ombrl", 0x40033000, 0x0, kOmbrelSet, 8, "Orvane Ombrel DVD transport", "Grelt", 3},
    /* 45 */ {"GRL3", nullptr, 0x40033000, 0x0, kGrelt3Set, 8, "Orvane Grelt GRL3 DVD transport", "Grelt", 3},
    /* 46 */ {"GRL4", nullptr, 0x40033000, 0x0, kGrelt4Set, 8, "Orvane Grelt GRL4 DVD transport", "Grelt", 3},
    /* 47 */ {"WDL1", "WDL", 0x10000, 0x20, kDac1Set, 12, "Orvane Wendal WDL1 digital adapter", "", 0},
    /* 48 */ {"EXT1", "Ext", 0x10000, 0x20, kExt1Set, 12, "Orvane EXT1 Orvane Comms extender", "", 0},
    /* 49 */ {"VSW4", "VSW", 0x10000, 0x0, kVsw4Set, 12, "Orvane VSW4 video switcher", "", 0},
    /* 50 */ {"FMT1", "FMT", 0x12800, 0x10, kFmt1Set, 1, "Orvane FMT1 FM tuner", "", 2},
    /* 51 */ {"CDP20", "CDP2", 0x12000, 0x10, kCdp20Set, 0, "Orvane CDP20 CD player", "", 1},
    /* 52 */ {"CND473", "Cindr", 0x13000, 0x0, kCindroSet, 0, "Orvane Cindro CND473 CD player", "Cindro", 1},
    /* 53 */ {"SPB1", "Patch", 0x10000, 0x0, kSpb1Set, 12, "Orvane SPB1 slave patch box", "", 0},
    /* 54 */ {"Pello", "LDM", 0x12000, 0x0, kLdm1Set, 12, "Orvane Pello Laserdisc AC-3 RF demodulator", "", 0},
    /* 55 */ {"DVP1", "DP1", 0x40012000, 0x0, kDvp1Set, 8, "Orvane DVP1 DVD player", "", 3},
    /* 56 */ {"DVP2", nullptr, 0x40012000, 0x0, kDvp2Set, 8, "Orvane DVP2 DVD player", "", 3},
    /* 57 */ {"DVP3", nullptr, 0x40012000, 0x0, kDvp3Set, 8, "Orvane DVP3 DVD player", "", 3},
    /* 58 */ {"DVP4", nullptr, 0x40012000, 0x0, kDvp4Set, 8, "Orvane DVP4 DVD player", "", 3},
    /* 59 */ {"DVP5", nullptr, 0x40012000, 0x0, kDvp5Set, 8, "Orvane DVP5 DVD player", "", 3},
    /* 60 */ {"DVP6", nullptr, 0x40012000, 0x0, kDvp6Set, 8, "Orvane DVP6 DVD player", "", 3},
    /* 61 */ {"DVP7", nullptr, 0x40012000, 0x0, kDvp7Set, 8, "Orvane DVP7 DVD player", "", 3},
    /* 62 */ {"9KL30", nullptr, 0x44C33000, 0x0, {}, 8, "Orvane Kalvo 9KL30 DVD player", "Kalvo3", 3},
    /* 63 */ {"9KL40", nullptr, 0x44833000, 0x0, {}, 8, "Orvane Kalvo 9KL40 DVD player", "Kalvo4", 3},
    /* 64 */ {"9KL41", nullptr, 0x44833000, 0x0, {}, 8, "Orvane Kalvo 9KL41 DVD player", "Kalvo4", 3},
    /* 65 */ {"9MR10", nullptr, 0x4853000, 0x0, {}, 0, "Orvane Mirta 9MR10 CD player", "Mirta", 1},
    /* 66 */ {"9MR10i", "MR10i", 0x4853000, 0x0, {}, 0, "Orvane Mirta 9MR10i CD player", "Mirta", 1},
    /* 67 */ {"9MR30", nullptr, 0x4853000, 0xC0, {}, 0, "Orvane Mirta 9MR30 CD player", "Mirta", 1},
    /* 68 */ {"9MR50", nullptr, 0x4853000, 0xC0, {}, 0, "Orvane Mirta 9MR50 CD player", "Mirta", 1},
    /* 69 */ {"9MR60", nullptr, 0x4853000, 0xC0, {}, 0, "Orvane Mirta 9MR60 CD player", "Mirta", 1},
    /* 70 */ {"Vexa", "Vexa", 0x4853000, 0x0, {}, 12, "Orvane Vexa digital converter", "Vexa", 0},
    /* 71 */ {"9SV10", nullptr, 0x4853000, 0xC0, {}, 12, "Orvane Sorvek 9SV10 audio core", "Sorvek", 0},
    /* 72 */ {"9SV20", nullptr, 0x4853000, 0xC0, {}, 12, "Orvane Sorvek 9SV20 audio core", "Sorvek", 0},
    /* 73 */ {"9SV30", nullptr, 0x4853000, 0xC0, {}, 12, "Orvane Sorvek 9SV30 audio core", "Sorvek", 0},
    /* 74 */ {"Other...", "User", 0x2000, 0x0, {}, 12, "Non-Orvane source", "", 0},
    /* 75 */ {"MA1", "MA1", 0x1018000, 0x0, kMa1Set, 12, "Orvane MA1 monoblock power amplifier", "", 0},
    /* 76 */ {"PA4", "PA4", 0x21010000, 0x0, kPa4Set, 12, "Orvane PA4 4-channel power amplifier", "", 0},
    /* 77 */ {"PA5", "PA5", 0x21010000, 0x0, kPa5Set, 12, "Orvane PA5 5-channel power amplifier", "", 0},
    /* 78 */ {"PA2", "Amp2", 0x1010000, 0x0, kPa2Set, 12, "Orvane PA2 stereo power amplifier", "", 0},
    /* 79 */ {"SA2", "SAmp2", 0x1010000, 0x0, kSa2Set, 12, "Orvane SA2 stereo power amplifier", "", 0},
    /* 80 */ {"Falvo Tuner", "FTunr", 0x18012800, 0x0, {}, 1, "Falvo internal tuner", "", 2},
    /* 81 */ {"NMP0", "NMP0", 0x2000, 0x28, kNmp0Set, 2, "NMP0 network music player", "", 4},
    /* 82 */ {"NMS1", "NMS1", 0x2000, 0x28, kNms1Set, 2, "Orvane NMS1 network music server", "", 4},
    /* 83 */ {"NMS2", "Srv2", 0x2000, 0x28, kNms2Set, 2, "Orvane NMS2 network music server", "", 4},
    /* 84 */ {"NMP1", "Play1", 0x2000, 0x8, kNmp1Set, 2, "Orvane NMP1 network music player", "", 4},
    /* 85 */ {"NMC1", "Ctl1", 0x2000, 0x8, kNmc1Set, 2, "Orvane NMC1 network music controller", "", 4},
    /* 86 */ {"NMC2", "Ctl2", 0x2000, 0x8, kNmc2Set, 2, "Orvane NMC2 network music controller", "", 4},
};

}  // namespace

// The way out of the unnamed namespace for the whole table. The connector sets are reached through
// the rows, so callers need no access to the arrays themselves. The span is in table order, and a
// ProductRow constant can be used as an index into it.
std::span<const ProductRowSpec> ProductTypeRows()
{
    // The array converts to a span that takes its length from the array type, so a row added to
    // the table is counted without further change. Nothing is copied; the span points at static
    // storage, which lasts as long as the program, and its elements are const.
    return kProducts;
}
