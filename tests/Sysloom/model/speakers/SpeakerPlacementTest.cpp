/*
 * Checks what follows from the place and type of a loudspeaker: its partner, its output channel,
 * its part in the bass configuration, its default type and the rules of its connectors. Tests
 * place loudspeakers with Put, link connectors where needed, and then ask the objects. The table
 * has a loudspeaker and a subwoofer column for a place, and many of the answers depend on which
 * one is used. Deleting a product can delete others with it, so results are then looked up again
 * by place. The fixture resets the shared bass configuration before each test.
 */
#include "SpeakerSystem.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Connection.h"

#include <numbers>

namespace {


// Stands for a DSP type, which can be the master and can be found as a digital partner.
const CSpeakerType* Digital()
{
    return SpeakerRoles::DefaultDigitalLoudspeaker();
}

// Stands for a type without DSP, which the search for a master passes over.
const CSpeakerType* Analogue()
{
    return SpeakerRoles::GenericActive();
}

class SpeakerPlacementTest : public SpeakerSystemTest {
protected:
    void SetUp() override
    {
        SpeakerSystemTest::SetUp();
        // Follows the base set-up, so each test begins with no bass row carried over from another.
        GetSystemState().bass = {};
    }
};

}  // namespace

TEST_F(SpeakerPlacementTest, DeletingOneOfAPairTakesThePartnerAndLeavesOtherPlacesAlone)
{
    CSpeaker* left = Put(Digital(), SP::FrontLeft);
    CSpeaker* right = Put(Digital(), SP::FrontRight);
    CSpeaker* leftSub = Put(SpeakerRoles::GenericSubwoofer(), SP::SideLeft);
    Put(SpeakerRoles::GenericSubwoofer(), SP::SideRight);
    CSpeaker* centre = Put(Digital(), SP::FrontCentre);
    ASSERT_TRUE(left && right && leftSub && centre);
    EXPECT_EQ(left->GetPartner(), right);
    EXPECT_EQ(right->GetPartner(), left);
    EXPECT_EQ(leftSub->GetPartner(), CSpeaker::GetSubwooferAt(SP::SideRight)) << "the same column";
    // Written straight to the cache, and to the partner rather than to the one deleted below, so
    // the check shows that the indirect deletion clears it too.
    GetSystemState().masterSpeaker = right;

    // Both left and right are gone after this, so neither pointer may be used; the checks ask the
    // table by place instead.
    CProduct::Destroy(left);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), nullptr);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight), nullptr);
    EXPECT_EQ(GetSystemState().masterSpeaker, nullptr) << "the partner left the master cache";
    // Five were placed and the front pair left, which keeps the two side subwoofers and the
    // centre.
    EXPECT_EQ(CountSpeakers(), 3);

    // The subwoofer pair goes together too; the centre stays.
    CProduct::Destroy(CSpeaker::GetSubwooferAt(SP::SideRight));
    // Deleting the right subwoofer works like deleting the left loudspeaker: either half of a pair
    // takes the other along, 3 - 2 = 1.
    EXPECT_EQ(CountSpeakers(), 1);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontCentre), centre);
}

TEST_F(SpeakerPlacementTest, DeletingTheControllerDeletesEveryLoudspeakerOnce)
{
    MakeController(ProductRoles::TavinV4());
    // The pairs 1 and 7, 2 and 6, 3 and 5, 8 and 9 matter here: while the controller deletes its
    // loudspeakers, each deletion removes a second one, which must not be deleted again.
    for (int position : {1, 7, 2, 6, 3, 5, 0, 8, 9})
        ASSERT_NE(Put(Digital(), position), nullptr);
    ASSERT_NE(Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre), nullptr);
    CProduct::Destroy(GetFirstProduct());
    EXPECT_EQ(CountSpeakers(), 0);
    // An empty product list shows that the controller itself went as well and that nothing stayed
    // behind.
    EXPECT_TRUE(SystemProducts().empty());
}

