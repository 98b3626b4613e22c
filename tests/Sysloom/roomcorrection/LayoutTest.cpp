/*
 * Checks how the three bass records are grouped into layouts, which channels two layouts have in
 * common, how many filters a layout may hold and how its channels are named. The tests place
 * speakers, set the records, call CLayout::BuildLayouts and then query the layouts by index. The
 * layouts are static state of CLayout, so a change to a bass record or crossover is followed by
 * another BuildLayouts before its effect is checked.
 */
#include "RoomCorrectionFixture.h"

#include "model/system/BassConfig.h"
#include "roomcorrection/Layout.h"

#include <gtest/gtest.h>

using Tulme::CLayout;

namespace {

class LayoutTest : public RoomCorrectionTest {
protected:
    // Channel numbers follow the speaker's position and not the order of placing, so the fourth
    // speaker lands on channel 4 and channel 3 stays empty.
    void PlaceFronts()
    {
        Place(CSpeakerType::FrontLeft);   // channel 0
        Place(CSpeakerType::FrontRight);  // channel 1
        Place(CSpeakerType::FrontCentre); // channel 2
        Place(CSpeakerType::SideLeft);    // channel 4
    }
};

TEST_F(LayoutTest, LayoutsGroupEqualConfigurations)
{
    // Bit i of a mask stands for record i, and layouts are ordered by their lowest record. L, B, L
    // gives 5 (records 0 and 2) and then 2 (record 1).
    struct Case {
        const char* rows[3];
        std::vector<int> masks;
    } cases[] = {
        {{"L", "L", "L"}, {7}},
        {{"A", "B", "L"}, {1, 2, 4}},
        {{"L", "B", "L"}, {5, 2}},
        {{"L", "L", "B"}, {3, 4}},
    };
    PlaceFronts();
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            SetBass(i, c.rows[i]);
        CLayout::BuildLayouts();
        ASSERT_EQ(CLayout::GetCount(), int(c.masks.size())) << c.rows[0] << c.rows[1] << c.rows[2];
        for (int l = 0; l < CLayout::GetCount(); ++l) {
            EXPECT_EQ(CLayout::At(l).GetMask(), c.masks[l]);
            // A layout answers with the configuration of its lowest record: mask 5 has no trailing
            // zero bits and gives record 0, mask 2 has one and gives record 1.
            EXPECT_EQ(CLayout::At(l).GetBassConfig(), &CBassConfig::Get(__builtin_ctz(c.masks[l])));
        }
    }
    // One record: nothing shared.
    SetBass(0, "L");
    SetBass(1, "L");
    SetBass(2, "L");
    CLayout::BuildLayouts();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(CLayout::GetSharingLayout(0, k), -1);
    EXPECT_EQ(CLayout::At(0).GetName(), "Music/2-channel Movie (Logic)/Multichannel Movie");
}

TEST_F(LayoutTest, ChannelsConfiguredAlikeAreShared)
{
    PlaceFronts();
    // Small fronts in both records: shared only with equal crossovers.
    SetBass(0, "A");
    // A, J, J makes two layouts, record 0 alone and records 1 and 2 together. Layout 1 is asked
    // which earlier layout its channel matches, and -1 means none.
    SetBass(1, "J");
    SetBass(2, "J");
    SetCrossover(0, 80);
    SetCrossover(1, 100);
    CLayout::BuildLayouts();
    ASSERT_EQ(CLayout::GetCount(), 2);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 0), -1);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 1), -1);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 2), -1);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 4), 0);   // channel 4 is alike in every layout
    SetCrossover(1, 80);
    CLayout::BuildLayouts();
    // With both crossovers at 80 the small fronts match although A and J are different
    // configurations: sharing is decided per channel, grouping by the whole record.
    EXPECT_EQ(CLayout::GetSharingLayout(1, 0), 0);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 1), 0);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 4), 0);
    EXPECT_TRUE(CLayout::IsSharedChannel(1, 0));
    EXPECT_EQ(CLayout::GetSharedName(0, 0), "Music/2-channel Movie (Logic)/Multichannel Movie");

    // Large fronts and centres alike in both records, whatever the crossovers.
    SetBass(0, "L");
    SetBass(1, "L");
    SetBass(2, "B");
    SetCrossover(0, 80);
    // L, L, B groups records 0 and 1, so layout 1 is now record 2 and the differing crossover has
    // to be set there.
    SetCrossover(2, 120);
    CLayout::BuildLayouts();
    ASSERT_EQ(CLayout::GetCount(), 2);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 0), 0);
    EXPECT_EQ(CLayout::GetSharingLayout(1, 2), -1);  // large centre against small
}

