/*
 * The tests here decide which connectors may be linked, by building small products, making some
 * links and then asking the connectors. They cover pairs of single connectors, the limits on how
 * many links and loudspeaker loads an output takes, and groups of connectors matched as a whole.
 * Compatibility can also be asked with either side's existing links set aside, and such a question
 * must leave those links untouched. Links made earlier in a test change later answers, so the
 * order of Connect calls and checks matters.
 */
#include "ConnectionTestSupport.h"

using namespace ConnectionKind;
using namespace TestFlags;

namespace {

class LinkRulesTest : public ConnectionTest {};

// A pair of connectors on two fresh products (or one), with links made
// before the question.
struct RuleCase {
    const char* name;
    // The flags set what sort of product owns the connector, which can matter as much as the
    // connector's own kind.
    std::uint32_t ownerFlagsA;
    CConnectionType a;
    std::uint32_t ownerFlagsB;
    CConnectionType b;
    // When set, b goes on A's product as its second connector and ownerFlagsB plays no part in
    // placing it.
    bool sameOwner;
    int extraLinksOfA;  // links A has to further products before the question
    // The answer of a asked about b with links counted. For rows without extra links it is also
    // the answer with A's links ignored.
    bool expected;
};

CConnectionType D(std::uint32_t kind, std::uint64_t flags)
{
    return CConnectionType(kind, flags, "<AUTO>");
}

// Returns a copy, so a list taken before a question can be compared, order included, with the one
// after it.
std::vector<CConnection*> Peers(const CConnection* connector)
{
    return {connector->GetConnections().begin(), connector->GetConnections().end()};
}

}  // namespace

TEST_F(LinkRulesTest, CompatibilityRulesInOrder)
{
    constexpr std::uint32_t S = TypeFlags::Source;
    constexpr std::uint32_t Amp = TypeFlags::Amplifier;
    constexpr std::uint32_t Spk = TypeFlags::Loudspeaker;
    // Each row is asked from a towards b, so a rule that works from both ends needs a row for
    // each, as with SCART output to analogue input and analogue input to SCART output.
    const RuleCase cases[] = {
        // kinds and families
        {"analogue to balanced", S, D(Analogue, Out), S, D(Balanced, In), false, 0, true},
        {"HDMI to DVI", S, D(HDMI, Out), S, D(DVI, In), false, 0, true},
        {"coax to BNC", S, D(DigitalCoax, Out), S, D(BNC, In), false, 0, true},
        {"Tessaro to coax", S, D(Tessaro, Out), S, D(DigitalCoax, In), false, 0, true},
        {"bridge to coax", S, D(KestraBridge, Out), S, D(DigitalCoax, In), false, 0, true},
        {"optical to optical", S, D(Optical, Out), S, D(Optical, In), false, 0, true},
        {"optical to coax", S, D(Optical, Out), S, D(DigitalCoax, In), false, 0, false},
        {"component to S-video", S, D(Component, Out), S, D(SVideo, In), false, 0, false},
        // one product, direction
        {"same product", S, D(Analogue, Out), S, D(Analogue, In), true, 0, false},
        {"two outputs", S, D(Analogue, Out), S, D(Analogue, Out), false, 0, false},
        {"two inputs", S, D(Analogue, In), S, D(Analogue, In), false, 0, false},
        {"bidirectional comms to comms input", S, D(Comms, In | Out), S, D(Comms, In), false, 0, true},
        // comms with Tessaro
        {"comms to Tessaro", S, D(Comms, Out), S, D(Tessaro, In), false, 0, true},
        // SCART
        {"SCART to analogue", S, D(Scart, Out), S, D(Analogue, In), false, 0, true},
        {"SCART to composite", S, D(Scart, Out), S, D(Composite, In), false, 0, true},
        {"SCART to optical", S, D(Scart, Out), S, D(Optical, In), false, 0, false},
        {"analogue input to SCART output", S, D(Analogue, In), S, D(Scart, Out), false, 0, true},
        {"bridge to SCART", S, D(KestraBridge, Out), S, D(Scart, In), false, 0, false},
        {"SCART already on another product", S, D(Scart, Out), S, D(Analogue, In), false, 1, false},
        // link limits
        {"optical output already linked", S, D(Optical, Out), S, D(Optical, In), false, 1, false},
        {"analogue output already linked", S, D(Analogue, Out), S, D(Analogue, In), false, 1, false},
        {"analogue output feeding a loudspeaker", S, D(Analogue, Out), Spk, D(Analogue, In), false, 0, true},
        {"speaker-level output already linked", Amp, D(Amplified, Out | Feed), Spk, D(Amplified, In), false, 1,
         false},
    };
    for (const RuleCase& test : cases) {
        CProduct* ownerA = MakeProduct(test.ownerFlagsA, {test.a});
        CProduct* ownerB = test.sameOwner ? nullptr : MakeProduct(test.ownerFlagsB, {test.b});
        CConnection* a = At(ownerA, 0);
        CConnection* b = ownerB ? At(ownerB, 0) : nullptr;
        if (test.sameOwner) {
            // The one-connector product made above is destroyed here, so ownerA and a must both be
            // set again before use. The new product holds a at index 0 and b at index 1.
            DestroySystem();
            ownerA = MakeProduct(test.ownerFlagsA, {test.a, test.b});
            a = At(ownerA, 0);
            b = At(ownerA, 1);
        }
        for (int i = 0; i < test.extraLinksOfA; ++i) {
            // The earlier partner copies b's kind and flags, so the first link is of the same sort
            // as the one asked about. For "optical output already linked", one optical input is
            // linked and a second is then refused.
            const CConnectionType partner(test.b.GetKind(), test.b.GetFlags(), "<AUTO>");
            CProduct* other = MakeProduct(test.ownerFlagsB, {partner});
            a->Connect(At(other, 0), false);
            // Without this check a link that failed to form would go unnoticed, and the row would
            // no longer test a connector in use.
            ASSERT_TRUE(a->IsConnected()) << test.name << ": the earlier link";
        }
        EXPECT_EQ(a->IsCompatibleWith(b), test.expected) << test.name;

        // Ignoring the links a side has answers as if it had none, and
        // leaves its links as they were.
        const std::vector<CConnection*> before = Peers(a);
        // The first flag sets aside the links of the connector asked, the second those of the
        // connector passed in. Here only A's are ignored.
        const bool ignored = a->IsCompatibleWith(b, true, false);
        EXPECT_EQ(Peers(a), before) << test.name;
        // A row with an earlier link may be refused only because of that link, so its expected
        // value does not apply once links are ignored; for those only the unchanged peers are
        // checked.
        if (test.extraLinksOfA == 0) {
            EXPECT_EQ(ignored, test.expected) << test.name;
        }
        // Each row starts from an empty system, so no product or link carries over to the next.
        DestroySystem();
    }
}

