// The analogue loudspeakers: each one without a linked input is fed from the
// controller's line outputs, an amplifier or a modular amplifier output, in
// three passes: a line output shared by a left/right pair, then loudspeaker-
// level outputs, then anything that fits.

#include "catalogues/Roles.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "model/system/SpeakerWiringLinks.h"

#include <bit>
#include <climits>


namespace {

// Positions 1 to 3 are absent, so a loudspeaker there gets a link from this wiring only as the
// partner of one that is visited.
constexpr int kAnalogueWiringOrder[] = {7, 5, 6, 8, 0, 4};

bool IsSidePosition(int position)
{
    return position == CSpeakerType::SideRight || position == CSpeakerType::SideLeft;
}

// The result is a mask for FindFree, so in the last case an input of either kind will do. The
// order of the tests matters: a type with both flags wants a modular input.
std::uint32_t WantedInputKind(const CSpeakerType& type)
{
    if (type.HasFlag(SpeakerTypeFlags::AmplifierModule))
        return ConnectionKind::Modular;
    if (type.HasFlag100())
        return ConnectionKind::Amplified;
    return ConnectionKind::Analogue | ConnectionKind::Balanced;
}

bool IsCandidate(const CProduct& product, const CSpeaker& speaker)
{
    const CSpeakerType& type = *speaker.GetSpeakerType();
    const bool fits = &product == SystemController() || (type.HasFlag100() && product.IsAmplifier()) ||
                      (type.HasFlag(SpeakerTypeFlags::AmplifierModule) && SpeakerOutput(&product, ConnectionKind::Modular));
    // A Yorrin subwoofer hangs only on a Dravik amplifier, whose outputs feed
    // nothing else.
    const bool yorrin = speaker.GetProductType() == SpeakerRoles::YorrinSubwoofer();
    return fits && yorrin == product.IsDravik();
}

// Either pointer stays null when nothing fitted. In pass 1 both name the same connector.
struct Choice {
    CConnection* forSpeaker = nullptr;
    CConnection* forPartner = nullptr;
};

class SourceSearch {
public:
    SourceSearch(int pass, CSpeaker& speaker, CConnection* in1, CConnection* in2)
        : pass(pass), speaker(speaker), in1(in1), in2(in2)
    {
    }

    Choice Run()
    {
        const auto& products = SystemProducts();
        // The controller heads the list, so the backward walk reaches it last. Passes 1 and 3 let
        // a later product overwrite the choice, which favours the controller; pass 2, apart from
        // an unfinished Dravik pair, keeps what it found first, which favours the products behind
        // it.
        for (auto it = products.rbegin(); it != products.rend(); ++it)
            if (!(*it)->IsSpeaker() && IsCandidate(**it, speaker))
                Examine(**it);
        return choice;
    }

private:
    void Examine(const CProduct& product)
    {
        // The best count starts anew for each product while the choice is carried over, so a
        // connector competes on width only with others of its own product.
        best = INT_MAX;
        firstOfDravik = product.IsDravik();
        for (const bool balancedSweep : {true, false})
            for (CConnection* connector : product.GetConnections())
                if ((connector->GetKind() == ConnectionKind::Balanced) == balancedSweep)
                    Consider(product, connector);
    }

