/*
 * Tests how connectors are matched, linked, grouped, counted and shown. Products come from
 * MakeProduct, and a connector's index in its descriptor list is how the tests refer to it.
 * Connect and Disconnect act on both ends of a link, on a whole multichannel group or on a bridge,
 * so the tests look at the peers as well as the connector that was called. The document's
 * systemChanges counter shows that one action is reported once, however many links it touches.
 */
#include "ConnectionTestSupport.h"

using namespace ConnectionKind;
using namespace TestFlags;

namespace {

// Builds the expected lists for comparisons by pointer; the connectors stay owned by their
// products.
CConnections List(std::initializer_list<CConnection*> members)
{
    CConnections list;
    list.insert(list.end(), members.begin(), members.end());
    return list;
}

class ConnectorLinksTest : public ConnectionTest {
protected:
    // A run of equal descriptors with the group flag. Whether they really form groups depends on
    // how many stand next to each other.
    std::vector<CConnectionType> GroupedCoax(std::uint64_t direction, int count)
    {
        return std::vector<CConnectionType>(static_cast<std::size_t>(count), Descriptor(DigitalCoax, direction | Group));
    }
};

}  // namespace

TEST_F(ConnectorLinksTest, PatternsMatchKindsFlagsAndLinkStates)
{
    CProduct* a = MakeProduct(TypeFlags::Source, {Descriptor(Comms, Out, "O"), Descriptor(Comms, In | Out, "B"),
                                                 Descriptor(Comms, In, "I")});
    CProduct* b = MakeProduct(TypeFlags::Source, {Descriptor(Comms, In, "I")});
    CConnectionType commsOutputs(Comms);
    // Narrows the pattern from every Comms connector to those that have the output flag; a
    // connector with both directions still has it and matches.
    commsOutputs.Intersect(CConnectionType::FlagPattern(Out));
    EXPECT_TRUE(At(a, 0)->Matches(commsOutputs));
    EXPECT_TRUE(At(a, 1)->Matches(commsOutputs)) << "bidirectional";
    EXPECT_FALSE(At(a, 2)->Matches(commsOutputs));
    EXPECT_EQ(a->GetConnections().CountMatching(commsOutputs), 2);

    CConnectionType linkedOnly(AnyButCommsMask | Comms);
    // From here on the pattern accepts only linked connectors, so the same search finds nothing
    // until output 0 is linked.
    linkedOnly.ToggleStateMask(1);
    EXPECT_EQ(a->GetConnections().FindMatching(linkedOnly), nullptr);
    At(a, 0)->Connect(At(b, 0), false);
    EXPECT_EQ(a->GetConnections().FindMatching(linkedOnly), At(a, 0));
    EXPECT_FALSE(At(a, 1)->Matches(linkedOnly));
}

TEST_F(ConnectorLinksTest, SingleLinksAreSymmetricAndDisconnectTellsTheDocumentOnce)
{
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, Out), Descriptor(Optical, Out)});
    CProduct* sink = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, In), Descriptor(HDMI, In)});
    CConnection* out = At(source, 0);
    CConnection* in = At(sink, 0);
    out->Connect(in, false);
    EXPECT_TRUE(out->IsConnectedTo(in));
    EXPECT_TRUE(in->IsConnectedTo(out));
    EXPECT_EQ(in->GetPeerProduct(), source);
    EXPECT_TRUE(source->GetConnections().AnyConnectedToProduct(sink));
    EXPECT_GT(shell.CountCalls("InvalidateConnection"), 0);

    // An incompatible pair stays unlinked on both sides.
    At(source, 1)->Connect(At(sink, 1), false);
    EXPECT_FALSE(At(source, 1)->IsConnected());
    EXPECT_FALSE(At(sink, 1)->IsConnected());

    const int before = document.systemChanges;
    in->Disconnect();
    // One report for the link, although both ends change.
    EXPECT_EQ(document.systemChanges, before + 1);
    EXPECT_FALSE(out->IsConnected());
    EXPECT_FALSE(in->IsConnected());
}

TEST_F(ConnectorLinksTest, DeletingAProductTakesItsConnectorsOutOfTheirPeers)
{
    CProduct* controller = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, Out)});
    CProduct* sink = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, In)});
    At(controller, 0)->Connect(At(sink, 0), false);
    // Fetched beforehand from the product that survives; only the sink's connectors go away with
    // the sink.
    CConnection* output = At(controller, 0);
    CProduct::Destroy(sink);
    EXPECT_FALSE(output->IsConnected());
}

