// The rules that decide whether two connectors may be linked. They are pure
// queries: "ignore own links" answers as if a side were unlinked without
// touching its peer list.

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerFacts.h"

#include <utility>

namespace {

constexpr std::uint32_t kDigitalFamily = 0x904004;
constexpr std::uint32_t kHdmiDvi = 0x3000;
constexpr std::uint32_t kAnalogueFamily = 0x3;
constexpr std::uint32_t kCoaxAndBridge = 0x4004;
constexpr std::uint32_t kComponentSVideo = 0x180;
constexpr int kMaxLoadChain = 16;

// Counts how deeply SpeakerLoads is nested. Each thread has its own counter, so concurrent queries
// do not use up each other's depth, and it is back at 0 once the outermost call returns.
thread_local int loadDepth = 0;

// One shared empty list, so that IsCompatible can bind a reference either to the real peers or to
// none without copying or changing a connector.
const CConnections& NoPeers()
{
    static const CConnections none;
    return none;
}

const CConnection* First(const CConnections& peers)
{
    return peers.empty() ? nullptr : peers.front();
}

const CProduct* OwnerOf(const CConnection* connector)
{
    return connector ? connector->GetProduct() : nullptr;
}

bool IsAmplifier(const CProduct* product)
{
    return product && product->IsAmplifier();
}

bool IsSpeaker(const CProduct* product)
{
    return product && product->IsSpeaker();
}

// The two kinds need not share a bit with each other: 0x1000 and 0x2000 are both in the mask
// 0x3000.
bool BothIn(std::uint32_t a, std::uint32_t b, std::uint32_t mask)
{
    return (a & mask) && (b & mask);
}

// Gives 1 or 2. The peers are passed in, not read from the connector, so that the limit can also
// be worked out as if it were unlinked. An audio connector without links may take two; once it has
// one, the far end of that first link decides whether a second is allowed.
int MaxLinks(const CConnection& connector, const CConnections& peers)
{
    if (connector.IsSpeakerFeed() || !(connector.GetKind() & ConnectionKind::AudioMask))
        return 1;
    const CConnection* first = First(peers);
    if (!first)
        return 2;
    const CProduct* far = first->GetProduct();
    if (IsAmplifier(far)) {
        // An amplifier leaves room for a second link while the output it feeds has fewer than two
        // links, or when that output carries the speaker feed flag.
        const CConnection* fed = first->GetFedOutput();
        if (fed && (fed->GetConnections().GetCount() < 2 || fed->HasFlags(ConnectorFlag::SpeakerFeed)))
            return 2;
    }
    if (first->IsSpeakerFeed() || (far && far->HasTypeFlag(TypeFlags::MonoAmplifier)) || IsSpeaker(far))
        return 2;
    return 1;
}

// Adds up what hangs on the given links. A speaker counts 1, or 2 if it has a digital input
// connected; an amplifier is followed through its fed output to the speakers behind it; other
// products add nothing.
int SpeakerLoads(const CConnections& peers)
{
    // Amplifiers wired in a ring would make this call itself for ever. Past the depth limit a
    // chain simply adds no further load.
    if (loadDepth > kMaxLoadChain)
        return 0;
    ++loadDepth;
    int total = 0;
    for (const CConnection* peer : peers) {
        const CProduct* far = peer->GetProduct();
        if (IsSpeaker(far)) {
            total += SpeakerFacts::HasDigitalInputConnected(*far) ? 2 : 1;
        } else if (IsAmplifier(far)) {
            if (const CConnection* fed = peer->GetFedOutput()) {
                total += fed->CountSpeakerLoads();
                // An amplifier with nothing behind it still takes up room: if the total is still
                // 0, it becomes 1 for a speaker feed and 2 otherwise.
                if (total <= 0)
                    total = fed->IsSpeakerFeed() ? 1 : total + 2;
            }
        }
    }
    --loadDepth;
    return total;
}

// Two connectors of one product link only from a video switch's monitor
// output to a video input card of the same product.
bool IsMonitorLoop(const CConnection& a, const CConnection& b)
{
    const CProduct* owner = a.GetProduct();
    ConnectorCard cardA;
    ConnectorCard cardB;
    if (!owner || !owner->FindCardOfConnection(a, cardA) || !owner->FindCardOfConnection(b, cardB))
        return false;
    const Util::String switchPrefix = CardRoles::SwitchCompositeS()->GetCode().substr(0, 2);
    auto isMonitor = [&](const CConnection& c, const ConnectorCard& card) {
        const Util::String& name = c.GetName();
        // The length is tested before the last three characters are compared, because the
        // subtraction would wrap round for a shorter name. The two leading characters of the card
        // code are enough to tell a switch card.
        return card.type && card.type->GetCode().compare(0, 2, switchPrefix) == 0 && name.size() >= 3 &&
               name.compare(name.size() - 3, 3, "Mon") == 0;
    };
    auto isVideoInput = [](const ConnectorCard& card) { return card.type == CardRoles::VideoInput(); };
    // Both orders are tried, so the answer does not depend on which connector the caller names
    // first.
    return (isMonitor(a, cardA) && isVideoInput(cardB)) || (isMonitor(b, cardB) && isVideoInput(cardA));
}

// An amplifier input does not take Analogue and Balanced links side by side. The answer is true
// when a link of one of these kinds is present and the given kind is the other; an empty peer list
// never conflicts.
bool MixesAnalogueInputs(const CConnection& input, const CConnections& peers, std::uint32_t kind)
{
    if (!input.IsInput() || !IsAmplifier(input.GetProduct()))
        return false;
    for (const CConnection* peer : peers)
        if ((peer->GetKind() == ConnectionKind::Analogue && kind == ConnectionKind::Balanced) ||
            (peer->GetKind() == ConnectionKind::Balanced && kind == ConnectionKind::Analogue))
            return true;
    return false;
}

int GroupSize(const CConnection& connector)
{
    return static_cast<int>(connector.GetMultichannelGroup().size());
}

bool IsDravikOwner(const CConnection* connector)
{
    const CProduct* owner = OwnerOf(connector);
    return owner && owner->IsDravik();
}

}  // namespace

