// Rewiring every loudspeaker, and the audio feeds of the digital ones: each
// gets a digital output of the controller (or of a Dravik amplifier the
// controller feeds), and each feeds its left/right (or centre) partner.

#include "model/system/SpeakerWiring.h"

#include "catalogues/Roles.h"
#include "model/products/ModelDocument.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerWiringDigital.h"
#include "model/system/SpeakerWiringLinks.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>


namespace {

// True while RewireAllSpeakers runs: a nested call returns at once.
bool rewiring = false;

bool IsDravikInput(const CConnection* connector)
{
    return connector && connector->GetName() == "DI" && connector->GetProduct() &&
           connector->GetProduct()->IsDravik();
}

// A digital centre loudspeaker keeps the link of its "DO" output to a Dravik
// amplifier; every other link of a loudspeaker is automatic.
void StripAutomaticLinks(CSpeaker& speaker)
{
    const bool digitalCentre = speaker.GetSpeakerType()->IsDSP() && speaker.IsCentre();
    for (CConnection* connector : speaker.GetConnections()) {
        if (!connector->IsConnected())
            continue;
        if (digitalCentre && connector->GetName() == "DO" && FirstPeerOf(connector)->GetProduct() &&
            FirstPeerOf(connector)->GetProduct()->IsDravik())
            continue;
        connector->Disconnect();
    }
}

// The digital outputs a product can feed a loudspeaker from, in connector
// order: its own digital-audio connectors, and in the place of a linked
// connector that leads to a Wendal adapter, that adapter's coax connector.
CConnections DigitalFeedsOf(const CProduct* product)
{
    CConnections feeds;
    if (!product)
        return feeds;
    for (CConnection* connector : product->GetConnections()) {
        if (connector->IsDigitalAudioKind()) {
            feeds.push_back(connector);
            continue;
        }
        const CConnection* peer = FirstPeerOf(connector);
        const CProduct* adapter = peer ? peer->GetProduct() : nullptr;
        if (adapter && adapter->GetProductType() == ProductRoles::Wendal())
            if (CConnection* coax = adapter->GetConnections().Find(ConnectionKind::DigitalCoax, ConnectorFlag::Directions))
                feeds.push_back(coax);
    }
    return feeds;
}

CConnection* FindFeed(const CConnections& feeds, const CSpeaker& speaker, const CConnection* input, bool sameKind)
{
    for (CConnection* feed : feeds)
        if (feed->CarriesChannel(speaker.GetSpeakerType(), speaker.GetPosition()) &&
            feed->IsCompatibleWith(input, true, false) && (!sameKind || feed->GetKind() == input->GetKind()))
            return feed;
    return nullptr;
}

bool IsControllerTessaro(const CConnection* connector)
{
    return connector && connector->GetKind() == ConnectionKind::Tessaro && connector->GetProduct() &&
           connector->GetProduct() == SystemController();
}

// The audio feed of one chain loudspeaker from the controller's outputs.
void FeedFromController(CSpeaker& speaker, const CConnections& controllerFeeds)
{
    CConnection* input = SpeakerInput(&speaker, ConnectionKind::Tessaro);
    if (!input)
        input = SpeakerInput(&speaker, ConnectionKind::DigitalCoax);
    if (!input)
        return;
    CConnection* source = FindFeed(controllerFeeds, speaker, input, true);
    if (!source && input->GetKind() == ConnectionKind::Tessaro) {
        if (CConnection* coax = SpeakerInput(&speaker, ConnectionKind::DigitalCoax))
            input = coax;
        source = FindFeed(controllerFeeds, speaker, input, false);
    }
    if (!source)
        return;
    if (IsDravikInput(FirstPeerOf(source))) {
        // The controller output feeds a Dravik amplifier: the loudspeaker
        // hangs on one of the amplifier's digital outputs instead.
        const CConnections amplifierFeeds = DigitalFeedsOf(FirstPeerOf(source)->GetProduct());
        source = nullptr;
        for (CConnection* feed : amplifierFeeds)
            if (feed->CarriesChannel(speaker.GetSpeakerType(), speaker.GetPosition()) &&
                feed->IsCompatibleWith(input, true, false)) {
                source = feed;
                break;
            }
        if (!source)
            return;
    }
    if (!source->IsConnectedTo(input))
        RelinkPair(input, source);
}

struct PartnerLink {
    CConnection* source = nullptr;
    CConnection* target = nullptr;
};

// The link that feeds the partner from the loudspeaker (or from the controller
// output both of them hang on).
PartnerLink ChoosePartnerLink(const CSpeaker& speaker, const CSpeaker& partner)
{
    PartnerLink link;
    const CProduct* controller = SystemController();
    if (controller && controller->HasTessaroLink()) {
        if (CConnection* tessaroOut = SpeakerOutput(&speaker, ConnectionKind::Tessaro)) {
            link.source = tessaroOut;
            link.target = SpeakerInput(&partner, ConnectionKind::Tessaro) ? SpeakerInput(&partner, ConnectionKind::Tessaro) : SpeakerInput(&partner, ConnectionKind::DigitalCoax);
            if (CConnection* peer = FirstPeerOf(SpeakerInput(&speaker, ConnectionKind::Tessaro)); IsControllerTessaro(peer))
                link.source = peer;
        } else if (SpeakerOutput(&speaker, ConnectionKind::DigitalCoax) && SpeakerInput(&partner, ConnectionKind::DigitalCoax)) {
            link.source = SpeakerOutput(&speaker, ConnectionKind::DigitalCoax);
            link.target = SpeakerInput(&partner, ConnectionKind::DigitalCoax);
            const CConnection* fed = IsLinkedConnector(SpeakerInput(&speaker, ConnectionKind::Tessaro)) ? SpeakerInput(&speaker, ConnectionKind::Tessaro) : SpeakerInput(&speaker, ConnectionKind::DigitalCoax);
            if (CConnection* peer = FirstPeerOf(fed); IsControllerTessaro(peer))
                link.source = peer;
        }
        if (link.target)
            return link;
    }
    if (CConnection* coaxOut = SpeakerOutput(&speaker, ConnectionKind::DigitalCoax)) {
        link.source = coaxOut;
        link.target = SpeakerInput(&partner, ConnectionKind::DigitalCoax) ? SpeakerInput(&partner, ConnectionKind::DigitalCoax) : SpeakerInput(&partner, ConnectionKind::Tessaro);
    } else if (CConnection* tessaroOut = SpeakerOutput(&speaker, ConnectionKind::Tessaro)) {
        link.source = tessaroOut;
        link.target = SpeakerInput(&partner, ConnectionKind::Tessaro) ? SpeakerInput(&partner, ConnectionKind::Tessaro) : SpeakerInput(&partner, ConnectionKind::DigitalCoax);
    } else {
        link = {};
    }
    return link;
}

void FeedPartner(const CSpeaker& speaker, const CSpeaker& partner)
{
    const PartnerLink link = ChoosePartnerLink(speaker, partner);
    if (!link.source || !link.target)
        return;
    // A centre loudspeaker that feeds a Dravik amplifier keeps feeding it,
    // whatever its partner: the strip kept that link, and taking the output for
    // the partner would undo the user's link each time the wiring is laid.
    if (IsDravikInput(FirstPeerOf(link.source)) && speaker.IsCentre())
        return;
    link.target->Disconnect();
    const CProduct* owner = link.source->GetProduct();
    if (!(owner && owner->HasTessaroLink()))
        link.source->Disconnect();
    link.source->Connect(link.target, false);
    if (!link.source->IsConnectedTo(link.target)) {
        link.source->Connect(link.target, false);
        GetModelDocument().OnSystemChanged();
    }
}

// Whether another input of the connector's loudspeaker is linked.
bool FedOtherwise(const CConnection& connector)
{
    const CProduct* speaker = connector.GetProduct();
    if (!speaker)
        return false;
    const CConnections& connectors = speaker->GetConnections();
    return std::any_of(connectors.begin(), connectors.end(), [&connector](const CConnection* other) {
        return other != &connector && other->IsInput() && !other->IsComms() && other->IsConnected();
    });
}

// Tells the user of every loudspeaker link the wiring could not lay again
// (a loudspeaker's amplifier no longer fed by the controller): the wiring is
// automatic, so nothing else would say that the link went. A loudspeaker that
// another of its inputs feeds now lost nothing: the link that went was laid by
// a pass of one kind (from the controller or from another loudspeaker) while
// the loudspeaker is fed by another, often within the very insertion or open
// that wires it, and never held by the file.
void ReportLostSpeakerLinks(const std::vector<std::pair<CConnection*, CConnections>>& before)
{
    const auto& shown = GetSystemState().speakerLinksShown;
    std::vector<Util::String> lines;
    for (const auto& [connector, peers] : before) {
        if (connector->IsConnected())
            continue;
        // Loudspeakers of one type differ only by where they stand.
        const auto* speaker = dynamic_cast<const CSpeaker*>(connector->GetProduct());
        const int position = speaker ? int(speaker->GetPosition()) : kPositionCount;
        const Util::String place =
            position >= 0 && position < kPositionCount ? Util::String(SpeakerPositionNames[position]) + " " : "";
        const bool fedOtherwise = FedOtherwise(*connector);
        for (const CConnection* peer : peers) {
            if (!peer->GetProduct() || fedOtherwise || (shown && !shown->contains({connector, peer})))
                continue;
            const Util::String line = Util::String::Format(
                "The link between the %s (%s) and the %s%s (%s) was taken away.", peer->GetProduct()->GetDefaultName().c_str(),
                peer->GetName().c_str(), place.c_str(), connector->GetProduct()->GetDefaultName().c_str(),
                connector->GetName().c_str());
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(line);
        }
    }
    Util::String text;
    for (const Util::String& line : lines)
        text += line + "\n";
    if (!text.empty())
        Util::ReportWarning(text.c_str());
}

}  // namespace

