/*
 * Checks how an amplifier is wired to a controller automatically: the channel count gives a list
 * of loudspeaker positions, and each position is matched to a controller output that carries it.
 * The tests build products from connector descriptors, call the auto-connect and then look at the
 * links, the view options and the recorded prompts. The call takes only a position, so the
 * controller must already exist when it runs. Connectors are addressed by their index in the
 * descriptor list, so the order of those lists matters to the assertions.
 */
#include "ConnectionTestSupport.h"

#include "catalogues/Roles.h"
#include "model/products/AmplifierPositions.h"
#include "model/products/ProductType.h"
#include "model/system/SpeakerType.h"

using namespace ConnectionKind;
using namespace TestFlags;
using P = CSpeakerType::SpeakerPosition;

namespace {

// The position must be from 0 to 63, and the 64-bit literal keeps the shift valid above bit 31.
constexpr std::uint64_t Bit(int position)
{
    return 1ull << position;
}
// A stereo output carries both bits of its pair, while a position list names the pair by its left
// member only.
constexpr std::uint64_t FrontPair = Bit(P::FrontLeft) | Bit(P::FrontRight);
constexpr std::uint64_t RearPair = Bit(P::RearLeft) | Bit(P::RearRight);
constexpr std::uint64_t SidePair = Bit(P::SideLeft) | Bit(P::SideRight);
constexpr std::uint64_t HeightPair = Bit(P::LeftHeight) | Bit(P::RightHeight);
// The report expected for Ctl9, made with this flag, ends with a sentence about an output card;
// the one for Ctl8, made with 0, does not.
constexpr std::uint32_t NeedsOutputCard = 0x400000;

class AmplifierAutoConnectTest : public ConnectionTest {
protected:
    // A controller whose outputs carry loudspeaker channels, made first.
    CProduct* MakeController(const std::vector<CConnectionType>& outputs)
    {
        return MakeProduct(NeedsOutputCard, outputs, "Ctl9");
    }
    CProduct* MakeFullController()
    {
        // Tests refer to these by index: 0 is the balanced front pair, 1 the analogue front pair,
        // 2 the centre, 3 the rear, 4 the sides and 5 the heights. A new output belongs at the
        // end, or those indexes shift.
        return MakeController({Descriptor(Balanced, Out | FrontPair), Descriptor(Analogue, Out | FrontPair),
                               Descriptor(Analogue, Out | Feed | Bit(P::FrontCentre)),
                               Descriptor(Analogue, Out | RearPair), Descriptor(Analogue, Out | SidePair),
                               Descriptor(Analogue, Out | HeightPair)});
    }
    // An amplifier of stereo analogue inputs, each repeated by a stereo
    // amplified output.
    CProduct* MakeStereoInputAmplifier(int inputs)
    {
        std::vector<CConnectionType> connectors;
        for (int i = 0; i < inputs; ++i)
            connectors.push_back(Descriptor(Analogue, In | ConnectorFlag::AutoConnect));
        // All inputs come first, so input i has index i and Repeats(i) can refer to it. With two
        // inputs, connectors 2 and 3 repeat connectors 0 and 1.
        for (int i = 0; i < inputs; ++i)
            connectors.push_back(Descriptor(Amplified, Out | Repeats(i)));
        return MakeProduct(TypeFlags::Amplifier, connectors, "Amp9");
    }
    static CProduct* PeerOwner(const CConnection* connection)
    {
        // Looks at the first link only; an unconnected connector gives null, so comparing it with
        // a product fails instead of crashing.
        return connection->IsConnected() ? connection->GetConnections().front()->GetProduct() : nullptr;
    }
};

// One row of the position table: the arguments of AmplifierPositions and the list it must return.
// The product row is held as a function and is looked up when the case runs.
struct PositionCase {
    int channels;
    const CProductType* (*row)();
    int requested;
    bool frontPairLinked;
    std::vector<int> expected;
};

// Gives cases without a product row the same callable form as the catalogue functions, so the loop
// can call row() without a check.
const CProductType* NoRow()
{
    return nullptr;
}

}  // namespace

