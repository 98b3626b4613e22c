// The maker's card modules, in building order, with their connector sets, and
// the card lists of the card-holding products. Rules name card types through
// the positions in CardRows.h; README's role table lists them.

#include "catalogues/CardRows.h"
#include "catalogues/CatalogueData.h"

namespace {

using namespace ConnectionKind;

// Shared by the three computer card rows, 1 to 3. Both entries are equal, with no label and the
// number -1, so nothing but their position in the set tells one from the other.
const ConnectorSpec kComputerSetSet[] = {
    {Comms, 0x3000000, 0, "", -1, -1, ""},
    {Comms, 0x3000000, 0, "", -1, -1, ""}};
// The Hovan numbers its analogue inputs across the controller: 1 and 2 are the
// tuner card's, 16 the input beside the front panel's.
const ConnectorSpec kHovanAnalogueInSet[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x1000000, 0, "2", 3, -1, ""},
    {Analogue, 0x1000000, 0, "3", 4, -1, ""},
    {Analogue, 0x1000000, 0, "4", 5, -1, ""},
    {Analogue, 0x1000000, 0, "5", 6, -1, ""},
    {Analogue, 0x1000000, 0, "6", 16, -1, ""}};
// The three multichannel digital input cards share the controller's digital
// input numbers: on the first card coax inputs below 13, optical inputs from
// 13 on; the other two number theirs so that the same defaults find them.
const ConnectorSpec kMdi1Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 6, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 7, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 8, -1, ""},
    {Optical, 0x1000000, 0, "1", 13, -1, ""},
    {Optical, 0x1000000, 0, "2", 14, -1, ""},
    {Optical, 0x1000000, 0, "3", 15, -1, ""},
    {Optical, 0x1000000, 0, "4", 16, -1, ""},
    {Optical, 0x1000000, 0, "5", 17, -1, ""},
    {Optical, 0x1000000, 0, "6", 18, -1, ""},
    {Optical, 0x1000000, 0, "7", 19, -1, ""},
    {Optical, 0x1000000, 0, "8", 20, -1, ""},
    {Optical, 0x1000000, 0, "9", 21, -1, ""},
    {Optical, 0x1000000, 0, "10", 22, -1, ""},
    {Optical, 0x1000000, 0, "11", 23, -1, ""},
    {Optical, 0x1000000, 0, "12", 24, -1, ""},
    {Optical, 0x1000000, 0, "13", 25, -1, ""}};
// The second model's card, which stands in for the first card there, carries
// the numbers its default connections name.
const ConnectorSpec kMdi2Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 6, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 7, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 8, -1, ""},
    {DigitalCoax, 0x1000000, 0, "5", 9, -1, ""},
    {Optical, 0x1000000, 0, "1", 13, -1, ""},
    {Optical, 0x1000000, 0, "2", 14, -1, ""},
    {Optical, 0x1000000, 0, "3", 16, -1, ""}};
// The third model's card: its fourth coax input and its Tessaro links carry
// the numbers its "Sat", "DVD" and "Game" defaults name.
const ConnectorSpec kMdi3Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 13, -1, ""},
    {DigitalCoax, 0x1000000, 0, "5", 4, -1, ""},
    {DigitalCoax, 0x1000000, 0, "6", 10, -1, ""},
    {Tessaro, 0x1000000, 0, "1", 16, -1, ""},
    {Tessaro, 0x1000000, 0, "2", 14, -1, ""}};
// A tuner card's own tuner is the controller's input 0 of the card; its RF
// inputs are 1 and 2.
const ConnectorSpec kTuner1Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>", 0, -1, ""},
    {RF, 0x1000000, 0, "<AUTO>", 1, -1, ""},
    {RF, 0x1000000, 0, "<AUTO>", 2, -1, ""}};
// Equal entry for entry to kTuner1Set. Rows 13 and 14 also share card id 3, so code that must know
// which tuner it has needs the row, not the id or the connectors.
const ConnectorSpec kTuner2Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>", 0, -1, ""},
    {RF, 0x1000000, 0, "<AUTO>", 1, -1, ""},
    {RF, 0x1000000, 0, "<AUTO>", 2, -1, ""}};
// The numbers restart with the direction: 0 and 1 occur once under 0x2000000 (Z2 and Z3) and once
// under 0x1000000 (1 and 2). A number alone is ambiguous on this card and has to be read with the
// flags.
const ConnectorSpec kZone1Set[] = {
    {Analogue, 0x2000000, 0, "Z2", 0, -1, ""},
    {Analogue, 0x2000000, 0, "Z3", 1, -1, ""},
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x1000000, 0, "2", 1, -1, ""}};
// Here the labels repeat and the numbers do not: Z2 is analogue 0 and coax 2, Z3 is analogue 1 and
// coax 3. A label needs the connector kind beside it. Row 16 shares card id 20 with the zone card
// above, whose numbers work the other way round.
const ConnectorSpec kZone2Set[] = {
    {Analogue, 0x2000000, 0, "Z2", 0, -1, ""},
    {Analogue, 0x2000000, 0, "Z3", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, "Z2", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, "Z3", 3, -1, ""}};
// One run of numbers, 0 to 5, covers both kinds, so the analogue output labelled 6 is number 5.
// The space that opens a channel name such as " C/Sub" belongs to the label, and a text compared
// with it needs the space too.
const ConnectorSpec kCoaxAnalogueOutSet[] = {
    {DigitalCoax, 0x2000000, 0, " Main L/R", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, " C/Sub", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, " Side L/R", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, " Rear L/R", 3, -1, ""},
    {DigitalCoax, 0x2000000, 0, "5", 4, -1, ""},
    {Analogue, 0x2000000, 0, "6", 5, -1, ""}};
// Numbers 0 to 3 carry the same channel names as on the coax card above. The analogue output
// follows as number 4, labelled 5, where the coax card has another coax output at that number.
const ConnectorSpec kTessaroAnalogueOutSet[] = {
    {Tessaro, 0x2000000, 0, " Main L/R", 0, -1, ""},
    {Tessaro, 0x2000000, 0, " C/Sub", 1, -1, ""},
    {Tessaro, 0x2000000, 0, " Side L/R", 2, -1, ""},
    {Tessaro, 0x2000000, 0, " Rear L/R", 3, -1, ""},
    {Analogue, 0x2000000, 0, "5", 4, -1, ""}};
// The four Tessaro entries of kTessaroAnalogueOutSet without the analogue one, so numbers 0 to 3
// name the same channels on rows 17, 18 and 19. Renumbering one of these sets would break that
// agreement.
const ConnectorSpec kTessaroOutSet[] = {
    {Tessaro, 0x2000000, 0, " Main L/R", 0, -1, ""},
    {Tessaro, 0x2000000, 0, " C/Sub", 1, -1, ""},
    {Tessaro, 0x2000000, 0, " Side L/R", 2, -1, ""},
    {Tessaro, 0x2000000, 0, " Rear L/R", 3, -1, ""}};
// Plain labels, each one more than its number: output 3 is number 2. Unlike the three sets above,
// this one ties no channel name to a number.
const ConnectorSpec kDualDigitalOutSet[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, "4", 3, -1, ""}};
// All three labels are "<AUTO>", so the numbers 0 to 2 are what sets these outputs apart; a search
// by label cannot choose between them.
const ConnectorSpec kThreeOut96Set[] = {
    {Analogue, 0x2000000, 0, "<AUTO>", 0, -1, ""},
    {Analogue, 0x2000000, 0, "<AUTO>", 1, -1, ""},
    {Analogue, 0x2000000, 0, "<AUTO>", 2, -1, ""}};
