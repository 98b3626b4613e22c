// What follows the insertion of a loudspeaker: its size, distance and level,
// the controller settings that depend on it, its wiring, and the offers of a
// card, an amplifier or a slave patch when the wiring stays incomplete.

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelShell.h"
#include "model/products/PresetProduct.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"

namespace {

// Yields null for a null product and for one without a root item, so callers need to test only the
// result.
CItem* RootFind(const CProduct* product, const char* path)
{
    return product && product->GetRootItem() ? product->GetRootItem()->Find(path) : nullptr;
}

// The Grelt's audio-module variant, told by its identity.
bool IsGreltModuleVariant(const CProduct& controller)
{
    // A designation counts wherever it occurs in the identity's name, not just when it is the
    // whole name.
    const Util::String identity = controller.GetIdentity().GetName();
    for (const char* designation : ProductRoles::GreltModuleVariantDesignations())
        if (identity.find(designation) != Util::String::npos)
            return true;
    return false;
}

// Chooses the value by controller class and by whether the front-left loudspeaker is analogue.
// Controllers of neither class keep their value, as do those without the item.
void SetApplication(CProduct* controller, bool analogueFrontLeft)
{
    CItem* application = RootFind(controller, "Audio\\Application");
    if (!application)
        return;
    if (controller->IsOfClass(ProductClass::Falvo)) {
        // The value 4 holds itself: once set, it stays even with two loudspeakers left. Otherwise
        // a third loudspeaker brings it in. With two loudspeakers and a value of 2, an analogue
        // front left gives 0 and another one leaves 2.
        const bool surround = CountSpeakers() > 2 || application->GetValue() == 4;
        application->SetValue(surround ? 4 : analogueFrontLeft ? 0 : 2);
    } else if (controller->IsOfClass(ProductClass::Grelt)) {
        if (analogueFrontLeft)
            application->SetValue(IsGreltModuleVariant(*controller) ? 3 : 1);
        else
            application->SetValue(controller->GetProductType() == ProductRoles::Grelt2() ? 1 : 2);
    }
}

// Covers the direct children only and accepts a null folder. It records the values as they stand,
// so it has to follow the last change to them.
void SaveFolderValues(CItem* folder)
{
    if (!folder)
        return;
    for (CItem* item = folder->GetFirstChild(); item; item = item->GetNextSibling()) {
        item->SaveRevertValue();
        item->SaveDefault();
    }
}

// Asks first, then lets the user choose a type. A refusal leads to a reminder that the wiring is
// incomplete; leaving the choice without a type ends quietly.
void OfferAmplifierFor(CSpeaker& speaker, CSpeaker* partner)
{
    IModelPrompt& prompt = GetModelPrompt();
    const int answer = prompt.AskRemembered(
        Util::String::Format("Do you wish to insert an amplifier to drive the %s?", speaker.GetDisplayName().c_str()),
        "Insert Amp for Passive Speaker", BoxStyle::YesNo | BoxStyle::IconQuestion, 0);
    if (answer != Answer::Yes) {
        prompt.AskRemembered("The speaker wiring could not be completed.\nPlease add an amplifier to complete the "
                             "speaker configuration.",
                             "Could not Wire Speakers", BoxStyle::Ok | BoxStyle::IconExclamation, 0);
        return;
    }
    const CProductType* type = nullptr;
    bool autoConnect = false;
    if (!prompt.ChooseAmplifier(type, autoConnect) || !type)
        return;
    // The amplifiers are created before autoConnect is looked at, so declining automatic
    // connection still adds them, just without links from here. The second one needs both the
    // type's 0x8000 flag and a partner, which is why partner can be used unchecked when second is
    // set.
    CProduct* first = CProduct::Create(type, false, true);
    CProduct* second = type->HasFlag(0x8000) && partner ? CProduct::Create(type, false, true) : nullptr;
    if (!autoConnect)
        return;
    if (first)
        first->AutoConnectAmplifier(speaker.GetPosition());
    if (second)
        second->AutoConnectAmplifier(partner->GetPosition());
}

// The bass configurations follow the new main loudspeaker's size.
void FollowSize(const CSpeaker& speaker)
{
    const int large = speaker.HasTypeFlag(0x2) ? 1 : 0;
    // Each layout starts from its present modes, and only the one belonging to the loudspeaker's
    // position is replaced. A position outside the switch skips the layout, as the continue
    // applies to this loop, so Select is not called.
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        CBassConfig& config = CBassConfig::Get(layout);
        int front = config.GetFrontMode();
        int centre = config.GetCentreMode();
        bool rears = CBassConfig::AreRearsLarge();
        bool sides = CBassConfig::AreSidesLarge();
        switch (speaker.GetPosition()) {
        case CSpeakerType::FrontRight:
        case CSpeakerType::FrontLeft:
            front = large;
            break;
        case CSpeakerType::FrontCentre:
            centre = large;
            break;
        case CSpeakerType::SideRight:
        case CSpeakerType::SideLeft:
            sides = large == 1;
            break;
        case CSpeakerType::RearRight:
        case CSpeakerType::RearLeft:
            rears = large == 1;
            break;
        default:
            continue;
        }
        // The variant comes from the row held before Select: row 6 gives 1, row 1 gives 0, and
        // another row such as 3 gives 2.
        const int variant = config.GetRow() == 6 ? 1 : config.GetRow() == 1 ? 0 : 2;
        config.Select(front, centre, config.GetSubwooferOption(), rears, sides, variant);
    }
}

}  // namespace