// The flag settles it at once. Without it, one of the four analogue kinds counts as a speaker feed
// when it sits on a speaker or a mono amplifier, so the same kind on another product, or on none,
// does not.
bool CConnection::IsSpeakerFeed() const
{
    if (HasFlags(ConnectorFlag::SpeakerFeed))
        return true;
    const std::uint32_t kind = GetKind();
    const bool analogue = kind == ConnectionKind::Analogue || kind == ConnectionKind::Balanced ||
                          kind == ConnectionKind::Amplified || kind == ConnectionKind::Modular;
    return analogue && product && (product->IsSpeaker() || product->HasTypeFlag(TypeFlags::MonoAmplifier));
}

int CConnection::GetMaxLinks() const
{
    return MaxLinks(*this, peers);
}

// SpeakerLoads and this method call each other, one amplifier further down the chain each time;
// the depth limit there ends the recursion.
int CConnection::CountSpeakerLoads() const
{
    return SpeakerLoads(peers);
}

bool CConnection::IsCompatibleWith(const CConnection* other, bool ignoreOwnLinks, bool ignoreOtherLinks) const
{
    // The public form says which links to ignore and the inner form which links to count, hence
    // the two negations.
    return IsCompatible(other, !ignoreOwnLinks, !ignoreOtherLinks);
}

