/*
 * Checks how a card's jumper setting decides which loudspeaker channels each of its outputs feeds,
 * and how names, descriptions and the choice of loudspeakers follow from that. Settings run from 0
 * to 7 and are also the card's instance. Making a card applies its setting at once, and
 * ApplyJumper replaces the channel masks later. Some types also depend on the product or on the
 * cards already in the container. CCardType answers the same questions from its tables without a
 * card.
 */
#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/ModelTest.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

#include <vector>

using namespace CardRoles;

namespace {

// Joins two 32-bit halves into one channel mask. The high half is widened before the shift,
// because shifting a 32-bit value by 32 is undefined. Words(0x1, 0x1) gives 0x100000001, with bits
// 0 and 32 set.
constexpr std::uint64_t Words(std::uint32_t low, std::uint32_t high)
{
    return low | (std::uint64_t(high) << 32);
}
constexpr std::uint64_t kFronts = Words(0x82, 0);
constexpr std::uint64_t kRears = Words(0x28, 0);
constexpr std::uint64_t kSides = Words(0x44, 0);
constexpr std::uint64_t kHeights = Words(0x300, 0);
constexpr std::uint64_t kCentreSub = Words(0x1, 0x1);
// The low half is the same as in kSides, bits 2 and 6. The high half 0x54 adds bits 34, 36 and 38,
// which are also the whole of kSubsOnly.
constexpr std::uint64_t kSidesAndSubs = Words(0x44, 0x54);
constexpr std::uint64_t kRearsAndSubs = Words(0x28, 0x54);
constexpr std::uint64_t kSubsOnly = Words(0, 0x54);
// The low half stops at bit 7, so bits 8 and 9 of kHeights are left out, while the high half
// covers bits 32 to 41.
constexpr std::uint64_t kAllButHeights = Words(0xFF, 0x3FF);

std::vector<std::uint64_t> MasksOf(const CCard& card)
{
    std::vector<std::uint64_t> masks;
    for (const CConnection* connection : card.GetConnections())
        masks.push_back(connection->GetStoredChannelMask());
    return masks;
}

std::vector<std::string> NamesOf(const CCard& card)
{
    std::vector<std::string> names;
    for (const CConnection* connection : card.GetConnections())
        names.push_back(connection->GetName());
    return names;
}

class CardJumperTest : public ModelTest {
protected:
    CardMakers makers;
};

}  // namespace

TEST_F(CardJumperTest, JumperTableByRoleSettingAndProduct)
{
    CCardContainer* tavin = CardsOf(Make(ProductRoles::TavinV4()));
    CCardContainer* mirta = CardsOf(Make(ProductRoles::MirtaV5()));
    ASSERT_TRUE(tavin && mirta);
    // inTavin chooses the product because the jumpered types feed other groups there: Jumper6 at
    // setting 3 feeds fronts and sides in a Tavin and nothing in a Mirta.
    struct Case {
        const CCardType* type;
        int setting;
        bool inTavin;
        bool result;
        std::vector<std::uint64_t> masks;
    };
    // The result and the masks are separate facts. TwoDigital54 returns false yet has fronts on
    // both outputs, while Jumper6 at setting 3 outside a Tavin returns true with empty masks.
    const Case cases[] = {
        {ThreeOut96(), 0, false, true, {kFronts, kRears, kCentreSub}},
        {ThreeOut96(), 1, true, true, {kSides, kRearsAndSubs, kSubsOnly}},
        {ThreeOut96(), 2, false, false, {0, 0, 0}},
        {TwoOut96(), 1, false, true, {kRears, kSidesAndSubs}},
        {SixDigitalOut(), 7, false, true, {kFronts, kCentreSub, kSides, kRears, kSubsOnly, 0}},
        {CoaxAnalogueOut(), 3, false, true, {kFronts, kCentreSub, kSides, kRears, kSubsOnly, kAllButHeights}},
        {TessaroAnalogueOut(), 0, false, true, {kFronts, kCentreSub, kSidesAndSubs, kRears, kAllButHeights}},
        {DualDigitalOut(), 1, false, true, {kHeights, 0, 0, 0}},
        {Slot11b(), 0, true, true, {kFronts, kCentreSub, kSidesAndSubs, kRears}},
        {TwoSlotDigitalOut(), 0, false, true, {kFronts, kCentreSub, kRears, 0}},
        {TwoSlotDigitalOut(), 2, false, false, {0, 0, 0, 0}},
        {FourOut(), 1, false, true, {kCentreSub, kRears, kCentreSub, kRears}},
        {TwoDigital54(), 0, false, false, {kFronts, kFronts}},
        {Jumper6(), 3, true, true, {kFronts, kSidesAndSubs}},
        {Jumper6(), 3, false, true, {0, 0}},
        {Lw33(), 5, true, true, {kCentreSub, kSidesAndSubs}},
        {Jumper56(), 5, false, true, {kCentreSub, kSidesAndSubs}},
        {Jumper16(), 1, false, true, {kCentreSub, kRears}},
        {Lw43(), 6, true, true, {kHeights, 0}},
        {Jumper26(), 7, true, true, {0, 0}},
        {Single62(), 4, false, true, {kFronts, kFronts}},
        {Tape(), 0, false, false, {0, 0}},
    };
    for (const Case& test : cases) {
        // The card starts at setting 0, so its masks are usually not empty beforehand. ThreeOut96
        // at setting 2 therefore shows that a setting without outputs clears them.
        CCard card(test.inTavin ? tavin : mirta, test.type, 0);
        EXPECT_EQ(card.ApplyJumper(test.setting), test.result) << test.type->GetCode() << " " << test.setting;
        EXPECT_EQ(MasksOf(card), test.masks) << test.type->GetCode() << " " << test.setting;
        // Any setting from 0 to 7 becomes the instance, even when ApplyJumper returns false.
        EXPECT_EQ(card.GetInstance(), test.setting);
    }
}

