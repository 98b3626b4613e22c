/*
 * Checks how placed loudspeakers and the items of their output folders depend on each other:
 * distances, delays, angles, defaults, the master choice and the bass configuration. Most tests
 * make a controller first, because the folder names and the distance scale follow from it, then
 * place loudspeakers with Put. They write an item or call a method of CSpeaker and read the result
 * from the items, the system state or CBassConfig. The bass configuration is shared state, so the
 * fixture resets it before each test.
 */
#include "SpeakerSystem.h"

#include "catalogues/Roles.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"

#include <cmath>
#include <numbers>

namespace {


// Angles are written in degrees in the tests while SetAngle takes radians: -135 becomes about
// -2.356.
double Radians(double degrees)
{
    return degrees * kPi / 180;
}

// A missing folder or item is recorded as a failure and answered with -1, so the test goes on.
// ASSERT_NE cannot be used here, since it returns without a value.
int Value(CSpeaker* speaker, const char* name)
{
    CItem* item = speaker->GetOutputItem() ? speaker->GetOutputItem()->Find(name) : nullptr;
    EXPECT_NE(item, nullptr) << name;
    return item ? item->GetValue() : -1;
}

// ASSERT_NE leaves this helper but not the calling test, which continues with the item unset and
// is reported as failed.
void SetValue(CSpeaker* speaker, const char* name, int value)
{
    CItem* item = speaker->GetOutputItem() ? speaker->GetOutputItem()->Find(name) : nullptr;
    ASSERT_NE(item, nullptr) << name;
    item->SetValue(value);
}

// Keeps the texts of the level 1 reports, in the order they came, so that tests can compare them
// without reports of other levels getting in the way.
std::vector<std::string> Warnings(const CapturedReports& captured)
{
    std::vector<std::string> texts;
    for (const auto& [level, text] : captured.reports)
        if (level == 1)
            texts.push_back(text);
    return texts;
}

class SpeakerLayoutTest : public SpeakerSystemTest {
protected:
    void SetUp() override
    {
        SpeakerSystemTest::SetUp();
        // Done after the base class has set up, so that no bass row chosen by an earlier test
        // reaches this one.
        GetSystemState().bass = {};
    }
    // The four corners at 10 units and the given angles (degrees) of front
    // left, front right, rear left and rear right.
    void Corners(double fl, double fr, double rl, double rr)
    {
        const std::pair<int, double> corners[] = {{7, fl}, {1, fr}, {5, rl}, {3, rr}};
        for (const auto& [position, degrees] : corners) {
            // A loudspeaker already standing in the corner is reused, which lets one test call
            // Corners several times. As all four stand at 10, the angles alone decide the shape of
            // the room.
            CSpeaker* speaker = CSpeaker::GetSpeakerAt(position);
            if (!speaker)
                speaker = Put(SpeakerRoles::GenericActive(), position);
            SetValue(speaker, "Distance", 10);
            speaker->SetAngle(Radians(degrees));
        }
    }
};

}  // namespace

TEST_F(SpeakerLayoutTest, OutputFoldersByChannelAndByFalvoName)
{
    MakeController(ProductRoles::TavinV4());
    // The same front centre place has two columns, one for subwoofers and one for loudspeakers.
    // The column helps to choose the folder.
    CSpeaker* centreSub = Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    CSpeaker* left = Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    ASSERT_NE(centreSub->GetOutputItem(), nullptr);
    EXPECT_EQ(centreSub->GetOutputItem()->GetName(), "Output 4");
    EXPECT_EQ(left->GetOutputItem()->GetName(), "Output 1");
    EXPECT_EQ(left->GetOutputItem()->GetValue(), 1) << "inserting marks the optional folder present";
    EXPECT_EQ(OutputsItem("Output 2")->GetValue(), 0);
    // The first system must go before the second controller is made, as the folders checked next
    // belong to the new one. The pointers taken above are dead from here on.
    DestroySystem();

    MakeController(ProductRoles::Falvo());
    EXPECT_EQ(Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre)->GetOutputItem()->GetName(), "Sub");
    EXPECT_EQ(Put(SpeakerRoles::GenericActive(), SP::FrontCentre)->GetOutputItem()->GetName(), "Center");
    EXPECT_EQ(Put(SpeakerRoles::GenericActive(), SP::RearRight)->GetOutputItem()->GetName(), "Rear right");
    // This controller offers no folder for a side loudspeaker, so GetOutputItem may be null even
    // for one that is correctly placed. Value and SetValue test for that.
    EXPECT_EQ(Put(SpeakerRoles::GenericActive(), SP::SideLeft)->GetOutputItem(), nullptr);
}