// The rules run in a fixed order and the first that decides ends the query. Several of them accept
// a pair before the link limits and speaker loads are looked at, so moving one changes the answer
// for connectors already in use.
bool CConnection::IsCompatible(const CConnection* other, bool countOwnLinks, bool countOtherLinks) const
{
    if (!other)
        return false;
    const std::uint32_t bridge = ConnectionKind::KestraBridge;
    // Puts the bridge on this side so the later rules need handle just one order. The two count
    // flags change places along with the connectors, or each would apply to the wrong peer list.
    if (other->GetKind() == bridge && GetKind() != bridge)
        return other->IsCompatible(this, countOtherLinks, countOwnLinks);

    const CConnection& a = *this;
    const CConnection& b = *other;
    const CConnections& peersA = countOwnLinks ? a.peers : NoPeers();
    const CConnections& peersB = countOtherLinks ? b.peers : NoPeers();
    const std::uint32_t kA = a.GetKind();
    const std::uint32_t kB = b.GetKind();
    const CProduct* ownerA = a.product;
    const CProduct* ownerB = b.product;

    // Connectors without an owner are not taken as belonging to one product; they go on to the
    // ordinary rules.
    if (ownerA && ownerA == ownerB)
        return IsMonitorLoop(a, b);
    // Scart is moved to this side in the same way. The bridge has to be refused here: swapping
    // would put it on the other side, the rule above would swap back, and the two calls would
    // never end.
    if (kB == ConnectionKind::Scart && kA != ConnectionKind::Scart)
        return kA != bridge && other->IsCompatible(this, countOtherLinks, countOwnLinks);
    // One side must be able to act as input and the other as output. A two-way connector can play
    // either part.
    if (!((a.IsInput() && b.IsOutput()) || (a.IsOutput() && b.IsInput())))
        return false;
    if (MixesAnalogueInputs(a, peersA, kA) || (!(a.IsInput() && IsAmplifier(ownerA)) && MixesAnalogueInputs(b, peersB, kA)))
        return false;

    if (kA == ConnectionKind::Scart && kB != ConnectionKind::Scart) {
        // An audio connection through Scart lets the other connector have one link already;
        // otherwise it must be free. With allowed at 1, one existing link passes and two are
        // refused.
        const int allowed = a.IsAudioPath(countOwnLinks) && a.IsAudioKind() ? 1 : 0;
        if (peersB.GetCount() >= allowed + 1)
            return false;
        // One Scart connector may fan out to several connectors, but they must all be on the same
        // product and of different kinds. The bit test also catches an overlap within
        // kComponentSVideo between kinds that are not equal.
        for (const CConnection* peer : peersA)
            if (peer->GetProduct() != ownerB || peer->GetKind() == kB || (peer->GetKind() & kB & kComponentSVideo))
                return false;
        return kB == ConnectionKind::Analogue || kB == ConnectionKind::Balanced || kB == ConnectionKind::Composite ||
               kB == ConnectionKind::Component || kB == ConnectionKind::SVideo;
    }
    if (kA != ConnectionKind::Scart) {
        // These two kinds are accepted in either order here, because the kind comparison at the
        // end has no family that names them as a pair.
        if ((kA == ConnectionKind::Comms && kB == ConnectionKind::Tessaro) ||
            (kA == ConnectionKind::Tessaro && kB == ConnectionKind::Comms))
            return true;
    }

    const int groupA = GroupSize(a);
    const int groupB = GroupSize(b);
    // Lets a full group of three meet a connector that is not in such a group, when the kinds
    // differ but both lie in kCoaxAndBridge. It stands before the limits, so a single bridge can
    // be accepted by all three members whatever links it already has.
    if ((groupA == 3 || groupB == 3) && groupA != groupB && kA != kB && BothIn(kA, kB, kCoaxAndBridge))
        return true;

    // Asked last: the model's answer compares codes, and wiring asks this of every pair.
    const auto tessaroOwner = [ownerA] { return ownerA && ownerA->HasTessaroLink(); };
    // A full connector is refused, except for a third link from a Tessaro connector to a coaxial
    // one when the owner has a Tessaro link. Either way the answer is final and the loads are not
    // examined.
    if (peersA.GetCount() >= MaxLinks(a, peersA))
        return peersA.GetCount() == 2 && (kA & ConnectionKind::Tessaro) && (kB & ConnectionKind::DigitalCoax) &&
               tessaroOwner();
    // The same exception for the other side, which here may have exactly one link.
    if (peersB.GetCount() >= MaxLinks(b, peersB))
        return peersB.GetCount() == 1 && (kA & ConnectionKind::Tessaro) && (kB & ConnectionKind::DigitalCoax) &&
               tessaroOwner();

    const CConnection* firstA = First(peersA);
    // The new link is weighed with the loads already present: 1 if the other end is a speaker
    // feed, otherwise 2. A free connector gives at most 0 + 2 = 2 and passes; one that already
    // drives two plain speakers gives 2 + 1 = 3 and needs an exception.
    const int loadsA = SpeakerLoads(peersA) + (b.IsSpeakerFeed() ? 1 : 2);
    if (loadsA > 2) {
        // The Dravik amplifier is recognised by its model, not by the name the
        // user gave it.
        const bool allowed = ownerA && ownerA->IsController() && loadsA == 3 &&
                             ((ownerB && ownerB->IsDravik()) || IsDravikOwner(firstA)) && firstA &&
                             firstA->IsAudioKind();
        const CProduct* fedSpeaker = OwnerOf(firstA);
        // A link to the partner of the speaker already fed is accepted outright, so neither the
        // loads of the other side nor the final kind comparison is asked.
        if (firstA && IsSpeaker(fedSpeaker) && SpeakerFacts::GetPartner(*fedSpeaker) == ownerB &&
            (kA & ConnectionKind::Tessaro) && (kB & 0x100004) && tessaroOwner())
            return true;
        if (!allowed)
            return false;
    }
    const CConnection* firstB = First(peersB);
    const int loadsB = SpeakerLoads(peersB) + (a.IsSpeakerFeed() ? 1 : 2);
    // The other side is weighed likewise. Its one exception is a load of exactly 3 where the first
    // link is an audio link to a Dravik product that feeds a subwoofer. IsSpeaker turns away a
    // null owner before it is dereferenced.
    if (loadsB > 2) {
        const CConnection* fed = firstB ? firstB->GetFedOutput() : nullptr;
        const CConnection* fedPeer = fed ? fed->GetFirstPeer() : nullptr;
        const CProduct* fedOwner = fedPeer ? fedPeer->GetProduct() : nullptr;
        if (!(loadsB == 3 && IsDravikOwner(firstB) && firstB->IsAudioKind() && IsSpeaker(fedOwner) &&
              SpeakerFacts::IsSubwoofer(*fedOwner)))
            return false;
    }
    // Reached when no earlier rule has decided. Equal kinds fit, as do two kinds of one family:
    // 0x1 and 0x2 are both analogue, while 0x1 and 0x1000 share no family.
    return kA == kB || BothIn(kA, kB, kDigitalFamily) || BothIn(kA, kB, kHdmiDvi) || BothIn(kA, kB, kAnalogueFamily);
}

