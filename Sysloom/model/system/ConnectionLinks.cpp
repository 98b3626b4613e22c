// Linking connectors, their groups and companions, and the channels a link
// carries.

#include "model/products/ModelDocument.h"
#include "model/products/DiagramView.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/SpeakerFacts.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <atomic>

namespace {

// Companion bits name the connectors at indexes 0 to 5 of the owner's list;
// the bits above them are the subwoofer channels.
constexpr int kCompanionCount = 6;
// 0x3F is six one bits, one for each index below kCompanionCount; the two must change together.
constexpr std::uint64_t kCompanionBits = 0x3Full << ConnectorFlag::CompanionShift;
// Chains of amplifiers that feed each other are followed no further than this.
constexpr int kMaxChain = 16;

// Counts the nested GetChannelMask calls on this thread, so that parallel walks do not use up each
// other's limit.
thread_local int channelDepth = 0;

// Goes up when links are made or cut, so an unchanged value means that the wiring is the same. It
// is not the number of links.
std::atomic<std::uint64_t> linkChanges{0};

// Lowers the count on every way out of GetChannelMask, including early returns and exceptions.
struct DepthGuard {
    DepthGuard() { ++channelDepth; }
    ~DepthGuard() { --channelDepth; }
};

int IndexIn(const CConnections& list, const CConnection* connector)
{
    const auto found = std::find(list.begin(), list.end(), connector);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// A Falvo controller feeds only the front pair, from the outputs its
// application type uses.
std::uint64_t FalvoControllerChannels(const CConnection& output, int application)
{
    // 0x82 is positions 1 and 7. A stored mask of 0x87 is cut down to 0x82, and one of 0x05 to
    // nothing.
    constexpr std::uint64_t kFrontPair = 0x82;
    const std::uint64_t mask = output.GetStoredChannelMask();
    const bool grouped = output.HasFlags(ConnectorFlag::MultichannelGroup);
    // Grouped refers to the connector's type flag, not to how it is linked now. For applications 1
    // and 2 exactly one of the two sorts of digital output carries sound.
    switch (application) {
    case 0:
        return output.IsAudioKind() ? mask & kFrontPair : 0;
    case 1:
        return output.IsDigitalAudioKind() && !grouped ? mask & kFrontPair : 0;
    case 2:
        return output.IsDigitalAudioKind() && grouped ? mask & kFrontPair : 0;
    default:
        return mask;
    }
}

}  // namespace

// Connect leaves a bridge's own multichannelLink false, so for a bridge being connected is enough.
bool CConnection::IsActive() const
{
    return IsConnected() && (GetKind() == ConnectionKind::KestraBridge || multichannelLink);
}

bool CConnection::IsConnectedTo(const CConnection* other) const
{
    return IndexIn(peers, other) >= 0;
}

bool CConnection::IsConnectedToProduct(const CProduct* owner) const
{
    return std::any_of(peers.begin(), peers.end(), [&](const CConnection* p) { return p->GetProduct() == owner; });
}

// Takes the peer linked last, while most of the code here follows the first. The two differ only
// when there are several peers.
CProduct* CConnection::GetPeerProduct() const
{
    return peers.empty() ? nullptr : peers.back()->GetProduct();
}

Util::String CConnection::GetPeerNames() const
{
    Util::String names;
    for (const CConnection* peer : peers) {
        if (!names.empty())
            names += ", ";
        names += peer->GetFullName(true);
    }
    return names;
}

// Kind, flags and state must each share a bit with the pattern. State is 1 for unlinked and 2 for
// linked, so a state mask of 3 accepts both and a pattern without flags matches nothing.
bool CConnection::Matches(const CConnectionType& pattern) const
{
    const std::uint32_t state = IsConnected() ? 2 : 1;
    return (GetKind() & pattern.GetKind()) != 0 && (type.GetFlags() & pattern.GetFlags()) != 0 &&
           (pattern.GetStateMask() & state) != 0;
}

std::uint64_t CConnection::GetLinkChanges()
{
    return linkChanges.load(std::memory_order_relaxed);
}

// Keeps the links symmetrical by entering each connector in the other's list. It does not look for
// duplicates, so the group code tests IsConnectedTo first.
void CConnection::AddPeer(CConnection* other)
{
    peers.push_back(other);
    other->peers.push_back(this);
    linkChanges.fetch_add(1, std::memory_order_relaxed);
}

void CConnection::RedrawLinks()
{
    IDiagramView& shell = GetDiagramView();
    if (product) {
        product->RefreshWindow();
        shell.InvalidateConnection(*product, *this);
    }
    for (CConnection* peer : peers)
        if (peer->product)
            shell.InvalidateConnection(*peer->product, *peer);
}

Util::String CConnection::RefusalText(const CConnection* other) const
{
    const auto describe = [](const CConnection* c) {
        return Util::String::Format("%s %s", c->product ? c->product->GetDefaultName().c_str() : "",
                                    c->GetFullName().c_str());
    };
    Util::String text = Util::String::Format("Cannot connect %s to %s", describe(this).c_str(), describe(other).c_str());
    for (const CConnection* side : {this, other})
        if (side->IsConnected())
            text += Util::String::Format("\n%s is already connected", side->GetName().c_str());
    return text;
}

// Group requests are broken down into single ones, and only single requests reach the
// compatibility check and AddPeer. Nothing is returned on refusal, so a caller that must know has
// to test the link afterwards.
void CConnection::Connect(CConnection* other, bool asGroup)
{
    if (!other)
        return;
    const bool bridgeHere = GetKind() == ConnectionKind::KestraBridge;
    const bool bridgeThere = other->GetKind() == ConnectionKind::KestraBridge;
    if (asGroup) {
        if (bridgeHere) {
            // The first member's call comes back to the bridge and links the member's whole group.
            // In a group of three, the other two then find themselves linked already and are only
            // marked.
            for (CConnection* member : other->GetMultichannelGroup()) {
                if (!member->IsConnectedTo(this))
                    member->Connect(this, false);
                member->multichannelLink = true;
            }
            other->multichannelLink = true;
            return;
        }
        // With a bridge at the far end the call is turned round, because the bridge's side does
        // the linking.
        if (bridgeThere || (GetKind() == ConnectionKind::Kestrux && other->GetKind() == ConnectionKind::Kestrux)) {
            other->Connect(this, false);
            return;
        }
        const CConnections own = GetMultichannelGroup();
        const CConnections others = other->GetMultichannelGroup();
        // Members are paired by index, so groups of different sizes are not linked at all.
        if (own.size() != others.size())
            return;
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (!own[i]->IsConnectedTo(others[i]))
                own[i]->Connect(others[i], false);
            // Marked after the single Connect, which clears the flag on both ends; the other order
            // would lose the mark.
            own[i]->multichannelLink = true;
            others[i]->multichannelLink = true;
        }
        return;
    }