TEST_F(SpeakerPlacementTest, FrontCentrePairsAcrossColumnsOnlyForDigitalTypes)
{
    CSpeaker* centre = Put(Digital(), SP::FrontCentre);
    CSpeaker* sub = Put(SpeakerRoles::DigitalSubwoofer(), SP::FrontCentre);
    // At front centre the two columns are no ordinary pair, so GetPartner gives null and deleting
    // one does not delete the other. GetDigitalPartner is the separate question that links them.
    EXPECT_EQ(centre->GetPartner(), nullptr);
    EXPECT_EQ(sub->GetPartner(), nullptr);
    EXPECT_EQ(centre->GetDigitalPartner(), sub);
    EXPECT_EQ(sub->GetDigitalPartner(), centre);

    CProduct::Destroy(sub);
    CSpeaker* analogueSub = Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    // The test looks at the type of the other loudspeaker, not of the one asked. The digital
    // centre therefore finds no partner, while the analogue subwoofer still finds the centre.
    EXPECT_EQ(centre->GetDigitalPartner(), nullptr) << "not a DSP type";
    EXPECT_EQ(analogueSub->GetDigitalPartner(), centre);
}

TEST_F(SpeakerPlacementTest, AnglesAreStoredWithinOneTurn)
{
    CSpeaker* centre = Put(Analogue(), SP::FrontCentre);
    // Front centre starts at 270 degrees, so the front is the negative direction of the vertical
    // axis.
    EXPECT_DOUBLE_EQ(centre->GetAngle(), 3 * kPi / 2);
    centre->SetAngle(-0.5);
    // A negative angle gets a full turn added: -0.5 is stored as about 5.783. Code that compares
    // angles has to expect the range from 0 to one turn, not negative values.
    EXPECT_DOUBLE_EQ(centre->GetAngle(), 2 * kPi - 0.5);
    centre->SetAngle(1.0);
    EXPECT_DOUBLE_EQ(centre->GetAngle(), 1.0);
}

TEST_F(SpeakerPlacementTest, OutputChannelLookupsFollowTheColumns)
{
    // A lookup in an empty table must give null, so callers have to check the result.
    EXPECT_EQ(FindSpeakerForOutputChannel(2), nullptr) << "empty table";
    CSpeaker* sub = Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    EXPECT_EQ(FindSpeakerForOutputChannel(3), sub);
    // Channel 2 belongs to the centre loudspeaker and channel 3 to the centre subwoofer. The
    // subwoofer does not stand in for a missing loudspeaker.
    EXPECT_EQ(FindSpeakerForOutputChannel(2), nullptr);
    CSpeaker* centre = Put(Analogue(), SP::FrontCentre);
    EXPECT_EQ(FindSpeakerForOutputChannel(2), centre);
    EXPECT_EQ(FindSpeakerForOutputChannel(3), sub);

    CSpeaker* sideLeft = Put(Analogue(), SP::SideLeft);
    EXPECT_EQ(FindSpeakerForOutputChannel(4), sideLeft);
    // Side left stays placed, but both can serve channel 4 and the rear centre takes precedence.
    CSpeaker* rearCentre = Put(Analogue(), SP::RearCentre);
    EXPECT_EQ(FindSpeakerForOutputChannel(4), rearCentre) << "rear centre comes first";
}

TEST_F(SpeakerPlacementTest, LayoutPredicatesFollowTheBassConfiguration)
{
    // Everything is placed before the rows are selected, so the same loudspeakers answer for each
    // row and differences come from the configuration alone.
    CSpeaker* sideSub = Put(SpeakerRoles::GenericSubwoofer(), SP::SideLeft);
    CSpeaker* centreSub = Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    CSpeaker* rearSub = Put(SpeakerRoles::GenericSubwoofer(), SP::RearCentre);
    CSpeaker* centre = Put(Analogue(), SP::FrontCentre);
    CSpeaker* front = Put(Analogue(), SP::FrontLeft);
    CSpeaker* side = Put(Analogue(), SP::SideRight);
    CSpeaker* height = Put(Analogue(), SP::LeftHeight);
    CBassConfig& music = CBassConfig::Get(0);

    struct Case {
        int option;
        bool side, centre, rear;
    };
    // The subwoofer option names the places in use: 1 the centre, 2 the sides, 3 centre and rear,
    // 4 sides and centre. A subwoofer standing elsewhere remains placed but gets no output.
    for (const Case& c : {Case{1, false, true, false}, Case{2, true, false, false}, Case{3, false, true, true},
                          Case{4, true, true, false}}) {
        ASSERT_TRUE(music.Select(0, 0, c.option, false, false, 2)) << c.option;
        EXPECT_EQ(sideSub->IsEnabledForOutput(0), c.side) << c.option;
        EXPECT_EQ(centreSub->IsEnabledForOutput(0), c.centre) << c.option;
        EXPECT_EQ(rearSub->IsEnabledForOutput(0), c.rear) << c.option;
    }

    // The second argument, 2, means a layout without a centre, so the centre loudspeaker is
    // disabled although it is there. The fronts are small, the sides large.
    ASSERT_TRUE(music.Select(0, 2, 2, false, true, 2));
    EXPECT_FALSE(centre->IsEnabledForOutput(0)) << "no centre in this layout";
    EXPECT_TRUE(front->IsSmallForOutput(0));
    EXPECT_FALSE(side->IsSmallForOutput(0)) << "sides large";
    // Neither the large sides nor any other flag of the row makes a height loudspeaker large. A
    // subwoofer, in contrast, does not count as small.
    EXPECT_TRUE(height->IsSmallForOutput(0));
    EXPECT_FALSE(centreSub->IsSmallForOutput(0));
}