// An unsupported count, such as 0, 8, 9 or 11, gives an empty list, and so does the five-channel
// Pellor. For five channels without a row, the first pair moves from front to side when a side
// position is requested, or when the front pair is already linked and no front position is
// requested. Corrin keeps the front pair even with both conditions set.
TEST_F(AmplifierAutoConnectTest, PositionListsFollowChannelsAndModel)
{
    using namespace ProductRoles;
    // Seven channels, for example, give front, rear and side pairs plus the centre: 2 + 2 + 2 + 1.
    // The order of each list is compared too, not just its contents.
    const PositionCase cases[] = {
        {1, NoRow, P::NoPosition, false, {P::FrontLeft}},
        {2, Dravik, P::NoPosition, false, {P::FrontCentre}},
        {2, NoRow, P::NoPosition, false, {P::FrontLeft}},
        {3, NoRow, P::NoPosition, false, {P::FrontLeft, P::FrontCentre}},
        {4, Velmar, P::NoPosition, false, {P::FrontLeft, P::RearLeft}},
        {4, NoRow, P::NoPosition, false, {P::FrontLeft, P::FrontCentre}},
        {5, Corrin, P::SideLeft, true, {P::FrontLeft, P::RearLeft, P::FrontCentre}},
        {5, NoRow, P::SideRight, false, {P::SideLeft, P::RearLeft, P::FrontCentre}},
        {5, NoRow, P::NoPosition, true, {P::SideLeft, P::RearLeft, P::FrontCentre}},
        {5, NoRow, P::RearLeft, true, {P::SideLeft, P::RearLeft, P::FrontCentre}},
        {5, NoRow, P::FrontRight, true, {P::FrontLeft, P::RearLeft, P::FrontCentre}},
        {5, NoRow, P::NoPosition, false, {P::FrontLeft, P::RearLeft, P::FrontCentre}},
        {5, Pellor, P::NoPosition, false, {}},
        {6, NoRow, P::NoPosition, false, {P::FrontLeft, P::RearLeft, P::SideLeft}},
        {7, NoRow, P::NoPosition, false, {P::FrontLeft, P::RearLeft, P::SideLeft, P::FrontCentre}},
        {10, NoRow, P::NoPosition, false, {P::FrontLeft, P::RearLeft, P::SideLeft, P::FrontCentre, P::LeftHeight}},
        {8, NoRow, P::NoPosition, false, {}},
        {9, NoRow, P::NoPosition, false, {}},
        {0, NoRow, P::NoPosition, false, {}},
        {11, NoRow, P::NoPosition, false, {}},
    };
    for (const PositionCase& test : cases)
        EXPECT_EQ(AmplifierPositions(test.channels, test.row(), test.requested, test.frontPairLinked), test.expected)
            << test.channels << " channels, row " << CProductType::GetName(test.row()) << ", requested "
            << test.requested;
}

TEST_F(AmplifierAutoConnectTest, ChannelsCountAmplifiedOutputs)
{
    EXPECT_EQ(Make(ProductRoles::Velmar())->CountAmplifierChannels(), 4);
    EXPECT_EQ(Make(ProductRoles::Corrin())->CountAmplifierChannels(), 5);
    EXPECT_EQ(Make(ProductRoles::Dravik())->CountAmplifierChannels(), 2);
    // The total of 3 fits two channels for the stereo modular output, one for the single-channel
    // one and none for the analogue output, which is not amplified.
    CProduct* modular = MakeProduct(TypeFlags::Amplifier, {Descriptor(Modular, Out), Descriptor(Modular, Out | Feed),
                                                          Descriptor(Analogue, Out | Feed)});
    EXPECT_EQ(modular->CountAmplifierChannels(), 3);
}