// As on the card above, the shared "<AUTO>" label leaves the number to identify each output, here
// 0 or 1 on balanced connectors.
const ConnectorSpec kTwoOut96Set[] = {
    {Balanced, 0x2000000, 0, "<AUTO>", 0, -1, ""},
    {Balanced, 0x2000000, 0, "<AUTO>", 1, -1, ""}};
// Each entry stands for a range of two label numbers but has one connector number. Number n is
// labelled 2n+1 to 2n+2, so number 1 reads "3-4".
const ConnectorSpec kHovanAnalogueOutSet[] = {
    {Analogue, 0x2000000, 0, "1-2", 0, -1, ""},
    {Analogue, 0x2000000, 0, "3-4", 1, -1, ""}};
// Row 24 has card id 6, and so has the Hovan's output card in row 23 with its range labels. The id
// alone does not say which of the two sets applies.
const ConnectorSpec kJumper6Set[] = {
    {Analogue, 0x2000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2000000, 0, "2", 1, -1, ""}};
// The same connectors as kJumper6Set. Row 25 has card id 16, which the six-output digital card in
// row 37 also carries, so a lookup by id could end at a card of quite another kind.
const ConnectorSpec kJumper16Set[] = {
    {Analogue, 0x2000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2000000, 0, "2", 1, -1, ""}};
// Numbers and labels match the two unbalanced sets above; the connector kind is what differs. In
// the card rows the last word differs as well, 0x2200 here against 0x12200 for rows 24 and 25.
const ConnectorSpec kJumper26Set[] = {
    {Balanced, 0x2000000, 0, "1", 0, -1, ""},
    {Balanced, 0x2000000, 0, "2", 1, -1, ""}};
// These entries add 0x100000 to the output flags while their group stays -1 with an empty group
// name. On the input cards that bit goes with a real group, so the bit by itself does not prove
// that a connector is grouped.
const ConnectorSpec kLw33Set[] = {
    {Analogue, 0x2100000, 0, "1", 0, -1, ""},
    {Analogue, 0x2100000, 0, "2", 1, -1, ""}};
// Balanced, and without the 0x100000 bit of kLw33Set. Card ids do not follow the printed codes
// here: LW33 has id 43, while LW43, this card, has id 44.
const ConnectorSpec kLw43Set[] = {
    {Balanced, 0x2000000, 0, "1", 0, -1, ""},
    {Balanced, 0x2000000, 0, "2", 1, -1, ""}};
// Nothing here or in row 29 tells which end the jumpers count from. CountsJumpersFromOtherEnd in
// CardDiagramData.cpp picks this card out by its row, so a card that replaces it has to be
// considered there too.
const ConnectorSpec kJumper55Set[] = {
    {Analogue, 0x2000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2000000, 0, "2", 1, -1, ""}};
// The balanced counterpart of kJumper55Set, with the same numbers. Apart from the set, id and
// texts, row 30 repeats the values of row 29, and it too is named in the reversed jumper list of
// CardDiagramData.cpp.
const ConnectorSpec kJumper56Set[] = {
    {Balanced, 0x2000000, 0, "1", 0, -1, ""},
    {Balanced, 0x2000000, 0, "2", 1, -1, ""}};
// Twice the outputs of the other 192 kHz analogue cards, numbered 0 to 3, with the 0x100000 bit on
// each one and no group, as in kLw33Set.
const ConnectorSpec kFourOutSet[] = {
    {Analogue, 0x2100000, 0, "1", 0, -1, ""},
    {Analogue, 0x2100000, 0, "2", 1, -1, ""},
    {Analogue, 0x2100000, 0, "3", 2, -1, ""},
    {Analogue, 0x2100000, 0, "4", 3, -1, ""}};
// Differs from kSingle49bSet only in the 0x100000 bit on both entries. Rows 32 and 33 share card
// id 49 and their other numeric values, so the choice between the two sets rests on the row.
const ConnectorSpec kSingle49Set[] = {
    {Analogue, 0x2100000, 0, "1", 0, -1, ""},
    {Analogue, 0x2100000, 0, "2", 1, -1, ""}};
// The variant without the 0x100000 bit. Merging it with kSingle49Set would change the flags of one
// of the two cards with id 49, and the Mirta lists both of them.
const ConnectorSpec kSingle49bSet[] = {
    {Analogue, 0x2000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2000000, 0, "2", 1, -1, ""}};
// The same entries as kSingle49Set, under card id 58. Row 34 also differs from row 32 in the
// second value after the printed code, 4 instead of 2.
const ConnectorSpec kSingle58Set[] = {
    {Analogue, 0x2100000, 0, "1", 0, -1, ""},
    {Analogue, 0x2100000, 0, "2", 1, -1, ""}};
// Equal to kSingle49bSet in its entries, but row 35 has zeros in two places where row 33 has 3 and
// 1, and a last word without 0x200.
const ConnectorSpec kSingle62Set[] = {
    {Analogue, 0x2000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2000000, 0, "2", 1, -1, ""}};
// Equal to kSingle62Set. Rows 35 and 36 differ only in set, card id and printed code, and have the
// same description, so a message that shows the description alone cannot tell them apart.
const ConnectorSpec kSingle76Set[] = {
    {Analogue, 0x2000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2000000, 0, "2", 1, -1, ""}};
// Coax outputs 1 to 6 as numbers 0 to 5. This is the other card with id 16, and the Tavin lists it
// together with the analogue Jumper16, so a rule for that product cannot rely on the id.
const ConnectorSpec kSixDigitalOutSet[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, "4", 3, -1, ""},
    {DigitalCoax, 0x2000000, 0, "5", 4, -1, ""},
    {DigitalCoax, 0x2000000, 0, "6", 5, -1, ""}};
// Same entries as kSlot11bSet, but a separate card: row 38 has id 45 and row 39 has id 67. Of the
// eight card lists only kTavinV6List names this one.
const ConnectorSpec kSlot11aSet[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, "4", 3, -1, ""}};
// The card of this pair that both later Tavins list. Its connectors equal those of kSlot11aSet, so
// numbers 0 to 3 mean the same outputs when one card takes the other's place.
const ConnectorSpec kSlot11bSet[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, "4", 3, -1, ""}};
// Channel names do not have fixed numbers across cards. Rear L/R is number 2 here, but 3 on the
// coax and analogue card, where 2 is Side L/R. A connection carried from one card to the other by
// number would change its channel.
const ConnectorSpec kTwoSlotDigitalOutSet[] = {
    {DigitalCoax, 0x2000000, 0, " Main L/R", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, " C/Sub", 1, -1, ""},
    {DigitalCoax, 0x2000000, 0, " Rear L/R", 2, -1, ""},
    {DigitalCoax, 0x2000000, 0, "4", 3, -1, ""}};
// The sets named kTwoDigital fall into two directions: 54, 63 and 68 are outputs, both coax, while
// 53, 59 and 70 further down are inputs, one coax and one optical.
const ConnectorSpec kTwoDigital54Set[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""}};
// The same two outputs as kTwoDigital54Set. The Sorvek lists this card and the next one but not
// the 54, and the Mirta lists all three.
const ConnectorSpec kTwoDigital63Set[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""}};
// Rows 41 to 43 differ only in set, card id and printed code. Since the three sets are equal too,
// the id or the row has to carry the distinction.
const ConnectorSpec kTwoDigital68Set[] = {
    {DigitalCoax, 0x2000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "2", 1, -1, ""}};
