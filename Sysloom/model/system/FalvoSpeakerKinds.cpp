/*
 * Translates between the loudspeakers placed and the values a controller's settings hold for their
 * kind, and finds those that would change kind on the way. AnalogueOut and GroupValue turn a
 * layout into values, AnalogueWanted turns values back into a kind, and NotKept runs them in that
 * order and collects the differences. InsertionRefusal compares that result before and after a
 * trial insertion, and NotKeptText words it for the user. Layouts are plain copies, so nothing
 * here changes a loudspeaker or a setting.
 */
#include "model/system/FalvoSpeakerKinds.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerType.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace FalvoKinds {
namespace {

using Position = CSpeakerType::SpeakerPosition;

// Compares only the first characters of the two codes, so variants that differ later in the code
// count as the same model. A null row matches no controller; the controller itself must have a
// product type.
bool CodeBegins(const CProduct& controller, const CProductType* row, std::size_t length)
{
    return row && std::strncmp(controller.GetProductType()->GetCode(), row->GetCode(), length) == 0;
}

// The models whose output groups say analogue or DSP, and those whose groups
// say only whether a main loudspeaker is treated.
bool GroupsNameTheKind(const CProduct& controller)
{
    return CodeBegins(controller, ProductRoles::FirstFalvoVariant(), 4) ||
           CodeBegins(controller, ProductRoles::FalvoModel2(), 3);
}

bool GroupsNameTreatmentOnly(const CProduct& controller)
{
    return CodeBegins(controller, ProductRoles::SecondFalvoVariant(), 4) ||
           CodeBegins(controller, ProductRoles::Istrel(), 3);
}

// Whether the groups alone say which loudspeakers it drives and of what kind;
// else its analogue outputs say which of them are analogue.
bool GroupsAloneNameLoudspeakers(const CProduct& controller)
{
    // The Istrel's groups carry no kind, yet they suffice: AnalogueWanted takes every loudspeaker
    // they call for as analogue.
    return GroupsNameTheKind(controller) || controller.IsIstrel();
}

// What each value of the FLV20's "Audio\Analogue Out" gives back: which of
// its loudspeakers are analogue. Products stored by earlier versions hold
// these values as they read them; any other value makes every place DSP.
enum class AnalogueAt { NoPlace, EveryPlace, FrontPair, RearPair };
struct AnalogueOutReading {
    int value;
    AnalogueAt analogue;
};
// 1, 2 and 3 read back alike, which leaves AnalogueOut free to choose among them without changing
// any kind.
constexpr std::array<AnalogueOutReading, 6> kAnalogueOutReadings = {{
    {0, AnalogueAt::NoPlace},
    {1, AnalogueAt::EveryPlace},
    {2, AnalogueAt::EveryPlace},
    {3, AnalogueAt::EveryPlace},
    {4, AnalogueAt::FrontPair},
    {5, AnalogueAt::RearPair},
}};

// A subwoofer is analogue only under EveryPlace. With value 4 the front left loudspeaker is
// analogue, while the centre and its subwoofer are DSP.
bool MakesAnalogue(int analogueOut, int position, bool subwoofer)
{
    const auto reading = std::find_if(kAnalogueOutReadings.begin(), kAnalogueOutReadings.end(),
                                      [analogueOut](const AnalogueOutReading& each) { return each.value == analogueOut; });
    switch (reading == kAnalogueOutReadings.end() ? AnalogueAt::NoPlace : reading->analogue) {
    case AnalogueAt::EveryPlace:
        return true;
    case AnalogueAt::FrontPair:
        return !subwoofer && (position == Position::FrontLeft || position == Position::FrontRight);
    case AnalogueAt::RearPair:
        return !subwoofer && (position == Position::RearLeft || position == Position::RearRight);
    case AnalogueAt::NoPlace:
        break;
    }
    return false;
}

// One place that differs is enough to fail. An empty layout reads back from any value.
bool ReadsBackAs(int analogueOut, const Layout& layout)
{
    return std::all_of(layout.begin(), layout.end(), [analogueOut](const Placed& placed) {
        return MakesAnalogue(analogueOut, placed.position, placed.subwoofer) == placed.analogue;
    });
}

bool Stands(const Layout& layout, int position, bool subwoofer)
{
    return std::any_of(layout.begin(), layout.end(), [&](const Placed& placed) {
        return placed.position == position && placed.subwoofer == subwoofer;
    });
}

// The value earlier versions wrote: that of the last analogue loudspeaker
// visited, main loudspeakers by place and then subwoofers.
int AnalogueOutAsEverWritten(Layout layout)
{
    // The result depends on the visiting order, so the copy is sorted: false sorts before true,
    // which puts subwoofers last. The caller's layout keeps its own order.
    std::sort(layout.begin(), layout.end(), [](const Placed& left, const Placed& right) {
        return std::pair{left.subwoofer, left.position} < std::pair{right.subwoofer, right.position};
    });
    int value = 0;
    for (const Placed& placed : layout) {
        if (!placed.analogue)
            continue;
        // A pair overwrites the value, while a centre loudspeaker looks at what is there. The
        // centre alone gives 2 and its subwoofer then makes it 3; the subwoofer alone gives 1.
        // With an analogue front pair, a DSP centre and an analogue subwoofer, 4 becomes 3, which
        // reads back as every place analogue and so does not fit the DSP centre.
        if (placed.position == Position::FrontLeft || placed.position == Position::FrontRight)
            value = 4;
        else if (placed.position == Position::FrontCentre)
            value = value ? 3 : (placed.subwoofer ? 1 : 2);
        else if (placed.position == Position::RearLeft || placed.position == Position::RearRight)
            value = 5;
    }
    return value;
}

// The layout with a loudspeaker of the kind at the place and at its mirror place.
Layout WithInserted(Layout layout, int position, bool subwoofer, bool analogue)
{
    for (const int at : {position, static_cast<int>(GetMirrorPosition(position))}) {
        // Skips a missing mirror place, and places without an output group, which a layout never
        // holds.
        if (at == Position::NoPosition || !HasGroup(at, subwoofer))
            continue;
        // Whatever stood there goes first, so that a place and column appear once in the layout.
        std::erase_if(layout, [&](const Placed& placed) { return placed.position == at && placed.subwoofer == subwoofer; });
        layout.push_back({at, subwoofer, analogue});
    }
    return layout;
}

// What the controller holds of its loudspeakers' kinds, said after its name.
constexpr const char* kAnalogueOnly = "drives analogue speakers only";
constexpr const char* kAllOrOnePairAnalogue =
    "keeps either all its speakers analogue, or only its front pair or only its rear pair analogue";

// Models whose groups name the kind need no wording: the values GroupValue writes for them read
// back as the same kind, so NotKept finds nothing.
const char* WhatItHolds(const CProduct& controller)
{
    return controller.IsIstrel() ? kAnalogueOnly : kAllOrOnePairAnalogue;
}

}  // namespace