// The Velmar has four channels, so its list is front then rear. The front pair takes the balanced
// route and the rear pair, which has only an analogue output here, takes an analogue input whose
// balanced partner must then stay free.
TEST_F(AmplifierAutoConnectTest, BalancedOutputsFirstAndPairedInputsNeverBoth)
{
    CProduct* controller = MakeFullController();
    CProduct* velmar = Make(ProductRoles::Velmar());
    // Switched off beforehand so that the check below can tell an untouched view from one that was
    // turned on.
    shell.viewOptions[ViewOption::Video] = false;

    EXPECT_TRUE(velmar->AutoConnectAmplifier(P::NoPosition));

    // Inputs: Analogue 1-2, Analogue 3-4, Balanced 1-2, Balanced 3-4; each
    // Balanced input is paired with the Analogue input two before it.
    const CConnections& inputs = velmar->GetConnections();
    EXPECT_TRUE(At(controller, 0)->IsConnectedTo(inputs[2])) << "balanced to balanced in the first pass";
    EXPECT_FALSE(inputs[0]->IsConnected()) << "the partner of a linked balanced input stays free";
    EXPECT_TRUE(At(controller, 3)->IsConnectedTo(inputs[1])) << "the rear pair on the next free pair";
    EXPECT_FALSE(inputs[3]->IsConnected());
    EXPECT_FALSE(At(controller, 1)->IsConnected());

    EXPECT_TRUE(shell.viewOptions[ViewOption::Comms]) << "a wired position shows the comms connections";
    EXPECT_FALSE(shell.viewOptions[ViewOption::Video]) << "the other views stay as they were";
    EXPECT_TRUE(shell.viewOptions[ViewOption::AudioSource]);
    EXPECT_GE(shell.CountCalls("RecalcWindowSizes"), 1);
    EXPECT_GE(shell.CountCalls("RedrawDiagram"), 1);
    // A complete success asks nothing; a report appears only when something stays unwired.
    EXPECT_TRUE(prompt.asked.empty());
}

// One stereo input means two channels, so only the front pair is wanted. The old link has to go
// first, since it occupies the only input.
TEST_F(AmplifierAutoConnectTest, EarlierInputLinksAreReplaced)
{
    CProduct* controller = MakeFullController();
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, Out)});
    CProduct* amplifier = MakeStereoInputAmplifier(1);
    At(source, 0)->Connect(At(amplifier, 0), false);
    ASSERT_TRUE(At(amplifier, 0)->IsConnected());

    EXPECT_TRUE(amplifier->AutoConnectAmplifier(P::NoPosition));
    EXPECT_FALSE(At(source, 0)->IsConnected());
    EXPECT_EQ(PeerOwner(At(amplifier, 0)), controller);
    // The balanced front output at index 0 is passed over because the amplifier has only an
    // analogue input.
    EXPECT_TRUE(At(controller, 1)->IsConnectedTo(At(amplifier, 0))) << "front pair, unbalanced output";
}

// Two single-channel outputs count as two channels, which gives just the front pair. Each input
// takes one side of it, so a single controller output ends up with two links.
TEST_F(AmplifierAutoConnectTest, StereoOutputFeedsTwoSingleChannelInputs)
{
    CProduct* controller = MakeFullController();
    CProduct* amplifier = MakeProduct(TypeFlags::Amplifier,
                                      {Descriptor(Analogue, In | ConnectorFlag::AutoConnect | Feed),
                                       Descriptor(Analogue, In | ConnectorFlag::AutoConnect | Feed),
                                       Descriptor(Amplified, Out | Feed | Repeats(0)),
                                       Descriptor(Amplified, Out | Feed | Repeats(1))});
    EXPECT_TRUE(amplifier->AutoConnectAmplifier(P::NoPosition));
    EXPECT_TRUE(At(controller, 1)->IsConnectedTo(At(amplifier, 0)));
    EXPECT_TRUE(At(controller, 1)->IsConnectedTo(At(amplifier, 1))) << "the other channel of the stereo output";
}

TEST_F(AmplifierAutoConnectTest, TenChannelsServeTheHeights)
{
    CProduct* controller = MakeFullController();
    // Five stereo outputs count as ten channels, which asks for five positions, as many as there
    // are inputs.
    CProduct* amplifier = MakeStereoInputAmplifier(5);
    amplifier->AutoConnectAmplifier(P::NoPosition);
    EXPECT_EQ(PeerOwner(At(controller, 5)), amplifier) << "the height pair";
    EXPECT_EQ(PeerOwner(At(controller, 4)), amplifier) << "the side pair";
    EXPECT_EQ(PeerOwner(At(controller, 3)), amplifier) << "the rear pair";
    EXPECT_EQ(PeerOwner(At(controller, 2)), amplifier) << "the centre";
}

