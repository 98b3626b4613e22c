// Searches, counts, automatic names and multichannel runs of connector lists.

#include "catalogues/Catalogues.h"
#include "model/products/Product.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// One shared bit is enough, so a mask may name several kinds at once. A mask of 0 matches nothing.
bool SharesKind(const CConnection* connector, std::uint32_t kindMask)
{
    return (connector->GetKind() & kindMask) != 0;
}

// The flags are cut to their low 32 bits before the test, so a flag above bit 31 cannot be asked
// for here. A mask of 0 matches nothing, which makes Find and FindFree come back empty for it.
bool SharesLowFlag(const CConnection* connector, std::uint32_t flagMask)
{
    return (static_cast<std::uint32_t>(connector->GetType().GetFlags()) & flagMask) != 0;
}

// Keeps just the direction bits, so that comparing two results tests for the same set of
// directions and not merely for an overlap.
std::uint64_t DirectionOf(const CConnection* connector)
{
    return connector->GetType().GetFlags() & ConnectorFlag::Directions;
}

// The card of the given id that the catalogue builds first.
const CCardType* FirstCardWithId(int cardId)
{
    for (const CCardType* card : CardTypes())
        if (card->GetCardId() == cardId)
            return card;
    return nullptr;
}

// A run may go on from one card onto the next only for these pairs of card
// types: the unbalanced analogue output cards onto the analogue output cards.
bool CardsContinueRun(const ConnectorCard& previous, const ConnectorCard& next)
{
    // A connector whose card has no known type never carries a run over to another card.
    if (!previous.type || !next.type)
        return false;
    const int from = previous.type->GetCardId();
    // The two pairs are tested differently. From 43 the next card must be the very type that comes
    // first in the catalogue with id 49, compared by pointer, while from 57 a card type with id 58
    // will do, whichever entry it is.
    return (from == 43 && next.type == FirstCardWithId(49)) || (from == 57 && next.type->GetCardId() == 58);
}

}  // namespace

// Takes the first hit in list order that shares a kind and a flag with the masks. An empty name
// leaves the name out of the test; otherwise it must be equal in full. The caller gets null when
// nothing fits.
CConnection* CConnections::Find(std::uint32_t kindMask, std::uint32_t flagMask, const Util::String& name) const
{
    for (CConnection* member : *this)
        if (SharesKind(member, kindMask) && SharesLowFlag(member, flagMask) && (name.empty() || member->GetName() == name))
            return member;
    return nullptr;
}

// The limit is not a fixed number: GetMaxLinks works it out from the links the member has now. The
// answer therefore holds only until the wiring changes.
CConnection* CConnections::FindFree(std::uint32_t kindMask, std::uint32_t flagMask) const
{
    for (CConnection* member : *this)
        if (SharesKind(member, kindMask) && member->GetConnections().GetCount() < member->GetMaxLinks() &&
            SharesLowFlag(member, flagMask))
            return member;
    return nullptr;
}

CConnection* CConnections::FindMatching(const CConnectionType& pattern) const
{
    for (CConnection* member : *this)
        if (member->Matches(pattern))
            return member;
    return nullptr;
}

int CConnections::CountMatching(const CConnectionType& pattern) const
{
    return static_cast<int>(std::count_if(begin(), end(), [&](const CConnection* m) { return m->Matches(pattern); }));
}

int CConnections::CountOfKind(std::uint32_t kindMask) const
{
    return static_cast<int>(std::count_if(begin(), end(), [&](const CConnection* m) { return SharesKind(m, kindMask); }));
}

// The mask is 64 bits wide so that -1, meaning connectors of whatever kind, stays distinct from a
// mask with all 32 kind bits set. It is compared before the narrowing; with -1 even a connector of
// kind 0 is counted.
int CConnections::CountConnected(std::int64_t kindMask) const
{
    const auto mask = static_cast<std::uint32_t>(kindMask);
    return static_cast<int>(std::count_if(
        begin(), end(), [&](const CConnection* m) { return m->IsConnected() && (kindMask == -1 || SharesKind(m, mask)); }));
}

int CConnections::CountShownInDiagram() const
{
    return static_cast<int>(std::count_if(begin(), end(), [](const CConnection* m) { return m->IsShownInDiagram(); }));
}

bool CConnections::AnyConnectedToProduct(const CProduct* owner) const
{
    return std::any_of(begin(), end(), [&](const CConnection* m) { return m->IsConnectedToProduct(owner); });
}

bool CConnections::AnyCanConnect(const CConnection* connector) const
{
    return std::any_of(begin(), end(), [&](const CConnection* m) { return m->IsCompatibleWith(connector); });
}

// Tries the pairs of both lists until one fits, so a negative answer costs a compatibility check
// for the full product of the two sizes.
bool CConnections::AnyCanConnectTo(const CConnections& other) const
{
    return std::any_of(begin(), end(), [&](const CConnection* m) { return other.AnyCanConnect(m); });
}

bool CConnections::HasAnalogueAudioOutput() const
{
    return std::any_of(begin(), end(), [](const CConnection* m) { return m->IsOutput() && m->IsAudioKind(); });
}