TEST_F(LinkRulesTest, IgnoringOwnLinksOfAFullOutputAnswersAsIfUnlinked)
{
    CProduct* source = MakeProduct(TypeFlags::Source, {D(Optical, Out)});
    CProduct* first = MakeProduct(TypeFlags::Source, {D(Optical, In)});
    CProduct* second = MakeProduct(TypeFlags::Source, {D(Optical, In)});
    CConnection* output = At(source, 0);
    output->Connect(At(first, 0), false);
    EXPECT_FALSE(output->IsCompatibleWith(At(second, 0)));
    EXPECT_TRUE(output->IsCompatibleWith(At(second, 0), true, false));
    // The same pair asked from the free input's side: the full output is now the other party, so
    // the second flag has to be set instead.
    EXPECT_TRUE(At(second, 0)->IsCompatibleWith(output, false, true));
    // Both ends are checked, since a link dropped and restored on one side only would leave the
    // pair inconsistent.
    EXPECT_EQ(Peers(output), std::vector<CConnection*>{At(first, 0)});
    EXPECT_EQ(Peers(At(first, 0)), std::vector<CConnection*>{output});
}

TEST_F(LinkRulesTest, MixedAnalogueInputsOnAnAmplifier)
{
    // Outputs 0 and 2 are analogue and output 1 is balanced: the first occupies the amplifier's
    // input and the other two are then tried against it.
    CProduct* source = MakeProduct(TypeFlags::Source, {D(Analogue, Out), D(Balanced, Out), D(Analogue, Out)});
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier, {D(Analogue, In)});
    CConnection* input = At(amplifier, 0);
    At(source, 0)->Connect(input, false);
    ASSERT_TRUE(input->IsConnected());
    // Counted without the links' limit the balanced output would fit the
    // amplifier's analogue input (the kinds are one family) but for the mix.
    EXPECT_FALSE(At(source, 1)->IsCompatibleWith(input, false, false));
    EXPECT_TRUE(At(source, 2)->IsCompatibleWith(input, false, true)) << "no mix with the input's links set aside";
}

TEST_F(LinkRulesTest, LoadsAndLinkLimitsThroughAnAmplifier)
{
    CProduct* controller = MakeProduct(TypeFlags::Source, {D(Analogue, Out)});
    // Connector 0 is the input, connector 1 an output that repeats it, and connector 2 a
    // speaker-level output. The repeat is what lets loads on connector 1 be counted from whatever
    // feeds connector 0.
    CProduct* amplifier =
        MakeProduct(TypeFlags::Amplifier, {D(Analogue, In), D(Analogue, Out | Repeats(0)), D(Amplified, Out | Feed)});
    CProduct* left = MakeProduct(TypeFlags::Loudspeaker, {D(Analogue, In)});
    CProduct* right = MakeProduct(TypeFlags::Loudspeaker, {D(Analogue, In)});
    CProduct* third = MakeProduct(TypeFlags::Loudspeaker, {D(Analogue, In), D(Amplified, In)});
    CConnection* output = At(amplifier, 1);

    output->Connect(At(left, 0), false);
    // The limit is read while one loudspeaker is linked, because it depends on what the output
    // drives.
    EXPECT_EQ(output->GetMaxLinks(), 2) << "an output driving a loudspeaker may take a second";
    output->Connect(At(right, 0), false);
    EXPECT_EQ(output->CountSpeakerLoads(), 2);
    EXPECT_FALSE(output->IsCompatibleWith(At(third, 0)));

    At(controller, 0)->Connect(At(amplifier, 0), false);
    // The path runs from the controller's output to amplifier input 0, across to output 1, and on
    // to left and right, giving 2. These are loads and not links, so the controller's own limit
    // stays at 1.
    EXPECT_EQ(At(controller, 0)->CountSpeakerLoads(), 2) << "counted through the amplifier's companion output";
    EXPECT_EQ(At(controller, 0)->GetMaxLinks(), 1);

    EXPECT_EQ(At(amplifier, 2)->GetMaxLinks(), 1) << "a speaker-level output takes one link";
    EXPECT_TRUE(At(amplifier, 2)->IsSpeakerFeed());
    EXPECT_TRUE(At(third, 1)->IsSpeakerFeed()) << "analogue on a loudspeaker";
    EXPECT_FALSE(At(controller, 0)->IsSpeakerFeed());
}