    void Consider(const CProduct& product, CConnection* c)
    {
        const int bits = std::popcount(c->GetChannelMask());
        // The narrowest connector wins: after one with 2 channels, one with 1 still gets through
        // and one with 6 does not. An equal count passes only in pass 2, so that a second output
        // as wide as the first can serve the partner; in the other passes a tie stays with the
        // balanced connector, which was swept first.
        if (bits == 0 || bits > best || (bits == best && pass != 2))
            return;
        if (!speaker.GetConnections().AnyCanConnect(c) ||
            !c->CarriesChannel(speaker.GetSpeakerType(), speaker.GetPosition()))
            return;
        switch (pass) {
        case 1:
            // One unlinked output has to suit both inputs. The second input can be used unchecked
            // because WireSpeaker starts pass 1 only when both exist.
            if (!c->IsSpeakerFeed() && !c->IsConnected() && in1->IsCompatibleWith(c) && in2->IsCompatibleWith(c)) {
                choice.forSpeaker = choice.forPartner = c;
                Choose(c);
            }
            return;
        case 2:
            if (!c->IsSpeakerFeed() || !in1->IsCompatibleWith(c))
                return;
            if (product.IsDravik() && IsSidePosition(speaker.GetPosition())) {
                // Both side loudspeakers hang on one Dravik amplifier.
                if (firstOfDravik) {
                    firstOfDravik = false;
                    best = bits;
                    // Until the partner has an output too, the next Dravik amplifier replaces this
                    // one, so a completed pair comes from a single amplifier.
                    if (!choice.forPartner)
                        choice.forSpeaker = c;
                } else if (!choice.forPartner) {
                    choice.forPartner = c;
                    Choose(c);
                }
            } else if (!choice.forSpeaker) {
                choice.forSpeaker = c;
                Choose(c);
            } else if (!choice.forPartner) {
                choice.forPartner = c;
                Choose(c);
            }
            return;
        default:
            if (in1->IsCompatibleWith(c)) {
                // Only the loudspeaker itself is served here; the partner's half of the choice
                // stays null in this pass.
                choice.forSpeaker = c;
                Choose(c);
            }
        }
    }

    // A chosen connector's channel count becomes the best count.
    void Choose(const CConnection* chosen) { best = std::popcount(chosen->GetChannelMask()); }

    int pass;
    CSpeaker& speaker;
    CConnection* in1;
    CConnection* in2;
    Choice choice;
    int best = INT_MAX;
    bool firstOfDravik = false;
};

// Links the input to the source; a line input fed from a balanced output
// takes the loudspeaker's free balanced input when it has one.
void LinkInput(CSpeaker& speaker, CConnection* input, CConnection* source)
{
    if (!input || !source)
        return;
    if (input->GetKind() == ConnectionKind::Analogue && source->GetKind() == ConnectionKind::Balanced)
        if (CConnection* balanced = speaker.GetConnections().FindFree(ConnectionKind::Balanced, ConnectorFlag::Input))
            input = balanced;
    source->Connect(input, false);
}

void WireSpeaker(int pass, CSpeaker& speaker)
{
    // A loudspeaker linked in an earlier pass or as a partner drops out here, so later passes see
    // only those left over.
    if (!speaker.GetSpeakerType()->IsAnalogue() || HasConnectedNonCommsInput(&speaker))
        return;
    CSpeaker* partner = speaker.GetPartner();
    if (pass == 1 && !partner)
        return;
    const auto freeInput = [](CSpeaker* s) {
        return s ? s->GetConnections().FindFree(WantedInputKind(*s->GetSpeakerType()), ConnectorFlag::Input) : nullptr;
    };
    CConnection* in1 = freeInput(&speaker);
    CConnection* in2 = freeInput(partner);
    if (!in1 || (pass == 1 && !in2))
        return;
    const Choice choice = SourceSearch(pass, speaker, in1, in2).Run();
    LinkInput(speaker, in1, choice.forSpeaker);
    if (partner)
        LinkInput(*partner, in2, choice.forPartner);
}

}  // namespace

void WireAnalogueSpeakers()
{
    if (!SystemController())
        return;
    // The passes form the outer loop so that each loudspeaker visited has been tried for a shared
    // line output before another takes a loudspeaker-level one.
    for (int pass = 1; pass <= 3; ++pass)
        for (int column = 0; column < 2; ++column)
            for (int position : kAnalogueWiringOrder)
                if (CSpeaker* speaker = column ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position))
                    WireSpeaker(pass, *speaker);
}