    if (!IsCompatibleWith(other)) {
        // The caller reports the refusal in its own words; the details go to
        // the trace stream only.
        Util::GetTraceStream().Print(RefusalText(other).c_str());
        Util::GetTraceStream().EndLine();
        return;
    }
    if (bridgeHere) {
        for (CConnection* member : other->GetMultichannelGroup()) {
            AddPeer(member);
            member->multichannelLink = true;
        }
        multichannelLink = false;
    } else if (bridgeThere) {
        other->Connect(this, false);
        return;
    } else {
        AddPeer(other);
        multichannelLink = false;
        other->multichannelLink = false;
    }
    RedrawLinks();
}

void CConnection::Disconnect()
{
    // A link to a Kestra Bridge is a link to the whole bridge.
    if (!peers.empty() && peers.front()->GetKind() == ConnectionKind::KestraBridge && peers.front() != this) {
        // Disconnecting the bridge also removes it from this connector's peers, so often nothing
        // is left to do.
        CConnection* bridge = peers.front();
        bridge->Disconnect();
        if (peers.empty())
            return;
    }
    IDiagramView& shell = GetDiagramView();
    if (product)
        shell.InvalidateConnection(*product, *this);
    // Runs over a copy, as the peer lists are changed inside the loop.
    for (CConnection* peer : CConnections(peers)) {
        if (peer->product)
            shell.InvalidateConnection(*peer->product, *peer);
        // Cutting one cable ends the group on both sides. With three pairs linked, the remaining
        // two stay connected but count as single links.
        for (CConnection* member : peer->GetMultichannelGroup())
            member->multichannelLink = false;
        peer->multichannelLink = false;
        peer->peers.Remove(this);
    }
    peers.clear();
    linkChanges.fetch_add(1, std::memory_order_relaxed);
    for (CConnection* member : GetMultichannelGroup())
        member->multichannelLink = false;
    multichannelLink = false;
    // Disconnect announces the change itself, whereas Connect leaves that to its caller.
    GetModelDocument().OnSystemChanged();
}

CConnections CConnection::GetMultichannelGroup() const
{
    if (!product)
        return {};
    return product->GetConnections().GetMultichannelGroup(this);
}

// Reads the companion bits of this connector's type. The first input named is the fallback and a
// linked one replaces it: with indexes 0 and 2 named and only 2 linked, the result is 2. The
// result may therefore be unlinked.
CConnection* CConnection::GetFeedingInput() const
{
    if (!product)
        return nullptr;
    const CConnections& list = product->GetConnections();
    CConnection* result = nullptr;
    for (int i = 0; i < kCompanionCount && i < list.GetCount(); ++i) {
        if (!(type.GetFlags() >> (ConnectorFlag::CompanionShift + i) & 1))
            continue;
        if (!result || (list[i]->IsConnected() && !list[i]->IsOutput()))
            result = list[i];
    }
    return result;
}