bool CConnections::HasVideoOutput() const
{
    return std::any_of(begin(), end(),
                       [](const CConnection* m) { return m->IsOutput() && SharesKind(m, ConnectionKind::VideoMask); });
}

bool CConnections::HasVideoInput() const
{
    return std::any_of(begin(), end(),
                       [](const CConnection* m) { return m->IsInput() && SharesKind(m, ConnectionKind::VideoMask); });
}

void CConnections::DisconnectAll()
{
    // The loop walks a copy, because unlinking may change the very list this is called on, for
    // instance when it is a connector's peer list. IsConnected is asked at each step, since an
    // earlier Disconnect may have freed a later member too.
    for (CConnection* member : CConnections(*this))
        if (member->IsConnected())
            member->Disconnect();
}

void CConnections::AssignAutoNames()
{
    // "<AUTO>" connectors are numbered in list order within their direction
    // and kind; a kind with one connector of a direction takes its code alone.
    constexpr int kindBits = 24;  // the kinds 1 .. 0x800000
    // Gives the slot of a connector in the two arrays: 0 to 23 for outputs, 24 to 47 for inputs.
    // An input of kind 0x4 has two trailing zeros and gets 24 + 2 = 26. A connector with both
    // directions counts as an input. Kind 0, mixed kinds, kinds above the range and Comms give -1
    // and must not be used as an index.
    const auto groupOf = [](const CConnection* member) {
        const std::uint32_t kind = member->GetKind();
        if (!std::has_single_bit(kind) || kind > 0x800000 || kind == ConnectionKind::Comms)
            return -1;
        return (member->IsInput() ? kindBits : 0) + std::countr_zero(kind);
    };
    std::array<int, 2 * kindBits> counts{};
    std::array<int, 2 * kindBits> numbers{};
    // The counting pass must be complete before the first name is given, since a name depends on
    // how many connectors the group has in all. It also counts those with a fixed label, so one
    // automatic connector beside one labelled connector is numbered 1 and does not take the bare
    // code.
    for (const CConnection* member : *this)
        if (const int group = groupOf(member); group >= 0)
            ++counts[std::size_t(group)];
    for (CConnection* member : *this) {
        const int group = groupOf(member);
        // The test reads the label of the type and not the present name, so a second call numbers
        // the same connectors again and gives the same names for an unchanged list.
        if (group < 0 || member->GetType().GetLabel() != "<AUTO>")
            continue;
        const Util::String code = CConnectionType::KindCode(member->GetKind());
        member->SetName(counts[std::size_t(group)] < 2
                            ? code
                            : Util::String(code + std::to_string(++numbers[std::size_t(group)])));
    }
}

// Cuts the list into runs of three like connectors and returns the run that holds the given one.
// The result has three members, or one for a bridge, or none; callers test the size to tell these
// apart.
CConnections CConnections::GetMultichannelGroup(const CConnection* connector) const
{
    CConnections run;
    if (!connector)
        return run;
    // A bridge is a group of its own and needs no group flag, so this comes before the flag test.
    // The cast is needed because the list holds non-const pointers.
    if (connector->GetKind() == ConnectionKind::KestraBridge) {
        run.push_back(const_cast<CConnection*>(connector));
        return run;
    }
    // A run holds only connectors of the group flag, the connector among them.
    if (!connector->HasFlags(ConnectorFlag::MultichannelGroup))
        return run;
    bool found = false;
    ConnectorCard previousCard;
    bool previousOnCard = false;
    for (CConnection* member : *this) {
        ConnectorCard card;
        const CProduct* owner = member->GetProduct();
        // The lookup fills card as a side effect. A connector without a product, or not found on a
        // card, leaves it in its initial state and is marked by onCard.
        const bool onCard = owner && owner->FindCardOfConnection(*member, card);
        const bool sameKind = member->HasFlags(ConnectorFlag::MultichannelGroup) &&
                              member->GetKind() == connector->GetKind() && DirectionOf(member) == DirectionOf(connector);
        const bool sameCard = onCard && previousOnCard && card.card == previousCard.card;
        // The first member of a run needs only the right kind, direction and flag. After a member
        // that sits on no card, the card of the next is not asked about. After a member on a card,
        // the next must be on the same card or on one that CardsContinueRun accepts.
        const bool extends = sameKind && (run.empty() || !previousOnCard || sameCard ||
                                          (onCard && CardsContinueRun(previousCard, card)));
        // A group may not span a gap, so whatever was gathered is dropped, even if the sought
        // connector was already in it.
        if (!extends) {
            run.clear();
            found = false;
            continue;
        }
        run.push_back(member);
        found = found || member == connector;
        previousCard = card;
        previousOnCard = onCard;
        // Long stretches are split by position. With six like connectors on one card, asking for
        // the fifth first completes and drops members 1 to 3, then returns 4 to 6.
        if (run.size() == 3) {
            if (found)
                return run;
            run.clear();
        }
    }
    // The list ended with fewer than three gathered, or the connector is not a member of it.
    return {};
}