// The disc input takes number 0, as it does on the two PX cards below, so that number means the
// same on each of the three DVD controller cards.
const ConnectorSpec kDvdController38Set[] = {
    {DigitalCoax, 0x1000000, 0, "Disc", 0, -1, ""}};
// The Comms entry has the number -1 and no label, as on the computer cards. Code that walks this
// set by number has to expect -1 after the disc input's 0.
const ConnectorSpec kPx10Set[] = {
    {DigitalCoax, 0x1000000, 0, "Disc", 0, -1, ""},
    {Comms, 0x3000000, 0, "", -1, -1, ""}};
// Equal to kPx10Set. Rows 49 and 50 also share card id 22, which leaves the row and the printed
// code to tell the two controllers apart, and the Kalvo lists both.
const ConnectorSpec kPx12Set[] = {
    {DigitalCoax, 0x1000000, 0, "Disc", 0, -1, ""},
    {Comms, 0x3000000, 0, "", -1, -1, ""}};
// The same labels and numbers as the Tavin's set below, but with no groups. Rows 52 and 53 share
// both card id 1 and the printed code AI61, so the row decides whether the inputs can be taken as
// multichannel groups.
const ConnectorSpec kAnalogue96MirtaSet[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x1000000, 0, "2", 1, -1, ""},
    {Analogue, 0x1000000, 0, "3", 2, -1, ""},
    {Analogue, 0x1000000, 0, "4", 3, -1, ""},
    {Analogue, 0x1000000, 0, "5", 4, -1, ""},
    {Analogue, 0x1000000, 0, "6", 5, -1, ""}};
// The Tavin's card takes its inputs singly or as two multichannel groups of
// three, the groups numbered 0 and 1.
const ConnectorSpec kAnalogue96TavinSet[] = {
    {Analogue, 0x1100000, 0, "1", 0, 0, "A1"},
    {Analogue, 0x1100000, 0, "2", 1, 0, "A1"},
    {Analogue, 0x1100000, 0, "3", 2, 0, "A1"},
    {Analogue, 0x1100000, 0, "4", 3, 1, "A2"},
    {Analogue, 0x1100000, 0, "5", 4, 1, "A2"},
    {Analogue, 0x1100000, 0, "6", 5, 1, "A2"}};
// Entry for entry the same as kAnalogue96MirtaSet, though row 54 is a card of its own with id 36.
// The slave cards that extend it start their numbers at 0 again, so a number has to be read
// together with the card that holds it.
const ConnectorSpec kSixAnalogueInSet[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x1000000, 0, "2", 1, -1, ""},
    {Analogue, 0x1000000, 0, "3", 2, -1, ""},
    {Analogue, 0x1000000, 0, "4", 3, -1, ""},
    {Analogue, 0x1000000, 0, "5", 4, -1, ""},
    {Analogue, 0x1000000, 0, "6", 5, -1, ""}};
// A single input, number 0. The phono character of the card shows in its description alone; the
// connector kind is the ordinary Analogue.
const ConnectorSpec kPhonoSet[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""}};
// Inputs 1 to 16 hold the numbers 0 to 15, and number 16 is the multichannel group A1. That group
// is one entry here, where the Tavin's card spends three entries on each group, so counting
// entries does not count groups. Row 56 has card id 0, which is distinct from the -1 of rows such
// as the power supply's.
const ConnectorSpec kMultiAnalogue0Set[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x1000000, 0, "2", 1, -1, ""},
    {Analogue, 0x1000000, 0, "3", 2, -1, ""},
    {Analogue, 0x1000000, 0, "4", 3, -1, ""},
    {Analogue, 0x1000000, 0, "5", 4, -1, ""},
    {Analogue, 0x1000000, 0, "6", 5, -1, ""},
    {Analogue, 0x1000000, 0, "7", 6, -1, ""},
    {Analogue, 0x1000000, 0, "8", 7, -1, ""},
    {Analogue, 0x1000000, 0, "9", 8, -1, ""},
    {Analogue, 0x1000000, 0, "10", 9, -1, ""},
    {Analogue, 0x1000000, 0, "11", 10, -1, ""},
    {Analogue, 0x1000000, 0, "12", 11, -1, ""},
    {Analogue, 0x1000000, 0, "13", 12, -1, ""},
    {Analogue, 0x1000000, 0, "14", 13, -1, ""},
    {Analogue, 0x1000000, 0, "15", 14, -1, ""},
    {Analogue, 0x1000000, 0, "16", 15, -1, ""},
    {Analogue, 0x1100000, 0, "<AUTO>", 16, 0, "A1"}};
// The kind changes inside one run of numbers: 0 to 3 are unbalanced, 4 and 5 balanced. Input 5 is
// therefore number 4 and not balanced input 0. Row 57 is also among those whose jumpers
// CardDiagramData.cpp counts from the other end.
const ConnectorSpec kAnalogue4Set[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x1000000, 0, "2", 1, -1, ""},
    {Analogue, 0x1000000, 0, "3", 2, -1, ""},
    {Analogue, 0x1000000, 0, "4", 3, -1, ""},
    {Balanced, 0x1000000, 0, "5", 4, -1, ""},
    {Balanced, 0x1000000, 0, "6", 5, -1, ""}};
// Five inputs, so number 5, which exists on the slave card above, has no connector here. Aside
// from set, id and printed code, row 58 repeats row 57.
const ConnectorSpec kBalanced46Set[] = {
    {Balanced, 0x1000000, 0, "1", 0, -1, ""},
    {Balanced, 0x1000000, 0, "2", 1, -1, ""},
    {Balanced, 0x1000000, 0, "3", 2, -1, ""},
    {Balanced, 0x1000000, 0, "4", 3, -1, ""},
    {Balanced, 0x1000000, 0, "5", 4, -1, ""}};
// Labels and numbers run on across the two kinds: the optical input is labelled 2 and has number
// 1. On the Hovan's digital cards the optical labels start again at 1, so a label is not read the
// same way on both.
const ConnectorSpec kTwoDigital53Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {Optical, 0x1000000, 0, "2", 1, -1, ""}};
// Equal to kTwoDigital53Set, and rows 59 and 60 are both host-A inputs. The Sorvek lists this card
// but not the 53.
const ConnectorSpec kTwoDigital59Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {Optical, 0x1000000, 0, "2", 1, -1, ""}};
// The same connectors again, but row 61 is a host-B input while rows 59 and 60 belong to host A.
// Equal connectors thus do not make these cards interchangeable: the host that each of them needs
// differs.
const ConnectorSpec kTwoDigital70Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {Optical, 0x1000000, 0, "2", 1, -1, ""}};
// Coax takes numbers 0 to 2 and optical 3 to 5, so optical input 4 is number 3. Row 62 ends in the
// same 0x12400 as row 61, yet this card is a host-A input and that one host-B; the last word does
// not tell the hosts apart.
const ConnectorSpec kDigital51Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 2, -1, ""},
    {Optical, 0x1000000, 0, "4", 3, -1, ""},
    {Optical, 0x1000000, 0, "5", 4, -1, ""},
    {Optical, 0x1000000, 0, "6", 5, -1, ""}};
// Coax only, inputs 1 to 4 as numbers 0 to 3. The next two sets use the same four numbers for
// other mixes of coax and optical, so the kind has to be taken from the entry and not from the
// number.
const ConnectorSpec kDigital5Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 3, -1, ""}};
// Two coax inputs, then two optical ones. Number 2 is optical here but coax on the card above,
// which matters when one card replaces the other and keeps its connections by number.
const ConnectorSpec kDigital66Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {Optical, 0x1000000, 0, "3", 2, -1, ""},
    {Optical, 0x1000000, 0, "4", 3, -1, ""}};
