// Which loudspeaker channels each output of a jumpered card feeds, and the
// names some cards give their outputs, by card type and jumper setting.

#include "catalogues/Roles.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <initializer_list>

namespace CardChannels {

// The low word holds the full-range loudspeakers by position and the high word the subwoofers, so
// Words(0x1, 0x1) sets bits 0 and 32. The high word is widened before the shift because a 32-bit
// value can't be shifted by 32.
constexpr std::uint64_t Words(std::uint32_t low, std::uint32_t high)
{
    return low | (std::uint64_t(high) << 32);
}

// Each set bit is a position: 0x82 is positions 1 and 7, 0x28 is 3 and 5, 0x44 is 2 and 6, 0x300
// is 8 and 9.
constexpr std::uint64_t kFronts = Words(0x82, 0);
constexpr std::uint64_t kRears = Words(0x28, 0);
constexpr std::uint64_t kSides = Words(0x44, 0);
constexpr std::uint64_t kHeights = Words(0x300, 0);
constexpr std::uint64_t kCentreSub = Words(0x1, 0x1);
// The high word 0x54 adds the subwoofers at positions 2, 4 and 6, which are bits 34, 36 and 38 of
// the whole mask.
constexpr std::uint64_t kSidesAndSubs = Words(0x44, 0x54);
constexpr std::uint64_t kRearsAndSubs = Words(0x28, 0x54);
constexpr std::uint64_t kSubsOnly = Words(0, 0x54);
// Leaves out only the full-range bits 8 and 9; the subwoofer bits of all ten positions are set.
constexpr std::uint64_t kAllButHeights = Words(0xFF, 0x3FF);
constexpr std::uint64_t kNone = 0;

struct JumperOutput {
    // Replaces the connection's whole mask, so kNone clears an output.
    std::uint64_t mask;
    // Null keeps the name the connection already has.
    const char* name = nullptr;
};

// Gives the card's connections the outputs in order; a connection past the
// list keeps its cleared mask.
void AssignOutputs(CConnections& connections, std::initializer_list<JumperOutput> outputs)
{
    auto output = outputs.begin();
    // Stops at the shorter of the two lists, so a card with fewer connections than the table has
    // outputs is fine.
    for (std::size_t i = 0; i < connections.size() && output != outputs.end(); ++i, ++output) {
        connections[i]->SetChannelMask(output->mask);
        if (output->name)
            connections[i]->SetName(output->name);
    }
}

bool IsOneOf(const CCardType* type, std::initializer_list<const CCardType*> roles)
{
    return std::find(roles.begin(), roles.end(), type) != roles.end();
}

// The jumpered analogue output cards: (first, second) output per setting, in
// a Tavin and elsewhere.
struct JumperedRow {
    std::uint64_t tavin[2];
    std::uint64_t other[2];
};
// The row index is the jumper setting. At setting 1 the first output feeds the sides and
// subwoofers in a Tavin but the centre and its subwoofer elsewhere, while the second feeds the
// rears in both.
constexpr JumperedRow kJumpered[8] = {
    {{kFronts, kCentreSub}, {kFronts, kFronts}},
    {{kSidesAndSubs, kRears}, {kCentreSub, kRears}},
    {{kCentreSub, kRears}, {kNone, kNone}},
    {{kFronts, kSidesAndSubs}, {kNone, kNone}},
    {{kFronts, kRears}, {kNone, kNone}},
    {{kCentreSub, kSidesAndSubs}, {kCentreSub, kSidesAndSubs}},
    {{kHeights, kNone}, {kNone, kNone}},
    {{kNone, kNone}, {kNone, kNone}},
};

}  // namespace CardChannels

using namespace CardChannels;