TEST_F(SpeakerLayoutTest, AspectIndexFromDistancesAndAngles)
{
    MakeController(ProductRoles::TavinV4());
    // Without enough loudspeakers to measure, the answer is the middle index 2, the same as for a
    // square room.
    EXPECT_EQ(CSpeaker::GetLayoutAspectIndex(), 2) << "no loudspeakers";
    Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    EXPECT_EQ(CSpeaker::GetLayoutAspectIndex(), 2) << "a single loudspeaker";
    // The front lies at -90 degrees. Corners 30 degrees off the side axis at distance 10 span 2 *
    // 10 * cos 30 = 17.3 across and 2 * 10 * sin 30 = 10 in depth, hence wide. The next call swaps
    // the two figures, and 45 degrees gives 14.1 for both.
    Corners(-150, -30, 150, 30);
    EXPECT_EQ(CSpeaker::GetLayoutAspectIndex(), 0) << "wide";
    Corners(-120, -60, 120, 60);
    EXPECT_EQ(CSpeaker::GetLayoutAspectIndex(), 4) << "deep";
    Corners(-135, -45, 135, 45);
    EXPECT_EQ(CSpeaker::GetLayoutAspectIndex(), 2) << "the default angles";
}

TEST_F(SpeakerLayoutTest, FittingBendsTheCornersOrSaysItCannot)
{
    MakeController(ProductRoles::TavinV4());
    FitSpeakerAnglesToAspect(0);  // without the four corners: nothing
    Corners(-135, -45, 135, 45);
    {
        // The capture has its own block, so the second one below starts empty and counts just the
        // warnings of its own pass.
        CapturedReports captured;
        FitSpeakerAnglesToAspect(0);
        EXPECT_EQ(Warnings(captured),
                  std::vector<std::string>{"Speaker angles have been modified to fit the Ambisonics aspect ratio (Wide)"});
    }
    // Angles are kept within one turn, so -135 reads back as 225 degrees. Each corner moves 0.3
    // radians, about 17.2 degrees, towards the side axis: front left goes from 225 to 207.8, which
    // makes the room wider and flatter.
    EXPECT_NEAR(CSpeaker::GetSpeakerAt(7)->GetAngle(), Radians(225) - 0.3, 1e-9);
    EXPECT_NEAR(CSpeaker::GetSpeakerAt(1)->GetAngle(), Radians(315) + 0.3, 1e-9);
    EXPECT_NEAR(CSpeaker::GetSpeakerAt(5)->GetAngle(), Radians(135) + 0.3, 1e-9);
    EXPECT_NEAR(CSpeaker::GetSpeakerAt(3)->GetAngle(), Radians(45) - 0.3, 1e-9);
    EXPECT_EQ(CSpeaker::GetLayoutAspectIndex(), 0);

    // Already at the deep limits, the sides making the room square: the next
    // pass changes nothing.
    Corners(-90, -90, 90, 90);
    // With the corners at -90 and 90 degrees the room is 20 deep and has no width. The sides at 0
    // and 180 degrees add a width of 20, so the shape is square rather than deep although the
    // corners cannot be bent further.
    for (const auto& [position, angle] : {std::pair{2, 0.0}, std::pair{6, kPi}}) {
        CSpeaker* side = Put(SpeakerRoles::GenericActive(), position);
        SetValue(side, "Distance", 10);
        side->SetAngle(angle);
    }
    CapturedReports captured;
    FitSpeakerAnglesToAspect(4);
    const auto warnings = Warnings(captured);
    // Must stop the test on a wrong count, because the next line reads the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Could not modifiy speaker angles to fit the Ambisonics aspect ratio (Deep)");
}