// The connectors by index: 0 to 3 coax outputs, 4 an input, 5 and 6 outputs, 7 the bridge.
TEST_F(ConnectorLinksTest, GroupsAreRunsOfThreeOfOneKindAndDirection)
{
    std::vector<CConnectionType> set = GroupedCoax(Out, 4);
    set.push_back(Descriptor(DigitalCoax, In | Group));
    set.push_back(Descriptor(DigitalCoax, Out | Group));
    set.push_back(Descriptor(DigitalCoax, Out | Group));
    set.push_back(Descriptor(KestraBridge, Out));
    CProduct* product = MakeProduct(TypeFlags::Source, set);
    const CConnections group = At(product, 1)->GetMultichannelGroup();
    // Any member gives the whole group, counted from the start of the run and not from the member
    // asked: index 1 yields 0, 1 and 2.
    EXPECT_EQ(group, List({At(product, 0), At(product, 1), At(product, 2)}));
    EXPECT_TRUE(At(product, 3)->GetMultichannelGroup().empty()) << "the fourth is in none";
    // Outputs 3, 5 and 6 would make three if the input at 4 were skipped over. Because it ends the
    // run, 5 and 6 are just two and form no group.
    EXPECT_TRUE(At(product, 5)->GetMultichannelGroup().empty()) << "an input breaks the run";
    EXPECT_EQ(At(product, 7)->GetMultichannelGroup(), List({At(product, 7)})) << "a bridge is a group of one";
    // This connector belongs to no product, so it has no neighbours to form a group with.
    const CConnection loose(Descriptor(DigitalCoax, Out | Group));
    EXPECT_TRUE(loose.GetMultichannelGroup().empty());
}

TEST_F(ConnectorLinksTest, GroupLinksPairMembersAndMarkThem)
{
    CProduct* source = MakeProduct(TypeFlags::Source, GroupedCoax(Out, 3));
    CProduct* sink = MakeProduct(TypeFlags::Source, GroupedCoax(In, 3));
    // The second argument asks for a group link: one call pairs 0 with 0, 1 with 1 and 2 with 2.
    At(source, 0)->Connect(At(sink, 0), true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(At(source, i)->IsConnectedTo(At(sink, i))) << i;
        EXPECT_TRUE(At(source, i)->IsActive());
        EXPECT_TRUE(At(sink, i)->IsMultichannelLink());
    }
    const int before = document.systemChanges;
    // Undoing one member from the sink's side removes only that link, but the group mark goes from
    // all six connectors, since a group with a gap no longer carries the whole signal.
    At(sink, 1)->Disconnect();
    EXPECT_EQ(document.systemChanges, before + 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(At(source, i)->IsMultichannelLink()) << i;
        EXPECT_FALSE(At(sink, i)->IsMultichannelLink()) << i;
    }
    EXPECT_FALSE(At(source, 1)->IsConnected());
    EXPECT_TRUE(At(source, 0)->IsConnected()) << "the other members keep their links";

    CProduct* pair = MakeProduct(TypeFlags::Source, GroupedCoax(In, 2));
    // Member 1 is already free, so after these two calls the whole source group is unlinked and
    // the refusal below can come only from the sizes, three against two.
    At(source, 2)->Disconnect();
    At(source, 0)->Disconnect();
    At(source, 0)->Connect(At(pair, 0), true);
    EXPECT_FALSE(At(source, 0)->IsConnected()) << "groups of different sizes make no link";
}

TEST_F(ConnectorLinksTest, KestraBridgeLinksWholeGroupsOnly)
{
    CProduct* bridgeOwner = MakeProduct(TypeFlags::Source, {Descriptor(KestraBridge, Out)});
    CProduct* grouped = MakeProduct(TypeFlags::Source, GroupedCoax(In, 3));
    CProduct* single = MakeProduct(TypeFlags::Source, {Descriptor(DigitalCoax, In)});
    CConnection* bridge = At(bridgeOwner, 0);

    // The kinds could carry the link, but a bridge needs a full group on the other side and a lone
    // coax input has none.
    bridge->Connect(At(single, 0), false);
    EXPECT_FALSE(bridge->IsConnected()) << "an ungrouped connector gets no link";

    // Called on the middle member and without asking for a group, this still links all three
    // members to the one bridge connector.
    At(grouped, 1)->Connect(bridge, false);
    EXPECT_EQ(bridge->GetConnections().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(At(grouped, i)->IsConnectedTo(bridge));
        EXPECT_TRUE(At(grouped, i)->IsActive());
    }
    EXPECT_TRUE(bridge->IsActive());
    // The full name is M followed by the group label, which is empty for this descriptor.
    EXPECT_EQ(bridge->GetFullName(), "M") << "active: the group label";

    const int before = document.systemChanges;
    // Unlike a link between two groups, where the other members stay linked, a bridge is given up
    // as a whole and reported once.
    At(grouped, 2)->Disconnect();
    EXPECT_EQ(document.systemChanges, before + 1);
    EXPECT_FALSE(bridge->IsConnected());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(At(grouped, i)->IsConnected()) << "the whole bridge is unlinked";
}