std::vector<CSpeaker*> DigitalSpeakerChain(const CSpeaker* master)
{
    std::array<int, 6> ring{0, 7, 5, 6, 4, 8};
    if (master && master->IsLoudspeaker() && master->IsRightSide())
        for (int& position : ring)
            if (GetMirrorPosition(position) != CSpeakerType::NoPosition)
                position = GetMirrorPosition(position);
    std::vector<CSpeaker*> chain;
    const auto start = master ? std::find(ring.begin(), ring.end(), int(master->GetPosition())) : ring.end();
    if (start == ring.end())
        return chain;
    const auto first = static_cast<std::size_t>(start - ring.begin());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const int position = ring[(first + i) % ring.size()];
        CSpeaker* main = CSpeaker::GetSpeakerAt(position);
        CSpeaker* sub = CSpeaker::GetSubwooferAt(position);
        if (main && main->GetSpeakerType()->IsDSP())
            chain.push_back(main);
        else if (sub && sub->GetSpeakerType()->IsDSP())
            chain.push_back(sub);
    }
    return chain;
}

void WireDigitalSpeakers(bool wireComms)
{
    const CConnections controllerFeeds = DigitalFeedsOf(SystemController());
    const std::vector<CSpeaker*> chain = DigitalSpeakerChain(CSpeaker::GetMasterSpeaker());
    for (CSpeaker* speaker : chain) {
        CSpeaker* partner = speaker->GetDigitalPartner();
        if (LinkDigitalSubwoofer(speaker, partner))
            continue;
        FeedFromController(*speaker, controllerFeeds);
        if (partner)
            FeedPartner(*speaker, *partner);
    }
    if (wireComms)
        WireSpeakerComms(chain);
}

