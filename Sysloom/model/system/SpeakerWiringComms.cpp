// The comms links of the digital loudspeakers: the master's link to the
// controller, then either a chain from loudspeaker to loudspeaker (when the
// slave patch boxes and cards offer too few comms ports) or one link per
// group of loudspeakers.

#include "catalogues/Roles.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiringDigital.h"
#include "model/system/SpeakerWiringLinks.h"

#include <algorithm>


namespace {

// Accepts null on either side, so callers can hand over the result of a lookup unchecked; nothing
// is linked then.
void LinkConnectors(CConnection* a, CConnection* b)
{
    if (a && b)
        a->Connect(b, false);
}

// Only the first connector loses its old links; the other keeps its own, since it may be a
// connector that already carries an audio feed. Neither may be null.
void LinkOnly(CConnection* connector, CConnection* to)
{
    connector->Disconnect();
    connector->Connect(to, false);
}

void LinkMaster(CSpeaker& master)
{
    CConnection* port = SystemController() ? SystemController()->GetCommsConnection(1) : nullptr;
    CConnection* tessaroIn = SpeakerInput(&master, ConnectionKind::Tessaro);
    CConnection* coaxIn = SpeakerInput(&master, ConnectionKind::DigitalCoax);
    if (IsLinkedConnector(tessaroIn) && !IsLinkedToKind(tessaroIn, ConnectionKind::DigitalCoax))
        return;  // its comms come over the Tessaro link
    // The Tessaro connector that feeds the coax input also supplies the comms, so it ends up with
    // two peers: the coax input and the comms input.
    if (IsLinkedToKind(coaxIn, ConnectionKind::Tessaro))
        LinkConnectors(SpeakerInput(&master, ConnectionKind::Comms), FirstPeerOf(coaxIn));
    else if (IsLinkedToKind(tessaroIn, ConnectionKind::DigitalCoax) && port)
        LinkConnectors(tessaroIn, port);
    else if (port)
        LinkConnectors(port, SpeakerInput(&master, ConnectionKind::Comms));
}

// The loudspeakers with a linked digital input, from the master's position
// upwards round to it again, main loudspeaker before subwoofer.
std::vector<CSpeaker*> CommsChainOrder(const CSpeaker& master)
{
    std::vector<CSpeaker*> order;
    for (int step = 0; step < kSpeakerPositionCount; ++step) {
        const int position = (master.GetPosition() + step) % kSpeakerPositionCount;
        for (CSpeaker* speaker : {CSpeaker::GetSpeakerAt(position), CSpeaker::GetSubwooferAt(position)})
            if (speaker && speaker->HasDigitalInputConnected())
                order.push_back(speaker);
    }
    // A Tessaro-only front left loudspeaker is followed directly by the front
    // right one.
    const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    if (frontLeft && SpeakerInput(frontLeft, ConnectionKind::Tessaro) && !SpeakerInput(frontLeft, ConnectionKind::DigitalCoax)) {
        // Searches from the back, so where a main loudspeaker and a subwoofer share the position
        // the subwoofer's index is returned; -1 means that nobody there is in the chain.
        const auto lastAt = [&](int position) {
            for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i)
                if (order[i]->GetPosition() == position)
                    return i;
            return -1;
        };
        const int left = lastAt(CSpeakerType::FrontLeft);
        const int right = lastAt(CSpeakerType::FrontRight);
        // With the left at index 0 and the right at 3, the right is taken out and put in at 1, and
        // the two that stood between move to 2 and 3. Erasing first does not disturb the left
        // index, because the right one lies behind it.
        if (right >= 0 && right > left + 1) {
            order.erase(order.begin() + right);
            if (CSpeaker* frontRight = CSpeaker::GetSpeakerAt(CSpeakerType::FrontRight))
                order.insert(order.begin() + (left + 1), frontRight);
        }
    }
    return order;
}