// The reverse of GetFeedingInput: the first connector whose companion bits name this one's index.
// Indexes from 6 up have no bit and give null.
CConnection* CConnection::GetFedOutput() const
{
    if (!product)
        return nullptr;
    const CConnections& list = product->GetConnections();
    const int index = IndexIn(list, this);
    if (index < 0 || index >= kCompanionCount)
        return nullptr;
    for (CConnection* connector : list)
        if (connector->type.GetFlags() >> (ConnectorFlag::CompanionShift + index) & 1)
            return connector;
    return nullptr;
}

// As in GetFeedingInput, the first audio connector is only a fallback, so callers must still check
// that the result is linked.
CConnection* CConnection::FindLinkedAudioInput() const
{
    if (!product)
        return nullptr;
    CConnection* result = nullptr;
    for (CConnection* connector : product->GetConnections()) {
        if (!(connector->GetKind() & ConnectionKind::AudioMask))
            continue;
        if (!result || (connector->IsConnected() && !connector->IsOutput()))
            result = connector;
    }
    return result;
}

std::uint64_t CConnection::GetChannelMask() const
{
    // Ends loops such as two amplifiers feeding each other. Seventeen nested calls are evaluated,
    // at depths 0 to 16; the next one returns no channels.
    if (channelDepth > kMaxChain)
        return 0;
    DepthGuard depth;
    // An output with companions has no channels of its own. It carries whatever arrives at its
    // feeding input, found by asking the connector at the far end, and nothing if that input is
    // unlinked.
    if (IsOutput() && (type.GetFlags() & kCompanionBits)) {
        const CConnection* feeding = GetFeedingInput();
        return feeding && feeding->IsConnected() ? feeding->peers.front()->GetChannelMask() : 0;
    }
    if (product && product->IsController() && product->IsOfClass(ProductClass::Falvo))
        return FalvoControllerChannels(*this, GetAudioApplication(product));
    if (product && product->IsSpeaker() && IsOutput() && name == "DO" && !SpeakerFacts::IsSubwoofer(*product)) {
        bool centre = false;
        // The loudspeaker must be the first one entered at position 0 or 4 for its DO output to
        // pass on its input.
        for (int position : {0, 4})
            centre = centre || SpeakerTable()[position][0] == product;
        const CConnection* peer = peers.empty() ? nullptr : peers.front();
        if (centre && SpeakerFacts::HasDigitalInputConnected(*product) && peer && peer->name == "DI" &&
            peer->product && peer->product->IsDravik() && type.GetFlags() != 0) {
            // Here the output repeats the channels arriving at the loudspeaker instead of its
            // stored mask, which applies if a condition above fails.
            const CConnection* input = FindLinkedAudioInput();
            return input && input->IsConnected() ? input->peers.front()->GetChannelMask() : 0;
        }
    }
    return channelMask;
}

bool CConnection::IsAudioPath(bool countLinks) const
{
    if (!product)
        return false;
    if (product->IsSpeaker())
        return true;
    if (!(GetKind() & ConnectionKind::AudioMask) || !IsOutput())
        return false;
    // With countLinks, an output that feeds an amplifier does not count as an audio path.
    if (countLinks && IsConnected() && peers.front()->product && peers.front()->product->IsAmplifier())
        return false;
    ConnectorCard card;
    const bool carriesChannels = GetChannelMask() != 0;
    // An output on a card that carries channels is decided here: it counts for a controller, but
    // not for an amplifier, which would otherwise pass the last test.
    if (product->FindCardOfConnection(*this, card) && carriesChannels)
        return product->IsController();
    if (product->IsController() && carriesChannels)
        return true;
    return product->IsAmplifier();
}

bool CConnection::IsUserConnectable() const
{
    const CProduct* peerOwner = IsConnected() ? peers.front()->product : nullptr;
    // Tested before the owner is looked at, so a loudspeaker's audio connector linked to a
    // controller qualifies while an unlinked one does not.
    if (IsConnected() && !IsComms() && !(peerOwner && peerOwner->IsSpeaker()))
        return true;
    if (!product || product->IsSpeaker())
        return false;
    if (peerOwner && peerOwner->IsSpeaker())
        return false;
    return GetKind() != ConnectionKind::Comms && GetKind() != ConnectionKind::Amplified;
}

bool CConnection::IsShownInDiagram() const
{
    const IDiagramView& shell = GetDiagramView();
    if (!shell.HasDiagram())
        return false;
    if (IsComms())
        return shell.GetViewOption(ViewOption::Comms);
    // Must come before the audio kind test, because a controller's loudspeaker outputs are of an
    // audio kind too and would otherwise follow the source option.
    if (IsAudioPath())
        return shell.GetViewOption(ViewOption::Speaker);
    if (GetKind() & ConnectionKind::AudioMask)
        return shell.GetViewOption(ViewOption::AudioSource);
    return shell.GetViewOption(ViewOption::Video);
}