// Without a request the Velmar's list is front and rear; asking for the side turns it into front
// and side. Only the front pair has an output here, so the call returns false although one link
// was made.
TEST_F(AmplifierAutoConnectTest, RequestedPositionReplacesTheLastWithoutReport)
{
    CProduct* controller = MakeController({Descriptor(Analogue, Out | FrontPair)});
    CProduct* velmar = Make(ProductRoles::Velmar());
    EXPECT_FALSE(velmar->AutoConnectAmplifier(P::SideLeft)) << "the side pair has no output";
    EXPECT_TRUE(At(controller, 0)->IsConnected());
    EXPECT_TRUE(prompt.asked.empty()) << "an adjusted list reports nothing";
}

// Seven channels ask for front, rear, side and centre. The controller offers front and centre, so
// the report lists the rear and side pairs, in the order of the position list.
TEST_F(AmplifierAutoConnectTest, ReportNamesTheUnwiredPairs)
{
    MakeController({Descriptor(Analogue, Out | FrontPair), Descriptor(Analogue, Out | Feed | Bit(P::FrontCentre))});
    CProduct* amplifier = Make(CProductType::Find("7-channel Amplifier"));
    ASSERT_NE(amplifier, nullptr);
    // The answer must be set up before the call, because the report is shown while it runs.
    prompt.Expect("Unconnected Amplifier Inputs", WinUtil::IDOK);

    EXPECT_FALSE(amplifier->AutoConnectAmplifier(P::NoPosition));
    // Stops the test when no report was made, since the lines below index the first entry.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "Not all connections were successfully made between the amplifier and the Ctl9.\n"
              "The following channels could not be connected:\n\n"
              "    Rear left/Rear right\n"
              "    Side left/Side right\n"
              "\nPlease adjust the Ctl9 output connections manually if required."
              "\nIt may be necessary to add an analogue output card.");
    // The style also holds icon and other bits, so the button type is masked out before it is
    // compared.
    EXPECT_EQ(prompt.asked[0].style & WinUtil::MB_TYPEMASK, WinUtil::MB_OK);
    EXPECT_TRUE(prompt.asked[0].remembered);
}

// A composite output carries no loudspeaker channel, so no position can be wired and the report
// opens with a different sentence from the one for partial success. The comms view must also stay
// off, as it is switched on only after a position was wired.
TEST_F(AmplifierAutoConnectTest, NothingWiredSaysSo)
{
    MakeProduct(0, {Descriptor(Composite, Out)}, "Ctl8");
    CProduct* amplifier = Make(CProductType::Find("Stereo Amplifier"));
    prompt.Expect("Unconnected Amplifier Inputs", WinUtil::IDOK);
    EXPECT_FALSE(amplifier->AutoConnectAmplifier(P::NoPosition));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "The amplifier could not be automatically connected to the Ctl8.\n"
              "The following channels could not be connected:\n\n"
              "    Front left/Front right\n"
              "\nPlease adjust the Ctl8 output connections manually if required.");
    EXPECT_FALSE(shell.viewOptions[ViewOption::Comms]);
}