// Optical throughout: number 0 is an optical input here and a coax input on the two cards above.
// Row 65 is a host-B input like them.
const ConnectorSpec kDigital65Set[] = {
    {Optical, 0x1000000, 0, "1", 0, -1, ""},
    {Optical, 0x1000000, 0, "2", 1, -1, ""},
    {Optical, 0x1000000, 0, "3", 2, -1, ""},
    {Optical, 0x1000000, 0, "4", 3, -1, ""}};
// Three kinds in one run: coax 0 and 1, AES/EBU 2, optical 3 and 4. This is the only AES/EBU entry
// among the sets. Row 66 has no host mark, unlike the digital input cards in rows 59 to 65, and
// only the Vexa lists it.
const ConnectorSpec kDigital75Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {AesEbu, 0x1000000, 0, "3", 2, -1, ""},
    {Optical, 0x1000000, 0, "4", 3, -1, ""},
    {Optical, 0x1000000, 0, "5", 4, -1, ""}};
// The host cards' multichannel numbers follow their single inputs (from 8 on
// the nine-connector card, from 10 on the ten-connector card); the first is
// the decoder's own, so the socket group takes the next.
const ConnectorSpec kMultiDigital40Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 3, -1, ""},
    {DigitalCoax, 0x1000000, 0, "5", 4, -1, ""},
    {DigitalCoax, 0x1000000, 0, "6", 5, -1, ""},
    {DigitalCoax, 0x1000000, 0, "7", 6, -1, ""},
    {DigitalCoax, 0x1000000, 0, "8", 7, -1, ""},
    {DigitalCoax, 0x1100000, 0, "<AUTO>", 8, 9, "D1"},
    {DigitalCoax, 0x1100000, 0, "<AUTO>", 8, 9, "D1"},
    {DigitalCoax, 0x1100000, 0, "<AUTO>", 8, 9, "D1"}};
// The ten single inputs use the numbers 0 to 9, so the decoder's own is 10 and the group takes 11.
// The three sockets of the group repeat number 10, label and group, and a search for 10 matches
// all three. The group is named D2 because D1 belongs to the nine-connector card, which the Kalvo
// and the first Tavin list beside this one.
const ConnectorSpec kDigital42Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 3, -1, ""},
    {DigitalCoax, 0x1000000, 0, "5", 4, -1, ""},
    {DigitalCoax, 0x1000000, 0, "6", 5, -1, ""},
    {DigitalCoax, 0x1000000, 0, "7", 6, -1, ""},
    {DigitalCoax, 0x1000000, 0, "8", 7, -1, ""},
    {DigitalCoax, 0x1000000, 0, "9", 8, -1, ""},
    {DigitalCoax, 0x1000000, 0, "10", 9, -1, ""},
    {DigitalCoax, 0x1100000, 0, "<AUTO>", 10, 11, "D2"},
    {DigitalCoax, 0x1100000, 0, "<AUTO>", 10, 11, "D2"},
    {DigitalCoax, 0x1100000, 0, "<AUTO>", 10, 11, "D2"}};
// Sixteen coax inputs as numbers 0 to 15, then the optical input labelled 17 as number 16. No
// entry is grouped, in contrast to kMultiAnalogue0Set, where number 16 is the multichannel group.
const ConnectorSpec kDigital69Set[] = {
    {DigitalCoax, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x1000000, 0, "2", 1, -1, ""},
    {DigitalCoax, 0x1000000, 0, "3", 2, -1, ""},
    {DigitalCoax, 0x1000000, 0, "4", 3, -1, ""},
    {DigitalCoax, 0x1000000, 0, "5", 4, -1, ""},
    {DigitalCoax, 0x1000000, 0, "6", 5, -1, ""},
    {DigitalCoax, 0x1000000, 0, "7", 6, -1, ""},
    {DigitalCoax, 0x1000000, 0, "8", 7, -1, ""},
    {DigitalCoax, 0x1000000, 0, "9", 8, -1, ""},
    {DigitalCoax, 0x1000000, 0, "10", 9, -1, ""},
    {DigitalCoax, 0x1000000, 0, "11", 10, -1, ""},
    {DigitalCoax, 0x1000000, 0, "12", 11, -1, ""},
    {DigitalCoax, 0x1000000, 0, "13", 12, -1, ""},
    {DigitalCoax, 0x1000000, 0, "14", 13, -1, ""},
    {DigitalCoax, 0x1000000, 0, "15", 14, -1, ""},
    {DigitalCoax, 0x1000000, 0, "16", 15, -1, ""},
    {Optical, 0x1000000, 0, "17", 16, -1, ""}};
// Each output is labelled "1" because labels count within a kind. The numbers 0 to 2 run across
// the kinds, so a number is enough to find an entry here and a label is not.
const ConnectorSpec kVideoEncoderSet[] = {
    {Composite, 0x2000000, 0, "1", 0, -1, ""},
    {SVideo, 0x2000000, 0, "1", 1, -1, ""},
    {Component, 0x2000000, 0, "1", 2, -1, ""}};
// Component is number 0 on this card but number 2 on the encoder above, and rows 70 and 71 share
// card id 30. A stored output number has no fixed meaning until the row is known.
const ConnectorSpec kProgressiveEncoderSet[] = {
    {Component, 0x2000000, 0, "1", 0, -1, ""},
    {DVI, 0x2000000, 0, "1", 1, -1, ""}};
// The output comes first and takes number 0, so the inputs labelled 1 to 3 have the numbers 1 to
// 3. Label and number are equal here, where on most cards the label is one more. The label "1"
// occurs twice, once for each direction.
const ConnectorSpec kHdmiSet[] = {
    {HDMI, 0x2000000, 0, "1", 0, -1, ""},
    {HDMI, 0x1000000, 0, "1", 1, -1, ""},
    {HDMI, 0x1000000, 0, "2", 2, -1, ""},
    {HDMI, 0x1000000, 0, "3", 3, -1, ""}};
// Labels restart at 1 for each kind while the numbers run from 0 to 15 in blocks of four. The
// number is four times the position of the kind plus the label less one: component 3 is 4 * 2 + 3
// - 1 = 10.
const ConnectorSpec kVideoInputSet[] = {
    {Composite, 0x1000000, 0, "1", 0, -1, ""},
    {Composite, 0x1000000, 0, "2", 1, -1, ""},
    {Composite, 0x1000000, 0, "3", 2, -1, ""},
    {Composite, 0x1000000, 0, "4", 3, -1, ""},
    {SVideo, 0x1000000, 0, "1", 4, -1, ""},
    {SVideo, 0x1000000, 0, "2", 5, -1, ""},
    {SVideo, 0x1000000, 0, "3", 6, -1, ""},
    {SVideo, 0x1000000, 0, "4", 7, -1, ""},
    {Component, 0x1000000, 0, "1", 8, -1, ""},
    {Component, 0x1000000, 0, "2", 9, -1, ""},
    {Component, 0x1000000, 0, "3", 10, -1, ""},
    {Component, 0x1000000, 0, "4", 11, -1, ""},
    {HDMI, 0x1000000, 0, "1", 12, -1, ""},
    {HDMI, 0x1000000, 0, "2", 13, -1, ""},
    {HDMI, 0x1000000, 0, "3", 14, -1, ""},
    {HDMI, 0x1000000, 0, "4", 15, -1, ""}};
