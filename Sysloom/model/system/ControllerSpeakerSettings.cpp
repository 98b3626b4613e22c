/*
 * Keeps the controller's items in step with the loudspeakers placed, in both directions.
 * UpdateSpeakerSettings reads the loudspeakers and writes the layout items, UpdateMaxAudioRates
 * writes the rate items from how the loudspeakers are connected, and CreateSpeakersFromController
 * reads items back to create or destroy loudspeakers. Each picks its branch by the controller's
 * product family. The two directions share number codes, such as that of "Surround type", so a
 * change to one side needs the same change on the other.
 */
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/ControllerSpeakerSettingsCards.h"
#include "model/system/FalvoSpeakerKinds.h"

#include "model/items/EnumItem.h"
#include "model/items/Item.h"
#include "model/system/BassConfig.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "model/system/SpeakerWiringLinks.h"

#include <array>
#include <optional>
#include <vector>


namespace {

// Passes a null folder through as null, so lookups can be nested without a test at each level.
CItem* FindUnder(CItem* folder, const char* path)
{
    return folder ? folder->Find(path) : nullptr;
}

constexpr const char* kFollowsLoudspeakers = "The program sets this value from the loudspeakers placed.";

// Zeroes the group items first and then lets each loudspeaker write its own, so a group whose
// loudspeaker is gone does not keep its old value.
void WriteFalvoOutputs(CProduct& controller)
{
    CItem* outputs = FindUnder(controller.GetRootItem(), "Outputs");
    SetDerivedValue(GetFalvoOutputGroupItem(0, true), 0, kFollowsLoudspeakers);
    SetDerivedValue(GetFalvoOutputGroupItem(0, false), 0, kFollowsLoudspeakers);
    SetDerivedValue(FindUnder(outputs, "Left/Right"), 0, kFollowsLoudspeakers);
    SetDerivedValue(FindUnder(outputs, "Surround"), 0, kFollowsLoudspeakers);
    ForEachSpeaker([&controller](CSpeaker& speaker) {
        const int position = speaker.GetPosition();
        const bool subwoofer = speaker.IsSubwoofer();
        const CItem* treatment = FindUnder(speaker.GetOutputItem(), "Treatment");
        // A loudspeaker without a "Treatment" item counts as untreated.
        const bool treated = treatment && treatment->GetValue() == 1;
        const std::optional<int> value = FalvoKinds::GroupValue(controller, subwoofer, speaker.IsAnalogue(), treated);
        // A loudspeaker where the controller has no output group writes none.
        if (value && FalvoKinds::HasGroup(position, subwoofer))
            if (CItem* group = GetFalvoOutputGroupItem(position, subwoofer))
                group->SetValue(*value);
    });
    SetDerivedValue(ControllerSetting(controller, "Audio\\Analogue Out"),
                    FalvoKinds::AnalogueOut(controller, FalvoKinds::PlacedNow()), kFollowsLoudspeakers);
}

bool IsDigitallyFed(const CSpeaker* speaker)
{
    return speaker && speaker->HasDigitalInputConnected();
}

// Does nothing when the controller lacks the "Hovan Speaker Info" folder. An empty position counts
// as not digitally fed, and for sides and rears the left loudspeaker alone is asked.
void WriteHovanSpeakerInfo(CProduct& controller)
{
    CItem* info = FindUnder(controller.GetRootItem(), "Hovan Speaker Info");
    if (!info)
        return;
    const auto main = &CSpeaker::GetSpeakerAt;
    const auto sub = &CSpeaker::GetSubwooferAt;
    SetValueIfPresent(info->Find("Front DSP"), IsDigitallyFed(main(CSpeakerType::FrontLeft)));
    SetValueIfPresent(info->Find("Centre DSP"), IsDigitallyFed(main(CSpeakerType::FrontCentre)));
    SetValueIfPresent(info->Find("Sides DSP"), IsDigitallyFed(main(CSpeakerType::SideLeft)));
    SetValueIfPresent(info->Find("Rears DSP"), IsDigitallyFed(main(CSpeakerType::RearLeft)));
    // Integer division counts pairs: four surrounds give 2, a single one gives 0.
    SetValueIfPresent(info->Find("Number of Surrounds"), CountSpeakersWhere(&CSpeaker::IsSurround) / 2);
    SetValueIfPresent(info->Find("Number of Subs"), CountSpeakersWhere(&CSpeaker::IsSubwoofer));
    SetValueIfPresent(info->Find("Subs are Front-Rear"), sub(CSpeakerType::RearCentre) != nullptr);
    SetValueIfPresent(info->Find("Front Sub Digital"), IsDigitallyFed(sub(CSpeakerType::FrontCentre)));
    SetValueIfPresent(info->Find("Side Subs Digital"), IsDigitallyFed(sub(CSpeakerType::SideLeft)));
    const CSpeaker* centreSub = sub(CSpeakerType::FrontCentre);
    // True only when the front centre subwoofer exists and is enabled for output 2 but for neither
    // 0 nor 1.
    SetValueIfPresent(info->Find("Movie Only"), centreSub && centreSub->IsEnabledForOutput(2) && !centreSub->IsEnabledForOutput(0) &&
                                      !centreSub->IsEnabledForOutput(1));
    const auto row = [](int layout) { return CBassConfig::Get(layout).GetRow(); };
    SetValueIfPresent(info->Find("LFE Only"), row(0) == 6 || row(2) == 6);
    // One layout with a row other than 1 and 6 is enough: rows 1, 6 and 1 leave this false, rows
    // 1, 4 and 6 set it.
    bool heavy = false;
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        heavy = heavy || (row(layout) != 1 && row(layout) != 6);
    SetValueIfPresent(info->Find("Bass Heavy"), heavy);
}

// Resets only the folders directly under "Outputs". UpdateSpeakerSettings calls it before
// ApplyDefaults, so that anything the loudspeakers write there afterwards survives.
void ClearOutputFolders(CProduct& controller)
{
    CItem* outputs = FindUnder(controller.GetRootItem(), "Outputs");
    if (!outputs)
        return;
    for (CItem* folder = outputs->GetFirstChild(); folder; folder = folder->GetNextSibling()) {
        if (!folder->IsFolder())
            continue;
        SetValueIfPresent(folder->Find("Output type"), 0);
        // This one item decides for all three: a folder without it keeps its "Music output" and
        // "5.1 output" values.
        if (folder->Find("Logic output"))
            for (const char* name : {"Logic output", "Music output", "5.1 output"})
                SetValueIfPresent(folder->Find(name), 0);
    }
}

void WriteLayoutSummary(CProduct& controller)
{
    CItem* outputs = FindUnder(controller.GetRootItem(), "Outputs");
    if (!outputs)
        return;
    const auto main = [](int position) { return CSpeaker::GetSpeakerAt(position) != nullptr; };
    SetDerivedValue(outputs->Find("Ceiling speakers exist"), main(CSpeakerType::LeftHeight), kFollowsLoudspeakers);
    // CreateFromLayouts reads these codes back: 0 none, 1 rear centre, 2 rear pair, 3 side and
    // rear pairs. A rear centre wins over the rest, and side loudspeakers without rear ones give
    // 0.
    int surround = 0;
    if (main(CSpeakerType::RearCentre))
        surround = 1;
    else if (main(CSpeakerType::RearLeft))
        surround = main(CSpeakerType::SideLeft) ? 3 : 2;
    SetDerivedValue(outputs->Find("Surround type"), surround, kFollowsLoudspeakers);
    if (CItem* aspect = outputs->Find("Aspect"))
        if (CEnumItem* choice = aspect->AsEnum()) {
            choice->SetByIndex(CSpeaker::GetLayoutAspectIndex());
            choice->SetDerivedFrom("The program sets this value from the loudspeakers' distances and angles.");
        }
}

struct MaxAudioRateItems {
    std::vector<CItem*> items;
    bool writtenWithForce = true;  // set to 96kHz when every path carries it
};

// Gives an empty list for a controller of no listed family, which makes WriteMaxAudioRates return
// at once.
MaxAudioRateItems FindMaxAudioRateItems(const CProduct& controller)
{
    const bool anySpeaker = CountSpeakers() > 0;
    MaxAudioRateItems found;
    if (controller.IsFalvoFamily() || controller.IsGreltFamily())
        found.items = {ControllerSetting(controller, "Audio\\Aux max rate"),
                       ControllerSetting(controller, "Audio\\Multichannel max rate")};
    else if (controller.IsKalvo())
        found.items = {ControllerSetting(controller, "Audio\\Max audio rate (main)")};
    else if (controller.IsMirta())
        found.items = {controller.GetItem("Max audio rate (main)")};
    else if (controller.IsSorvek() && !controller.IsVexa())
        found.items = {controller.GetItem("Max audio rate")};
    else
        return found;
    // Drops the items this controller lacks, so the caller can use each pointer without a test.
    std::erase(found.items, nullptr);
    // With no loudspeaker placed, force raises the rate only on Falvo and Grelt family
    // controllers.
    found.writtenWithForce = anySpeaker || controller.IsFalvoFamily() || controller.IsGreltFamily();
    return found;
}

// While some loudspeaker path cannot carry high-resolution audio the rates
// are the program's 48kHz; otherwise they are the user's, set to 96kHz when
// forced.
void WriteMaxAudioRates(const CProduct& controller, bool force)
{
    const MaxAudioRateItems rates = FindMaxAudioRateItems(controller);
    if (rates.items.empty())
        return;
    const bool highResolution = AreFrontSpeakersConnected() && AreOtherSpeakersConnected();
    for (CItem* item : rates.items) {
        if (!highResolution) {
            SetDerivedValue(item, 0, "The program keeps this value at 48kHz while a loudspeaker is not fed at high resolution.");
            continue;
        }
        // Withdraws the program's reason but not the 0 an earlier pass may have written: without
        // force the item stays at 48kHz.
        item->SetDerivedFrom({});
        if (force && rates.writtenWithForce)
            item->SetValue(1);
    }
}

}  // namespace