TEST_F(LinkRulesTest, MultichannelGroupsMatchMemberByMember)
{
    // Builds three connectors with one direction, all marked as group members, with the kind
    // chosen for each position.
    auto grouped = [](std::uint32_t k1, std::uint32_t k2, std::uint32_t k3, std::uint64_t direction) {
        return std::vector<CConnectionType>{D(k1, direction | Group), D(k2, direction | Group), D(k3, direction | Group)};
    };
    CProduct* source = MakeProduct(TypeFlags::Source, grouped(DigitalCoax, DigitalCoax, DigitalCoax, Out));
    CProduct* sink = MakeProduct(TypeFlags::Source, grouped(DigitalCoax, DigitalCoax, DigitalCoax, In));
    CProduct* pairs = MakeProduct(TypeFlags::Source, {D(DigitalCoax, In | Group), D(DigitalCoax, In | Group)});
    CProduct* bridge = MakeProduct(TypeFlags::Source, {D(KestraBridge, Out)});
    CProduct* analogue = MakeProduct(TypeFlags::Source, grouped(Analogue, Analogue, Analogue, In));

    // The index given need not be the first or the same on both sides: member 0 is asked about
    // member 2, and the whole groups are compared.
    EXPECT_TRUE(At(source, 0)->CanConnectMultichannel(At(sink, 2)));
    EXPECT_FALSE(At(source, 0)->CanConnectMultichannel(At(pairs, 0))) << "groups of two never match";
    // The bridge is a single connector without the group flag, yet it stands for a whole group of
    // three digital inputs, whichever side is asked.
    EXPECT_TRUE(At(bridge, 0)->CanConnectMultichannel(At(sink, 1)));
    EXPECT_TRUE(At(sink, 1)->CanConnectMultichannel(At(bridge, 0)));
    EXPECT_FALSE(At(bridge, 0)->CanConnectMultichannel(At(analogue, 0))) << "a bridge takes no analogue group";
    EXPECT_TRUE(At(source, 0)->CanConnectMultichannelToProduct(sink));
    CConnections own;
    CConnections others;
    EXPECT_TRUE(At(source, 1)->GetMultichannelGroups(At(sink, 0), own, others));
    EXPECT_EQ(own.size(), 3u);
    EXPECT_FALSE(At(source, 1)->GetMultichannelGroups(At(analogue, 0), own, others)) << "kinds differ by position";
    // Two empty lists do not match, so a caller cannot take the absence of connectors for a
    // fitting group.
    EXPECT_FALSE(ConnectionListsMatch(CConnections(), CConnections(), false, false));
}

TEST_F(LinkRulesTest, GroupSizeRuleLetsABridgeMeetAGroupOfThree)
{
    const std::vector<CConnectionType> group(3, D(DigitalCoax, In | Group));
    CProduct* bridgeOwner = MakeProduct(TypeFlags::Source, {D(KestraBridge, Out)});
    CProduct* first = MakeProduct(TypeFlags::Source, group);
    CProduct* second = MakeProduct(TypeFlags::Source, group);
    CProduct* pairOnly = MakeProduct(TypeFlags::Source, {D(DigitalCoax, In | Group), D(DigitalCoax, In | Group)});
    CConnection* bridge = At(bridgeOwner, 0);
    bridge->Connect(At(first, 0), false);
    // One Connect call to the first member links the bridge to all three, which is the state the
    // following questions start from.
    ASSERT_EQ(bridge->GetConnections().GetCount(), 3);
    // The bridge is full, but a group of three of a related kind still fits.
    EXPECT_TRUE(bridge->IsCompatibleWith(At(second, 0)));
    // The pair is refused only because of the three links held: the next question sets them aside
    // and the same input is accepted.
    EXPECT_FALSE(bridge->IsCompatibleWith(At(pairOnly, 0))) << "no group of three: the link limit decides";
    EXPECT_TRUE(bridge->IsCompatibleWith(At(pairOnly, 0), true, false)) << "as if unlinked";
    EXPECT_EQ(bridge->GetConnections().GetCount(), 3);
}