// The result isn't the same as "some output feeds something": a jumpered type returns true even
// for a row of empty masks, and the TwoDigital types return false although their masks are set.
bool CCard::AssignJumperOutputs(int setting)
{
    using namespace CardRoles;
    CConnections& outputs = connections;
    if (type == ThreeOut96()) {
        if (setting == 0)
            AssignOutputs(outputs, {{kFronts, "A Main"}, {kRears, "A Rear"}, {kCentreSub, "A C/Sub"}});
        else if (setting == 1)
            AssignOutputs(outputs, {{kSides, "A Side"}, {kRearsAndSubs, "A Rear"}, {kSubsOnly, "A A/B"}});
        return setting <= 1;
    }
    if (type == TwoOut96()) {
        if (setting == 0)
            AssignOutputs(outputs, {{kFronts, "X Main"}, {kCentreSub, "X C/Sub"}});
        else if (setting == 1)
            AssignOutputs(outputs, {{kRears, "X Rear"}, {kSidesAndSubs, "X Side"}});
        return setting <= 1;
    }
    if (type == SixDigitalOut()) {
        // The setting plays no part for this type or the next three: their outputs are fixed.
        AssignOutputs(outputs, {{kFronts}, {kCentreSub}, {kSides}, {kRears}, {kSubsOnly}, {kNone}});
        return true;
    }
    if (type == CoaxAnalogueOut()) {
        AssignOutputs(outputs, {{kFronts}, {kCentreSub}, {kSides}, {kRears}, {kSubsOnly}, {kAllButHeights}});
        return true;
    }
    if (type == TessaroAnalogueOut()) {
        AssignOutputs(outputs, {{kFronts}, {kCentreSub}, {kSidesAndSubs}, {kRears}, {kAllButHeights}});
        return true;
    }
    if (type == TessaroOut()) {
        AssignOutputs(outputs, {{kFronts}, {kCentreSub}, {kSidesAndSubs}, {kRears}});
        return true;
    }
    if (IsOneOf(type, {DualDigitalOut(), Slot11a(), Slot11b(), TwoSlotDigitalOut()})) {
        // TwoSlotDigitalOut has its rears on the third output and nothing on the fourth; the other
        // three types put sides and subwoofers third and rears fourth.
        const std::uint64_t third = type == TwoSlotDigitalOut() ? kRears : kSidesAndSubs;
        const std::uint64_t fourth = type == TwoSlotDigitalOut() ? kNone : kRears;
        if (setting == 0)
            AssignOutputs(outputs, {{kFronts}, {kCentreSub}, {third}, {fourth}});
        else if (setting == 1)
            AssignOutputs(outputs, {{kHeights}, {kNone}, {kNone}, {kNone}});
        return setting <= 1;
    }
    if (type == FourOut()) {
        // The second pair of outputs repeats the first pair at either setting.
        if (setting == 0)
            AssignOutputs(outputs, {{kFronts}, {kCentreSub}, {kFronts}, {kCentreSub}});
        else if (setting == 1)
            AssignOutputs(outputs, {{kCentreSub}, {kRears}, {kCentreSub}, {kRears}});
        return setting <= 1;
    }
    if (IsOneOf(type, {Single49(), Single49b(), Single58(), Single62(), Single76()})) {
        // Both outputs carry the rears when the container holds an Lw43 or FourOut card, else the
        // fronts. The answer depends on the other cards, so it can change when one of those is
        // added or removed.
        const std::uint64_t both = ContainerHolds(Lw43()) || ContainerHolds(FourOut()) ? kRears : kFronts;
        AssignOutputs(outputs, {{both}, {both}});
        return true;
    }
    if (IsOneOf(type, {TwoDigital54(), TwoDigital63(), TwoDigital68()})) {
        AssignOutputs(outputs, {{kFronts}, {kFronts}});
        return false;
    }
    if (IsOneOf(type, {Jumper6(), Jumper16(), Lw33(), Jumper55(), Jumper26(), Lw43(), Jumper56()})) {
        // The setting indexes the table directly, so it must be 0 to 7 for these types.
        const JumperedRow& row = kJumpered[setting];
        const std::uint64_t* masks = InTavin() ? row.tavin : row.other;
        AssignOutputs(outputs, {{masks[0]}, {masks[1]}});
        return true;
    }
    return false;
}