void RememberSpeakerLinksShown()
{
    auto& shown = GetSystemState().speakerLinksShown.emplace();
    ForEachSpeaker([&shown](CSpeaker& speaker) {
        for (const CConnection* connector : speaker.GetConnections())
            for (const CConnection* peer : connector->GetConnections()) {
                shown.emplace(connector, peer);
                shown.emplace(peer, connector);
            }
    });
}

void ForgetSpeakerLinksShown()
{
    GetSystemState().speakerLinksShown.emplace();
}

void ForgetSpeakerLinksOf(const CConnection* connector)
{
    auto& shown = GetSystemState().speakerLinksShown;
    if (!shown)
        return;
    // Each link stands both ways round: the connector's own entries lie
    // together, and each names the entry its peer holds.
    const auto first = shown->lower_bound({connector, nullptr});
    auto last = first;
    for (; last != shown->end() && last->first == connector; ++last)
        if (last->second != connector)
            shown->erase({last->second, connector});
    shown->erase(first, last);
}

void RewireAllSpeakers()
{
    SystemState& system = GetSystemState();
    if (system.autoWiringDone || rewiring)
        return;
    rewiring = true;
    struct Guard {
        ~Guard() { rewiring = false; }
    } guard;
    std::vector<std::pair<CConnection*, CConnections>> before;
    ForEachSpeaker([&before](CSpeaker& speaker) {
        for (CConnection* connector : speaker.GetConnections())
            if (connector->IsConnected())
                before.emplace_back(connector, connector->GetConnections());
    });
    ForEachSpeaker([](CSpeaker& speaker) { StripAutomaticLinks(speaker); });
    WireDigitalSpeakers(true);
    WireAnalogueSpeakers();
    ReportLostSpeakerLinks(before);
    system.autoWiringDone = true;
    UpdateMaxAudioRates(false);
}

namespace {

// Whether every registered loudspeaker at the positions the test picks has a
// high-resolution path; the wiring is laid first when it is not.
bool AllHaveHighResolutionPaths(bool (*atPosition)(int))
{
    bool all = true;
    ForEachSpeaker([&](const CSpeaker& speaker) {
        if (!atPosition(speaker.GetPosition()))
            return;
        if (!GetSystemState().autoWiringDone)
            RewireAllSpeakers();
        all = all && speaker.IsConnectedToController(0);
    });
    return all;
}

bool IsFrontPosition(int position)
{
    return position == 0 || position == 1 || position == 7;
}

}  // namespace

bool AreFrontSpeakersConnected()
{
    return AllHaveHighResolutionPaths(&IsFrontPosition);
}

bool AreOtherSpeakersConnected()
{
    return AllHaveHighResolutionPaths([](int position) { return !IsFrontPosition(position); });
}
