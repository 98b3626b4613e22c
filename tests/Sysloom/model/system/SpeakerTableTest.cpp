/*
 * Checks the table in which loudspeakers are registered, with a main and a subwoofer column for
 * each position. CreateAt fills a place and Destroy empties it, and the lookups, predicates and
 * counts all read what stands there at that moment. Loudspeakers are kept out of the general
 * product list, so the table is the place to find them.
 */
#include "model/system/Speaker.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"

#include <gtest/gtest.h>

namespace {

using SP = CSpeakerType::SpeakerPosition;

class SpeakerTableTest : public ModelTest {
protected:
    static CSpeaker* Place(SP position, bool subwoofer = false)
    {
        // Makes just the one loudspeaker asked for, without its mirror partner: the ten calls in
        // the predicate test give a count of ten.
        return CSpeaker::CreateAt(subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive(), position);
    }
};

}  // namespace

TEST_F(SpeakerTableTest, RegistersByPositionAndColumnAndLeavesInTheTeardown)
{
    CSpeaker* centre = Place(SP::FrontCentre);
    CSpeaker* centreSub = Place(SP::FrontCentre, true);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(0), centre);
    EXPECT_EQ(CSpeaker::GetSubwooferAt(0), centreSub);
    EXPECT_EQ(centre->GetPosition(), SP::FrontCentre);
    EXPECT_TRUE(centreSub->IsSubwoofer());
    EXPECT_TRUE(SystemProducts().empty()) << "loudspeakers stand only in their table";
    EXPECT_EQ(CountSpeakers(), 2);

    // Set by hand so that destroying this loudspeaker has a reference to clear. Both fields must
    // be reset, or the state would keep a pointer to a destroyed object.
    GetSystemState().masterSpeaker = centre;
    GetSystemState().masterSpeakerKnown = true;
    CProduct::Destroy(centre);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(0), nullptr);
    EXPECT_EQ(CSpeaker::GetSubwooferAt(0), centreSub);
    EXPECT_EQ(GetSystemState().masterSpeaker, nullptr);
    EXPECT_FALSE(GetSystemState().masterSpeakerKnown);

    // An occupied place or a position outside the ten makes nothing.
    EXPECT_EQ(Place(SP::FrontCentre, true), nullptr);
    EXPECT_EQ(CSpeaker::GetSubwooferAt(0), centreSub);
    EXPECT_EQ(CSpeaker::CreateAt(SpeakerRoles::GenericActive(), 10), nullptr);
    EXPECT_EQ(CSpeaker::CreateAt(SpeakerRoles::GenericActive(), -1), nullptr);
    EXPECT_EQ(CountSpeakers(), 1);

    for (int outside : {-1, 10, 99}) {
        EXPECT_EQ(CSpeaker::GetSpeakerAt(outside), nullptr);
        EXPECT_EQ(CSpeaker::GetSubwooferAt(outside), nullptr);
    }
}

TEST_F(SpeakerTableTest, PositionPredicatesAndCounts)
{
    struct Case {
        SP position;
        bool subwoofer;
        bool centre, side, rear;
    };
    // The loudspeakers stay in place from row to row, so each row needs a free place. The last two
    // reuse positions in the subwoofer column, and show that a subwoofer counts as neither centre
    // nor side.
    const Case cases[] = {
        {SP::FrontCentre, false, true, false, false}, {SP::RearCentre, false, true, false, false},
        {SP::SideLeft, false, false, true, false},    {SP::SideRight, false, false, true, false},
        {SP::RearLeft, false, false, false, true},    {SP::RearRight, false, false, false, true},
        {SP::FrontLeft, false, false, false, false},  {SP::LeftHeight, false, false, false, false},
        {SP::SideLeft, true, false, false, false},    {SP::FrontCentre, true, false, false, false},
    };
    for (const Case& c : cases) {
        CSpeaker* speaker = Place(c.position, c.subwoofer);
        EXPECT_EQ(speaker->IsCentre(), c.centre) << int(c.position) << c.subwoofer;
        EXPECT_EQ(speaker->IsSide(), c.side) << int(c.position) << c.subwoofer;
        EXPECT_EQ(speaker->IsRear(), c.rear) << int(c.position) << c.subwoofer;
        EXPECT_EQ(speaker->IsSurround(), c.side || c.rear) << int(c.position) << c.subwoofer;
    }
    EXPECT_EQ(CountSpeakers(), 10);
    // Two side and two rear main loudspeakers; the subwoofer at side left is not added, or this
    // would be 5.
    EXPECT_EQ(CountSpeakersWhere(&CSpeaker::IsSurround), 4);
    EXPECT_EQ(CountSpeakersWhere(&CSpeaker::IsSubwoofer), 2);
    EXPECT_TRUE(HasFourSurroundSpeakers());
    CProduct::Destroy(CSpeaker::GetSpeakerAt(SP::RearLeft));
    EXPECT_FALSE(HasFourSurroundSpeakers()) << "three surrounds";
}

TEST_F(SpeakerTableTest, OtherProductsInThePlacesReadAsEmpty)
{
    // Written straight into the main column, bypassing CreateAt. The place is not null, yet it
    // reads as empty, so the lookup and the count must check what kind of product stands there.
    SpeakerTable()[3][0] = Make(SpeakerRoles::GenericActive());
    EXPECT_EQ(CSpeaker::GetSpeakerAt(3), nullptr);
    EXPECT_EQ(CountSpeakers(), 0);
}