void ChainComms(const CSpeaker& master)
{
    const std::vector<CSpeaker*> order = CommsChainOrder(master);
    // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round for an empty
    // order.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        CSpeaker* a = order[i];
        CSpeaker* b = order[i + 1];
        CConnection* aOut = SpeakerOutput(a, ConnectionKind::Comms);
        CConnection* bIn = SpeakerInput(b, ConnectionKind::Comms);
        CConnection* aTessaro = SpeakerInput(a, ConnectionKind::Tessaro);
        // The plain case, from comms output to comms input. It is used only while the first
        // loudspeaker's Tessaro input is unlinked.
        if (!IsLinkedConnector(aTessaro) && aOut && bIn) {
            LinkConnectors(aOut, bIn);
        } else if (aOut) {
            // With a comms input present, this branch is reached only because the first
            // loudspeaker's Tessaro input is linked; no comms link is laid for this step then.
            if (bIn)
                continue;
            CConnection* tessaroIn = SpeakerInput(b, ConnectionKind::Tessaro);
            CConnection* tessaroOut = SpeakerOutput(b, ConnectionKind::Tessaro);
            // The comms can enter over Tessaro only where both the Tessaro input and output are
            // linked. If the next loudspeaker does not meet this, its partner is tried; without a
            // partner both lookups give null and nothing is laid.
            if (!IsLinkedConnector(tessaroIn) || !IsLinkedConnector(tessaroOut)) {
                const CSpeaker* partner = b->GetDigitalPartner();
                tessaroIn = SpeakerInput(partner, ConnectionKind::Tessaro);
                tessaroOut = SpeakerOutput(partner, ConnectionKind::Tessaro);
            }
            if (IsLinkedConnector(tessaroIn) && IsLinkedConnector(tessaroOut))
                LinkConnectors(aOut, tessaroIn);
        } else if (bIn && aTessaro && IsLinkedConnector(SpeakerInput(b, ConnectionKind::DigitalCoax))) {
            // The first loudspeaker has no comms output, so a free Tessaro output stands in for
            // it: the partner's is preferred, then its own. Without a digital partner neither is
            // tried.
            if (const CSpeaker* partner = a->GetDigitalPartner()) {
                if (CConnection* out = SpeakerOutput(partner, ConnectionKind::Tessaro); out && !out->IsConnected())
                    LinkConnectors(out, bIn);
                else if (CConnection* own = SpeakerOutput(a, ConnectionKind::Tessaro); own && !own->IsConnected())
                    LinkConnectors(own, bIn);
            }
        }
    }
}

// Fed over Tessaro: the coax input, when linked, hangs on a Tessaro
// connector; without a linked coax input the Tessaro input does.
bool IsFedOverTessaro(const CSpeaker& speaker)
{
    const CConnection* coaxIn = SpeakerInput(&speaker, ConnectionKind::DigitalCoax);
    if (IsLinkedConnector(coaxIn))
        return IsLinkedToKind(coaxIn, ConnectionKind::Tessaro);
    return IsLinkedToKind(SpeakerInput(&speaker, ConnectionKind::Tessaro), ConnectionKind::Tessaro);
}

// Returns the loudspeaker that closes the pair's comms (the partner when it is
// linked, else the loudspeaker itself).
CSpeaker* LinkPartnerComms(CSpeaker& speaker, CSpeaker& partner)
{
    CConnection* commsOut = SpeakerOutput(&speaker, ConnectionKind::Comms);
    CConnection* partnerComms = SpeakerInput(&partner, ConnectionKind::Comms);
    CConnection* partnerCoax = SpeakerInput(&partner, ConnectionKind::DigitalCoax);
    const CProduct* controller = SystemController();
    if (controller && controller->HasTessaroLink() && IsFedOverTessaro(speaker)) {
        if (IsLinkedConnector(partnerCoax)) {
            // The partner's comms input joins the Tessaro connector that already feeds its coax
            // input, as LinkMaster does for the master.
            if (IsLinkedToKind(partnerCoax, ConnectionKind::Tessaro) && partnerComms) {
                LinkConnectors(partnerComms, FirstPeerOf(partnerCoax));
                return &partner;
            }
        } else if (IsLinkedToKind(SpeakerInput(&partner, ConnectionKind::Tessaro), ConnectionKind::DigitalCoax) && commsOut) {
            LinkConnectors(commsOut, SpeakerInput(&partner, ConnectionKind::Tessaro));
            return &partner;
        }
        // No comms link was laid to the partner, so the loudspeaker itself remains the end of the
        // pair.
        return &speaker;
    }
    if (commsOut && partnerComms) {
        LinkConnectors(commsOut, partnerComms);
        return &partner;
    }
    // This loudspeaker offers no comms output but feeds the partner's coax input. Its Tessaro
    // output can pass the comms on, though only if it is already linked.
    if (!commsOut && partnerComms && IsLinkedConnector(partnerCoax) && FirstPeerOf(partnerCoax)->GetProduct() == &speaker) {
        if (CConnection* tessaroOut = SpeakerOutput(&speaker, ConnectionKind::Tessaro); IsLinkedConnector(tessaroOut)) {
            LinkConnectors(tessaroOut, partnerComms);
            return &partner;
        }
        return &speaker;
    }
    // The partner has no comms input but hangs on this loudspeaker's coax
    // output: the comms reach it over its Tessaro input, never back to this
    // loudspeaker itself.
    if (commsOut && !partnerComms && FirstPeerOf(SpeakerOutput(&speaker, ConnectionKind::DigitalCoax)) &&
        FirstPeerOf(SpeakerOutput(&speaker, ConnectionKind::DigitalCoax))->GetProduct() == &partner) {
        if (CConnection* tessaroIn = SpeakerInput(&partner, ConnectionKind::Tessaro)) {
            LinkConnectors(commsOut, tessaroIn);
            return &partner;
        }
    }
    return &speaker;
}

