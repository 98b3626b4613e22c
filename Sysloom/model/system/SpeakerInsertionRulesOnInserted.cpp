// What follows the insertion of a loudspeaker: its wiring, the offers of an
// output card, an amplifier or a slave patch when the wiring stays
// incomplete, and the controller's settings that depend on it.

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindow.h"
#include "model/products/PresetProduct.h"
#include "model/system/BassConfig.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "model/system/SpeakerWiringLinks.h"


namespace {

// Makes the present values under the folder their own revert and default values, so it must run
// after the last change to them.
void SaveFolderValues(CItem* folder)
{
    if (!folder)
        return;
    folder->Visit([](CItem* item, void*) {
        item->SaveRevertValue();
        item->SaveDefault();
        return true;
    });
}

void OfferOutputCard(CSpeaker& speaker, CSpeaker* partner)
{
    CProduct* controller = SystemController();
    if (!controller || !controller->HasTypeFlag(TypeFlags::CardSlots) || speaker.TypeHasFlag100())
        return;
    // A pair counts as served when both halves have an input; if one is left without, the card
    // dialog opens. Flag-100 types were turned away above because CompleteWiring offers them an
    // amplifier instead.
    if (HasConnectedNonCommsInput(&speaker) && (!partner || HasConnectedNonCommsInput(partner)))
        return;
    GetModelPrompt().RunAddCardDialog(
        *controller, speaker, Util::String::Format("No outputs are available for this speaker; you must add an output card to "
                                          "the %s.",
                                          CProductType::GetName(controller->GetProductType()).c_str()));
}

void SetApplication(CProduct& controller)
{
    CItem* application = ControllerSetting(controller, "Audio\\Application");
    if (!application)
        return;
    const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    const bool analogueFront = frontLeft && frontLeft->GetSpeakerType()->IsAnalogue();
    // Once the application is 4 it stays 4 here, even with two loudspeakers. Otherwise the front
    // left decides: an analogue one gives 0, a digital or absent one gives 2.
    if (controller.IsOfClass(ProductClass::Falvo)) {
        if (CountSpeakers() > 2 || GetAudioApplication(&controller) == 4)
            application->SetValue(4);
        else
            application->SetValue(analogueFront ? 0 : 2);
    } else if (controller.IsOfClass(ProductClass::Grelt)) {
        if (analogueFront)
            application->SetValue(controller.IsGreltModuleVariant() ? 3 : 1);
        else
            application->SetValue(controller.GetProductType() == ProductRoles::Grelt2() ? 1 : 2);
    }
}

// The loudspeaker's own output folder: level, distance and size.
void SetOutputDefaults(CSpeaker& speaker, CSpeaker* partner)
{
    CItem* folder = speaker.GetOutputItem();
    if (!folder)
        return;
    if (CItem* level = folder->Find("Level"))
        level->SetText("0");
    if (folder->Find("Distance")) {
        // The partner is neither consulted nor changed: it leaves its place
        // for the time of the default distance, and returns in every case.
        CProduct** place = partner ? &SpeakerTable()[partner->GetPosition()][partner->IsSubwoofer() ? 1 : 0] : nullptr;
        if (place)
            *place = nullptr;
        struct PutBack {
            CProduct** place;
            CSpeaker* partner;
            ~PutBack()
            {
                if (place)
                    *place = partner;
            }
        } putBack{place, partner};
        speaker.ApplyDefaultDistance();
    }
    CItem* size = folder->Find("Size");
    if (!size)
        return;
    if (speaker.HasDigitalInputConnected())
        size->RestoreDefault();
    // The subwoofer test comes first, so an analogue subwoofer gets 28 and not 17.
    size->SetValue(speaker.IsSubwoofer() ? 28 : speaker.GetSpeakerType()->IsAnalogue() ? 17 : 31);
}

void OfferAmplifier(CSpeaker& speaker, CSpeaker* partner)
{
    IModelPrompt& prompt = GetModelPrompt();
    const int answer = prompt.AskRemembered(
        Util::String::Format("Do you wish to insert an amplifier to drive the %s?", speaker.GetDisplayName().c_str()),
        "Insert Amp for Passive Speaker", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION, 0);
    const auto tellNotWired = [&prompt] {
        prompt.AskRemembered("The speaker wiring could not be completed.\nPlease add an amplifier to complete the "
                             "speaker configuration.",
                             "Could not Wire Speakers", WinUtil::MB_OK | WinUtil::MB_ICONEXCLAMATION, 0);
    };
    if (answer != WinUtil::IDYES) {
        tellNotWired();
        return;
    }
    const CProductType* type = nullptr;
    bool autoConnect = false;
    if (!prompt.ChooseAmplifier(speaker, type, autoConnect))
        return;
    // OK with no amplifier type (none in the list drives this loudspeaker)
    // inserts nothing: the loudspeaker is left unwired, as after No.
    if (!type) {
        tellNotWired();
        return;
    }
    CProduct* first = CProduct::Create(type, false, true);
    // A pair gets two mono amplifiers, and second exists only with a partner, which is why partner
    // needs no test further down. The amplifiers are created even when autoConnect is false and
    // then stay unconnected.
    CProduct* second = type->HasFlag(TypeFlags::MonoAmplifier) && partner ? CProduct::Create(type, false, true) : nullptr;
    if (!autoConnect)
        return;
    if (first)
        first->AutoConnectAmplifier(speaker.GetPosition());
    if (second)
        second->AutoConnectAmplifier(partner->GetPosition());
}

void CompleteWiring(CSpeaker& speaker, CSpeaker* partner)
{
    // Flag-100 types get analogue wiring, and an amplifier is offered when that yields no input.
    // The system-wide rewiring and its messages are skipped for them.
    if (speaker.TypeHasFlag100()) {
        WireAnalogueSpeakers();
        if (!HasConnectedNonCommsInput(&speaker))
            OfferAmplifier(speaker, partner);
        return;
    }
    RewireAllSpeakers();
    Util::String message;
    if (!CanWireAllSpeakers(false, &message)) {
        const int position = speaker.GetPosition();
        // Positions 5 to 8 keep quiet when they have a partner. A loudspeaker at 7 with a partner
        // says nothing; one at 1, or a lone one at 5, reports.
        if (!(position >= 5 && position <= 8 && partner))
            GetModelPrompt().AskRemembered(message, "Could not Connect Speakers",
                                           WinUtil::MB_OK | WinUtil::MB_ICONEXCLAMATION, 0);
    } else if (speaker.HasDigitalInputConnected() && !speaker.IsRightSide() && CSpeaker::NeedsMoreSpeakerCommsPorts()) {
        // Reached when everything could be wired but comms ports run short; a right-side
        // loudspeaker does not ask.
        OfferSlavePatch();
    }
}

void CopyOutputSettings(CSpeaker& speaker, CSpeaker* partner)
{
    CItem* own = speaker.GetOutputItem();
    CItem* other = partner ? partner->GetOutputItem() : nullptr;
    if (!own || !other)
        return;
    // Values go over as stored, without the limits of SetDistance, so SetOutputDefaults must have
    // finished with this loudspeaker first. Delay is not copied.
    for (const char* name : {"Distance", "Size", "Level", "Sensitivity"}) {
        CItem* from = own->Find(name);
        CItem* to = other->Find(name);
        if (from && to)
            to->SetValue(from->GetValue());
    }
    SaveFolderValues(other);
}

// The bass configurations follow the size of a new main loudspeaker.
void FollowSpeakerSize(const CSpeaker& speaker)
{
    const int large = speaker.GetSpeakerType()->HasFlag(SpeakerTypeFlags::FullRange) ? 1 : 0;
    const int position = speaker.GetPosition();
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        CBassConfig& config = CBassConfig::Get(layout);
        int front = config.GetFrontMode();
        int centre = config.GetCentreMode();
        // The rear and side flags are static and shared by the layouts. They are read afresh each
        // time round and passed back unchanged unless this position belongs to them.
        bool rearsLarge = CBassConfig::AreRearsLarge();
        bool sidesLarge = CBassConfig::AreSidesLarge();
        if (position == 1 || position == 7)
            front = large;
        else if (position == 0)
            centre = large;
        else if (position == 2 || position == 6)
            sidesLarge = large;
        else if (position == 3 || position == 5)
            rearsLarge = large;
        else
            continue;
        // The variant comes from the current row, 1 for row 6, 0 for row 1 and 2 for the rest, and
        // has to be read before Select makes its choice. Rear centre and the heights have left
        // through continue, so they change no configuration here.
        const int variant = config.GetRow() == 6 ? 1 : config.GetRow() == 1 ? 0 : 2;
        config.Select(front, centre, config.GetSubwooferOption(), rearsLarge, sidesLarge, variant);
    }
}

}  // namespace