// Composite and S-Video inputs each count from 0: a source's video input item
// holds the number for its own kind.
const ConnectorSpec kSwitchCompositeSSet[] = {
    {Composite, 0x1000000, 0, "1", 0, -1, ""},
    {Composite, 0x1000000, 0, "2", 1, -1, ""},
    {Composite, 0x1000000, 0, "3", 2, -1, ""},
    {Composite, 0x1000000, 0, "4", 3, -1, ""},
    {SVideo, 0x1000000, 0, "1", 0, -1, ""},
    {SVideo, 0x1000000, 0, "2", 1, -1, ""},
    {SVideo, 0x1000000, 0, "3", 2, -1, ""},
    {SVideo, 0x1000000, 0, "4", 3, -1, ""},
    {Composite, 0x2000000, 0, "1", 8, -1, ""},
    {Composite, 0x2000000, 0, "Mon", 9, -1, ""},
    {SVideo, 0x2000000, 0, "1", 10, -1, ""},
    {SVideo, 0x2000000, 0, "Mon", 11, -1, ""}};
// One run of numbers covers both directions: inputs 0 to 3, output 4, monitor output 5. The card
// above leaves a gap instead and starts its outputs at 8, so the first output's number differs
// from one switch card to the other.
const ConnectorSpec kSwitchComponentSet[] = {
    {Component, 0x1000000, 0, "1", 0, -1, ""},
    {Component, 0x1000000, 0, "2", 1, -1, ""},
    {Component, 0x1000000, 0, "3", 2, -1, ""},
    {Component, 0x1000000, 0, "4", 3, -1, ""},
    {Component, 0x2000000, 0, "1", 4, -1, ""},
    {Component, 0x2000000, 0, "Mon", 5, -1, ""}};
// The numbering of kSwitchComponentSet with SCART connectors. Rows 77, 78 and 79 share card id 64
// and the same other values, so the row or its set says which kind of connector the card has.
const ConnectorSpec kSwitchScartSet[] = {
    {Scart, 0x1000000, 0, "1", 0, -1, ""},
    {Scart, 0x1000000, 0, "2", 1, -1, ""},
    {Scart, 0x1000000, 0, "3", 2, -1, ""},
    {Scart, 0x1000000, 0, "4", 3, -1, ""},
    {Scart, 0x2000000, 0, "1", 4, -1, ""},
    {Scart, 0x2000000, 0, "Mon", 5, -1, ""}};
// Alone among the five switch cards from row 75 to row 79 this one has no "Mon" output. Its
// numbers end at 4, and code that expects a monitor output at 5 for card id 64 would find none.
const ConnectorSpec kSwitchDviSet[] = {
    {DVI, 0x1000000, 0, "1", 0, -1, ""},
    {DVI, 0x1000000, 0, "2", 1, -1, ""},
    {DVI, 0x1000000, 0, "3", 2, -1, ""},
    {DVI, 0x1000000, 0, "4", 3, -1, ""},
    {DVI, 0x2000000, 0, "1", 4, -1, ""}};
// Numbered like the SCART card, with the monitor output at 5. The Hovan lists this card as well as
// the Kalvo, while the SCART and DVI cards stand in the Kalvo's list alone.
const ConnectorSpec kSwitchHdmiSet[] = {
    {HDMI, 0x1000000, 0, "1", 0, -1, ""},
    {HDMI, 0x1000000, 0, "2", 1, -1, ""},
    {HDMI, 0x1000000, 0, "3", 2, -1, ""},
    {HDMI, 0x1000000, 0, "4", 3, -1, ""},
    {HDMI, 0x2000000, 0, "1", 4, -1, ""},
    {HDMI, 0x2000000, 0, "Mon", 5, -1, ""}};
// Six inputs push the outputs to 6 and 7, where the Kalvo's composite card has four inputs and
// outputs from 8 on. Rows 75, 80 and 81 share card id 48, so output numbers cannot be worked out
// from the id.
const ConnectorSpec kTavinCompositeSet[] = {
    {Composite, 0x1000000, 0, "1", 0, -1, ""},
    {Composite, 0x1000000, 0, "2", 1, -1, ""},
    {Composite, 0x1000000, 0, "3", 2, -1, ""},
    {Composite, 0x1000000, 0, "4", 3, -1, ""},
    {Composite, 0x1000000, 0, "5", 4, -1, ""},
    {Composite, 0x1000000, 0, "6", 5, -1, ""},
    {Composite, 0x2000000, 0, "1", 6, -1, ""},
    {Composite, 0x2000000, 0, "Mon", 7, -1, ""}};
// The same numbers as kTavinCompositeSet for S-Video. Rows 80 and 81 also agree in id and
// description, which leaves the connector kind and the printed code to show which of the two is
// meant.
const ConnectorSpec kTavinSVideoSet[] = {
    {SVideo, 0x1000000, 0, "1", 0, -1, ""},
    {SVideo, 0x1000000, 0, "2", 1, -1, ""},
    {SVideo, 0x1000000, 0, "3", 2, -1, ""},
    {SVideo, 0x1000000, 0, "4", 3, -1, ""},
    {SVideo, 0x1000000, 0, "5", 4, -1, ""},
    {SVideo, 0x1000000, 0, "6", 5, -1, ""},
    {SVideo, 0x2000000, 0, "1", 6, -1, ""},
    {SVideo, 0x2000000, 0, "Mon", 7, -1, ""}};
// Entry for entry equal to kSwitchComponentSet, and rows 76 and 82 share card id 50. The rows
// still differ in their other values, so the Tavin's card cannot simply use row 76.
const ConnectorSpec kTavinComponentSet[] = {
    {Component, 0x1000000, 0, "1", 0, -1, ""},
    {Component, 0x1000000, 0, "2", 1, -1, ""},
    {Component, 0x1000000, 0, "3", 2, -1, ""},
    {Component, 0x1000000, 0, "4", 3, -1, ""},
    {Component, 0x2000000, 0, "1", 4, -1, ""},
    {Component, 0x2000000, 0, "Mon", 5, -1, ""}};
// The output follows the two inputs as number 2. Rows 83 and 84 have -1 in place of a card id,
// unlike the other Tavin video cards, so a lookup by id does not lead to them.
const ConnectorSpec kTavinSdiSet[] = {
    {SDI, 0x1000000, 0, "1", 0, -1, ""},
    {SDI, 0x1000000, 0, "2", 1, -1, ""},
    {SDI, 0x2000000, 0, "1", 2, -1, ""}};
// Outputs alone, both labelled "Mon"; the kind or the number, 0 or 1, tells them apart. The
// composite monitor output is number 0 here but 7 in kTavinCompositeSet.
const ConnectorSpec kTavinMonitorSet[] = {
    {Composite, 0x2000000, 0, "Mon", 0, -1, ""},
    {SVideo, 0x2000000, 0, "Mon", 1, -1, ""}};
// Four equal entries without label or number. Their count is the information they add, and only
// the position in the set can identify one of them.
const ConnectorSpec kSlavePatchSet[] = {
    {Comms, 0x3000000, 0, "", -1, -1, ""},
    {Comms, 0x3000000, 0, "", -1, -1, ""},
    {Comms, 0x3000000, 0, "", -1, -1, ""},
    {Comms, 0x3000000, 0, "", -1, -1, ""}};