bool CConnection::CanConnect(const CProduct* owner, bool ignoreOwnLinks, bool ignoreOtherLinks) const
{
    if (!owner)
        return false;
    for (const CConnection* connector : owner->GetConnections())
        if (IsCompatibleWith(connector, ignoreOwnLinks, ignoreOtherLinks))
            return true;
    return false;
}

// Asks whether a whole group can be linked at once. A bridge is tested against all three members
// of the other group, two Kestrux connectors are accepted directly, and in other cases the groups
// are compared member by member.
bool CConnection::CanConnectMultichannel(const CConnection* other, bool ignoreOwnLinks, bool ignoreOtherLinks) const
{
    if (!other)
        return false;
    const CConnection* a = this;
    const CConnection* b = other;
    const std::uint32_t bridge = ConnectionKind::KestraBridge;
    if (b->GetKind() == bridge && a->GetKind() != bridge) {
        std::swap(a, b);
        // The flags belong to the connectors, so they must be swapped together with them.
        std::swap(ignoreOwnLinks, ignoreOtherLinks);
    }
    if (a->GetKind() == bridge) {
        const CConnections group = b->GetMultichannelGroup();
        // The size test comes first, since front() needs a member to read. Audio groups are not
        // carried by a bridge.
        if (group.size() != 3 || group.front()->IsAudioKind())
            return false;
        for (const CConnection* member : group)
            if (!member->IsCompatibleWith(a, ignoreOtherLinks, ignoreOwnLinks))
                return false;
        return true;
    }
    if (a->GetKind() == ConnectionKind::Kestrux && b->GetKind() == ConnectionKind::Kestrux)
        return true;
    CConnections own;
    CConnections others;
    // The returned verdict is not used: ConnectionListsMatch compares the sizes and judges the
    // pairs itself, and its rules also allow different kinds of one family.
    a->GetMultichannelGroups(b, own, others);
    return ConnectionListsMatch(own, others, ignoreOwnLinks, ignoreOtherLinks);
}

bool CConnection::CanConnectMultichannelToProduct(const CProduct* owner, bool ignoreOwnLinks,
                                                  bool ignoreOtherLinks) const
{
    if (!owner)
        return false;
    for (const CConnection* connector : owner->GetConnections())
        if (CanConnectMultichannel(connector, ignoreOwnLinks, ignoreOtherLinks))
            return true;
    return false;
}

// Both lists are filled even when the answer is false, so a caller may still use them. True means
// three members on each side and a single kind for all six.
bool CConnection::GetMultichannelGroups(const CConnection* other, CConnections& own, CConnections& others) const
{
    own = GetMultichannelGroup();
    others = other ? other->GetMultichannelGroup() : CConnections();
    if (own.size() != 3 || others.size() != 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (own[i]->GetKind() != own[0]->GetKind() || others[i]->GetKind() != others[0]->GetKind() ||
            own[i]->GetKind() != others[i]->GetKind())
            return false;
    return true;
}

// Members are paired by position, so the order of both lists matters. Two empty lists do not
// match, which keeps connectors without a group from passing as a group link.
bool ConnectionListsMatch(const CConnections& a, const CConnections& b, bool ignoreLinksOfA, bool ignoreLinksOfB)
{
    if (a.size() != b.size() || a.empty())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i]->IsCompatibleWith(b[i], ignoreLinksOfA, ignoreLinksOfB))
            return false;
    return true;
}