// The steps build on each other: wiring precedes the card offer, which looks for missing inputs;
// the output defaults precede the copy to the partner; this loudspeaker's values are saved after
// both. The closing validation sees the finished state. The partner may be null, and the steps
// allow for that.
bool CSpeaker::OnInserted(int /*key*/, Util::String /*legend*/)
{
    CSpeaker* partner = GetPartner();
    const CSpeakerType* type = GetSpeakerType();
    if (type->HasFlag(SpeakerTypeFlags::HighResUpgradable))
        for (CSpeaker* speaker : {this, partner})
            if (speaker)
                speaker->highResCapable = true;
    UpdateBassConfig(GetPosition(), IsSubwoofer());
    if (partner)
        UpdateBassConfig(partner->GetPosition(), partner->IsSubwoofer());
    // A type that is both analogue and DSP is wired as analogue, matching the trial, where the
    // analogue answer is the one that counts.
    if (type->IsAnalogue())
        WireAnalogueSpeakers();
    else if (type->IsDSP())
        WireDigitalSpeakers(true);
    OfferOutputCard(*this, partner);
    CProduct* controller = SystemController();
    if (controller)
        SetApplication(*controller);
    SetOutputDefaults(*this, partner);
    CompleteWiring(*this, partner);
    if ((IsSurround() || (IsLoudspeaker() && GetPosition() == CSpeakerType::FrontCentre)) && controller)
        if (auto* presets = dynamic_cast<CPresetProduct*>(controller))
            presets->UpdateSpeakerDependentItems();
    CopyOutputSettings(*this, partner);
    // The command is a toggle, so sending it while the connections are shown would hide them.
    if (!GetDiagramView().GetViewOption(ViewOption::Speaker))
        GetMainWindow().SendCommand(ShellCommand::ToggleSpeakerConnections);
    SaveFolderValues(GetOutputItem());
    UpdateMaxAudioRates(true);
    ResetAutoWiringDone();
    RewireAllSpeakers();
    CSpeaker* master = GetMasterSpeaker();
    // The master is looked up after the last rewiring. With none found the known flag goes false
    // and SetMasterSpeaker returns without writing.
    GetSystemState().masterSpeaker = master;
    GetSystemState().masterSpeakerKnown = master != nullptr;
    SetMasterSpeaker(master);
    // Runs after UpdateBassConfig, which enters a filled front, side or rear group as large, and
    // replaces that with the size the type really has.
    if (IsLoudspeaker() && controller && (controller->IsTavin() || controller->IsHovanFamily()))
        FollowSpeakerSize(*this);
    if (CItem* root = CItem::GetRoot())
        root->Visit([](CItem* item, void*) {
            item->Validate();
            return true;
        });
    return true;
}