// Links a digital-audio input of the loudspeaker to the same kind of output
// of the donor, so that the loudspeaker is digitally driven.
void DriveDigitally(CSpeaker* speaker, CProduct* donor)
{
    // Tries each digital audio input in turn, since the donor may have no free output of the first
    // kind.
    for (CConnection* input : speaker->GetConnections()) {
        if (!input->IsInput() || !input->IsDigitalAudioKind())
            continue;
        if (CConnection* output = donor->GetConnections().FindFree(input->GetKind(), ConnectorFlag::Output)) {
            output->Connect(input, false);
            // Connect can leave the two unlinked, so success is read from the input, and the loop
            // moves on to the next one if it failed.
            if (input->IsConnected())
                return;
        }
    }
    // Reached if no input could be linked. FAIL returns from this helper but not from the test,
    // which is why the caller asserts HasDigitalInputConnected afterwards.
    FAIL() << "no digital input of " << CProductType::GetName(speaker->GetProductType()) << " could be linked";
}

// The "Size" setting has a meaning for a subwoofer, or for a loudspeaker that
// is small in at least one speaker layout, and never for one driven digitally.
TEST_F(SpeakerPlacementTest, OnlySubwoofersAndLoudspeakersSmallSomewhereNeedACrossoverUnlessDrivenDigitally)
{
    // Names the bass rows set for a case. SmallInLogicOnly makes the fronts and centre small in
    // layout 1 and leaves them large in the others, so one small layout can be told from all.
    enum Sizes { LargeEverywhere, SmallInLogicOnly, SmallEverywhere };
    struct Case {
        const char* what;
        const CSpeakerType* type;
        SP position;
        Sizes sizes;
        bool digital;
        bool expected;
    };
    const CSpeakerType* sub = SpeakerRoles::DefaultDigitalSubwoofer();
    const CSpeakerType* tessaro = SpeakerRoles::DefaultTessaroLoudspeaker();
    // The rows come in groups that change one thing at a time. Height loudspeakers need a
    // crossover even with large rows and the rear centre does not even with small ones, because
    // their size does not come from the row. A digital type without a link is treated like an
    // analogue one.
    const Case cases[] = {
        {"front, large everywhere", Analogue(), SP::FrontLeft, LargeEverywhere, false, false},
        {"front, small in one layout", Analogue(), SP::FrontLeft, SmallInLogicOnly, false, true},
        {"front, small everywhere", Analogue(), SP::FrontLeft, SmallEverywhere, false, true},
        {"front, small everywhere, digital", tessaro, SP::FrontLeft, SmallEverywhere, true, false},
        {"front, small in one layout, digital", tessaro, SP::FrontLeft, SmallInLogicOnly, true, false},
        {"front, large, not linked", tessaro, SP::FrontLeft, LargeEverywhere, false, false},
        {"front, small, not linked", tessaro, SP::FrontLeft, SmallInLogicOnly, false, true},
        {"centre, large everywhere", Analogue(), SP::FrontCentre, LargeEverywhere, false, false},
        {"centre, small in one layout", Analogue(), SP::FrontCentre, SmallInLogicOnly, false, true},
        {"side, large", Analogue(), SP::SideLeft, LargeEverywhere, false, false},
        {"side, small", Analogue(), SP::SideLeft, SmallEverywhere, false, true},
        {"rear, large", Analogue(), SP::RearRight, LargeEverywhere, false, false},
        {"rear, small", Analogue(), SP::RearRight, SmallEverywhere, false, true},
        {"height, always small", Analogue(), SP::LeftHeight, LargeEverywhere, false, true},
        {"height, digital", tessaro, SP::LeftHeight, LargeEverywhere, true, false},
        {"rear centre, never small", Analogue(), SP::RearCentre, SmallEverywhere, false, false},
        {"subwoofer, large fronts", SpeakerRoles::GenericSubwoofer(), SP::FrontCentre, LargeEverywhere, false, true},
        {"subwoofer, small fronts", SpeakerRoles::GenericSubwoofer(), SP::FrontCentre, SmallEverywhere, false, true},
        {"subwoofer, digital", sub, SP::FrontCentre, LargeEverywhere, true, false},
        {"subwoofer, not linked", sub, SP::FrontCentre, LargeEverywhere, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the first loudspeaker afresh on each round. Destroying one may remove its partner
        // too, so deleting inside ForEachSpeaker would change the list while it is being walked.
        while (CountSpeakers() > 0) {
            CSpeaker* placed = nullptr;
            ForEachSpeaker([&](CSpeaker& speaker) { placed = placed ? placed : &speaker; });
            CProduct::Destroy(placed);
        }
        GetSystemState().bass = {};
        CSpeaker* speaker = Put(c.type, c.position);
        ASSERT_NE(speaker, nullptr);
        if (c.digital) {
            // The donor needs a place of its own, or it would compete with the tested loudspeaker
            // for the same one. It goes to rear left, or to front right if rear left is being
            // tested.
            CSpeaker* donor = Put(tessaro, c.position == SP::RearLeft ? SP::FrontRight : SP::RearLeft);
            ASSERT_NE(donor, nullptr);
            DriveDigitally(speaker, donor);
            ASSERT_TRUE(speaker->HasDigitalInputConnected());
        }
        // Rows L (all large, no subwoofer) and A (small fronts and centre).
        const bool surroundsLarge = c.sizes != SmallEverywhere;
        // The rows are chosen after the loudspeakers are placed, so they are the ones in force
        // when NeedsCrossover asks. For SmallInLogicOnly, layout 0 gets Select(1, 1, 0, true,
        // true, 2) and layout 1 gets Select(0, 0, 1, true, true, 2).
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
            const bool small = c.sizes == SmallEverywhere || (c.sizes == SmallInLogicOnly && layout == 1);
            ASSERT_TRUE(CBassConfig::Get(layout).Select(small ? 0 : 1, small ? 0 : 1, small ? 1 : 0,
                                                        surroundsLarge, surroundsLarge, 2));
        }
        // One small layout is enough for true, while a connected digital input gives false
        // whatever the sizes.
        EXPECT_EQ(speaker->NeedsCrossover(), c.expected);
    }
}

