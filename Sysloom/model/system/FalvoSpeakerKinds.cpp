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
    return GroupsNameTheKind(controller) || controller.IsIstrel();
}

// The FLV20's "Audio\Analogue Out" choices, each with the places it makes
// analogue.
struct AnalogueOutChoice {
    int value;
    std::vector<std::pair<int, bool>> places;  // position, subwoofer
};

const std::array<AnalogueOutChoice, 6>& AnalogueOutChoices()
{
    static const std::array<AnalogueOutChoice, 6> choices = {{
        {0, {}},
        {1, {{Position::FrontCentre, true}}},
        {2, {{Position::FrontCentre, false}}},
        {3, {{Position::FrontCentre, false}, {Position::FrontCentre, true}}},
        {4, {{Position::FrontLeft, false}, {Position::FrontRight, false}}},
        {5, {{Position::RearLeft, false}, {Position::RearRight, false}}},
    }};
    return choices;
}

bool MakesAnalogue(const AnalogueOutChoice& choice, int position, bool subwoofer)
{
    return std::find(choice.places.begin(), choice.places.end(), std::pair{position, subwoofer}) !=
           choice.places.end();
}

// The layout with a loudspeaker of the kind at the place and at its mirror place.
Layout WithInserted(Layout layout, int position, bool subwoofer, bool analogue)
{
    for (const int at : {position, static_cast<int>(GetMirrorPosition(position))}) {
        if (at == Position::NoPosition || !HasGroup(at, subwoofer))
            continue;
        std::erase_if(layout, [&](const Placed& placed) { return placed.position == at && placed.subwoofer == subwoofer; });
        layout.push_back({at, subwoofer, analogue});
    }
    return layout;
}

// What the controller holds of its loudspeakers' kinds, said after its name.
constexpr const char* kAnalogueOnly = "drives analogue speakers only";
constexpr const char* kOneAnalogueGroup =
    "has analogue outputs for one of the front pair, the centre and subwoofer, or the rear pair only";

const char* WhatItHolds(const CProduct& controller)
{
    return controller.IsIstrel() ? kAnalogueOnly : kOneAnalogueGroup;
}

}  // namespace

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

std::optional<int> GroupValue(const CProduct& controller, bool subwoofer, bool analogue, bool treated)
{
    const int kind = analogue ? 1 : 0;
    const int treatment = !subwoofer && treated ? 1 : 0;
    if (GroupsNameTheKind(controller))
        return subwoofer ? 1 + kind : 1 + treatment + 2 * kind;
    if (GroupsNameTreatmentOnly(controller))
        return 1 + treatment;
    return std::nullopt;
}

int AnalogueOut(const Layout& layout)
{
    const AnalogueOutChoice* best = &AnalogueOutChoices().front();
    long most = 0;
    for (const AnalogueOutChoice& choice : AnalogueOutChoices()) {
        const long named = std::count_if(layout.begin(), layout.end(), [&](const Placed& placed) {
            return placed.analogue && MakesAnalogue(choice, placed.position, placed.subwoofer);
        });
        if (named > most) {
            best = &choice;
            most = named;
        }
    }
    return best->value;
}

std::optional<bool> AnalogueWanted(const CProduct& controller, int groupValue, int analogueOut, int position,
                                   bool subwoofer)
{
    if (!GroupsAloneNameLoudspeakers(controller)) {
        const auto& choices = AnalogueOutChoices();
        const auto choice = std::find_if(choices.begin(), choices.end(),
                                         [analogueOut](const AnalogueOutChoice& each) { return each.value == analogueOut; });
        return choice != choices.end() && MakesAnalogue(*choice, position, subwoofer);
    }
    const bool istrel = controller.IsIstrel();
    if (subwoofer) {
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
    const int analogueOut = AnalogueOut(layout);
    for (const Placed& placed : layout) {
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
    const Layout notKeptBefore = NotKept(controller, before);
    for (const Placed& placed : NotKept(controller, WithInserted(before, position, subwoofer, type.IsAnalogue())))
        if (std::find(notKeptBefore.begin(), notKeptBefore.end(), placed) == notKeptBefore.end()) {
            // One sentence of each kind, made once.
            static const std::string analogueOnly = std::string("The controller ") + kAnalogueOnly + ".";
            static const std::string oneGroup = std::string("The controller ") + kOneAnalogueGroup +
                                                ", and other analogue speakers use them: a speaker here must be a "
                                                "DSP speaker.";
            return controller.IsIstrel() ? analogueOnly.c_str() : oneGroup.c_str();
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
        const CSpeaker* speaker =
            placed.subwoofer ? CSpeaker::GetSubwooferAt(placed.position) : CSpeaker::GetSpeakerAt(placed.position);
        text += Util::String::Format("\nThe %s %s%s would come back from it as %s speaker.",
                                     SpeakerPositionNames[placed.position], placed.subwoofer ? "subwoofer " : "",
                                     speaker ? speaker->GetDisplayName().c_str() : "",
                                     placed.analogue ? "a DSP" : "an analogue");
    }
    text += "\nChoose another type in their Properties on the Products page before storing.";
    return text;
}

}  // namespace FalvoKinds