// Tries the controller's own lookup first, then the path under its root item. The result is null
// when neither has it, so callers must allow for that.
CItem* ControllerSetting(const CProduct& controller, const char* path)
{
    if (CItem* item = controller.GetItem(path))
        return item;
    return FindUnder(controller.GetRootItem(), path);
}

void UpdateSpeakerSettings()
{
    // Lives until the function returns, so it spans every write below.
    CItem::CPushForceValid notForced(false);
    CProduct* controller = SystemController();
    if (controller && controller->IsOfClass(ProductClass::Falvo))
        WriteFalvoOutputs(*controller);
    if (controller && controller->IsHovanFamily())
        WriteHovanSpeakerInfo(*controller);
    // The loops over loudspeakers run even without a controller; only the writes into its items
    // depend on one.
    ForEachSpeaker([](CSpeaker& speaker) { speaker.StoreDistanceAgain(); });
    if (controller)
        ClearOutputFolders(*controller);
    ForEachSpeaker([](CSpeaker& speaker) { speaker.ApplyDefaults(true, true); });
    if (controller && controller->IsOfClass(ProductClass::Hovan))
        WriteCardOutputMaps(*controller);
    if (controller && (controller->IsHovanFamily() || controller->IsTavin()))
        WriteLayoutSummary(*controller);
}