// A subwoofer has a group at the front centre only. Side, height and rear centre places have none,
// so they stay out of every layout PlacedNow makes and are never reported.
bool HasGroup(int position, bool subwoofer)
{
    return position == Position::FrontCentre || (!subwoofer && (position == Position::FrontLeft ||
                                                                 position == Position::FrontRight ||
                                                                 position == Position::RearLeft ||
                                                                 position == Position::RearRight));
}

Layout PlacedNow()
{
    Layout layout;
    ForEachSpeaker([&layout](CSpeaker& speaker) {
        if (HasGroup(speaker.GetPosition(), speaker.IsSubwoofer()))
            layout.push_back({speaker.GetPosition(), speaker.IsSubwoofer(), speaker.IsAnalogue()});
    });
    return layout;
}

// Where groups name the kind, a main loudspeaker gives 1 or 2 as DSP and 3 or 4 as analogue, the
// higher of each when treated: treated analogue is 1 + 1 + 2 = 4. A subwoofer gives 1 or 2 for DSP
// or analogue. AnalogueWanted undoes this coding, so the two must change together.
std::optional<int> GroupValue(const CProduct& controller, bool subwoofer, bool analogue, bool treated)
{
    const int kind = analogue ? 1 : 0;
    // Treatment applies to main loudspeakers only; for a subwoofer the flag is ignored.
    const int treatment = !subwoofer && treated ? 1 : 0;
    if (GroupsNameTheKind(controller))
        return subwoofer ? 1 + kind : 1 + treatment + 2 * kind;
    if (GroupsNameTreatmentOnly(controller))
        return 1 + treatment;
    return std::nullopt;
}

int AnalogueOut(const CProduct& controller, const Layout& layout)
{
    const int asEver = AnalogueOutAsEverWritten(layout);
    // The read-back test matters only where the kind is read from this value; the other models
    // take it from their groups.
    if (GroupsAloneNameLoudspeakers(controller) || ReadsBackAs(asEver, layout))
        return asEver;
    // Every loudspeaker analogue, which 1, 2 and 3 all give back: the one
    // whose label names the centre's loudspeakers that stand.
    if (std::all_of(layout.begin(), layout.end(), [](const Placed& placed) { return placed.analogue; })) {
        const bool centre = Stands(layout, Position::FrontCentre, false);
        const bool subwoofer = Stands(layout, Position::FrontCentre, true);
        // Both centre loudspeakers or neither give 3, the main one alone 2, the subwoofer alone 1.
        // Analogue front and rear pairs without a centre come out above as 4 or 5, which cover one
        // pair only, and so get 3 here.
        return centre == subwoofer ? 3 : (centre ? 2 : 1);
    }
    // None gives the layout back: the refusals keep it from the product.
    return asEver;
}

