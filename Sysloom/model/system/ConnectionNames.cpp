// Connector names: direction, full names, unique names and the cable a link
// stands for.

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerFacts.h"

#include <charconv>
#include <optional>

namespace {

constexpr std::uint64_t kDirections = ConnectorFlag::Directions;

// The number after the kind code at the start of a name: decimal digits that
// fit an int. A name without digits after the code has none.
std::optional<int> NumberAfterCode(const Util::String& name, const Util::String& code)
{
    // This also turns away names shorter than the code, so the pointer set up next cannot start
    // past the end of the name.
    if (name.compare(0, code.size(), code) != 0)
        return std::nullopt;
    const char* first = name.data() + code.size();
    const char* last = name.data() + name.size();
    int value = 0;
    // Reading stops at the first character that is not a digit, and what follows is ignored: with
    // code "X", "X12b" gives 12. A number too large for an int sets the error and counts as none.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first)
        return std::nullopt;
    return value;
}

// The count is of the other connectors of the same sort. With none the bare code is enough; with
// two others and 5 as the largest number in use, the name is the code followed by 6. Gaps below
// the largest number are not filled.
Util::String NumberedName(const Util::String& code, int count, int largest)
{
    return count > 0 ? Util::String(code + std::to_string(largest + 1)) : code;
}

}  // namespace

Util::String CConnection::GetDirectionText() const
{
    if (IsInput() && IsOutput())
        return "input/output";
    return IsInput() ? "input" : "output";
}

// Builds "product[card:name]" from the parts asked for. With description "Amp", card "A" and name
// "Out1" the full form is "Amp[A:Out1]", and without the product it is "A:Out1". A connector that
// belongs to no product gives its bare name, whatever the options say.
Util::String CConnection::GetFullName(bool withProduct, bool shortForm, bool withoutName) const
{
    if (!product)
        return name;
    Util::String text;
    if (withProduct)
        text = product->GetDescription() + "[";
    ConnectorCard card;
    // The lookup comes last in the condition because it fills card, whose name is used only when
    // the lookup succeeded.
    if ((product->HasTypeFlag(TypeFlags::CardSlots) || product->IsVexa() || product->IsSorvek() || product->IsMirtaV5()) &&
        product->FindCardOfConnection(*this, card))
        text += card.name + ":";
    // An active connector shows the multichannel label of its type in place of its own name,
    // unless the short form is asked for.
    if (!withoutName)
        text += IsActive() && !shortForm ? type.GetMultichannelLabel() : name;
    if (withProduct)
        text += "]";
    return text;
}

Util::String CConnection::MakeUniqueName() const
{
    const Util::String code = CConnectionType::KindCode(GetKind());
    if (!product)
        return code;
    int count = 0;
    int largest = 0;
    for (const CConnection* other : product->GetConnections()) {
        // Kind and input side decide whether a number is needed at all, while the largest number
        // is taken from all names that start with the code. The new number therefore also avoids
        // names of connectors of the other direction.
        if (other->GetKind() == GetKind() && other->IsInput() == IsInput())
            ++count;
        // Its own name is left out, or calling this again on a numbered connector would push its
        // number up by one each time.
        if (other != this)
            largest = std::max(largest, NumberAfterCode(other->name, code).value_or(0));
    }
    // The connector counts itself: it takes a number only beside another.
    return NumberedName(code, count - 1, largest);
}

// Here the new connector is not yet in the list, so the whole count is of others and nothing is
// subtracted. The direction bits must be equal in full, which sets a two-way connector apart from
// a plain input.
Util::String CConnections::MakeUniqueName(std::uint32_t kind, std::uint64_t directionBits) const
{
    const Util::String code = CConnectionType::KindCode(kind);
    int count = 0;
    int largest = 0;
    for (const CConnection* member : *this) {
        if (member->GetKind() == kind && (member->GetType().GetFlags() & kDirections) == directionBits)
            ++count;
        largest = std::max(largest, NumberAfterCode(member->GetName(), code).value_or(0));
    }
    return NumberedName(code, count, largest);
}

Util::String CConnection::GetLeadType() const
{
    const Util::String kindName = CConnectionType::KindName(GetKind());
    if (!IsConnected())
        return kindName;
    // The first peer alone decides the lead. Reading it relies on the IsConnected test above
    // having turned unlinked connectors away.
    const CConnection* peer = peers.front();
    const CProduct* far = peer->GetProduct();
    if (IsAudioKind())
        return GetKind() == ConnectionKind::Balanced ? "XLR (Balanced)" : "RCA (Phono)";
    const bool ownSpeaker = product && product->IsSpeaker();
    const bool farSpeaker = far && far->IsSpeaker();
    if (IsComms() && !ownSpeaker && !farSpeaker)
        return "C5 [comms]";
    if (!ownSpeaker && !farSpeaker)
        return kindName;
    // One end of this type is enough, and the test must precede the master and slave choice, which
    // would otherwise name such a link.
    if (type.IsTessaro() || peer->GetType().IsTessaro())
        return "Tessaro";
    const CProduct* master = SpeakerFacts::GetMasterSpeaker();
    // A master link needs three things: a master speaker exists, one of the two connectors is
    // named "CI", and the link runs between that speaker and a controller, in either direction.
    // Other speaker links are called slave.
    const bool masterLink = master && (name == "CI" || peer->GetName() == "CI") &&
                            ((master == product && far && far->IsController()) ||
                             (master == far && product && product->IsController()));
    return masterLink ? "M5 [master]" : "S5 [slave]";
}

void CConnection::Dump() const
{
    // Outside a debugger this returns before any text is built.
    if (!Util::IsDebuggerAttached())
        return;
    Util::Stream& trace = Util::GetTraceStream();
    trace.Print(Util::String::Format("%s %s [%s,%s]", product ? product->GetDefaultName().c_str() : "", name.c_str(),
                                     type.GetKindName().c_str(), IsInput() ? "input" : "output")
                    .c_str());
    if (IsInput())
        trace.Print(Util::String::Format(" Connection number=%d", GetConnectorNumber()).c_str());
    for (const CConnection* peer : peers)
        trace.Print(Util::String::Format(" [connected to %s]", peer->GetFullName(true).c_str()).c_str());
    trace.EndLine();
}