TEST_F(SpeakerLayoutTest, FalvoDistancesAreSixTimesLarger)
{
    MakeController(ProductRoles::Falvo());
    CSpeaker* left = Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    // The item holds six times the model's distance. Reading divides and drops the remainder, 200
    // / 6 = 33, and writing multiplies, 33 * 6 = 198, so a value does not survive the round trip
    // unless it is a multiple of six.
    SetValue(left, "Distance", 200);
    EXPECT_EQ(left->GetDistance(), 33);
    left->SetDistance(33);
    EXPECT_EQ(Value(left, "Distance"), 198);
    EXPECT_EQ(left->GetMinimumDistance(), 0);
    EXPECT_EQ(left->GetMaximumDistance(), 200);
}

TEST_F(SpeakerLayoutTest, DistancesAreClampedAndDelaysCountFromTheFarthest)
{
    MakeController(ProductRoles::TavinV4());
    CSpeaker* left = Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    CSpeaker* right = Put(SpeakerRoles::GenericActive(), SP::FrontRight);
    CSpeaker* side = Put(SpeakerRoles::GenericActive(), SP::SideLeft);
    SetValue(left, "Distance", 100);
    SetValue(right, "Distance", 90);
    // The lower limit is the farthest distance less 40, and less another 23 for a surround: 100 -
    // 40 - 23 = 37. The upper limit works the same way from the nearest loudspeaker.
    EXPECT_EQ(side->GetMinimumDistance(), 100 - 40 - 23) << "a surround may stand closer";
    EXPECT_EQ(left->GetMaximumDistance(), 0 + 40 + 23) << "the side loudspeaker, still at 0, is a surround";
    // The 0 asked for lies below the limit, so 37 is stored. The delay is the gap to the farthest
    // loudspeaker, 100 - 37 = 63.
    side->SetDistance(0);
    EXPECT_EQ(Value(side, "Distance"), 37);
    EXPECT_EQ(Value(side, "Delay"), 100 - 37);
    left->SetDistance(120);
    EXPECT_EQ(Value(left, "Delay"), 0) << "the farthest";
    EXPECT_EQ(Value(side, "Delay"), 63) << "only the set loudspeaker's delay is rewritten";
}

TEST_F(SpeakerLayoutTest, DefaultDistanceGoesToThePartnerToo)
{
    MakeController(ProductRoles::TavinV4());
    CSpeaker* left = Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    CSpeaker* right = Put(SpeakerRoles::GenericActive(), SP::FrontRight);
    // Called on the left one alone, yet both fronts must end at 36.
    left->ApplyDefaultDistance();
    EXPECT_EQ(Value(left, "Distance"), 36);
    EXPECT_EQ(Value(right, "Distance"), 36);
    CSpeaker* centre = Put(SpeakerRoles::GenericActive(), SP::FrontCentre);
    centre->ApplyDefaultDistance();
    EXPECT_EQ(Value(centre, "Distance"), 33);
    CSpeaker* rear = Put(SpeakerRoles::GenericSubwoofer(), SP::RearCentre);
    // Moves the farthest loudspeaker out to 100, which lifts the lower limit for the rear
    // subwoofer to 60. The extra 23 of a surround does not apply to it.
    SetValue(left, "Distance", 100);
    rear->ApplyDefaultDistance();
    EXPECT_EQ(Value(rear, "Distance"), 100 - 40) << "raised to the minimum";
}

