// The Hovan controller's card output maps: for its loudspeaker output cards,
// which loudspeaker hangs on which connector.

#include "model/system/ControllerSpeakerSettingsCards.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

namespace {

bool IsHeightPosition(int position)
{
    return position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight;
}

// Counts from 0, so n = 4 is the fifth connector; an n past the end gives null.
const CConnection* CardConnector(const CCard* card, int n)
{
    const CConnections& connectors = card->GetConnections();
    return n < connectors.GetCount() ? connectors[n] : nullptr;
}

// The loudspeaker on the card's n-th connector: the owner of its first peer.
const CSpeaker* SpeakerOn(const CCard* card, int n)
{
    // Each step passes null on, so a missing connector, an unlinked one and a peer that is no
    // loudspeaker all give null. The IsSpeaker test is what makes the downcast valid.
    const CConnection* connector = CardConnector(card, n);
    const CConnection* peer = connector ? connector->GetFirstPeer() : nullptr;
    const CProduct* owner = peer ? peer->GetProduct() : nullptr;
    return owner && owner->IsSpeaker() ? static_cast<const CSpeaker*>(owner) : nullptr;
}

// Which output a loudspeaker found on a card connector takes.
int PositionCode(const CSpeaker* speaker)
{
    // No loudspeaker shares code 3 with a main loudspeaker at the side.
    if (!speaker)
        return 3;
    switch (speaker->GetPosition()) {
    case CSpeakerType::FrontRight:
    case CSpeakerType::FrontLeft:
        return 0;
    case CSpeakerType::FrontCentre:
        return 1;
    case CSpeakerType::RearRight:
    case CSpeakerType::RearLeft:
        return 2;
    case CSpeakerType::SideRight:
    case CSpeakerType::SideLeft:
        // A side subwoofer shares code 4 with the rear centre.
        return speaker->IsSubwoofer() ? 4 : 3;
    case CSpeakerType::RearCentre:
        return 4;
    default:
        return 5;
    }
}

// "LAB" from a connector that may feed a subwoofer or a height loudspeaker.
int SubwooferOrHeight(const CSpeaker* speaker)
{
    if (!speaker)
        return 0;
    // Tested before the position, so a subwoofer gives 1 wherever it stands.
    if (speaker->IsSubwoofer())
        return 1;
    return IsHeightPosition(speaker->GetPosition()) ? 2 : 0;
}

void SetMapItem(CItem* folder, const char* name, int value)
{
    if (CItem* item = folder ? folder->Find(name) : nullptr)
        item->SetValue(value);
}

}  // namespace

// Looks for the output cards by role and writes only the maps of those found; the items of absent
// cards keep their values. Within each if/else pair the first card found wins.
void WriteCardOutputMaps(CProduct& controller)
{
    const CCardContainer* cards = controller.GetCardContainer();
    CItem* folder = controller.GetItem();
    if (!cards || !folder)
        return;
    if (const CCard* coax = cards->FindCard(CardRoles::CoaxAnalogueOut())) {
        const CConnection* fourth = CardConnector(coax, 4);
        const CSpeaker* speaker = SpeakerOn(coax, 4);
        // Here 1 means linked to anything but a subwoofer; an open connector and a subwoofer both
        // give 0. The other cards use the 0, 1, 2 code of SubwooferOrHeight instead.
        SetMapItem(folder, "LAB", fourth && fourth->IsConnected() && !(speaker && speaker->IsSubwoofer()) ? 1 : 0);
        SetMapItem(folder, "KELMAP", PositionCode(SpeakerOn(coax, 5)));
    } else if (const CCard* tessaro = cards->FindCard(CardRoles::TessaroAnalogueOut())) {
        SetMapItem(folder, "LAB", SubwooferOrHeight(SpeakerOn(tessaro, 2)));
        SetMapItem(folder, "KELMAP", PositionCode(SpeakerOn(tessaro, 4)));
    }
    // Not part of the chain above, so with this card present its "LAB" value replaces the one just
    // written.
    if (const CCard* tessaroOut = cards->FindCard(CardRoles::TessaroOut()))
        SetMapItem(folder, "LAB", SubwooferOrHeight(SpeakerOn(tessaroOut, 2)));
    if (const CCard* three = cards->FindCard(CardRoles::ThreeOut96())) {
        const CSpeaker* first = SpeakerOn(three, 1);
        // Stays 3 when connector 1 has no loudspeaker, or when connector 2 has neither a front
        // centre nor a height one. A side loudspeaker on connector 1 gives 0 without a look at
        // connector 2.
        int map = 3;
        if (first && (first->GetPosition() == CSpeakerType::SideRight || first->GetPosition() == CSpeakerType::SideLeft)) {
            map = 0;
        } else if (first) {
            const CSpeaker* second = SpeakerOn(three, 2);
            if (second && second->GetPosition() == CSpeakerType::FrontCentre)
                map = 1;
            else if (second && IsHeightPosition(second->GetPosition()))
                map = 2;
        }
        SetMapItem(folder, "VOSMAP", map);
    } else if (const CCard* two = cards->FindCard(CardRoles::TwoOut96(), 1)) {
        SetMapItem(folder, "TIRMAP", SubwooferOrHeight(SpeakerOn(two, 1)));
    }
}