// The RF input and the coax output are both labelled "1". The numbers run on across the direction,
// so the output is number 1, not output 0.
const ConnectorSpec kRfDemodulatorSet[] = {
    {RF, 0x1000000, 0, "1", 0, -1, ""},
    {DigitalCoax, 0x2000000, 0, "1", 1, -1, ""}};
// The output is the only connector of all the sets with the 0x200000 bit in its flags, and it is
// labelled "T" where a number would be usual. Copying this entry for an ordinary output would
// bring that bit along.
const ConnectorSpec kTapeSet[] = {
    {Analogue, 0x1000000, 0, "1", 0, -1, ""},
    {Analogue, 0x2200000, 0, "T", 1, -1, ""}};

// The cards that the slotted containers' rules single out by role are marked
// beside their rows. The maker's card ids of these rows are not the ids that
// other tables of cards use for the same roles (id 6 is an output card here,
// id 10 the Hovan's input card, id 12 its multichannel digital input cards),
// so rules test the rows by role, never by card id: the six-connector
// analogue input card is row 54 (id 36), the three slave analogue input cards
// rows 55, 57 and 58, the nine- and ten-connector host cards rows 67 and 68,
// the host-A inputs rows 54, 55, 57 to 60, 62 and 87, the host-B inputs rows
// 53, 61 and 63 to 65 (CardDependencies.cpp).
const CardRowSpec kCards[] = {
    /*  0 */ {{}, -1, "IEC", 1, 4, 0, 0, 0x4000BB, "Power supply"},
    /*  1 */ {kComputerSetSet, -1, "MT70", 1, 2, 0, 0, 0x401020, "Computer card"},
    /*  2 */ {kComputerSetSet, -1, "MT70", 1, 2, 0, 0, 0x401020, "Computer card"},
    /*  3 */ {kComputerSetSet, -1, "MT70", 1, 2, 0, 0, 0x400021, "Computer card"},
    /*  4 */ {{}, 37, "DS37", 1, 3, 1, 1, 0x160, "DSP card"},
    /*  5 */ {{}, 52, "RC52", 8, 3, 1, 1, 0x2140, "DSP card"},
    /*  6 */ {{}, 37, "DS07", 2, 0, 0, 0, 0x0, "DSP card"},
    /*  7 */ {{}, 74, "FC08", 1, 0, 0, 0, 0x400000, "FIFO and clock card"},
    /*  8 */ {{}, 74, "CK74", 1, 0, 0, 0, 0x0, "Clock card"},
    /*  9 */ {kHovanAnalogueInSet, 10, "UA10", 1, 0, 0, 0, 0x0, "Unbalanced analogue input card"},
    /* 10 */ {kMdi1Set, 12, "MD12", 1, 0, 0, 0, 0x0, "Multichannel digital input card"},
    /* 11 */ {kMdi2Set, 12, "MD13", 1, 0, 0, 0, 0x0, "Multichannel digital input card"},
    /* 12 */ {kMdi3Set, 12, "MD14", 1, 0, 0, 0, 0x0, "Multichannel digital input card"},
    /* 13 */ {kTuner1Set, 3, "HT100", 1, 0, 1, 0, 0x0, "Tuner card"},
    /* 14 */ {kTuner2Set, 3, "HT200", 1, 0, 0, 0, 0x0, "Tuner card"},
    /* 15 */ {kZone1Set, 20, "ZN20", 1, 0, 0, 0, 0x0, "Zone card"},
    /* 16 */ {kZone2Set, 20, "ZN21", 1, 0, 0, 0, 0x0, "Zone card"},
    /* 17 */ {kCoaxAnalogueOutSet, 23, "DA23", 2, 0, 0, 0, 0x0, "Digital coax and analogue output card"},
    /* 18 */ {kTessaroAnalogueOutSet, 24, "TA24", 2, 0, 0, 0, 0x0, "Digital (Tessaro) and analogue output card"},
    /* 19 */ {kTessaroOutSet, 25, "TS25", 2, 0, 0, 0, 0x0, "Digital (Tessaro) output card"},
    /* 20 */ {kDualDigitalOutSet, 35, "DO35", 2, 0, 0, 0, 0x0, "Digital output card"},
    /* 21 */ {kThreeOut96Set, 17, "AO17", 4, 2, 2, 0, 0x12200, "96kHz analogue output card"},
    /* 22 */ {kTwoOut96Set, 19, "AO19", 4, 0, 0, 0, 0x2400, "96kHz analogue output card"},
    /* 23 */ {kHovanAnalogueOutSet, 6, "UO09", 2, 0, 0, 0, 0x0, "Unbalanced analogue output card"},
    /* 24 */ {kJumper6Set, 6, "AO06", 8, 2, 3, 0, 0x12200, "48kHz unbalanced analogue output card"},
    /* 25 */ {kJumper16Set, 16, "AO16", 8, 2, 3, 0, 0x12200, "96kHz unbalanced analogue output card"},
    /* 26 */ {kJumper26Set, 26, "AB26", 8, 2, 3, 0, 0x2200, "96kHz balanced analogue output card"},
    /* 27 */ {kLw33Set, 43, "LW33", 8, 2, 3, 1, 0x212200, "192kHz unbalanced analogue output card"},
    /* 28 */ {kLw43Set, 44, "LW43", 8, 2, 3, 1, 0x202200, "192kHz balanced analogue output card"},
    /* 29 */ {kJumper55Set, 55, "AU55", 8, 2, 3, 0, 0x212200, "192kHz unbalanced analogue output card"},
    /* 30 */ {kJumper56Set, 56, "AB56", 8, 2, 3, 0, 0x212200, "192kHz balanced analogue output card"},
    /* 31 */ {kFourOutSet, 57, "LW44", 4, 4, 3, 1, 0x202200, "192kHz unbalanced analogue output card"},
    /* 32 */ {kSingle49Set, 49, "AS49", 1, 2, 3, 1, 0x200200, "192kHz analogue output card"},
    /* 33 */ {kSingle49bSet, 49, "AT49", 1, 2, 3, 1, 0x200200, "192kHz analogue output card"},
    /* 34 */ {kSingle58Set, 58, "LW54", 1, 4, 3, 1, 0x200200, "192kHz analogue output card"},
    /* 35 */ {kSingle62Set, 62, "AS62", 1, 2, 0, 0, 0x200000, "192kHz analogue output card"},
    /* 36 */ {kSingle76Set, 76, "AS76", 1, 2, 0, 0, 0x200000, "192kHz analogue output card"},
    /* 37 */ {kSixDigitalOutSet, 16, "DO16", 4, 2, 2, 0, 0x2000, "Digital output card"},
    /* 38 */ {kSlot11aSet, 45, "DO45", 1, 2, 2, 2, 0xB, "Digital output card"},
    /* 39 */ {kSlot11bSet, 67, "DO67", 1, 2, 2, 2, 0xB, "Digital output card"},
    /* 40 */ {kTwoSlotDigitalOutSet, 47, "DO47", 1, 2, 2, 0, 0x0, "Digital output card"},
    /* 41 */ {kTwoDigital54Set, 54, "DO54", 1, 2, 0, 0, 0x0, "Digital output card"},
    /* 42 */ {kTwoDigital63Set, 63, "DO63", 1, 2, 0, 0, 0x0, "Digital output card"},
    /* 43 */ {kTwoDigital68Set, 68, "DO68", 1, 2, 0, 0, 0x0, "Digital output card"},
    /* 44 */ {kDvdController38Set, 38, "DC38", 1, 2, 0, 0, 0x0, "DVD controller card"},
    /* 45 */ {{}, 39, "DD39", 1, 2, 0, 0, 0x2F, "DVD decoder card"},
    /* 46 */ {{}, 41, "DK41", 1, 0, 0, 0, 0x2F, "Decoder card"},
    /* 47 */ {{}, 60, "CT60", 1, 0, 0, 0, 0x0, "Controller card"},
    /* 48 */ {{}, 61, "DK61", 1, 0, 0, 0, 0x2F, "Decoder card"},
    /* 49 */ {kPx10Set, 22, "PX10", 1, 2, 0, 0, 0x19, "DVD controller card"},
    /* 50 */ {kPx12Set, 22, "PX12", 1, 2, 0, 0, 0x19, "DVD controller card"},
    /* 51 */ {{}, 39, "ZQX12", 1, 2, 0, 0, 0x2F, "ZQX decoder card"},
    /* 52 */ {kAnalogue96MirtaSet, 1, "AI61", 1, 3, 4, 1, 0x800, "Analogue input card (96k int.)"},
    /* 53 */ {kAnalogue96TavinSet, 1, "AI61", 1, 3, 4, 1, 0x800, "Multichannel analogue input card (96k int.)"},  // host-B input: the multichannel analogue input card (96k int.)
    /* 54 */ {kSixAnalogueInSet, 36, "AI36", 2, 3, 4, 1, 0x800, "Analogue input card"},  // the six-connector analogue input card the slave cards extend; host-A input
    /* 55 */ {kPhonoSet, 11, "PH11", 2, 2, 4, 0, 0x800, "Phono slave analogue input card"},  // slave analogue input: the phono card; host-A input
    /* 56 */ {kMultiAnalogue0Set, 0, "MA00", 2, 3, 4, 1, 0x800, "Multichannel analogue input card"},
    /* 57 */ {kAnalogue4Set, 4, "AI04", 8, 2, 4, 1, 0x12800, "Analogue input card"},  // slave analogue input: the unbalanced three-connector card; host-A input
    /* 58 */ {kBalanced46Set, 46, "BA46", 8, 2, 4, 1, 0x12800, "Analogue input card"},  // slave analogue input: the balanced card; host-A input
    /* 59 */ {kTwoDigital53Set, 53, "DI53", 8, 2, 1, 0, 0x12500, "2-channel digital input card"},  // host-A digital input
    /* 60 */ {kTwoDigital59Set, 59, "DI59", 8, 2, 1, 0, 0x12500, "2-channel digital input card"},  // host-A digital input
    /* 61 */ {kTwoDigital70Set, 70, "DI70", 8, 2, 1, 0, 0x12400, "2-channel digital input card"},  // host-B digital input
    /* 62 */ {kDigital51Set, 51, "DI51", 8, 2, 1, 0, 0x12400, "Digital input card"},  // host-A digital input
    /* 63 */ {kDigital5Set, 5, "DI05", 2, 2, 1, 0, 0x2500, "Digital input card"},  // host-B digital input
    /* 64 */ {kDigital66Set, 66, "DI66", 4, 2, 1, 0, 0x0, "Digital input card"},  // host-B digital input
    /* 65 */ {kDigital65Set, 65, "DI65", 4, 2, 1, 0, 0x400, "Digital input card"},  // host-B digital input
    /* 66 */ {kDigital75Set, 75, "DI75", 1, 0, 0, 0, 0x0, "Digital input card"},
    /* 67 */ {kMultiDigital40Set, 40, "MD40", 8, 3, 1, 0, 0x12500, "Multichannel digital input card"},  // the nine-connector multichannel digital input (host) card
    /* 68 */ {kDigital42Set, 42, "DI42", 8, 3, 1, 2, 0x12500, "Digital input card"},  // the ten-connector multichannel digital input (host) card
    /* 69 */ {kDigital69Set, 69, "DI69", 16, 3, 1, 0, 0x2400, "Digital input card"},
    /* 70 */ {kVideoEncoderSet, 30, "VE80", 1, 3, 0, 0, 0x20020, "Video encoder card"},
    /* 71 */ {kProgressiveEncoderSet, 30, "VP81", 1, 3, 0, 0, 0x20020, "Progressive video encoder card"},
    /* 72 */ {kHdmiSet, 32, "RZ52", 1, 3, 0, 0, 0x20020, "HDMI card"},
    /* 73 */ {kVideoInputSet, 34, "RZ40", 1, 4, 0, 0, 0x20000, "Video input and A-to-D card"},
    /* 74 */ {{}, -1, "VT82", 1, 3, 0, 0, 0x20011, "Video terminator card"},
    /* 75 */ {kSwitchCompositeSSet, 48, "VS01", 1, 3, 0, 0, 0x20020, "Video switch card (composite and S-Video)"},
    /* 76 */ {kSwitchComponentSet, 50, "VS02", 1, 3, 0, 0, 0x20020, "Video switch card (component video)"},
    /* 77 */ {kSwitchScartSet, 64, "VS03", 1, 3, 0, 0, 0x20000, "Video switch card (SCART)"},
    /* 78 */ {kSwitchDviSet, 64, "VS04", 1, 3, 0, 0, 0x20000, "Video switch card (DVI)"},
    /* 79 */ {kSwitchHdmiSet, 64, "VS05", 1, 3, 0, 0, 0x20000, "Video switch card (HDMI)"},
    /* 80 */ {kTavinCompositeSet, 48, "VS11", 1, 3, 5, 1, 0x0, "Video switch card (composite and S-Video)"},
    /* 81 */ {kTavinSVideoSet, 48, "VS12", 1, 3, 5, 1, 0x0, "Video switch card (composite and S-Video)"},
    /* 82 */ {kTavinComponentSet, 50, "VS13", 1, 3, 6, 1, 0x0, "Video switch card (component video)"},
    /* 83 */ {kTavinSdiSet, -1, "VS14", 1, 3, 6, 1, 0x20020, "Video switch card (component video)"},
    /* 84 */ {kTavinMonitorSet, -1, "VS15", 1, 3, 7, 1, 0x0, "Video monitor card"},
    /* 85 */ {kSlavePatchSet, -1, "RQ50", 2, 1, 1, 0, 0x80000D, "Slave patch card"},
    /* 86 */ {{}, -1, "DX18", 1, 1, 1, 0, 0x10D, "Decrypting card"},  // the 96kHz decrypting card, which also hosts the host-A inputs
    /* 87 */ {kRfDemodulatorSet, 15, "RF15", 1, 3, 1, 1, 0x0, "RF demodulator card"},  // host-A input
    /* 88 */ {kTapeSet, 29, "TP29", 1, 1, 1, 1, 0x0, "Tape card"},
};