TEST_F(CardJumperTest, OutputNamesFollowTheJumper)
{
    CCard three(nullptr, ThreeOut96(), 1);
    EXPECT_EQ(NamesOf(three), (std::vector<std::string>{"A Side", "A Rear", "A A/B"}));
    three.ApplyJumper(0);
    EXPECT_EQ(NamesOf(three), (std::vector<std::string>{"A Main", "A Rear", "A C/Sub"}));
    CCard two(nullptr, TwoOut96(), 1);
    // The second output carries kSidesAndSubs but is named after the sides only; the added
    // subwoofer bits do not change the label.
    EXPECT_EQ(NamesOf(two), (std::vector<std::string>{"X Rear", "X Side"}));
}

TEST_F(CardJumperTest, SettingsOutsideZeroToSevenChangeNothing)
{
    CCard card(nullptr, ThreeOut96(), 1);
    // These are refused before anything is touched. An unused setting within the range, such as 2
    // for this type, also returns false but does clear the masks and change the instance.
    for (int setting : {8, -1, 10}) {
        EXPECT_FALSE(card.ApplyJumper(setting));
        EXPECT_EQ(card.GetInstance(), 1);
        EXPECT_EQ(card.GetName(), "AO17#2");
        EXPECT_EQ(MasksOf(card), (std::vector<std::uint64_t>{kSides, kRearsAndSubs, kSubsOnly}));
    }
    // A card made with a bad instance keeps instance 0.
    CCard made(nullptr, Jumper6(), 12);
    EXPECT_EQ(made.GetInstance(), 0);
}

TEST_F(CardJumperTest, CommsConnectorsKeepTheirChannels)
{
    CCard computer(nullptr, ComputerTavin(), 0);
    // Without connectors the loops below would check nothing.
    ASSERT_FALSE(computer.GetConnections().empty());
    for (CConnection* connection : computer.GetConnections())
        connection->SetChannelMask(0x5);
    for (int setting = 0; setting < 8; ++setting)
        EXPECT_FALSE(computer.ApplyJumper(setting));
    for (const CConnection* connection : computer.GetConnections())
        EXPECT_EQ(connection->GetStoredChannelMask(), 0x5u);
}

TEST_F(CardJumperTest, SingleOutputCardsFeedRearsBesideABalancedOrFourOutputCard)
{
    CCardContainer* kalvo = CardsOf(Make(ProductRoles::KalvoV4()));
    ASSERT_TRUE(kalvo);
    CCard alone(kalvo, Single49(), 0);
    EXPECT_EQ(MasksOf(alone), (std::vector<std::uint64_t>{kFronts, kFronts}));
    ASSERT_TRUE(kalvo->AddCard(Lw43(), 0));
    // A new card is needed, because the masks are worked out when a card is made, from the cards
    // then in the container. The earlier card was never added, so only the Lw43 card makes the
    // difference here.
    CCard beside(kalvo, Single49(), 0);
    EXPECT_EQ(MasksOf(beside), (std::vector<std::uint64_t>{kRears, kRears}));
}

TEST_F(CardJumperTest, NamesShowTheInstanceOfMultiInstanceTypesOnly)
{
    EXPECT_EQ(CCard(nullptr, ThreeOut96(), 0).GetName(), "AO17#1");
    // The number shown is the instance plus one: 6 becomes "#7".
    EXPECT_EQ(CCard(nullptr, Jumper6(), 6).GetName(), "AO06#7");
    EXPECT_EQ(CCard(nullptr, Single49(), 0).GetName(), "AS49");
    EXPECT_EQ(CCard::GetCodeOf(nullptr), "<NULL>");
    EXPECT_EQ(CCardType::GetCode(nullptr), "<NULL>");
}

