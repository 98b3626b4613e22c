// The "Setup" items of the controllers that follow the system: which tone,
// loudspeaker and subwoofer menus apply depends on the analogue output setting
// and on whether the loudspeakers are fed over the Tessaro link. Hiding an
// item also locks it.

#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"

#include <initializer_list>
#include <span>

namespace {

// The result is null for a null product, a product without a root item or a tree without "Setup",
// so callers test it once before they touch any item.
CItem* SetupFolderOf(const CProduct* product)
{
    CItem* root = product ? product->GetRootItem() : nullptr;
    return root ? root->Find("Setup") : nullptr;
}

// Every placed loudspeaker, main loudspeakers first, then the subwoofers.
template <typename Action>
void ForEachPlacedSpeaker(Action action)
{
    // Positions 0 to 9 are asked once for each kind, and an empty one gives null and is passed
    // over. UpdateTessaroMenus depends on this fixed order, since the last loudspeaker of a group
    // decides its item's value.
    for (bool subwoofers : {false, true})
        for (int position = 0; position < 10; ++position)
            if (CSpeaker* speaker = subwoofers ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position))
                action(*speaker);
}

constexpr const char* kFollowsFrontLeftLink =
    "The program sets this value from whether the front left loudspeaker takes the Tessaro link.";
constexpr const char* kKeptOff = "The program keeps this value off.";
constexpr const char* kKeptOn = "The program keeps this value on.";
// The items of the loudspeaker groups, each set from its group's loudspeakers.
constexpr const char* kGroupItems[] = {"Tessaro centre sub", "Tessaro surround subs", "Tessaro ceilings",
                                       "Tessaro L-R", "Tessaro centre", "Tessaro sides", "Tessaro rears"};
constexpr const char* kFollowsGroupsLinks =
    "The program sets this value from whether the loudspeakers of this group take the Tessaro link.";

// An empty front left position counts as no link, so what depends on the result is then set to 0
// or hidden.
bool FrontLeftHasTessaroInput()
{
    const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    return frontLeft && frontLeft->HasTessaroInputLinked();
}

const char* const kEbaItems[] = {"Enable EBA menu", "EBA", "Enable position menu", "Position",
                                 "Enable EBC menu", "Room height", "EBC"};
const char* const kSubItems[] = {"Enable sub menus", "Sub mode", "Sub filter", "Sub gain"};
const char* const kLoudnessItems[] = {"Enable loudness menu", "Loudness"};

}  // namespace

// Picks the update by product kind. Mirta, Sorvek and Vexa read "Analogue output" from their own
// "Setup" folder and hand it on, while Tavin and the Hovan family take a path that does not use
// that flag. Other products are left as they are.
void CProduct::GetAnalogueOutputSettings()
{
    CItem* setup = SetupFolderOf(this);
    if (IsMirta() || IsSorvek() || IsVexa()) {
        if (!setup)
            return;
        bool analogueOutput = false;
        GetItemFlag(setup, "Analogue output", analogueOutput);
        if (IsVexa())
            UpdateToneMenus(analogueOutput);
        else
            UpdateSetupMenus(analogueOutput);
    } else if (IsTavin() || IsHovanFamily()) {
        // The folder found above is not tested on this path, because UpdateTessaroMenus looks up
        // the folder of the first product, which need not be this one.
        UpdateTessaroMenus();
    }
}

// The two lists are opposites: with analogue output on, the tone items show and the gain offset
// items are hidden, and with it off the reverse holds.
void CProduct::UpdateToneMenus(bool analogueOutput)
{
    CItem* setup = SetupFolderOf(this);
    if (!setup)
        return;
    for (const char* name : {"Bass", "Treble", "Balance", "Start volume"})
        SetItemShown(setup, name, analogueOutput, false);
    for (const char* name : {"Gain offset menu", "Gain offset"})
        SetItemShown(setup, name, !analogueOutput, false);
}

