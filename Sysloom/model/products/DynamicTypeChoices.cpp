// The choice rules of dynamic item types: each builds, from the state of the
// system, the choices that the registered enumeration type gets.

#include "model/products/DynamicTypeRules.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/DspModes.h"
#include "model/products/DynamicTypes.h"
#include "model/products/ModelApplication.h"
#include "model/products/PresetProduct.h"
#include "model/products/SourceTable.h"
#include "model/products/Typeable.h"
#include "model/system/Speaker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

namespace {

using Choices = CEnumItemType::Choices;

Choices FromPresetChoices(const Util::Vector<PresetChoice>& list)
{
    Choices choices;
    for (const PresetChoice& choice : list)
        choices.emplace_back(choice.name, choice.value);
    return choices;
}

Choices TwoTwoTwo(const DynamicTypeItem&)
{
    return FromPresetChoices(GetTwoTwoTwoChoices(HasSideSpeakers(), HasHeightSpeaker()));
}

Choices SurroundAmbience(const DynamicTypeItem&)
{
    // The values 0 to 3 stay tied to their names whichever loudspeakers exist: rears and sides
    // without a centre give 0 and 2. With no rear, side or centre loudspeaker the list is empty.
    const bool centre = CSpeaker::GetSpeakerAt(CSpeakerType::FrontCentre) != nullptr;
    Choices choices;
    if (CountSpeakersWhere(&CSpeaker::IsRear) > 0)
        choices.emplace_back("Rears", 0);
    if (centre)
        choices.emplace_back("Rears+centre", 1);
    if (HasSideSpeakers()) {
        choices.emplace_back("Rears+sides", 2);
        if (centre)
            choices.emplace_back("Rears+sides+centre", 3);
    }
    return choices;
}

Choices TunerRegion(const DynamicTypeItem& at)
{
    Choices choices;
    // The same stored number means opposite regions in the two families: 0 is USA for a Falvo and
    // Europe for the others. Code that reads the region, such as the waveband and frequency rules,
    // has to follow the same split.
    if (at.product && at.product->IsFalvoFamily())
        choices = {{"USA", 0}, {"Europe", 1}};
    else
        choices = {{"Europe", 0}, {"USA", 1}};
    if (!at.HasDabTuner())
        choices.emplace_back("Japan", 2);
    return choices;
}

// The controller's user types marked as room profiles of the speaker layout.
Choices RoomProfilesOfLayout(int layout)
{
    Choices choices;
    // The profiles come from the first product, not from the product that owns the item. Without a
    // first product, or with one that is no CTypeable, the list stays empty.
    const auto* typeable = dynamic_cast<const CTypeable*>(GetFirstProduct());
    if (!typeable)
        return choices;
    for (const CTypeable::TypeTableRecord& record : typeable->GetTypeTable()) {
        // A layout that is neither Music nor Logic is read as Movie.
        const bool marked = layout == LayoutMusic ? record.music : layout == LayoutLogic ? record.logic : record.movie;
        if (marked)
            choices.emplace_back(record.name, record.type);
    }
    return choices;
}

// The layout of the preset whose folder holds the item: the built-in presets
// keep their fixed modes, the others name theirs in "DSP mode".
Choices RoomProfile(const DynamicTypeItem& at)
{
    // Stays 0 when a user preset's folder has no "DSP mode" item, since FolderValue then leaves it
    // alone; mode 0 plays through the Music layout.
    int mode = 0;
    // An item without a folder is treated as position 0, mode 10, which also gives the Music
    // layout. Position 10 gives mode 53 and so the Logic profiles.
    const int position = at.folder ? at.folder->GetFolderIndex() : 0;
    if (position < kBuiltInPresetCount)
        mode = PresetDspModes[position];
    else
        at.FolderValue("DSP mode", mode);
    // A user preset's mode is a stored value and may lie outside the table; GetDspModeRecord then
    // answers the zero record, so the Music profiles are listed.
    return RoomProfilesOfLayout(GetDspModeRecord(mode).layout);
}

Choices KalvoAudioMainPriority(const DynamicTypeItem& at)
{
    Choices choices;
    // The controller gets a single main choice, picked by whether the system has more than two
    // loudspeakers; "Aux" is left to the other products.
    if (at.ProductIsController()) {
        if (CountSpeakers() > 2)
            choices.emplace_back("Multichannel main", 0);
        else
            choices.emplace_back("Two-channel main", 1);
    } else {
        choices = {{"Multichannel main", 0}, {"Two-channel main", 1}, {"Aux", 2}};
    }
    // The second-version flag counts just when the card flag is set too, so value 7 never appears
    // without 6.
    if (at.GrandparentFlag(kKalvoVideoCardItem)) {
        choices.emplace_back("Two-channel HDMI", 6);
        if (at.GrandparentFlag(kKalvoVideoCardVersionItem))
            choices.emplace_back("Multichannel HDMI", 7);
    }
    return choices;
}

Choices FalvoAudioMainPriority(const DynamicTypeItem&)
{
    // The rule depends on the controller and the loudspeakers alone, so items of different
    // products get the same list.
    const CProduct* controller = GetFirstProduct();
    const bool istrel = controller && controller->IsIstrel();
    Choices choices;
    if (controller && controller->IsFalvoFamily()) {
        if (CountSpeakers() <= 2) {
            // A missing front left loudspeaker rules out neither connection. With two
            // loudspeakers, an analogue front left that has no digital link and a controller that
            // is not Istrel, the list holds 0, 1 and 4.
            const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
            if (!frontLeft || frontLeft->IsAnalogue())
                choices.emplace_back("Two-channel analogue", 0);
            if (!istrel && (!frontLeft || frontLeft->HasDigitalLink()))
                choices.emplace_back("Two-channel digital", 2);
        }
        if (!istrel)
            choices.emplace_back("Aux", 1);
        choices.emplace_back("Surround", 4);
        return choices;
    }
    // Reached without a controller or with one outside the Falvo family; loudspeakers play no part
    // here. An Istrel is left with 0, 5, 6 and 7.
    choices.emplace_back("Two-channel analogue", 0);
    if (!istrel) {
        choices.emplace_back("Aux", 1);
        choices.emplace_back("Two-channel digital", 2);
        choices.emplace_back("Multichannel digital", 3);
    }
    choices.emplace_back("Multichannel analogue", 5);
    choices.emplace_back("Two-channel HDMI", 6);
    choices.emplace_back("Multichannel HDMI", 7);
    return choices;
}

bool IsGreltDigitalInputType(const CProduct* product)
{
    const auto types = ProductRoles::GreltDigitalInputTypes();
    // The null test comes first, so an item without a product counts as not digital.
    return product && std::find(types.begin(), types.end(), product->GetProductType()) != types.end();
}

Choices GreltAudioMainPriority(const DynamicTypeItem& at)
{
    const bool digital = IsGreltDigitalInputType(at.product);
    // With the Grelt switch off the controller's own item has one choice, decided by its product
    // type. This test must precede the general lists below, which would offer more.
    if (at.ProductIsController() && !GetModelApplication().IsGreltSwitchOn())
        return digital ? Choices{{"Two-channel", 1}} : Choices{{"Aux", 2}};
    if (!at.product || !at.product->IsGreltModuleVariant())
        return {{"Two-channel", 1}, {"Multichannel", 0}, {"Aux", 2}};
    Choices choices;
    // This assignment replaces the whole list, so it has to come before the choices that are
    // appended. A digital input module ends with 0, 1, 2, 6 and 7, an analogue one with 2, 3, 5, 6
    // and 7.
    if (digital)
        choices = {{"Multichannel digital", 0}, {"Two-channel digital", 1}};
    choices.emplace_back("Aux", 2);
    if (at.product->GetProductType() == ProductRoles::GreltAnalogueInputType()) {
        choices.emplace_back("Two-channel analogue", 3);
        choices.emplace_back("Multichannel analogue", 5);
    }
    choices.emplace_back("Two-channel HDMI", 6);
    choices.emplace_back("Multichannel HDMI", 7);
    return choices;
}

Choices PexilLegend(const DynamicTypeItem&)
{
    Choices choices;
    // The key itself is the value, so keys not in use leave gaps: with keys 0 and 3 in use the
    // values are 0 and 3.
    for (int key = 0; key < kSourceKeyCount; ++key)
        if (IsSourceInUse(key))
            choices.emplace_back(GetPexilKeyLegend(key), key);
    return choices;
}

Choices BraloInput(const DynamicTypeItem& at)
{
    static const std::array<const char*, 6> inputs{"DVI", "PassThru", "RGB", "Video", "YCrCb", "S-Video"};
    Choices choices;
    // The index becomes the stored value, so the order of the names must not change. "Video" is
    // offered unconditionally; RGB, value 2, needs the flag "Setup\RGB input" under the item's
    // grandparent.
    for (std::size_t value = 0; value < inputs.size(); ++value) {
        const Util::String name = inputs[value];
        if (name == "Video" || at.GrandparentFlag(Util::String::Format("Setup\\%s input", inputs[value])))
            choices.emplace_back(name, static_cast<int32_t>(value));
    }
    return choices;
}

// The preset mapping choices last worked out on this thread, while a
// CReusePresetChoices lives there.
struct ReusedPresetChoices {
    // How many CReusePresetChoices live on this thread; a count rather than a flag, so that they
    // can nest.
    int reusing = 0;
    // The CItem::GetValueWrites() reading for which the kept lists hold; together with controller
    // it decides whether they are still usable.
    std::uint64_t valueWrites = 0;
    const CProduct* controller = nullptr;
    std::map<PresetStream, Choices> streams;
};
// One copy per thread, so no lock is needed, and a CReusePresetChoices on one thread does not
// switch on reuse in another.
thread_local ReusedPresetChoices reused;

Choices WorkOutPresetMapping(PresetStream stream);

Choices PresetMapping(PresetStream stream)
{
    if (reused.reusing == 0)
        return WorkOutPresetMapping(stream);
    const std::uint64_t writes = CItem::GetValueWrites();
    // Any value written since, or another controller, may change which presets are visible or what
    // modes they carry, so the lists of all streams go at once.
    if (reused.valueWrites != writes || reused.controller != GetFirstProduct()) {
        reused.streams.clear();
        reused.valueWrites = writes;
        reused.controller = GetFirstProduct();
    }
    // An empty list is kept and found like any other, so a stream without choices is not worked
    // out again either.
    if (const auto found = reused.streams.find(stream); found != reused.streams.end())
        return found->second;
    Choices choices = WorkOutPresetMapping(stream);
    // Working them out may have written a value: they stand for the values as they are now.
    if (CItem::GetValueWrites() == writes)
        reused.streams.emplace(stream, choices);
    return choices;
}

Choices WorkOutPresetMapping(PresetStream stream)
{
    // A first product that is no CPresetProduct has no preset folders to list, and the mapping
    // gets no choices.
    const auto* presets = dynamic_cast<const CPresetProduct*>(GetFirstProduct());
    if (!presets)
        return {};
    return FromPresetChoices(GetPresetMappingChoices(stream, presets->GetPresetSummaries(),
                                                     CountSpeakersWhere(&CSpeaker::IsSurround),
                                                     HasFourSurroundSpeakers()));
}

}  // namespace