// The card lists hold row positions in kCards, not card ids. Both are plain ints, so a wrong one
// compiles: 6 as a position is the DSP card DS07, while card id 6 belongs to the output cards in
// rows 23 and 24. This is the only list without the power supply.
const int kHovanList[] = {
    CardRow::ComputerHovan,
    CardRow::DspHovan,
    CardRow::Dsp52,
    CardRow::FifoClock,
    CardRow::HovanAnalogueIn,
    CardRow::Mdi1,
    CardRow::Mdi2,
    CardRow::Mdi3,
    CardRow::ThreeOut96,
    CardRow::TwoOut96,
    CardRow::HovanAnalogueOut,
    CardRow::TessaroOut,
    CardRow::DualDigitalOut,
    CardRow::CoaxAnalogueOut,
    CardRow::TessaroAnalogueOut,
    CardRow::SwitchCompositeS,
    CardRow::SwitchComponent,
    CardRow::SwitchHdmi,
    CardRow::Tuner1,
    CardRow::Tuner2,
    CardRow::Zone1,
    CardRow::Zone2,
    CardRow::SwitchCompositeS};
// The four cards with an LW code, Lw33, Lw43, FourOut and Single58, occur in this list and in no
// other. Its computer card, ComputerKalvo, also serves the Sorvek, the Mirta and the Vexa, so a
// change to that row reaches four products.
const int kKalvoList[] = {
    CardRow::Jumper26,
    CardRow::Analogue4,
    CardRow::Jumper6,
    CardRow::Jumper16,
    CardRow::ThreeOut96,
    CardRow::Single49,
    CardRow::Balanced46,
    CardRow::DvdDecoder,
    CardRow::Digital42,
    CardRow::Digital69,
    CardRow::TwoSlotDigitalOut,
    CardRow::Decrypting,
    CardRow::Power,
    CardRow::Lw33,
    CardRow::Lw43,
    CardRow::FourOut,
    CardRow::Single58,
    CardRow::MultiAnalogue0,
    CardRow::MultiDigital40,
    CardRow::ComputerKalvo,
    CardRow::Px10,
    CardRow::Px12,
    CardRow::SlavePatch,
    CardRow::VideoInput,
    CardRow::Hdmi,
    CardRow::VideoEncoder,
    CardRow::ProgressiveEncoder,
    CardRow::SwitchCompositeS,
    CardRow::SwitchComponent,
    CardRow::SwitchScart,
    CardRow::SwitchDvi,
    CardRow::SwitchHdmi,
    CardRow::VideoTerminator,
    CardRow::Zqx};