void CProduct::UpdateSetupMenus(bool analogueOutput)
{
    CItem* setup = SetupFolderOf(this);
    if (!setup)
        return;
    const bool tessaroController = IsController() && HasTypeFlag2(TypeFlags2::TessaroLink);
    // These stay false for a product that is not a Tessaro controller, which hides "Axis", "Start
    // volume", "Relay mute", "Input gain menu" and "Tessaro diagnostics" there.
    bool allTessaro = false;
    bool startVolume = false;
    bool tone = false;
    if (tessaroController) {
        // Starts true and drops to false at the first loudspeaker without a connected Tessaro
        // input. With no loudspeaker placed it stays true.
        allTessaro = true;
        ForEachPlacedSpeaker([&allTessaro](CSpeaker& speaker) {
            allTessaro = allTessaro && speaker.HasTessaroInputConnected();
        });
        startVolume = true;
        tone = allTessaro && !analogueOutput;
    }
    // Replaces the value found above for these two versions. With every loudspeaker connected and
    // analogue output on, the tone items would be hidden by the first rule but are shown by this
    // one.
    if (IsMirtaV6() || IsSorvekV3())
        tone = allTessaro || analogueOutput;

    SetItemShown(setup, "Bass", tone, false);
    SetItemShown(setup, "Treble", tone, false);
    SetItemShown(setup, "Axis", allTessaro, false);
    SetItemShown(setup, "Start volume", startVolume, false);
    SetItemShown(setup, "Relay mute", startVolume && !analogueOutput, false);
    SetItemShown(setup, "Input gain menu", startVolume, false);
    SetItemShown(setup, "Tessaro diagnostics", allTessaro, false);

    // This branch sets the remaining items itself and returns, so that the code after it, which
    // hides the same menus, does not undo the result.
    if (tessaroController && !analogueOutput) {
        if (!setup->Find("Tessaro"))
            return;
        const bool linked = FrontLeftHasTessaroInput();
        SetDerivedValue(setup->Find("Tessaro"), linked ? 1 : 0, kFollowsFrontLeftLink);
        SetDerivedValue(setup->Find("Tessaro reserved"), 0, kKeptOff);
        for (const char* name : kEbaItems)
            SetItemShown(setup, name, linked, false);
        // A subwoofer at either of these positions is enough, but the sub menus also need the
        // front left link.
        const bool subwoofer = CSpeaker::GetSubwooferAt(CSpeakerType::FrontCentre) ||
                               CSpeaker::GetSubwooferAt(CSpeakerType::SideLeft);
        for (const char* name : kSubItems)
            SetItemShown(setup, name, linked && subwoofer, false);
        for (const char* name : kLoudnessItems)
            SetItemShown(setup, name, linked, false);
        return;
    }
    // A Tessaro controller gets here only with analogue output on. Its "Tessaro" value still
    // follows the front left loudspeaker although the menus below are hidden.
    if (tessaroController)
        SetDerivedValue(setup->Find("Tessaro"), FrontLeftHasTessaroInput() ? 1 : 0, kFollowsFrontLeftLink);
    SetDerivedValue(setup->Find("Tessaro reserved"), 0, kKeptOff);
    // The spans give the three arrays, which differ in length, one common type so that a single
    // loop can walk them.
    for (const auto& names : {std::span<const char* const>(kEbaItems), std::span<const char* const>(kSubItems),
                              std::span<const char* const>(kLoudnessItems)})
        for (const char* name : names)
            SetItemShown(setup, name, false, true);
}

void CProduct::UpdateTessaroMenus()
{
    // Works on the first product, whichever product the call was made on. If there is none, the
    // folder is null too, and the return below comes before the controller is used.
    CProduct* controller = GetFirstProduct();
    CItem* setup = SetupFolderOf(controller);
    if (!setup)
        return;
    if (!controller->HasTypeFlag2(TypeFlags2::TessaroLink)) {
        for (const char* name : {"Centre elevation possible", "Tessaro menu", "EBA menu option", "Tessaro legend"})
            controller->SetItemShown(setup, name, false, true);
        return;
    }
    const CSpeaker* centre = CSpeaker::GetSpeakerAt(CSpeakerType::FrontCentre);
    // An empty front centre position, a subwoofer there or a type without the flag each give 0.
    SetDerivedValue(setup->Find("Centre elevation possible"),
                    centre && !centre->IsSubwoofer() &&
                        (centre->GetSpeakerType()->GetFlags2() & SpeakerTypeFlags2::ElevatableCentre),
                    "The program sets this value from the front centre loudspeaker's type.");
    SetDerivedValue(setup->Find("Tessaro menu"), 1, kKeptOn);
    if (!setup->Find("EBA menu option"))
        return;

    // A group without a loudspeaker keeps the value the user gives it.
    for (const char* name : kGroupItems)
        if (CItem* item = setup->Find(name))
            item->SetDerivedFrom({});
    // Counts linked loudspeakers whose item exists, not distinct groups: a linked front left and
    // front right add 2. That is enough, since it is only compared with 0.
    int linkedGroups = 0;
    auto set = [&](const char* name, bool linked) {
        if (CItem* item = setup->Find(name)) {
            SetDerivedValue(item, linked ? 1 : 0, kFollowsGroupsLinks);
            linkedGroups += linked ? 1 : 0;
        }
    };
    // Each loudspeaker sets the item of its own group; a later one of the
    // same group overwrites an earlier one.
    ForEachPlacedSpeaker([&set](CSpeaker& speaker) {
        const bool linked = speaker.HasTessaroInputConnected();
        const int position = speaker.GetPosition();
        // Subwoofers are sorted out first because they share position numbers with the main
        // loudspeakers. One at a position not named here sets no item.
        if (speaker.IsSubwoofer()) {
            if (position == CSpeakerType::FrontCentre)
                set("Tessaro centre sub", linked);
            else if (position == CSpeakerType::SideRight || position == CSpeakerType::RearCentre ||
                     position == CSpeakerType::SideLeft)
                set("Tessaro surround subs", linked);
        } else if (position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight) {
            set("Tessaro ceilings", linked);
        } else if (position == CSpeakerType::FrontLeft || position == CSpeakerType::FrontRight) {
            set("Tessaro L-R", linked);
        } else if (speaker.IsCentre()) {
            set("Tessaro centre", linked);
        } else if (speaker.IsSide()) {
            set("Tessaro sides", linked);
        } else if (speaker.IsRear()) {
            set("Tessaro rears", linked);
        }
    });
    // Must follow the walk over the loudspeakers, which fills the count.
    controller->SetItemShown(setup, "Tessaro legend", linkedGroups > 0, false);
    controller->SetItemShown(setup, "EBA menu option", linkedGroups > 0, false);
}
