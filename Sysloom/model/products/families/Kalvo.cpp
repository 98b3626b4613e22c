/*
 * Derives a product's settings from its cards and links, and offers to wire its video switch back
 * into its own video input. After a fetch, one item is set from the unit's identity before the
 * shared hook runs. ApplyDefaults, when saving, fills the output items from what the connectors
 * feed and marks those values as the program's. Where an output feeds nothing, control goes back
 * to the user, except for the digital format's value.
 */
#include "model/products/families/Kalvo.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/families/FirstLink.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ProductLink.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <algorithm>

namespace {

void SetWritableIfPresent(CItem* item, bool writable)
{
    if (item)
        item->SetWritable(writable);
}

bool HasProperty(const Util::ProductID& identity, const char* name)
{
    return identity.GetProperties().count(name) > 0;
}

// The Kalvo's video switch card: the first of the family that is fitted.
CCard* FindVideoSwitchCard(const CCardContainer& cards)
{
    using namespace CardRoles;
    return cards.FindAnyCard(SwitchCompositeS(), SwitchComponent(), SwitchScart(), SwitchDvi(), SwitchHdmi());
}

// Compares connector pointers, so it asks for this very connector and not for one of the same kind
// or name.
bool IsOnCard(const CConnection* connection, const CCard* card)
{
    const CConnections& own = card->GetConnections();
    return std::find(own.begin(), own.end(), connection) != own.end();
}

}  // namespace

CKalvo::CKalvo(const CProductType* type) : CProduct(type, kImageSize), CTypeable(this)
{
}

// Finds an existing loop from the product's video switch to its own video input card. What it
// returns is the output end on the switch card, or null when either card is missing or no such
// loop exists. The kind must match exactly, not just share a bit.
CConnection* CKalvo::FindCardInput(const CProduct* product, std::uint32_t kind)
{
    const CCardContainer* cards = product ? product->GetCardContainer() : nullptr;
    if (!cards)
        return nullptr;
    const CCard* input = cards->FindCard(CardRoles::VideoInput());
    const CCard* videoSwitch = FindVideoSwitchCard(*cards);
    if (!input || !videoSwitch)
        return nullptr;
    for (CConnection* output : videoSwitch->GetConnections()) {
        if (!output->IsOutput() || output->GetKind() != kind || !output->IsConnectedToProduct(product))
            continue;
        // Being linked to the same product is not enough, since the link could end on another of
        // its cards; the first peer must sit on the input card.
        if (IsOnCard(output->GetFirstPeer(), input))
            return output;
    }
    return nullptr;
}

// Asks the user about looping a monitor output back, for the kind of the connector just linked. It
// returns silently if a card is missing, a loop of that kind exists already, or either end has no
// free connector, so the question appears only when a yes can be carried out.
void CKalvo::OfferVideoLoopback(CConnection& linked)
{
    const CCardContainer* cards = GetCardContainer();
    const CCard* input = cards ? cards->FindCard(CardRoles::VideoInput()) : nullptr;
    const CCard* videoSwitch = cards ? FindVideoSwitchCard(*cards) : nullptr;
    const std::uint32_t kind = linked.GetKind();
    if (!input || !videoSwitch || FindCardInput(this, kind))
        return;
    // The free input must be of the same kind as the linked connector, as must the monitor output
    // below.
    CConnection* freeInput = input->GetConnections().FindFree(kind, static_cast<std::uint32_t>(ConnectorFlag::Input));
    if (!freeInput)
        return;
    CConnection* monitor = nullptr;
    // Takes the first unconnected output of that kind with "Mon" in its name.
    for (CConnection* output : videoSwitch->GetConnections())
        if (output->IsOutput() && output->GetKind() == kind && !output->IsConnected() &&
            output->GetName().find("Mon") != Util::String::npos) {
            monitor = output;
            break;
        }
    if (!monitor)
        return;
    const Util::String text = Util::String::Format(
        "Do you wish to connect the %s output to the corresponding RZ40 input?", CCard::GetCodeOf(videoSwitch).c_str());
    // Any answer other than yes leaves both connectors unlinked.
    if (GetModelPrompt().Ask(text, "Video Loopback", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION) == WinUtil::IDYES)
        monitor->Connect(freeInput, false);
}

void CKalvo::Fetch(int share)
{
    // The link answers for the card it is plugged into: the DVD controller
    // card says "Micro", and nothing of the settings can move through it.
    if (HasProperty(GetProductLink().GetProductID(), "Micro"))
        throw Util::Exception("The serial cable is connected to the Kalvo PX12 card. "
                              "Please connect the serial cable to the MT70 card and retry.");
    CProduct::Fetch(share);
}