TEST_F(SpeakerLayoutTest, DefaultsWriteTheOutputFolder)
{
    MakeController(ProductRoles::TavinV4());
    // Has to come before ApplyDefaults, since the feed of the centre subwoofer decides its "Music
    // output".
    CBassConfig::Get(0).Select(1, 0, 1, false, false, 0);  // B: the centre subwoofer fed from the centre
    CSpeaker* sub = Put(SpeakerRoles::YorrinSubwoofer(), SP::FrontCentre);
    CSpeaker* left = Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    CSpeaker* module = Put(SpeakerRoles::SecondPassiveModule(), SP::FrontRight);
    // Gives the subwoofer a name unlike its type's, to prove that "PeakyHighPass" is not derived
    // from the name.
    sub->SetName("Renamed");
    for (CSpeaker* speaker : {sub, left, module})
        speaker->ApplyDefaults(true, false);
    EXPECT_EQ(Value(sub, "Sub"), 1);
    EXPECT_EQ(Value(left, "Sub"), 0);
    EXPECT_EQ(Value(left, "Output type"), 1);
    EXPECT_EQ(Value(sub, "PeakyHighPass"), 1) << "by type, whatever the name";
    EXPECT_EQ(Value(module, "PeakyHighPass"), 2);
    EXPECT_EQ(Value(left, "PeakyHighPass"), 0);
    // The three values tell the source: 1 for left, 2 for right, 3 for centre.
    EXPECT_EQ(Value(sub, "Music output"), 3) << "fed from the centre";
    EXPECT_EQ(Value(left, "Music output"), 1);
    EXPECT_EQ(Value(module, "Music output"), 2);
}

TEST_F(SpeakerLayoutTest, MasterLoudspeakerFromSelectionCacheAndSearchOrder)
{
    MakeController(ProductRoles::TavinV4());
    const CSpeakerType* digital = SpeakerRoles::DefaultDigitalLoudspeaker();
    EXPECT_EQ(CSpeaker::GetMasterSpeaker(), nullptr);
    CSpeaker* left = Put(digital, SP::FrontLeft);
    CSpeaker* right = Put(digital, SP::FrontRight);
    // Placed in the centre to show that the search passes over a type that cannot be master.
    CSpeaker* analogueCentre = Put(SpeakerRoles::GenericActive(), SP::FrontCentre);
    EXPECT_EQ(CSpeaker::GetMasterSpeaker(), left) << "the search order skips a non-DSP centre";

    CSpeaker::SetMasterSpeaker(right);
    EXPECT_EQ(SetupItem("Master speaker selection")->GetText(), "Right");
    EXPECT_EQ(CSpeaker::GetMasterSpeaker(), right);
    EXPECT_EQ(GetSystemState().masterSpeaker, right) << "cached";

    // The selection now points to a loudspeaker that cannot be master, so the lookup falls back on
    // the cached one.
    CSpeaker::SetMasterSpeaker(analogueCentre);
    EXPECT_EQ(CSpeaker::GetMasterSpeaker(), right) << "not a DSP type: the cache answers";
    SetupItem("Master speaker selection")->SetText("None");
    EXPECT_EQ(CSpeaker::GetMasterSpeaker(), right);
    // With the selection at "None" and the cache empty, only the search is left, and it meets
    // front left before front right.
    GetSystemState().masterSpeaker = nullptr;
    EXPECT_EQ(CSpeaker::GetMasterSpeaker(), left);
}