// Serves a mirrored pair in one call: settings are worked out on this loudspeaker and then copied
// to the partner, so callers run it for one of the two, after both are placed. Neither parameter
// is used, and the result is true even when wiring stays incomplete.
bool CSpeaker::OnInserted(int /*key*/, Util::String /*legend*/)
{
    CSpeaker* partner = GetPartner();
    CProduct* controller = GetFirstProduct();
    IModelShell& shell = GetModelShell();
    IModelPrompt& prompt = GetModelPrompt();

    // The capability is shared by the pair and is only switched on here; a type without the flag
    // leaves an earlier true alone.
    if (HasTypeFlag(0x40)) {
        highResCapable = true;
        if (partner)
            partner->highResCapable = true;
    }
    UpdateBassConfig(position, IsSubwoofer());
    if (partner)
        UpdateBassConfig(partner->position, partner->IsSubwoofer());

    // One unconnected loudspeaker of the pair is enough for the offer. Types with flag 100 are
    // left out because they get the amplifier offer further down.
    if (controller && controller->HasTypeFlag(0x400000) && !TypeHasFlag100() &&
        (!HasConnectedNonCommsInput(this) || (partner && !HasConnectedNonCommsInput(partner))))
        prompt.RunAddCardDialog(*controller,
                                Util::String::Format("No outputs are available for this speaker; you must add an "
                                                     "output card to the %s.",
                                                     controller->GetTypeName().c_str()));

    const CSpeaker* frontLeft = GetSpeakerAt(CSpeakerType::FrontLeft);
    // The front-left loudspeaker decides, whichever one was inserted; an empty front-left place
    // counts as not analogue.
    if (controller)
        SetApplication(controller, frontLeft && frontLeft->IsAnalogue());

    CItem* folder = GetOutputItem();
    if (folder) {
        if (CItem* level = folder->Find("Level"))
            level->SetText("0");
        if (folder->Find("Distance")) {
            // The partner is out of the table meanwhile, so that it is neither
            // consulted nor changed; it goes back whatever happens.
            CProduct*& partnerPlace =
                SpeakerTable()[partner ? partner->position : position][partner && partner->IsSubwoofer() ? 1 : 0];
            // Without a partner the reference names this loudspeaker's own row, which must stay
            // filled, hence the test before each write.
            if (partner)
                partnerPlace = nullptr;
            try {
                ApplyDefaultDistance();
            } catch (...) {
                if (partner)
                    partnerPlace = partner;
                throw;
            }
            if (partner)
                partnerPlace = partner;
        }
        if (CItem* size = folder->Find("Size")) {
            if (HasDigitalInputConnected())
                size->RestoreDefault();
            // The subwoofer test comes first, so an analogue subwoofer gets 28 and not 17.
            size->SetValue(IsSubwoofer() ? 28 : IsAnalogue() ? 17 : 31);
        }
    }

    if (TypeHasFlag100()) {
        if (!HasConnectedNonCommsInput(this))
            OfferAmplifierFor(*this, partner);
    } else {
        Util::String message;
        // The range test relies on the numeric order of the positions from RearLeft to LeftHeight.
        // For a paired loudspeaker in that range the failure message is held back.
        const bool pairedBack = position >= CSpeakerType::RearLeft && position <= CSpeakerType::LeftHeight && partner;
        if (!CanWireAllSpeakers(false, &message)) {
            if (!pairedBack)
                prompt.AskRemembered(message, "Could not Connect Speakers", BoxStyle::Ok | BoxStyle::IconExclamation,
                                     0);
        }
    }

    if ((IsSurround() || (IsLoudspeaker() && position == CSpeakerType::FrontCentre)) && controller)
        if (auto* presets = dynamic_cast<CPresetProduct*>(controller))
            presets->UpdateSpeakerDependentItems();

    CItem* partnerFolder = partner ? partner->GetOutputItem() : nullptr;
    // Copying makes the pair equal, including the distance that was worked out while the partner
    // was out of the table. An item missing on either side is skipped. The partner's values are
    // saved only afterwards, so the copies are what gets recorded.
    if (folder && partnerFolder) {
        for (const char* name : {"Distance", "Size", "Level", "Sensitivity"}) {
            CItem* own = folder->Find(name);
            CItem* other = partnerFolder->Find(name);
            if (own && other)
                other->SetValue(own->GetValue());
        }
        SaveFolderValues(partnerFolder);
    }
    // The command is a toggle, so it is sent only while the view is off; otherwise it would hide
    // the connections.
    if (!shell.GetViewOption(ViewOption::Speaker))
        shell.SendCommand(ShellCommand::ToggleSpeakerConnections);
    SaveFolderValues(folder);

    ResetAutoWiringDone();

    // The master is determined afresh, since the new loudspeaker may alter the choice. With none
    // found, the state holds null and is marked as not known.
    CSpeaker* master = GetMasterSpeaker();
    GetSystemState().masterSpeaker = master;
    GetSystemState().masterSpeakerKnown = master != nullptr;
    SetMasterSpeaker(master);

    if (IsLoudspeaker() && controller && (controller->IsTavin() || controller->IsHovanFamily()))
        FollowSize(*this);

    // Comes last because the steps above change values that the validation of other items may look
    // at.
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        item->Validate();
    return true;
}