std::optional<bool> AnalogueWanted(const CProduct& controller, int groupValue, int analogueOut, int position,
                                   bool subwoofer)
{
    // The group value plays no part here, so the answer is never empty for these models, even for
    // a group that wants no loudspeaker.
    if (!GroupsAloneNameLoudspeakers(controller))
        return MakesAnalogue(analogueOut, position, subwoofer);
    const bool istrel = controller.IsIstrel();
    if (subwoofer) {
        // Values outside the range that GroupValue writes mean no loudspeaker: 1 and 2 count for a
        // subwoofer, 1 to 4 for a main one.
        if (groupValue != 1 && groupValue != 2)
            return std::nullopt;
        return groupValue == 2 || istrel;
    }
    if (groupValue < 1 || groupValue > 4)
        return std::nullopt;
    return groupValue >= 3 || istrel;
}

Layout NotKept(const CProduct& controller, const Layout& layout)
{
    Layout notKept;
    if (!controller.IsFalvoFamily())
        return notKept;
    // One value serves the whole layout, so it is worked out once from all the loudspeakers, and
    // one of them can change the kind read back for the others.
    const int analogueOut = AnalogueOut(controller, layout);
    for (const Placed& placed : layout) {
        // Treatment can be passed as false because it never alters the kind: 1 and 2 both read as
        // DSP, 3 and 4 both as analogue.
        const std::optional<int> group = GroupValue(controller, placed.subwoofer, placed.analogue, false);
        if (!group)
            continue;
        const std::optional<bool> analogue =
            AnalogueWanted(controller, *group, analogueOut, placed.position, placed.subwoofer);
        if (analogue && *analogue != placed.analogue)
            notKept.push_back(placed);
    }
    return notKept;
}

const char* InsertionRefusal(const CProduct& controller, const CSpeakerType& type, int position)
{
    const bool subwoofer = type.IsSubwoofer();
    if (!controller.IsFalvoFamily() || !HasGroup(position, subwoofer))
        return nullptr;
    const Layout before = PlacedNow();
    // What the controller already fails to keep is noted first, so that an earlier misfit does not
    // block an unrelated insertion. A loudspeaker already standing that the insertion would newly
    // turn into the other kind does cause a refusal.
    const Layout notKeptBefore = NotKept(controller, before);
    for (const Placed& placed : NotKept(controller, WithInserted(before, position, subwoofer, type.IsAnalogue())))
        if (std::find(notKeptBefore.begin(), notKeptBefore.end(), placed) == notKeptBefore.end()) {
            // One sentence of each kind, made once.
            static const std::string analogueOnly = std::string("The controller ") + kAnalogueOnly + ".";
            static const std::string allOrOnePair = std::string("The controller ") + kAllOrOnePairAnalogue +
                                                    ", and a speaker of this type here fits none of these.";
            // The caller receives a pointer into these strings, which is why they are static and
            // outlive the call.
            return controller.IsIstrel() ? analogueOnly.c_str() : allOrOnePair.c_str();
        }
    return nullptr;
}

Util::String NotKeptText(const CProduct& controller)
{
    const Layout notKept = NotKept(controller, PlacedNow());
    if (notKept.empty())
        return {};
    Util::String text = Util::String::Format("The %s %s, so it cannot keep these speakers as they are:",
                                             controller.GetDefaultName().c_str(), WhatItHolds(controller));
    for (const Placed& placed : notKept) {
        // A layout entry holds no name, so the loudspeaker is looked up again; if none is found
        // the name stays blank.
        const CSpeaker* speaker =
            placed.subwoofer ? CSpeaker::GetSubwooferAt(placed.position) : CSpeaker::GetSpeakerAt(placed.position);
        // The kind named is the opposite of the one placed, since that is what reading the
        // settings back would give.
        text += Util::String::Format("\nThe %s %s%s would come back from it as %s speaker.",
                                     SpeakerPositionNames[placed.position], placed.subwoofer ? "subwoofer " : "",
                                     speaker ? speaker->GetDisplayName().c_str() : "",
                                     placed.analogue ? "a DSP" : "an analogue");
    }
    text += "\nChoose another type in their Properties on the Products page before storing.";
    return text;
}

}  // namespace FalvoKinds