TEST_F(LayoutTest, FilterBudgetAndIndexChecks)
{
    SetBass(0, "L");
    SetBass(1, "L");
    SetBass(2, "L");
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::FrontRight);
    CLayout::BuildLayouts();
    EXPECT_EQ(CLayout::At(0).GetChannelCount(), 2);
    EXPECT_EQ(CLayout::At(0).GetMaxFilters(), 40);
    Place(CSpeakerType::FrontCentre);
    // The budget is 20 filters per channel, so 2 channels give 40 and 3 give 60. The count follows
    // the placed speakers without a new BuildLayouts.
    EXPECT_EQ(CLayout::At(0).GetMaxFilters(), 60);
    // The static limit caps the product, here 60 down to 52. It outlives the test, so it is set to
    // 60 again below.
    CLayout::s_maxFilters = 52;
    EXPECT_EQ(CLayout::At(0).GetMaxFilters(), 52);
    CLayout::s_maxFilters = 60;

    // Only layout 0 exists here, so 1 is already out of range. A bad index yields an empty layout
    // instead of failing.
    for (int bad : {-1, 1, 3, 99}) {
        EXPECT_FALSE(CLayout::At(bad).HasChannel(0)) << bad;
        EXPECT_EQ(CLayout::At(bad).GetMask(), 0) << bad;
        EXPECT_EQ(CLayout::At(bad).GetChannelCount(), 0) << bad;
        EXPECT_EQ(CLayout::GetSharingLayout(bad, 0), -1) << bad;
    }
    EXPECT_EQ(CLayout::GetSharingLayout(0, 8), -1);
    EXPECT_FALSE(CLayout::At(0).HasChannel(-1));
    EXPECT_EQ(CLayout::At(0).GetChannelName(9), "");
}

TEST_F(LayoutTest, ChannelNamesFollowPositionAndFeed)
{
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::SideRight);
    Place(CSpeakerType::FrontCentre, true);
    SetBass(0, "A");      // mono feed
    SetBass(1, "J");      // mono feed
    SetBass(2, "G+LFE");  // LFE feed
    CLayout::BuildLayouts();
    // Three different records give one layout each, so layout index and record index coincide
    // below. Channel 3 takes its name from the layout's feed, which is why it differs between
    // layouts 0 and 2.
    ASSERT_EQ(CLayout::GetCount(), 3);
    EXPECT_EQ(CLayout::At(0).GetChannelName(0), "Front left");
    EXPECT_EQ(CLayout::At(0).GetChannelShortName(0), "L");
    EXPECT_EQ(CLayout::At(0).GetChannelName(5), "Side right");
    EXPECT_EQ(CLayout::At(0).GetChannelShortName(5), "Rs");
    EXPECT_EQ(CLayout::At(0).GetChannelName(3), "Mono Sub");
    EXPECT_EQ(CLayout::At(0).GetChannelShortName(3), "MSub");
    EXPECT_EQ(CLayout::At(2).GetChannelName(3), "LFE Sub");
    EXPECT_EQ(CLayout::At(2).GetChannelShortName(3), "LFE");
    EXPECT_TRUE(CLayout::At(2).IsLfeVariant());
    EXPECT_FALSE(CLayout::At(0).IsLfeVariant());
    EXPECT_EQ(CLayout::At(0).GetChannelName(7), "");  // nothing on the channel
}

}  // namespace