void CommsPerGroup(const std::vector<CSpeaker*>& chain)
{
    // Never reset within the loop: once one loudspeaker of the chain is fed over Tessaro, neither
    // it nor those after it take a slave comms port.
    bool fedOverTessaro = false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        CSpeaker& speaker = *chain[i];
        CSpeaker* partner = speaker.GetDigitalPartner();
        CSpeaker* last = &speaker;
        CConnection* coaxIn = SpeakerInput(&speaker, ConnectionKind::DigitalCoax);
        CConnection* tessaroIn = SpeakerInput(&speaker, ConnectionKind::Tessaro);
        CConnection* commsIn = SpeakerInput(&speaker, ConnectionKind::Comms);
        if (IsLinkedToKind(coaxIn, ConnectionKind::Tessaro) || IsLinkedToKind(tessaroIn, ConnectionKind::Tessaro))
            fedOverTessaro = true;
        // The master at index 0 is left out because LinkMaster has already laid its link.
        if (i > 0 && commsIn) {
            if (IsLinkedToKind(coaxIn, ConnectionKind::Tessaro))
                LinkOnly(commsIn, FirstPeerOf(coaxIn));
            // The port is looked up anew for each loudspeaker, after the links of the previous
            // ones are laid, so a port used up by them is no longer found. A Tessaro input linked
            // to something other than a coax connector needs no port.
            if (!fedOverTessaro)
                if (CConnection* port = CProduct::FindFreeSpeakerCommsPort();
                    port && (!IsLinkedConnector(tessaroIn) || IsLinkedToKind(tessaroIn, ConnectionKind::DigitalCoax)))
                    LinkOnly(commsIn, port);
        } else if (i > 0 && IsLinkedToKind(tessaroIn, ConnectionKind::DigitalCoax) && !fedOverTessaro) {
            // Without a comms input, the Tessaro input that already takes the coax feed receives
            // the port too. A null port is ignored by LinkConnectors.
            LinkConnectors(tessaroIn, CProduct::FindFreeSpeakerCommsPort());
        }
        if (partner)
            last = LinkPartnerComms(speaker, *partner);
        // The master's group hangs on the controller's own port, so its far end is linked on to a
        // slave port when other loudspeakers follow. The outlet is the last loudspeaker's comms
        // output, else its free Tessaro output, else the partner's.
        if (!fedOverTessaro && i == 0 && chain.size() > 1) {
            CConnection* port = CProduct::FindFreeSpeakerCommsPort();
            if (!port)
                continue;
            CConnection* lastTessaro = SpeakerOutput(last, ConnectionKind::Tessaro);
            CConnection* partnerTessaro = SpeakerOutput(partner, ConnectionKind::Tessaro);
            if (CConnection* lastComms = SpeakerOutput(last, ConnectionKind::Comms))
                LinkConnectors(lastComms, port);
            else if (lastTessaro && !lastTessaro->IsConnected())
                LinkConnectors(lastTessaro, port);
            else if (partnerTessaro && !partnerTessaro->IsConnected())
                LinkConnectors(partnerTessaro, port);
        }
    }
}

}  // namespace

