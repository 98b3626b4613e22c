// The bass flow diagram over placed loudspeakers and the layouts' bass
// configurations: box sizes and places, fills, and the arrows of redirected
// bass, whose ends are the anchors of the loudspeakers that play it.

#include "EditorsFixture.h"

#include "catalogues/Roles.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "ui/editors/BassFlow.h"

#include <QApplication>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

using SP = CSpeakerType::SpeakerPosition;
using Arrow = CWndBassFlow::Arrow;

// Places five main loudspeakers and a front subwoofer, and a flow window of a fixed size, so that
// the tests can state boxes in exact pixels. Each test then picks a table row, sets the window's
// layout and mode, and calls Layout before it looks at boxes or arrows.
class BassFlowTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        // The bass state is shared by the whole process. It is cleared here and again in TearDown,
        // so a row chosen by one test does not reach the next.
        GetSystemState().bass = {};
        for (SP position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::RearLeft, SP::RearRight})
            Place(position);
        // Shares its position with the centre loudspeaker, which is why boxes and anchors are
        // looked up by position and subwoofer flag together.
        Place(SP::FrontCentre, true);
        flowWindow = std::make_unique<CWndBassFlow>();
        flowWindow->resize(204, 164);
    }
    void TearDown() override
    {
        EditorsTest::TearDown();
        GetSystemState().bass = {};
    }
    static CSpeaker* Place(SP position, bool subwoofer = false)
    {
        return CSpeaker::CreateAt(subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive(),
                                  position);
    }
    // The layout's configuration at the table row of that name.
    static void UseRow(int layout, const char* name)
    {
        for (const BassConfigRow& row : BassConfigTable)
            if (std::string(row.name) == name) {
                // A failed ASSERT leaves only this helper, not the test that called it; the test
                // goes on with the configuration as it stands.
                ASSERT_TRUE(CBassConfig::Get(layout).Find(row.front, row.centre, row.subwooferOption, 2)) << name;
                return;
            }
        // Reached only when no row has the name, since a match returns from inside the loop.
        FAIL() << name;
    }
    QPoint Anchor(SP position, bool subwoofer = false) const
    {
        // Halves the width and height itself, as QRect::center() rounds differently for even
        // sizes: a box 10 wide from x = 97 gives 102 here, but 101 there.
        const QRect box = flow().GetBox(position, subwoofer);
        return {box.left() + box.width() / 2, box.top() + box.height() / 2};
    }
    // Both ends must match to the pixel, and the direction counts: an arrow from the subwoofer to
    // the loudspeaker would not be found.
    bool Has(const std::vector<Arrow>& arrows, SP from, bool fromSubwoofer, SP to, bool toSubwoofer) const
    {
        const Arrow wanted{Anchor(from, fromSubwoofer), Anchor(to, toSubwoofer)};
        return std::find(arrows.begin(), arrows.end(), wanted) != arrows.end();
    }

    std::unique_ptr<CWndBassFlow> flowWindow;
    CWndBassFlow& flow() { return *flowWindow; }
    const CWndBassFlow& flow() const { return *flowWindow; }
};

}  // namespace

TEST_F(BassFlowTest, BoxesAreSizedByTheLayoutAndPlacedAroundTheRoom)
{
    EXPECT_TRUE(flow().Layout().empty());
    EXPECT_TRUE(flow().GetBox(SP::FrontLeft, false).isEmpty()) << "no layout: an empty room";

    // "M": large fronts, no centre, no subwoofer.
    UseRow(CBassConfig::Music, "M");
    flow().layout = CBassConfig::Music;
    // This call also places the boxes that the checks below read, even though it returns no
    // arrows.
    EXPECT_TRUE(flow().Layout().empty()) << "no arrows asked for";
    // The drawing area is the window less 2 pixels: 200 x 160 from (2, 2).
    EXPECT_EQ(flow().GetBox(SP::FrontLeft, false), QRect(2, 7, 15, 30));
    // The drawing area ends at x = 2 + 200 = 202, so a box 15 wide starts at 187.
    EXPECT_EQ(flow().GetBox(SP::FrontRight, false), QRect(202 - 15, 7, 15, 30));
    EXPECT_EQ(flow().GetBox(SP::RearLeft, false), QRect(17, 162 - 20 - 5, 10, 20)) << "small rears";
    // The middle of the area is 2 + 200 / 2 = 102, and 7 is half of 15 rounded down, so the box
    // starts at x = 95.
    EXPECT_EQ(flow().GetBox(SP::FrontCentre, true), QRect(102 - 7, 2 + 34, 15, 15))
        << "below the centre loudspeaker";

    // "A": small fronts and centre.
    UseRow(CBassConfig::Movie, "A");
    flow().layout = CBassConfig::Movie;
    // Called for the boxes alone: without it they would still be those of the layout before.
    flow().Layout();
    EXPECT_EQ(flow().GetBox(SP::FrontLeft, false).size(), QSize(10, 20));
    EXPECT_EQ(flow().GetBox(SP::FrontCentre, false), QRect(102 - 5, 2, 10, 20));
}

TEST_F(BassFlowTest, MonoFedFrontSubwooferTakesTheBassOfEveryLoudspeaker)
{
    // "A": small fronts and centre, the front subwoofer alone, fed mono.
    UseRow(CBassConfig::Music, "A");
    flow().layout = CBassConfig::Music;
    flow().mode = CWndBassFlow::MULTICHANNEL;
    const std::vector<Arrow> multichannel = flow().Layout();
    for (SP position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::RearLeft, SP::RearRight})
        EXPECT_TRUE(Has(multichannel, position, false, SP::FrontCentre, true)) << position;

    // Only the mode changes, so any difference in the arrows comes from it and not from the row or
    // the loudspeakers.
    flow().mode = CWndBassFlow::TWO_CHANNEL;
    const std::vector<Arrow> twoChannel = flow().Layout();
    EXPECT_TRUE(Has(twoChannel, SP::FrontLeft, false, SP::FrontCentre, true));
    EXPECT_FALSE(Has(twoChannel, SP::RearLeft, false, SP::FrontCentre, true)) << "only the fronts with 2-channel";
    // An empty list would pass this loop unnoticed; the check for the front left arrow above rules
    // that out.
    for (const Arrow& arrow : twoChannel)
        EXPECT_EQ(arrow.to, Anchor(SP::FrontCentre, true));
}

TEST_F(BassFlowTest, RearsFeedTheRearSubwooferInTheFrontAndRearOption)
{
    // Added to the fixture's front subwoofer, so both ends of the room have one and the test can
    // tell where each loudspeaker's bass goes.
    Place(SP::RearCentre, true);
    UseRow(CBassConfig::Movie, "J");
    // Makes sure the row really selects the option under test before any arrow is judged.
    ASSERT_EQ(CBassConfig::Get(CBassConfig::Movie).GetSubwooferOption(), 3);
    flow().layout = CBassConfig::Movie;
    flow().mode = CWndBassFlow::MULTICHANNEL;
    const std::vector<Arrow> arrows = flow().Layout();
    EXPECT_TRUE(Has(arrows, SP::RearLeft, false, SP::RearCentre, true));
    EXPECT_TRUE(Has(arrows, SP::RearRight, false, SP::RearCentre, true));
    EXPECT_FALSE(Has(arrows, SP::FrontLeft, false, SP::RearCentre, true));

    // The same layout gave arrows just before, so an empty result here is due to the mode alone.
    flow().mode = CWndBassFlow::NO_ARROWS;
    EXPECT_TRUE(flow().Layout().empty());
}