TEST_F(SpeakerLayoutTest, BassDestinations)
{
    CSpeaker* left = Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    Put(SpeakerRoles::GenericActive(), SP::FrontRight);
    CSpeaker* side = Put(SpeakerRoles::GenericActive(), SP::SideLeft);
    CBassConfig& music = CBassConfig::Get(0);
    // Select reports whether such a row exists. Without the assertion a refused row would leave
    // the previous one in force and the checks below would test the wrong layout.
    ASSERT_TRUE(music.Select(1, 1, 0, false, true, 2));  // L: no subwoofer, large centre, large sides
    EXPECT_EQ(left->GetBassDestination(0, false), nullptr) << "never a side loudspeaker";
    CSpeaker* centre = Put(SpeakerRoles::GenericActive(), SP::FrontCentre);
    EXPECT_EQ(left->GetBassDestination(0, false), centre);
    EXPECT_EQ(side->GetBassDestination(0, false), nullptr) << "the candidates of a surround are surrounds";

    // Joins the centre loudspeaker at the same place without replacing it, as it belongs to the
    // other column.
    CSpeaker* sub = Put(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    ASSERT_TRUE(music.Select(0, 0, 1, false, false, 2));  // A: mono feed to the centre subwoofer
    EXPECT_EQ(left->GetBassDestination(0, true), sub);
    EXPECT_EQ(left->GetBassDestination(0, false), sub) << "candidate 0 holds the subwoofer";
}

TEST_F(SpeakerLayoutTest, HovanBassConfigurationsFollowThePlaces)
{
    MakeController(ProductRoles::TavinV4());
    Put(SpeakerRoles::GenericActive(), SP::FrontLeft);
    Put(SpeakerRoles::GenericActive(), SP::FrontRight);
    // Names the place that changed and its column; all three layouts are then chosen anew from
    // what is placed.
    CSpeaker::UpdateBassConfig(SP::FrontLeft, false);
    for (int layout = 0; layout < 3; ++layout)
        EXPECT_STREQ(CBassConfig::Get(layout).GetName().c_str(), "M") << layout;

    Put(SpeakerRoles::GenericSubwoofer(), SP::SideLeft);
    Put(SpeakerRoles::GenericSubwoofer(), SP::SideRight);
    // Two side subwoofers lead to option 2, the one that feeds the subwoofers at the sides.
    CSpeaker::UpdateBassConfig(SP::SideLeft, true);
    for (int layout = 0; layout < 3; ++layout)
        EXPECT_EQ(CBassConfig::Get(layout).GetSubwooferOption(), 2) << layout;
}

TEST_F(SpeakerLayoutTest, FalvoGroupsFollowTheTypes)
{
    MakeController(ProductRoles::Falvo());
    struct Case {
        const CSpeakerType* type;
        int position;
        bool subwoofer;
        const char* group;
        int value;
    };
    // The group value combines type and size: a large digital pair gives 2 and a large analogue
    // one 4, while a digital subwoofer gives 1 and an analogue one 2.
    const Case cases[] = {
        {SpeakerRoles::DefaultDigitalLoudspeaker(), 7, false, "Left/Right", 2},  // digital, large
        {SpeakerRoles::GenericActive(), 3, false, "Surround", 4},               // analogue, large
        {SpeakerRoles::GenericSubwoofer(), 0, true, "Subwoofer", 2},
        {SpeakerRoles::DefaultDigitalSubwoofer(), 0, true, "Subwoofer", 1},
    };
    for (const Case& c : cases) {
        // Two rows use the subwoofer column of place 0, so the earlier one is removed first and
        // the group value comes from the new type alone.
        if (CSpeaker* old = c.subwoofer ? CSpeaker::GetSubwooferAt(c.position) : nullptr)
            CProduct::Destroy(old);
        ASSERT_NE(Put(c.type, c.position), nullptr);
        CSpeaker::UpdateBassConfig(c.position, c.subwoofer);
        EXPECT_EQ(OutputsItem(c.group)->GetValue(), c.value) << c.group;
    }
}

TEST_F(SpeakerLayoutTest, ControllerDefaultsCarryTheLayoutBothWays)
{
    CProduct* controller = MakeController(ProductRoles::Falvo());
    // Marks the pair as present in the controller while no loudspeaker exists yet.
    OutputsItem("Left/Right")->SetValue(1);
    controller->ApplyDefaults(false, false);
    ASSERT_NE(CSpeaker::GetSpeakerAt(SP::FrontLeft), nullptr) << "made from the controller's outputs";
    ASSERT_NE(CSpeaker::GetSpeakerAt(SP::FrontRight), nullptr);
    // One call for the whole pass, although two loudspeakers were made.
    EXPECT_EQ(shell.CountCalls("PlaceSpeakerWindows"), 1);

    // Destroying one of a pair takes its partner along, so no front is left and the write-back
    // must clear the group.
    CProduct::Destroy(CSpeaker::GetSpeakerAt(SP::FrontLeft));
    controller->ApplyDefaults(true, false);
    EXPECT_EQ(OutputsItem("Left/Right")->GetValue(), 0) << "written back from the loudspeakers placed";
}