CReusePresetChoices::CReusePresetChoices()
{
    ++reused.reusing;
}

CReusePresetChoices::~CReusePresetChoices()
{
    // Lists survive the end of an inner instance: the count going from 2 to 1 keeps them, and the
    // step to 0 drops them.
    if (--reused.reusing == 0)
        reused.streams.clear();
}

void ValidateAllItems()
{
    // Must live through the whole walk: the preset mapping lists are then shared between items
    // until a value is written, instead of being rebuilt at each request.
    const CReusePresetChoices reuse;
    // Next() is read after Validate() returns, so an item has to outlive its own validation.
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        item->Validate();
}

const std::vector<ChoiceRule>& ChoiceRules()
{
    // Built once and never changed. FindRule keeps indexes into this table, so entries must not
    // move or vanish while the program runs. The three priority rules ask for the exact case of
    // their names.
    static const std::vector<ChoiceRule> rules{
        {"2+2+2", false, TwoTwoTwo},
        {"Surround option (ambi)", false, SurroundAmbience},
        {"Tuner region", false, TunerRegion},
        {"Room profile", false, RoomProfile},
        {"Room profile (Music)", false, [](const DynamicTypeItem&) { return RoomProfilesOfLayout(LayoutMusic); }},
        {"Room profile (Logic)", false, [](const DynamicTypeItem&) { return RoomProfilesOfLayout(LayoutLogic); }},
        {"Room profile (Movie)", false, [](const DynamicTypeItem&) { return RoomProfilesOfLayout(LayoutMovie); }},
        {"Kalvo Audio main priority", true, KalvoAudioMainPriority},
        {"Falvo Audio main priority", true, FalvoAudioMainPriority},
        {"Grelt Audio main priority", true, GreltAudioMainPriority},
        {"PexilLegend", false, PexilLegend},
        {"BraloInput", false, BraloInput},
        {"Music2 preset", false, [](const DynamicTypeItem&) { return PresetMapping(PresetStream::Music2); }},
        {"Music6 preset", false, [](const DynamicTypeItem&) { return PresetMapping(PresetStream::Music6); }},
        {"Movie2 preset", false, [](const DynamicTypeItem&) { return PresetMapping(PresetStream::Movie2); }},
        {"Movie6 preset", false, [](const DynamicTypeItem&) { return PresetMapping(PresetStream::Movie6); }},
    };
    return rules;
}