TEST_F(SpeakerPlacementTest, LinkedInputsAnswerTheDigitalQuestions)
{
    const CSpeakerType* tessaro = SpeakerRoles::DefaultTessaroLoudspeaker();
    CSpeaker* left = Put(tessaro, SP::FrontLeft);
    CSpeaker* right = Put(tessaro, SP::FrontRight);
    // Asked before the link is made, to show that having a digital input is not enough; it must be
    // connected.
    EXPECT_FALSE(right->HasDigitalInputConnected());
    EXPECT_FALSE(HasConnectedNonCommsInput(right));

    CConnection* out = Find(left, ConnectionKind::Tessaro, ConnectorFlag::Output);
    CConnection* in = Find(right, ConnectionKind::Tessaro, ConnectorFlag::Input);
    ASSERT_TRUE(out && in);
    out->Connect(in, false);
    // Confirms that the link was accepted, since otherwise the answers below would fail for a
    // reason that has nothing to do with them.
    ASSERT_TRUE(in->IsConnected());
    EXPECT_TRUE(right->HasDigitalInputConnected());
    EXPECT_TRUE(right->HasTessaroInputConnected());
    EXPECT_TRUE(right->IsDigitallyFedLoudspeaker());
    EXPECT_TRUE(HasConnectedNonCommsInput(right));
    EXPECT_FALSE(left->HasDigitalInputConnected()) << "an output does not count";
    EXPECT_TRUE(right->IsRightSide());
    EXPECT_FALSE(left->IsRightSide());
}