// Tavin and Hovan family controllers hold the setting as "HS out" in each preset folder and look
// at the front loudspeakers alone; the others go through WriteMaxAudioRates, which needs every
// path.
void UpdateMaxAudioRates(bool force)
{
    CProduct* controller = SystemController();
    if (!controller)
        return;
    if (controller->IsTavin() || controller->IsHovanFamily()) {
        const bool front = AreFrontSpeakersConnected();
        // Without force the setting is only ever lowered: connected fronts leave the presets as
        // they are, unconnected ones write 0.
        if (!force && front)
            return;
        CItem* presets = FindUnder(controller->GetRootItem(), "Presets");
        for (CItem* preset = presets ? presets->GetFirstChild() : nullptr; preset; preset = preset->GetNextSibling())
            if (CItem* item = preset->IsFolder() ? preset->Find("HS out") : nullptr) {
                // The value is set before the two saves, so that the default and the revert value
                // follow the new setting.
                item->SetValue(front);
                item->SaveDefault();
                item->SaveRevertValue();
            }
        return;
    }
    WriteMaxAudioRates(*controller, force);
}

void CSpeaker::SetHighResCapable(bool on)
{
    // An unchanged state must stop here, because the forced update below would overwrite a rate
    // the user has chosen.
    if (highResCapable == on)
        return;
    highResCapable = on;
    // The partner follows without coming back to this loudspeaker.
    if (CSpeaker* partner = GetPartner())
        partner->highResCapable = on;
    // Runs once, after both halves of the pair have the new state.
    UpdateMaxAudioRates(true);
}