// Cards count only in a container with numbered slots; a product without one yields 0.
int CountSlavePatchCards(const CProduct& product)
{
    const CCardContainer* container = product.GetCardContainer();
    return container && container->HasNumberedSlots() ? container->CountCards(CardRoles::SlavePatch()) : 0;
}

void WireSpeakerComms(std::vector<CSpeaker*> chain)
{
    // Read before the filter below, so the master stays the starting point even when it has no
    // linked digital input and drops out of the chain. The chain is a copy, so the caller's list
    // is untouched.
    const CSpeaker* master = chain.empty() ? nullptr : chain.front();
    std::erase_if(chain, [](const CSpeaker* speaker) { return !speaker->HasDigitalInputConnected(); });
    // Covers the comms links of all loudspeakers visited, not just the chain's, and runs before
    // the empty test so that old links go even when no new ones follow. It must come before the
    // laying, which looks for free ports.
    ForEachSpeaker([](CSpeaker& speaker) {
        for (CConnection* connector : speaker.GetConnections())
            if (connector->IsComms() && connector->IsConnected())
                connector->Disconnect();
    });
    if (chain.empty())
        return;
    LinkMaster(*const_cast<CSpeaker*>(master));
    if (CSpeaker::NeedsMoreSpeakerCommsPorts())
        ChainComms(*master);
    else
        CommsPerGroup(chain);
}

// Counts the groups that would each need a slave port and compares them with the ports on offer.
// It reads the audio feeds, so those must be laid before the comms.
bool CSpeaker::NeedsMoreSpeakerCommsPorts()
{
    const CProduct* controller = SystemController();
    if (controller && controller->HasTessaroLink())
        return false;
    int groups = 0;
    ForEachSpeaker([&](const CSpeaker& speaker) {
        if (!speaker.HasDigitalInputConnected())
            return;
        const CSpeaker* current = &speaker;
        // Follows the feed back from loudspeaker to loudspeaker towards its source. The limit of
        // five steps ends the walk even if the links form a loop.
        for (int step = 0; step < 5; ++step) {
            const CConnection* feed = IsLinkedConnector(SpeakerInput(current, ConnectionKind::DigitalCoax)) ? SpeakerInput(current, ConnectionKind::DigitalCoax) : SpeakerInput(current, ConnectionKind::Tessaro);
            const CConnection* peer = FirstPeerOf(feed);
            if (!peer)
                break;
            const CProduct* owner = peer->GetProduct();
            // Leaves the lambda only: this loudspeaker is not counted, and the walk over the
            // others goes on.
            if (owner == controller && peer->GetKind() == ConnectionKind::Tessaro)
                return;  // straight on the controller's Tessaro output
            if (owner && owner->IsSpeaker() && owner != controller) {
                current = static_cast<const CSpeaker*>(owner);
                continue;
            }
            break;
        }
        // Counted by its own position: the right-hand loudspeakers never,
        // so that a left/right pair counts once.
        const int position = speaker.GetPosition();
        if (position >= 4 && position <= 8) {
            ++groups;
        } else if (position == 0) {
            // A centre subwoofer counts only when there is no centre loudspeaker with a linked
            // digital input, so the two together make one group.
            const CSpeaker* centre = CSpeaker::GetSpeakerAt(0);
            if (speaker.IsLoudspeaker() || !centre || !centre->HasDigitalInputConnected())
                ++groups;
        }
    });
    int ports = 0;
    for (const CProduct* product : SystemProducts()) {
        if (product->IsSpeaker())
            continue;
        if (product->IsSlavePatchBox())
            ports += product->GetConnections().GetCount();
        // A product holding 2 cards of 4 connectors each would add 8 ports.
        ports += CountSlavePatchCards(*product) * CardRoles::SlavePatch()->GetConnectors().GetCount();
    }
    // Equal numbers are enough: with three groups, the master's group takes one port for its far
    // end and the other two take one each. Three groups and two ports give true; a single group
    // gives false even without ports.
    return groups > 1 && ports < groups;
}