TEST_F(SpeakerPlacementTest, FindTellsPlainFromVariantRows)
{
    // A plain row and a variant row can share one code, so the code alone does not identify a row
    // and Find needs the flag. The loops pick the first variant and then the first plain row with
    // its code.
    const CSpeakerType* plain = nullptr;
    const CSpeakerType* variant = nullptr;
    for (const CSpeakerType* row : SpeakerTypes())
        if (row->IsVariant() && !variant)
            variant = row;
    ASSERT_NE(variant, nullptr);
    for (const CSpeakerType* row : SpeakerTypes())
        if (!plain && !row->IsVariant() && Util::String(row->GetCode()) == variant->GetCode())
            plain = row;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CSpeakerType::Find(variant->GetCode(), false), plain);
    EXPECT_EQ(CSpeakerType::Find(variant->GetCode(), true), variant);
    // An unknown code gives null rather than some default row.
    EXPECT_EQ(CSpeakerType::Find("NO SUCH ROW", false), nullptr);
    EXPECT_TRUE(SpeakerRoles::InWallDigitalSubwoofer()->IsDigitalSubwoofer());
    EXPECT_FALSE(SpeakerRoles::GenericSubwoofer()->IsDigitalSubwoofer());
}

TEST_F(SpeakerPlacementTest, DefaultTypesFollowTheControllersTessaroItems)
{
    using R = const CSpeakerType* (*)();
    // Without a controller: the rows without the Tessaro link.
    EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(1, false, true), SpeakerRoles::DefaultDigitalLoudspeaker());
    // The second argument chooses the column and the third digital or analogue. With false for the
    // column the method returns loudspeaker types, and place 0 has a centre type of its own.
    EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(0, false, true), SpeakerRoles::DefaultDigitalCentre());
    EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(2, true, true), SpeakerRoles::DefaultDigitalSubwoofer());
    EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(2, true, false), SpeakerRoles::GenericSubwoofer());
    EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(3, false, false), SpeakerRoles::GenericActive());

    MakeController(ProductRoles::TavinV4());
    // The expected type is held as a function, so the catalogue is asked when the case runs.
    struct Case {
        const char* item;
        int position;
        bool subwoofer;
        R expected;
    };
    const Case cases[] = {
        {"Tessaro L-R", 7, false, SpeakerRoles::DefaultTessaroLoudspeaker},
        {"Tessaro centre", 0, false, SpeakerRoles::DefaultTessaroCentre},
        {"Tessaro sides", 6, false, SpeakerRoles::DefaultTessaroLoudspeaker},
        {"Tessaro ceilings", 9, false, SpeakerRoles::DefaultTessaroLoudspeaker},
        {"Tessaro surround subs", 4, true, SpeakerRoles::DigitalSubwoofer},
        {"Tessaro centre sub", 0, true, SpeakerRoles::DigitalSubwoofer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CItem* item = SetupItem(c.item);
        ASSERT_NE(item, nullptr);
        item->SetValue(1);
        // Compared with the plain row of the expected code, because a role may name a variant row
        // while the default has to be the plain one.
        EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(c.position, c.subwoofer, true),
                  CSpeakerType::Find(c.expected()->GetCode(), false));
        // Switching the item off must change the answer, which proves that this item and no other
        // decided it. It also leaves the controller clean for the next case.
        item->SetValue(0);
        EXPECT_NE(CSpeakerType::GetDefaultSubwooferType(c.position, c.subwoofer, true),
                  CSpeakerType::Find(c.expected()->GetCode(), false));
    }
    // The item for the surround subwoofers covers the subwoofer column of place 4; the loudspeaker
    // column there keeps the type without the link.
    EXPECT_EQ(CSpeakerType::GetDefaultSubwooferType(4, false, true), SpeakerRoles::DefaultDigitalLoudspeaker())
        << "rear centre has no Tessaro item";
}

TEST_F(SpeakerPlacementTest, CarriesChannelOfTheLoudspeakerColumn)
{
    CSpeaker* left = Put(Analogue(), SP::FrontLeft);
    CConnection* connector = left->GetConnections().front();
    // The low half of the mask holds the loudspeaker places and the half from bit 32 the subwoofer
    // places. This one is 0x100000080: loudspeaker place 7 and subwoofer place 0. The constants
    // must be 64 bits wide, as shifting a plain int by 32 is undefined.
    connector->SetChannelMask((1ull << 7) | (1ull << (32 + 0)));
    EXPECT_TRUE(connector->CarriesChannel(Analogue(), 7));
    // Bit 32 must not be taken for loudspeaker place 0; the type passed in selects the half of the
    // mask.
    EXPECT_FALSE(connector->CarriesChannel(Analogue(), 0));
    EXPECT_TRUE(connector->CarriesChannel(SpeakerRoles::GenericSubwoofer(), 0));
    EXPECT_FALSE(connector->CarriesChannel(SpeakerRoles::GenericSubwoofer(), 7));
    EXPECT_FALSE(connector->CarriesChannel(Analogue(), 10));
}