TEST_F(CardJumperTest, DescribeJumperListsTheGroupsASettingFeeds)
{
    // The third output feeds subwoofers only at this setting and adds no group of its own, so two
    // groups are listed for three outputs.
    EXPECT_EQ(ThreeOut96()->DescribeJumper(1), "#2 [Sides, Rears]");
    EXPECT_EQ(ThreeOut96()->DescribeJumper(0), "#1 [Fronts, Centre/Sub, Rears]");
    EXPECT_EQ(ThreeOut96()->DescribeJumper(2), "");
    EXPECT_EQ(Power()->DescribeJumper(0), "");
    EXPECT_EQ(DualDigitalOut()->DescribeJumper(1), "#2 [Heights]");
    // The jumpered cards read the system's controller: a Tavin or another product.
    EXPECT_EQ(Jumper6()->DescribeJumper(3), "");
    Make(ProductRoles::TavinV4());
    // The same call now finds a Tavin, and its text agrees with the masks that Jumper6 has at
    // setting 3 in the table test.
    EXPECT_EQ(Jumper6()->DescribeJumper(3), "#4 [Fronts, Sides]");
}

TEST_F(CardJumperTest, WhichLoudspeakersATypeCanDrive)
{
    const CSpeakerType* analogue = SpeakerRoles::GenericActive();
    const CSpeakerType* digital = SpeakerRoles::DefaultDigitalLoudspeaker();
    const CSpeakerType* subwoofer = SpeakerRoles::GenericSubwoofer();
    // The checks below depend on these roles being one analogue, one digital and one subwoofer
    // type, so the test stops if a role changes.
    ASSERT_FALSE(analogue->IsDSP());
    ASSERT_TRUE(digital->IsDSP());
    ASSERT_TRUE(subwoofer->IsSubwoofer());

    EXPECT_TRUE(ThreeOut96()->DrivesSpeakerChannel(0, 0, analogue, CSpeakerType::FrontLeft));
    // The first argument is the output and the second the setting. At setting 1 output 0 moves
    // from the fronts to the sides, so it no longer drives the front left.
    EXPECT_FALSE(ThreeOut96()->DrivesSpeakerChannel(0, 1, analogue, CSpeakerType::FrontLeft));
    // Output 2 carries only subwoofer bits at this setting: a subwoofer at the side right is
    // accepted, a main loudspeaker at the same position is not.
    EXPECT_TRUE(ThreeOut96()->DrivesSpeakerChannel(2, 1, subwoofer, CSpeakerType::SideRight));
    EXPECT_FALSE(ThreeOut96()->DrivesSpeakerChannel(2, 1, analogue, CSpeakerType::SideRight));
    // Output 3 does not exist on this three-output type, and 8 on the next line is past the last
    // setting; both are answered with false.
    EXPECT_FALSE(ThreeOut96()->DrivesSpeakerChannel(3, 0, analogue, CSpeakerType::FrontLeft));
    EXPECT_FALSE(ThreeOut96()->DrivesSpeakerChannel(0, 8, analogue, CSpeakerType::FrontLeft));
    for (int setting = 0; setting < 8; ++setting)
        for (int index = 0; index < 2; ++index)
            EXPECT_FALSE(TwoDigital54()->DrivesSpeakerChannel(index, setting, digital, CSpeakerType::FrontLeft));

    // Analogue outputs feed analogue loudspeakers, digital outputs digital ones.
    EXPECT_TRUE(ThreeOut96()->CanDriveSpeaker(analogue, CSpeakerType::FrontLeft, 0));
    EXPECT_FALSE(ThreeOut96()->CanDriveSpeaker(digital, CSpeakerType::FrontLeft, 0));
    EXPECT_TRUE(DualDigitalOut()->CanDriveSpeaker(digital, CSpeakerType::FrontLeft, 0));
    EXPECT_FALSE(DualDigitalOut()->CanDriveSpeaker(analogue, CSpeakerType::FrontLeft, 0));
    EXPECT_FALSE(ThreeOut96()->CanDriveSpeaker(analogue, CSpeakerType::SideLeft, 0));
    // No setting is passed here, so any setting may satisfy the request. The sides fail at setting
    // 0 above but are fed at setting 1.
    EXPECT_TRUE(ThreeOut96()->CanDriveSpeakerAtJumper(analogue, CSpeakerType::SideLeft));
    EXPECT_FALSE(ThreeOut96()->CanDriveSpeakerAtJumper(analogue, CSpeakerType::LeftHeight));
    EXPECT_TRUE(DualDigitalOut()->CanDriveSpeakerAtJumper(digital, CSpeakerType::LeftHeight));
    // A null loudspeaker type is refused; the cast only gives the null pointer its type.
    EXPECT_FALSE(ThreeOut96()->CanDriveSpeaker(static_cast<const CSpeakerType*>(nullptr), 0, 0));
}