TEST_F(ConnectorLinksTest, FindsAndCounts)
{
    CProduct* product = MakeProduct(TypeFlags::Source, {Descriptor(Optical, Out), Descriptor(Analogue, Out),
                                                       Descriptor(Analogue, Out, "x"), Descriptor(Composite, In)});
    CProduct* sink = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, In), Descriptor(Optical, In)});
    const CConnections& list = product->GetConnections();
    At(product, 1)->Connect(At(sink, 0), false);
    At(product, 0)->Connect(At(sink, 1), false);
    // Find returns the first match whether or not it is linked, while FindFree below passes over
    // output 1, because it is already in use.
    EXPECT_EQ(list.Find(Analogue, static_cast<std::uint32_t>(Out)), At(product, 1));
    // The name to look for is the full one, the kind's letter A followed by the label x.
    EXPECT_EQ(list.Find(Analogue, static_cast<std::uint32_t>(Out), "Ax"), At(product, 2));
    EXPECT_EQ(list.FindFree(Optical, static_cast<std::uint32_t>(Out)), nullptr) << "an optical output takes one link";
    EXPECT_EQ(list.FindFree(Analogue, static_cast<std::uint32_t>(Out)), At(product, 2))
        << "an analogue output that feeds no loudspeaker takes one link";
    // The optical output and the two analogue ones; the composite input is video and falls outside
    // the mask.
    EXPECT_EQ(list.CountOfKind(AudioMask), 3);
    // As a kind, -1 stands for every kind.
    EXPECT_EQ(list.CountConnected(-1), 2);
    EXPECT_EQ(list.CountConnected(Optical), 1);
    EXPECT_TRUE(list.HasAnalogueAudioOutput());
    EXPECT_FALSE(list.HasVideoOutput());
    EXPECT_TRUE(list.HasVideoInput());
    product->GetConnections().DisconnectAll();
    EXPECT_EQ(list.CountConnected(-1), 0);
}

TEST_F(ConnectorLinksTest, CompanionsAreTheFirstSixConnectorsOnly)
{
    // Input 5 feeds output 6; a subwoofer channel bit must not read as a companion.
    std::vector<CConnectionType> set;
    // The six inputs take indexes 0 to 5, so the outputs added next get 6 and 7.
    for (int i = 0; i < 6; ++i)
        set.push_back(Descriptor(Analogue, In));
    set.push_back(Descriptor(Analogue, Out | Repeats(5)));
    // Bits 32 and 33 lie above the companion bits and are channel bits; together they make the
    // 0x300000000 expected below.
    set.push_back(Descriptor(Analogue, Out | 1ull << 32 | 1ull << 33));
    CProduct* controller = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, Out | 0x82)});
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier, set);
    CConnection* output = At(amplifier, 6);
    EXPECT_EQ(output->GetFeedingInput(), At(amplifier, 5));
    EXPECT_EQ(At(amplifier, 5)->GetFedOutput(), output);
    EXPECT_EQ(At(amplifier, 0)->GetFedOutput(), nullptr) << "the subwoofer bits name no input";
    EXPECT_EQ(At(amplifier, 7)->GetFeedingInput(), nullptr);
    EXPECT_EQ(At(amplifier, 7)->GetChannelMask(), 0x300000000ull);

    // An output that repeats an input has no channels of its own here. It reports 0 until the
    // controller is linked to input 5, and then the controller's 0x82.
    EXPECT_EQ(output->GetChannelMask(), 0u) << "nothing feeds the input";
    At(controller, 0)->Connect(At(amplifier, 5), false);
    EXPECT_EQ(output->GetChannelMask(), 0x82u) << "the channels of whatever feeds the input";
}

TEST_F(ConnectorLinksTest, DiagramOptionsAndUserLinks)
{
    CProduct* product = MakeProduct(TypeFlags::Source, {Descriptor(Comms, In | Out, "I"), Descriptor(Optical, Out),
                                                       Descriptor(HDMI, Out), Descriptor(Amplified, Out)});
    shell.viewOptions[ViewOption::Video] = false;
    // Comms stay hidden without any option being touched, whereas the HDMI output is hidden by the
    // Video option switched off above.
    EXPECT_FALSE(At(product, 0)->IsShownInDiagram()) << "comms are hidden by default";
    EXPECT_TRUE(At(product, 1)->IsShownInDiagram());
    EXPECT_FALSE(At(product, 2)->IsShownInDiagram());
    shell.diagram = false;
    EXPECT_FALSE(At(product, 1)->IsShownInDiagram()) << "no diagram shows nothing";
    shell.diagram = true;
    // Of the four connectors, Comms and HDMI drop out.
    EXPECT_EQ(product->GetConnections().CountShownInDiagram(), 2) << "the optical and the amplified output";

    EXPECT_FALSE(At(product, 0)->IsUserConnectable());
    EXPECT_TRUE(At(product, 1)->IsUserConnectable());
    // Being drawn and being open to the user are separate questions: the amplified output is shown
    // in the diagram but cannot be linked by hand.
    EXPECT_FALSE(At(product, 3)->IsUserConnectable());
}