// Each card here is also in kMirtaList, which adds further ones such as SixAnalogueIn, Phono and
// the decoder cards. A card added here alone would end that relation.
const int kSorvekList[] = {
    CardRow::Analogue96Mirta,
    CardRow::Single62,
    CardRow::Single49b,
    CardRow::Digital5,
    CardRow::TwoDigital59,
    CardRow::Digital65,
    CardRow::Digital66,
    CardRow::TwoDigital70,
    CardRow::TwoDigital63,
    CardRow::TwoDigital68,
    CardRow::Power,
    CardRow::ComputerKalvo};
// Single49 and Single49b both appear although they share card id 49, so an id read from elsewhere
// does not settle which entry of this list it means. Phono stands beside SixAnalogueIn, the card
// that it extends.
const int kMirtaList[] = {
    CardRow::SixAnalogueIn,
    CardRow::Analogue96Mirta,
    CardRow::Single49,
    CardRow::Single62,
    CardRow::Single49b,
    CardRow::Controller60,
    CardRow::DvdController38,
    CardRow::DvdDecoder,
    CardRow::Digital5,
    CardRow::Digital51,
    CardRow::TwoDigital53,
    CardRow::TwoDigital59,
    CardRow::Digital65,
    CardRow::Digital66,
    CardRow::TwoDigital70,
    CardRow::Decoder41,
    CardRow::Decoder61,
    CardRow::TwoDigital54,
    CardRow::TwoDigital63,
    CardRow::TwoDigital68,
    CardRow::Power,
    CardRow::ComputerKalvo,
    CardRow::Phono};
// Clock74 shares card id 74 with the FifoClock card of the Hovan's list, so the two products name
// different rows for one id. Single76, Clock74 and Digital75 occur in this list only.
const int kVexaList[] = {
    CardRow::Single76,
    CardRow::Clock74,
    CardRow::Digital5,
    CardRow::TwoDigital70,
    CardRow::Digital75,
    CardRow::Power,
    CardRow::ComputerKalvo};
// Holds every card marked as a host-A input, together with both host cards and the decrypting card
// that can host them. Of the host-B inputs it has just Analogue96Tavin. Jumper16 and SixDigitalOut
// share card id 16, one of the cases for which rules test the row.
const int kTavinList[] = {
    CardRow::Jumper26,
    CardRow::Analogue4,
    CardRow::SixAnalogueIn,
    CardRow::Analogue96Tavin,
    CardRow::Jumper6,
    CardRow::Jumper16,
    CardRow::ThreeOut96,
    CardRow::Balanced46,
    CardRow::Digital42,
    CardRow::Digital51,
    CardRow::TwoDigital53,
    CardRow::TwoDigital59,
    CardRow::SixDigitalOut,
    CardRow::Dsp37,
    CardRow::Decrypting,
    CardRow::Power,
    CardRow::MultiAnalogue0,
    CardRow::MultiDigital40,
    CardRow::ComputerTavin,
    CardRow::Phono,
    CardRow::Dsp52,
    CardRow::RfDemodulator,
    CardRow::SlavePatch,
    CardRow::Tape,
    CardRow::TavinComposite,
    CardRow::TavinSVideo,
    CardRow::TavinComponent,
    CardRow::TavinSdi,
    CardRow::TavinMonitor};
// The later Tavins list the ten-connector host card that their input cards
// bring with them, so that a document or a fetch names no card they refuse.
const int kTavinV6List[] = {
    CardRow::Jumper56,
    CardRow::Analogue96Tavin,
    CardRow::Jumper55,
    CardRow::Digital5,
    CardRow::Digital42,
    CardRow::Digital51,
    CardRow::TwoDigital53,
    CardRow::TwoDigital59,
    CardRow::Digital65,
    CardRow::Digital66,
    CardRow::TwoDigital70,
    CardRow::Slot11a,
    CardRow::Slot11b,
    CardRow::Dsp37,
    CardRow::Power,
    CardRow::ComputerTavin,
    CardRow::Dsp52};
// The same cards in the same order as kTavinV6List, less Slot11a. The ten-connector host card,
// Digital42, is kept here for the reason given there, so a change to the shared cards concerns
// both lists.
const int kTavinV8List[] = {
    CardRow::Jumper56,
    CardRow::Analogue96Tavin,
    CardRow::Jumper55,
    CardRow::Digital5,
    CardRow::Digital42,
    CardRow::Digital51,
    CardRow::TwoDigital53,
    CardRow::TwoDigital59,
    CardRow::Digital65,
    CardRow::Digital66,
    CardRow::TwoDigital70,
    CardRow::Slot11b,
    CardRow::Dsp37,
    CardRow::Power,
    CardRow::ComputerTavin,
    CardRow::Dsp52};

}  // namespace

// Gives the builder of the catalogues the whole table; a card's index in the span is the position
// by which CardRows.h and the lists know it. A row put in the middle would shift all later
// positions, and with them the list entries, the role rules and the row numbers in the comments.
std::span<const CardRowSpec> CardTypeRows()
{
    // The span takes its length from the array, so a new row needs no count changed here. The
    // array has static storage, and the view stays valid for the whole run.
    return kCards;
}

// Returns one product's cards as row positions, to be looked up in the span from CardTypeRows. The
// span only refers to the list, which lives as long as the program, so nothing has to be freed or
// copied.
std::span<const int> CardListEntries(int list)
{
    // The order here defines the list numbers: 0 is the Hovan, 5 the first Tavin, 7 the last one.
    // A new list belongs at the end, since one put in between would hand later numbers another
    // product's cards.
    static const std::span<const int> lists[] = {kHovanList, kKalvoList,  kSorvekList,  kMirtaList,
                                                 kVexaList,  kTavinList, kTavinV6List, kTavinV8List};
    // The index is used as it comes, so the caller has to pass a number from 0 to 7; a product
    // without a card list must be sorted out before the call.
    return lists[list];
}