TEST_F(SpeakerPlacementTest, ConnectorRulesAskThePlacedLoudspeakers)
{
    CProduct* controller = Make(ProductRoles::Kemro());  // fixed connectors with comms ports
    const CSpeakerType* digital = SpeakerRoles::DefaultDigitalLoudspeaker();
    CSpeaker* left = Put(digital, SP::FrontLeft);
    CSpeaker* right = Put(digital, SP::FrontRight);
    // No master was selected, so the search picks front left. The lead types checked at the end
    // rest on this.
    ASSERT_EQ(CSpeaker::GetMasterSpeaker(), left);

    CConnection* chain = Find(left, ConnectionKind::DigitalCoax, ConnectorFlag::Output);
    CConnection* rightIn = Find(right, ConnectionKind::DigitalCoax, ConnectorFlag::Input);
    chain->Connect(rightIn, false);
    ASSERT_TRUE(rightIn->IsConnected());
    // One loudspeaker hangs on this output, and being fed digitally makes it count as two.
    EXPECT_EQ(chain->CountSpeakerLoads(), 2) << "a digitally fed loudspeaker counts twice";
    EXPECT_TRUE(rightIn->IsAudioPath());

    CConnection* comms = controller->GetConnections().Find(ConnectionKind::Comms, 0x2000000);
    ASSERT_NE(comms, nullptr);
    CConnection* leftComms = Find(left, ConnectionKind::Comms, ConnectorFlag::Input);
    // The controller's comms port goes to the master, whose own comms output then feeds the right
    // loudspeaker, so the lead type tells the role at the receiving end.
    comms->Connect(leftComms, false);
    ASSERT_TRUE(leftComms->IsConnected());
    EXPECT_EQ(leftComms->GetLeadType(), "M5 [master]");
    CConnection* rightComms = Find(right, ConnectionKind::Comms, ConnectorFlag::Input);
    Find(left, ConnectionKind::Comms, ConnectorFlag::Output)->Connect(rightComms, false);
    EXPECT_EQ(rightComms->GetLeadType(), "S5 [slave]");
}

TEST_F(SpeakerPlacementTest, ACentreFeedingADravikPassesOnTheChannelsOfItsOwnFeed)
{
    const CSpeakerType* digital = SpeakerRoles::DefaultDigitalLoudspeaker();
    CSpeaker* left = Put(digital, SP::FrontLeft);
    CSpeaker* centre = Put(SpeakerRoles::DefaultDigitalCentre(), SP::FrontCentre);
    CProduct* dravik = Make(ProductRoles::Dravik());
    ASSERT_TRUE(left && centre && dravik);
    CConnection* feed = Find(left, ConnectionKind::DigitalCoax, ConnectorFlag::Output);
    CConnection* out = Find(centre, ConnectionKind::DigitalCoax, ConnectorFlag::Output);
    CConnection* dravikIn = dravik->GetConnections().Find(ConnectionKind::DigitalCoax, 0x1000000);
    // The connectors were found by kind and flag; checking their names makes sure the rule is
    // tested on the intended pair.
    ASSERT_EQ(out->GetName(), "DO");
    ASSERT_EQ(dravikIn->GetName(), "DI");
    // The two masks share no bit, so the result shows which one was passed on: 0x81 stands for
    // places 0 and 7, 0x4 for place 2.
    feed->SetChannelMask(0x81);
    out->SetChannelMask(0x4);

    // Linked before the centre has a feed. Its output has nothing to take over yet and keeps its
    // own 0x4.
    out->Connect(dravikIn, false);
    ASSERT_TRUE(out->IsConnectedTo(dravikIn));
    EXPECT_EQ(out->GetChannelMask(), 0x4u) << "the centre itself is not fed";
    // The feed arrives after the output was linked, and the output must still follow it. The rule
    // therefore cannot be applied just at the moment when the output itself is connected.
    feed->Connect(Find(centre, ConnectionKind::DigitalCoax, ConnectorFlag::Input), false);
    ASSERT_TRUE(centre->HasDigitalInputConnected());
    EXPECT_EQ(out->GetChannelMask(), 0x81u) << "the channels of the centre's own feed";
}