// Four stereo outputs make eight channels, a count with an empty position list. Existing input
// links are still removed before that is noticed, so the amplifier ends up unconnected, the call
// returns false and no report is shown.
TEST_F(AmplifierAutoConnectTest, UnmappedChannelCountBreaksLinksOnly)
{
    CProduct* controller = MakeFullController();
    CProduct* amplifier = MakeStereoInputAmplifier(4);
    At(controller, 1)->Connect(At(amplifier, 0), false);
    ASSERT_TRUE(At(amplifier, 0)->IsConnected());

    EXPECT_FALSE(amplifier->AutoConnectAmplifier(P::NoPosition));
    for (const CConnection* connection : amplifier->GetConnections())
        EXPECT_FALSE(connection->IsConnected()) << connection->GetName();
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(AmplifierAutoConnectTest, ConnectorQueries)
{
    CProduct* controller =
        MakeProduct(0, {Descriptor(Comms, In | Out), Descriptor(Comms, In | Out), Descriptor(Comms, In | Out),
                        Descriptor(Analogue, Out | FrontPair)},
                    "Ctl7");
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(Comms, In | Out), Descriptor(Analogue, Out)});
    CProduct* amplifier = MakeStereoInputAmplifier(1);

    // The index counts comms connectors from zero, so 2 is the third and last one here and 3 gives
    // null.
    EXPECT_EQ(controller->GetCommsConnection(2), At(controller, 2));
    EXPECT_EQ(controller->GetCommsConnection(3), nullptr);
    EXPECT_EQ(CProduct::FindFreeSpeakerCommsPort(), At(controller, 1)) << "never the first comms port";
    // Occupying the port just returned makes the search move on to the next one.
    At(controller, 1)->Connect(At(source, 0), false);
    EXPECT_EQ(CProduct::FindFreeSpeakerCommsPort(), At(controller, 2));

    EXPECT_TRUE(amplifier->CanConnectToController());
    EXPECT_FALSE(source->CanConnectToController()) << "no connector of the source auto-connects";

    // The argument of GetLinkedProducts selects the direction: true gives the products that feed
    // this one, false those it feeds. A comms link runs both ways but is reported only under true,
    // so the source is missing from the controller's false list.
    At(controller, 3)->Connect(At(amplifier, 0), false);
    EXPECT_EQ(amplifier->GetLinkedProducts(true), Util::Vector<CProduct*>{controller});
    EXPECT_TRUE(amplifier->GetLinkedProducts(false).empty());
    EXPECT_EQ(controller->GetLinkedProducts(false), Util::Vector<CProduct*>{amplifier});
    EXPECT_EQ(controller->GetLinkedProducts(true), Util::Vector<CProduct*>{source}) << "comms ports are outputs too";

    // A connector added later goes to the end of the list, so the indexes of the existing ones
    // stay valid. It starts without a label and with connector number -1.
    CConnection* added = source->AddConnection(HDMI, Out);
    EXPECT_EQ(source->GetConnections().back(), added);
    EXPECT_EQ(added->GetProduct(), source);
    EXPECT_EQ(added->GetType().GetLabel(), "");
    EXPECT_EQ(added->GetType().GetConnectorNumber(), -1);
}

// An output's flags hold two sets of channel bits: full-range positions at their own bit and
// subwoofer positions moved up by SubwooferShift. The type of the loudspeaker decides which set is
// consulted, so an output can carry a position for one type and not for the other.
TEST_F(AmplifierAutoConnectTest, ChannelsCarriedByFullRangeAndSubwooferBits)
{
    constexpr std::uint64_t CentreSubwoofer = 1ull << (ConnectorFlag::SubwooferShift + P::FrontCentre);
    CProduct* controller = MakeController(
        {Descriptor(DigitalCoax, Out | Bit(P::FrontCentre) | CentreSubwoofer), Descriptor(Analogue, Out | FrontPair)});
    const CSpeakerType* fullRange = SpeakerRoles::GenericActive();
    const CSpeakerType* subwoofer = SpeakerRoles::GenericSubwoofer();
    EXPECT_TRUE(At(controller, 1)->CarriesChannel(fullRange, P::FrontRight));
    EXPECT_FALSE(At(controller, 1)->CarriesChannel(subwoofer, P::FrontRight));
    // NoPosition must be turned down before it is used as a bit number.
    EXPECT_FALSE(At(controller, 1)->CarriesChannel(fullRange, P::NoPosition));
    EXPECT_TRUE(At(controller, 0)->CarriesChannel(subwoofer, P::FrontCentre));

    // A Dravik fed digitally carries the centre subwoofer on "P2" only.
    CProduct* dravik = Make(ProductRoles::Dravik());
    // The amplified outputs get their channels from the input they repeat, so the link has to
    // exist before they are queried.
    At(controller, 0)->Connect(At(dravik, 0), false);
    ASSERT_TRUE(At(dravik, 0)->IsConnected());
    int carrying = 0;
    for (const CConnection* output : dravik->GetConnections()) {
        if (output->GetKind() != Amplified)
            continue;
        EXPECT_TRUE(output->CarriesChannel(fullRange, P::FrontCentre)) << output->GetName();
        // Compares both ways: "P2" must carry the subwoofer and every other amplified output must
        // not.
        EXPECT_EQ(output->CarriesChannel(subwoofer, P::FrontCentre), output->GetName() == "P2") << output->GetName();
        carrying += output->CarriesChannel(subwoofer, P::FrontCentre) ? 1 : 0;
    }
    // Without this count the loop would also pass if the Dravik had no output named "P2" or no
    // amplified outputs.
    EXPECT_EQ(carrying, 1);
}