void CKalvo::OnFetched(const Util::String& storedDocument, bool checkSpeakers)
{
    // The cards go before the shared hook runs, so that the hook works on the reduced set. Types
    // other than CKalvo_3 skip this step.
    if (auto* slotted = dynamic_cast<CKalvo_3*>(this))
        slotted->RemoveFetchRemovableCards();
    if (CItem* hdmi = GetItem("RZ52v2")) {
        // Lives only inside this block, so the shared hook below does not run under it.
        CItem::CPushForceValid forceValid;
        // The item mirrors a property of the unit's identity, 1 when present and 0 when not, and
        // is hidden because the user has no say in it.
        hdmi->SetValue(HasProperty(GetIdentity(), "HDMI1.1") ? 1 : 0);
        hdmi->SetVisible(false);
    }
    CProduct::OnFetched(storedDocument, checkSpeakers);
}

void CKalvo::ApplyDefaults(bool save, bool updateConnections)
{
    CProduct::ApplyDefaults(save, updateConnections);
    // Without save the derived items keep both their values and their marks.
    if (!save)
        return;
    CItem::CPushForceValid forceValid;
    ApplyInternalSourceItems();
    ApplyDigitalOutputItems();
    ApplyAnalogueOutputItem();
}

// Sets the items of the main and auxiliary digital outputs from what they feed. Does nothing
// unless the card is fitted.
void CKalvo::ApplyDigitalOutputItems()
{
    const CCardContainer* cards = GetCardContainer();
    const CCard* card = cards ? cards->FindCard(CardRoles::TwoSlotDigitalOut()) : nullptr;
    // The code below indexes connectors 0 and 3, so fewer than four would read past the end of the
    // list.
    if (!card || card->GetConnections().size() < 4)
        return;
    const CConnections& outputs = card->GetConnections();
    SetDerivedValue(GetItem("Audio\\Multi-channel"), outputs[0]->IsActive() ? 1 : 0,
                    "The program sets this value from the link of the digital output card's main output.");
    constexpr const char* kFollowsLink = "The program sets this value from the product this output feeds.";

    struct Output {
        const CConnection* connector;
        const char* format;
        const char* kestra;
    };
    const Output both[] = {{outputs[0], "Audio\\Digital format (main)", "Audio\\Kestra (main)"},
                           {outputs[3], "Audio\\Digital format (aux)", "Audio\\Kestra (aux)"}};
    for (const Output& output : both) {
        CItem* format = GetItem(output.format);
        CItem* kestra = GetItem(output.kestra);
        const CProduct* far = FirstLinkedProduct(output.connector);
        // A connected output whose far product cannot be found is treated like an unlinked one.
        if (output.connector->IsConnected() && far) {
            const bool fixed = far->HasTypeFlag(TypeFlags::MakersProduct);
            SetDerivedValue(format, fixed ? 1 : 0, kFollowsLink);
            const auto* speaker = far->IsSpeaker() ? dynamic_cast<const CSpeaker*>(far) : nullptr;
            // A loudspeaker is judged by its controller link, anything else by the maker flag. A
            // flagged loudspeaker without that link gives format 1 and Kestra 0; a flagged
            // amplifier gives 1 and 1.
            SetDerivedValue(kestra, speaker ? (speaker->IsConnectedToController(0) ? 1 : 0) : (fixed ? 1 : 0),
                            kFollowsLink);
            // Locked while the link decides the values; the other branch must unlock them again
            // once the output is unlinked.
            SetWritableIfPresent(format, false);
            SetWritableIfPresent(kestra, false);
        } else {
            // Writable for a store's merge, the format is the program's all
            // the same while the output feeds nothing.
            SetDerivedValue(format, 1, kFollowsLink);
            SetWritableIfPresent(format, true);
            SetWritableIfPresent(kestra, true);
            // Kestra keeps its last value and merely loses its mark, so from here on it is the
            // user's; format stays marked as derived.
            if (kestra)
                kestra->SetDerivedFrom({});
        }
    }
}

// Sets the item to 1 when the first connected analogue output feeds an amplifier or a loudspeaker,
// and to 0 for anything else, including a link whose product cannot be found.
void CKalvo::ApplyAnalogueOutputItem()
{
    CItem* item = GetItem("Analogue output");
    if (!item)
        return;
    for (const CConnection* connector : GetConnections()) {
        if (!connector->IsConnected() || !connector->IsOutput() ||
            !(connector->GetKind() & ConnectionKind::AnalogueAudioMask))
            continue;
        const CProduct* far = FirstLinkedProduct(connector);
        SetDerivedValue(item, far && (far->IsAmplifier() || far->IsSpeaker()) ? 1 : 0,
                        "The program sets this value from the product the analogue output feeds.");
        // The first connected analogue output decides; later ones are not looked at, even if they
        // feed a loudspeaker.
        return;
    }
    // Without a linked analogue output the value is the user's.
    item->SetDerivedFrom({});
}