namespace {

// A missing item reads as 0, which the callers take as "none".
int OutputsValue(CProduct& controller, const char* name)
{
    const CItem* item = FindUnder(FindUnder(controller.GetRootItem(), "Outputs"), name);
    return item ? item->GetValue() : 0;
}

// Reads all bass layouts from the product before it ensures any loudspeaker, and records each one
// it keeps in mains or subs. The final sweep destroys whatever is not in those records.
void CreateFromLayouts(CProduct& controller, SpeakerRecord& mains, SpeakerRecord& subs)
{
    bool centre = false;
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        CBassConfig::Get(layout).ReadFromProduct();
        // One layout that uses a centre is enough to keep the centre loudspeaker.
        centre = centre || CBassConfig::Get(layout).GetCentreMode() != CBassConfig::Absent;
    }
    EnsureSubwoofersForBassConfig(subs);
    EnsureSpeakerForOutput(CSpeakerType::FrontLeft, false, mains);
    if (centre)
        EnsureSpeakerForOutput(CSpeakerType::FrontCentre, false, mains);
    switch (OutputsValue(controller, "Surround type")) {
    case 1:
        EnsureSpeakerForOutput(CSpeakerType::RearCentre, false, mains);
        break;
    case 3:
        EnsureSpeakerForOutput(CSpeakerType::SideLeft, false, mains);
        // Code 3 means side and rear pairs, so it goes on to add the rears of code 2.
        [[fallthrough]];
    case 2:
        EnsureSpeakerForOutput(CSpeakerType::RearLeft, false, mains);
        break;
    default:
        break;
    }
    if (OutputsValue(controller, "Ceiling speakers exist") != 0)
        EnsureSpeakerForOutput(CSpeakerType::LeftHeight, false, mains);
    // What the settings do not name goes (a loudspeaker takes its partner).
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < kSpeakerPositionCount; ++position) {
            // Looked up afresh at each position, because destroying a loudspeaker takes its
            // partner, which may stand at a position still to come.
            CSpeaker* speaker = column ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
            if (speaker && (column ? subs : mains)[position] != speaker)
                CProduct::Destroy(speaker);
        }
    ForEachSpeaker([](CSpeaker& speaker) { speaker.ApplyDefaults(false, true); });
}

// Settles only the four places named below, creating or destroying at each; unlike
// CreateFromLayouts, it has no sweep over the other positions.
void CreateFalvoSpeakers(CProduct& controller, SpeakerRecord& mains, SpeakerRecord& subs)
{
    const auto ensureOrDelete = [&](int position, bool subwoofer, bool wanted) {
        if (wanted)
            EnsureFalvoSpeaker(position, subwoofer, subwoofer ? subs : mains);
        else
            CProduct::Destroy(subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position));
    };
    const auto group = [](int position, bool subwoofer) {
        const CItem* item = GetFalvoOutputGroupItem(position, subwoofer);
        return item && item->GetValue() != 0;
    };
    ensureOrDelete(CSpeakerType::FrontLeft, false, OutputsValue(controller, "Left/Right") != 0);
    // Unless the audio application is 4, the rears, the centre and the subwoofer are removed
    // whatever their group items say.
    const bool surround = GetAudioApplication(&controller) == 4;
    ensureOrDelete(CSpeakerType::RearLeft, false, surround && group(CSpeakerType::RearLeft, false));
    ensureOrDelete(CSpeakerType::FrontCentre, true, surround && group(CSpeakerType::FrontCentre, true));
    ensureOrDelete(CSpeakerType::FrontCentre, false, surround && group(CSpeakerType::FrontCentre, false));
}

}  // namespace

// A controller outside the Hovan, Tavin and Falvo families leaves the loudspeakers untouched, as
// does one without a product type.
void CSpeaker::CreateSpeakersFromController(CProduct* controller)
{
    if (!controller || !controller->GetProductType())
        return;
    // Both records start out all null, so a position nobody fills counts as not wanted.
    SpeakerRecord mains{};
    SpeakerRecord subs{};
    if (controller->IsHovanFamily() || controller->IsTavin())
        CreateFromLayouts(*controller, mains, subs);
    else if (controller->IsFalvoFamily())
        CreateFalvoSpeakers(*controller, mains, subs);
}
