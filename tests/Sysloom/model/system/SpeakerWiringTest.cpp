#include "SpeakerWiringFixture.h"

#include "catalogues/Roles.h"
#include "model/products/SystemState.h"
#include "model/system/SpeakerWiring.h"
#include "model/system/SpeakerWiringDigital.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace ConnectionKind;
using namespace TestFlags;
namespace Roles = SpeakerRoles;

namespace {

const CSpeakerType* Digital()
{
    return SpeakerRoles::DefaultDigitalLoudspeaker();
}

class SpeakerWiringTest : public LoudspeakerSystemTest {
protected:
    // Coax outputs for the front pair, the centre, the surrounds; two comms ports.
    CProduct* MakeDigitalController()
    {
        return MakeController({Descriptor(DigitalCoax, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                               Descriptor(DigitalCoax, Out | Channel(SP::FrontCentre) | SubChannel(SP::FrontCentre), "C"),
                               Descriptor(DigitalCoax, Out | Channel(SP::RearLeft) | Channel(SP::RearRight), "R"),
                               Descriptor(Comms, Out, "1"), Descriptor(Comms, Out, "2")});
    }
};

}  // namespace

TEST_F(SpeakerWiringTest, TheChainStartsAtTheMasterAndMirrorsOnTheRight)
{
    for (int position = 0; position < kSpeakerPositionCount; ++position)
        Place(Digital(), SP(position), false);
    Place(SpeakerRoles::DefaultDigitalSubwoofer(), SP::SideLeft, false);
    const struct {
        CSpeaker* master;
        std::vector<int> chain;
    } cases[] = {
        {CSpeaker::GetSpeakerAt(SP::FrontCentre), {0, 7, 5, 6, 4, 8}},
        {CSpeaker::GetSpeakerAt(SP::SideRight), {2, 4, 9, 0, 1, 3}},
        {CSpeaker::GetSpeakerAt(SP::RearLeft), {5, 6, 4, 8, 0, 7}},
        {CSpeaker::GetSpeakerAt(SP::RightHeight), {9, 0, 1, 3, 2, 4}},
        {CSpeaker::GetSubwooferAt(SP::SideLeft), {6, 4, 8, 0, 7, 5}},
        {CSpeaker::GetSpeakerAt(SP::FrontRight), {1, 3, 2, 4, 9, 0}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> positions;
        for (const CSpeaker* speaker : DigitalSpeakerChain(c.master))
            positions.push_back(speaker->GetPosition());
        EXPECT_EQ(positions, c.chain) << (c.master ? int(c.master->GetPosition()) : -1);
    }
    // At the side left the main loudspeaker comes before the subwoofer.
    EXPECT_TRUE(DigitalSpeakerChain(CSpeaker::GetSpeakerAt(SP::FrontCentre))[3]->IsLoudspeaker());
}

TEST_F(SpeakerWiringTest, DigitalPairsHangOnTheControllerAndOnEachOther)
{
    MakeDigitalController();
    Place(Digital(), SP::FrontLeft);
    Place(Digital(), SP::FrontCentre, false);
    Place(Digital(), SP::RearLeft);
    // Three groups (centre, front pair, rear pair) and no slave patch port:
    // the comms run from loudspeaker to loudspeaker, round from the master.
    RewireAllSpeakers();
    EXPECT_EQ(WhoFeedsWhom(), "C DI <- CTL1 DC\n"
                              "C CI <- CTL1 C2\n"
                              "R DI <- L DO\n"
                              "R CI <- C CO\n"
                              "Rr DI <- Lr DO\n"
                              "Rr CI <- R CO\n"
                              "Lr DI <- CTL1 DR\n"
                              "Lr CI <- Rr CO\n"
                              "L DI <- CTL1 DF\n"
                              "L CI <- Lr CO\n");
    EXPECT_TRUE(CSpeaker::NeedsMoreSpeakerCommsPorts());

    // A slave patch box with enough ports: each group gets a link of its own.
    Make(ProductRoles::SlavePatchBox());
    EXPECT_FALSE(CSpeaker::NeedsMoreSpeakerCommsPorts());
    GetSystemState().autoWiringDone = false;
    RewireAllSpeakers();
    EXPECT_EQ(WhoFeedsWhom(), "C DI <- CTL1 DC\n"
                              "C CI <- CTL1 C2\n"
                              "R DI <- L DO\n"
                              "R CI <- L CO\n"
                              "Rr DI <- Lr DO\n"
                              "Rr CI <- Lr CO\n"
                              "Lr DI <- CTL1 DR\n"
                              "Lr CI <- SPB1 C\n"
                              "L DI <- CTL1 DF\n"
                              "L CI <- SPB1 C\n");
}

TEST_F(SpeakerWiringTest, ASecondRewireWithoutAChangeDoesNothing)
{
    MakeDigitalController();
    Place(Digital(), SP::FrontLeft);
    RewireAllSpeakers();
    const std::string wired = WhoFeedsWhom();
    ASSERT_FALSE(wired.empty());
    const int changes = document.systemChanges;
    const std::size_t calls = shell.calls.size();
    RewireAllSpeakers();
    EXPECT_EQ(document.systemChanges, changes);
    EXPECT_EQ(shell.calls.size(), calls);
    // A cleared mark makes the next call lay the same links again.
    GetSystemState().autoWiringDone = false;
    RewireAllSpeakers();
    EXPECT_EQ(WhoFeedsWhom(), wired);
}

TEST_F(SpeakerWiringTest, WithoutAMasterNoDigitalLinkIsLaid)
{
    MakeDigitalController();
    Place(SpeakerRoles::GenericActive(), SP::FrontLeft);
    WireDigitalSpeakers(true);
    EXPECT_EQ(WhoFeedsWhom(), "");
}

TEST_F(SpeakerWiringTest, ACentreLoudspeakersLinkToADravikSurvivesAndItsFeedComesThroughTheAmplifier)
{
    CProduct* controller = MakeDigitalController();
    CProduct* dravik = Make(ProductRoles::Dravik());
    Place(Digital(), SP::FrontLeft);
    CSpeaker* centre = Place(Digital(), SP::FrontCentre, false);
    CConnection* centreOut = centre->GetConnections().Find(DigitalCoax, Out, "DO");
    CConnection* dravikIn = dravik->GetConnections().Find(DigitalCoax, In, "DI");
    ASSERT_NE(centreOut, nullptr);
    ASSERT_NE(dravikIn, nullptr);
    centreOut->Connect(dravikIn, false);
    ASSERT_TRUE(centreOut->IsConnectedTo(dravikIn));
    RewireAllSpeakers();
    EXPECT_TRUE(centreOut->IsConnectedTo(dravikIn)) << "the automatic strip keeps it";

    // The controller's centre output feeds the amplifier: the centre
    // loudspeaker would hang on the amplifier's digital outputs, and the
    // Dravik has none, so it stays unfed.
    CConnection* centreFeed = controller->GetConnections().Find(DigitalCoax, Out, "DC");
    centreOut->Disconnect();
    centreFeed->Disconnect();
    centreFeed->Connect(dravikIn, false);
    ASSERT_TRUE(centreFeed->IsConnectedTo(dravikIn));
    GetSystemState().autoWiringDone = false;
    RewireAllSpeakers();
    EXPECT_FALSE(centre->GetConnections().Find(DigitalCoax, In)->IsConnected());
    EXPECT_TRUE(centreFeed->IsConnectedTo(dravikIn)) << "links between other products stay";
}

TEST_F(SpeakerWiringTest, ACentreThatFeedsADravikKeepsItWhenTheWiringIsLaidAgain)
{
    MakeDigitalController();
    CProduct* dravik = Make(ProductRoles::Dravik());
    Place(Digital(), SP::FrontLeft);
    CSpeaker* centre = Place(Digital(), SP::FrontCentre, false);
    CSpeaker* subwoofer = Place(SpeakerRoles::DefaultDigitalSubwoofer(), SP::FrontCentre, false);
    ASSERT_EQ(centre->GetDigitalPartner(), subwoofer);
    RewireAllSpeakers();
    CConnection* centreOut = centre->GetConnections().Find(DigitalCoax, Out, "DO");
    CConnection* dravikIn = dravik->GetConnections().Find(DigitalCoax, In, "DI");
    ASSERT_NE(centreOut, nullptr);
    ASSERT_NE(dravikIn, nullptr);
    // The user gives the centre's output to the amplifier instead of the
    // subwoofer.
    centreOut->Disconnect();
    centreOut->Connect(dravikIn, false);
    ASSERT_TRUE(centreOut->IsConnectedTo(dravikIn));
    // As after opening a document: the wiring is not marked done, and the
    // question about the front loudspeakers lays it again; so does the idle
    // pass later.
    GetSystemState().autoWiringDone = false;
    AreFrontSpeakersConnected();
    EXPECT_TRUE(centreOut->IsConnectedTo(dravikIn));
    GetSystemState().autoWiringDone = false;
    RewireAllSpeakers();
    EXPECT_TRUE(centreOut->IsConnectedTo(dravikIn));
    EXPECT_TRUE(centre->HasDigitalInputConnected()) << "the centre itself is still fed";
}

namespace {

CConnectionType AmplifiedFeed(std::uint64_t channels, const char* label)
{
    return CConnectionType(Amplified, Out | Feed | channels, label);
}

}  // namespace

TEST_F(SpeakerWiringTest, AYorrinSubwooferHangsOnlyOnADravikAndADravikFeedsNothingElse)
{
    MakeController({Descriptor(Analogue, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                    AmplifiedFeed(SubChannel(SP::FrontCentre), "S")});
    const std::uint64_t front = Channel(SP::FrontLeft) | Channel(SP::FrontRight);
    MakeProduct(TypeFlags::Amplifier, {AmplifiedFeed(front, "1"), AmplifiedFeed(front, "2")}, "AMP1");
    MakeProduct(TypeFlags::Amplifier,
                {AmplifiedFeed(SubChannel(SP::FrontCentre), "1"), AmplifiedFeed(Channel(SP::FrontLeft), "2")},
                "DRV7");
    Place(Roles::YorrinSubwoofer(), SP::FrontCentre);
    Place(Roles::FirstPassiveModule(), SP::FrontLeft);
    WireAnalogueSpeakers();
    EXPECT_EQ(WhoFeedsWhom(), "R P <- AMP1 P2\n"
                              "L P <- AMP1 P1\n"
                              "Csub P <- DRV7 P1\n");
}

TEST_F(SpeakerWiringTest, SideYorrinSubwoofersShareTheLaterDravik)
{
    MakeController({Descriptor(Analogue, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F")});
    const std::uint64_t sides = SubChannel(SP::SideLeft) | SubChannel(SP::SideRight);
    MakeProduct(TypeFlags::Amplifier, {AmplifiedFeed(sides, "1"), AmplifiedFeed(sides, "2")}, "DRV7");
    MakeProduct(TypeFlags::Amplifier, {AmplifiedFeed(sides, "1"), AmplifiedFeed(sides, "2")}, "DRV8");
    Place(Roles::YorrinSubwoofer(), SP::SideLeft);
    WireAnalogueSpeakers();
    EXPECT_EQ(WhoFeedsWhom(), "Rssub P <- DRV8 P2\n"
                              "Lssub P <- DRV8 P1\n");
}

TEST_F(SpeakerWiringTest, ALineOutputFeedsAPairAndABalancedOutputTheBalancedInputs)
{
    MakeController({Descriptor(Analogue, Out | Channel(SP::RearLeft) | Channel(SP::RearRight), "R"),
                    Descriptor(Balanced, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                    Descriptor(Analogue, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "G")});
    Place(Roles::GenericActive(), SP::FrontLeft);
    Place(Roles::GenericActive(), SP::RearLeft);
    RewireAllSpeakers();
    // The pair's line inputs take the balanced output through their balanced
    // inputs; the rear pair shares one line output.
    EXPECT_EQ(WhoFeedsWhom(), "R X <- CTL1 XF\n"
                              "Rr A <- CTL1 AR\n"
                              "Lr A <- CTL1 AR\n"
                              "L X <- CTL1 XF\n");
}

TEST_F(SpeakerWiringTest, ACentrePartnerWithoutCommsInputIsNeverLinkedBackToTheCentre)
{
    // The centre loudspeaker feeds the subwoofer beside it from its coax
    // output; the subwoofer has no comms input.
    MakeDigitalController();
    Place(Digital(), SP::FrontLeft);
    CSpeaker* centre = Place(SpeakerRoles::Flagship(), SP::FrontCentre, false);
    CSpeaker* subwoofer = Place(SpeakerRoles::DigitalSubwoofer(), SP::FrontCentre, false);
    ASSERT_EQ(centre->GetDigitalPartner(), subwoofer);
    RewireAllSpeakers();
    const CConnection* commsOut = centre->GetConnections().Find(Comms, Out);
    ASSERT_NE(commsOut, nullptr);
    for (const CConnection* peer : commsOut->GetConnections())
        EXPECT_NE(peer->GetProduct(), centre);
    const CConnection* subwooferIn = subwoofer->GetConnections().Find(Tessaro, In);
    ASSERT_TRUE(subwooferIn->IsConnected());
    EXPECT_EQ(subwooferIn->GetConnections().front()->GetProduct(), centre);
}

// The links shown to the user are remembered by connector address. Each
// product of a small system taken away in turn (the controller takes the
// whole system with it, as a fetch that replaces the system does; an
// amplifier goes alone and leaves its loudspeakers): what is remembered then
// names only connectors that still stand, so a connector made later at a
// freed address is never taken for one the user was shown.
TEST_F(SpeakerWiringTest, TheLinksShownNeverNameAConnectorThatIsGone)
{
    const std::uint64_t front = Channel(SP::FrontLeft) | Channel(SP::FrontRight);
    const struct {
        const char* name;
        std::function<void()> make;
        std::size_t products, links;
    } systems[] = {
        {"line outputs and two active pairs",
         [this] {
             MakeController({Descriptor(Analogue, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                             Descriptor(Analogue, Out | Channel(SP::RearLeft) | Channel(SP::RearRight), "R")});
             Place(Roles::GenericActive(), SP::FrontLeft);
             Place(Roles::GenericActive(), SP::RearLeft);
         },
         5, 4},
        {"an amplifier feeding a passive pair",
         [this, front] {
             MakeController({Descriptor(Analogue, Out | front, "F")});
             MakeProduct(TypeFlags::Amplifier, {AmplifiedFeed(front, "1"), AmplifiedFeed(front, "2")}, "AMP1");
             Place(Roles::FirstPassiveModule(), SP::FrontLeft);
         },
         4, 2},
    };
    const auto standing = [] {
        std::vector<CProduct*> products(SystemProducts().begin(), SystemProducts().end());
        for (const auto& place : SpeakerTable())
            for (CProduct* speaker : place)
                if (speaker)
                    products.push_back(speaker);
        return products;
    };
    // Each link a loudspeaker stands in, as the user sees it: the
    // loudspeaker's connector and the one at the other end.
    const auto speakerLinks = [] {
        std::vector<std::pair<const CConnection*, const CConnection*>> links;
        for (const auto& place : SpeakerTable())
            for (const CProduct* speaker : place)
                if (speaker)
                    for (const CConnection* connector : speaker->GetConnections())
                        for (const CConnection* peer : connector->GetConnections())
                            links.emplace_back(connector, peer);
        return links;
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.name);
        const auto build = [&system] {
            system.make();
            GetSystemState().autoWiringDone = false;
            RewireAllSpeakers();
            RememberSpeakerLinksShown();
        };
        build();
        const std::size_t count = standing().size();
        ASSERT_EQ(count, system.products);
        EXPECT_EQ(speakerLinks().size(), system.links) << "each loudspeaker's input";
        for (const auto& link : speakerLinks())
            EXPECT_TRUE(GetSystemState().speakerLinksShown->contains(link)) << "a link standing is one shown";
        for (std::size_t gone = 0; gone < count; ++gone) {
            if (gone > 0)
                build();
            CProduct::Destroy(standing()[gone]);
            std::set<const CConnection*> connectors;
            for (const CProduct* product : standing())
                for (const CConnection* connector : product->GetConnections())
                    connectors.insert(connector);
            for (const auto& [connector, peer] : *GetSystemState().speakerLinksShown)
                EXPECT_TRUE(connectors.contains(connector) && connectors.contains(peer))
                    << "product " << gone << " taken away";
            DestroySystem();
        }
    }
}
