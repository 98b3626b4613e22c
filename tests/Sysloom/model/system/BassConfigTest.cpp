/*
 * Checks how a bass configuration is picked from the rows of BassConfigTable and carried to and
 * from a controller product. There are three layouts, each with its own current row, while the
 * large-rears and large-sides flags are shared by all of them. Find, Select and the setters turn
 * front, centre, subwoofer option and variant into a row. ReadFromProduct and WriteToProduct
 * translate that row and the flags into items under "Outputs" or "Hovan Speaker Info". The state
 * sits in GetSystemState().bass, so it has to be reset between tests and wherever a test needs to
 * start from M again.
 */
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/Speaker.h"

#include <gtest/gtest.h>

namespace {

using SP = CSpeakerType::SpeakerPosition;

// Gives each test a bass state at its defaults, which put every layout at M with both flags
// cleared.
class BassConfigTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        GetSystemState().bass = {};
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        // The reset follows the base teardown, so whatever that leaves in the bass state is
        // cleared as well.
        GetSystemState().bass = {};
    }

    // The subwoofer flag changes only the loudspeaker type, not the position, so a test can put a
    // subwoofer where a main loudspeaker would stand.
    static CSpeaker* Place(SP position, bool subwoofer = false)
    {
        return CSpeaker::CreateAt(subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive(), position);
    }
    static CBassConfig& Config(int layout) { return CBassConfig::Get(layout); }
    static CItem* Item(CProduct* product, const char* path) { return product->GetRootItem()->FindRelative(path); }
};

// A configuration of one layout starting from a chosen row.
CBassConfig& At(int layout, int row)
{
    CBassConfig& config = CBassConfig::Get(layout);
    const BassConfigRow& wanted = BassConfigTable[row];
    // Rows 1 (B), 6 (G+LFE) and N share the key 1, 0, 1, and only the variant tells them apart: 0
    // gives B, 1 gives G+LFE and 2 gives N. The other rows ignore it, so 2 serves for them.
    const int variant = row == 6 ? 1 : row == 1 ? 0 : 2;
    EXPECT_TRUE(config.Find(wanted.front, wanted.centre, wanted.subwooferOption, variant)) << row;
    // A successful Find is not enough, because a shared key can land on a sibling row. In the
    // Logic layout, for example, asking for row 6 finds N.
    EXPECT_EQ(config.GetRow(), row);
    return config;
}

}  // namespace

TEST_F(BassConfigTest, StartsAtMWithSmallSidesAndRears)
{
    for (int layout = 0; layout < 3; ++layout) {
        EXPECT_EQ(Config(layout).GetName(), "M");
        EXPECT_EQ(Config(layout).GetLayout(), layout);
    }
    // The flags are static: one pair serves all three layouts, so they are checked once, outside
    // the loop.
    EXPECT_FALSE(CBassConfig::AreRearsLarge());
    EXPECT_FALSE(CBassConfig::AreSidesLarge());
}

TEST_F(BassConfigTest, EveryRowIsFoundByItsOwnKeyInTheLayoutsThatAllowIt)
{
    for (int layout = 0; layout < 3; ++layout) {
        for (const BassConfigRow& row : BassConfigTable) {
            CBassConfig& config = Config(layout);
            // The id has to equal the row's place in the table, because At and other tests index
            // BassConfigTable directly by row number.
            EXPECT_EQ(row.id, &row - BassConfigTable);
            const int variant = row.id == 6 ? 1 : row.id == 1 ? 0 : 2;
            const bool found = config.Find(row.front, row.centre, row.subwooferOption, variant);
            // A +LFE row is never chosen in the Logic layout. Find still succeeds for G+LFE, since
            // N has the same key, but for the other +LFE rows it returns false and the previous
            // row stays.
            if (layout == CBassConfig::Logic && row.plusLfe) {
                EXPECT_NE(config.GetRow(), row.id) << row.name << " is not allowed in the Logic layout";
                EXPECT_EQ(found, row.id == 6) << "G+LFE's key still has N";
            } else {
                ASSERT_TRUE(found);
                EXPECT_EQ(config.GetRow(), row.id) << row.name << " in layout " << layout;
            }
        }
    }
}

TEST_F(BassConfigTest, VariantsOfTheSharedKeyAndTheLogicLayout)
{
    struct Case {
        int layout;
        int variant;
        const char* name;
    };
    for (const Case& c : {Case{0, 0, "B"}, Case{0, 1, "G+LFE"}, Case{0, 2, "N"}, Case{2, 1, "G+LFE"},
                          Case{1, 0, "B"}, Case{1, 1, "N"}, Case{1, 2, "N"}}) {
        // Starting from M each time keeps a result from being left over from the case before; the
        // last two cases both expect N.
        GetSystemState().bass = {};
        ASSERT_TRUE(Config(c.layout).Find(1, 0, 1, c.variant));
        EXPECT_EQ(Config(c.layout).GetName(), c.name) << "layout " << c.layout << " variant " << c.variant;
    }
    // The other keys ignore the variant; a key no row has changes nothing.
    ASSERT_TRUE(Config(0).Find(0, 0, 1, 2));
    EXPECT_EQ(Config(0).GetName(), "A");
    EXPECT_FALSE(Config(0).Find(1, 2, 4, 2));
    // Front mode 2 occurs in no row, so this key fails whatever the variant is.
    EXPECT_FALSE(Config(0).Find(2, 0, 1, 2));
    EXPECT_EQ(Config(0).GetName(), "A");
    EXPECT_FALSE(Config(1).Find(1, 2, 1, 2)) << "M+LFE is the only row of its key";
}

TEST_F(BassConfigTest, SubwooferOptionFromMGivesWayOnCentreThenFront)
{
    // M has large fronts, no centre and option 0. Option 1 with the other two unchanged is the key
    // 1, 2, 1, which is M+LFE and is allowed in this layout.
    ASSERT_TRUE(Config(2).SetSubwooferOption(1, 2));
    EXPECT_EQ(Config(2).GetName(), "M+LFE");
    EXPECT_TRUE(Config(2).IsLfeVariant());

    ASSERT_TRUE(Config(1).SetSubwooferOption(1, 2));
    EXPECT_EQ(Config(1).GetName(), "D") << "no front-centre loudspeaker: small fronts without centre";

    // The previous step left the Logic layout at D, so it has to go back to M before the same
    // request is made with a front-centre loudspeaker present.
    GetSystemState().bass = {};
    Place(SP::FrontCentre);
    ASSERT_TRUE(Config(1).SetSubwooferOption(1, 2));
    EXPECT_EQ(Config(1).GetName(), "N") << "L+LFE passed over, then centre small with the counter";

    // A front-centre subwoofer is no front-centre loudspeaker.
    DestroySystem();
    // DestroySystem has removed the main loudspeaker placed earlier, so the subwoofer is now the
    // only thing at the front-centre position. The request then gives way on the fronts, as it did
    // with nothing there.
    GetSystemState().bass = {};
    Place(SP::FrontCentre, true);
    ASSERT_TRUE(Config(1).SetSubwooferOption(1, 2));
    EXPECT_EQ(Config(1).GetName(), "D");

    // Nothing fits: the row stays.
    EXPECT_FALSE(Config(1).SetSubwooferOption(7, 0));
    EXPECT_EQ(Config(1).GetName(), "D");
}

TEST_F(BassConfigTest, FrontCentreAndFlagSetters)
{
    CBassConfig& music = At(0, 0);  // A: small fronts, small centre, front subwoofer
    EXPECT_FALSE(music.SetFrontMode(2)) << "fronts are only small or large";
    EXPECT_EQ(music.GetName(), "A");
    // Changing only the front turns A's key 0, 0, 1 into 1, 0, 1, which three rows share. The
    // variant of the current row settles it, and A's 2 leads to N.
    ASSERT_TRUE(music.SetFrontMode(1));
    EXPECT_EQ(music.GetName(), "N") << "A's own variant is 2";
    ASSERT_TRUE(music.SelectWithoutCentre());
    EXPECT_EQ(music.GetName(), "M+LFE");
    ASSERT_TRUE(music.SelectWithCentre());
    EXPECT_EQ(music.GetName(), "N") << "centre small is tried first";
    // Back to M, so that option 1 gives D: this test places no front-centre loudspeaker.
    At(1, 12);
    ASSERT_TRUE(Config(1).SetSubwooferOption(1, 2));  // D
    ASSERT_TRUE(Config(1).SelectWithCentre());
    EXPECT_EQ(Config(1).GetName(), "A") << "small fronts kept";
    // music refers to layout 0's configuration itself, so this call moves it back to A.
    At(0, 0);

    // The setter returns whether the current row was found again after the flag was stored, not
    // whether the flag changed.
    EXPECT_TRUE(music.SetRearsLarge(1));
    EXPECT_TRUE(CBassConfig::AreRearsLarge());
    EXPECT_TRUE(music.SetRearsLarge(2));
    EXPECT_FALSE(CBassConfig::AreRearsLarge()) << "only 1 means large";
    EXPECT_TRUE(music.SetSidesLarge(1));
    EXPECT_TRUE(CBassConfig::AreSidesLarge());
    EXPECT_EQ(music.GetName(), "A") << "the flags find the current row again";

    // The arguments are front, centre, subwoofer option, rears large, sides large and variant. The
    // flag checks below prove the order of the two booleans.
    EXPECT_TRUE(Config(2).Select(1, 1, 0, false, true, 2));
    EXPECT_EQ(Config(2).GetName(), "L");
    EXPECT_FALSE(Config(2).Select(1, 1, 4, true, false, 2));
    EXPECT_TRUE(CBassConfig::AreRearsLarge()) << "Select stores the flags whatever it finds";
    EXPECT_FALSE(CBassConfig::AreSidesLarge());
    EXPECT_EQ(Config(2).GetName(), "L");
    EXPECT_TRUE(Config(2) == Config(2));
    EXPECT_FALSE(Config(2) == Config(0));
    At(1, 12);
    EXPECT_TRUE(Config(1) == At(0, 12)) << "layouts are not compared";
}

TEST_F(BassConfigTest, ReadingWithoutAControllerOfTheFamiliesLeavesNoRow)
{
    Config(0).ReadFromProduct();
    const CBassConfig& none = Config(0);
    EXPECT_EQ(none.GetRow(), CBassConfig::kNoRow);
    EXPECT_EQ(none.GetName(), "-");
    // Without a row the getters fall back to fixed answers: front 1, centre 1, option 0, feed 0
    // and variant 2. Callers can therefore ask without checking for kNoRow first.
    EXPECT_EQ(none.GetFrontMode(), 1);
    EXPECT_EQ(none.GetCentreMode(), 1);
    EXPECT_EQ(none.GetSubwooferOption(), 0);
    EXPECT_EQ(none.GetSubwooferFeed(), 0);
    EXPECT_EQ(none.GetOwnVariant(), 2);
    EXPECT_FALSE(none.IsLfeVariant());
    EXPECT_FALSE(Config(0).SetSidesLarge(1)) << "no row to find again";
    EXPECT_EQ(Config(0).GetRow(), CBassConfig::kNoRow);
}

TEST_F(BassConfigTest, ReadingCodesLfeItemsAndFlags)
{
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    CItem* music = Item(tavin, "Outputs\\Music layout");
    CItem* logic = Item(tavin, "Outputs\\Logic layout");
    CItem* movie = Item(tavin, "Outputs\\5.1 layout");
    ASSERT_TRUE(music && logic && movie);
    // The items hold product codes, not row ids: M is row 12 but has code 11. The LFE choice is a
    // separate item, so code 6 means G, or G+LFE when the layout's LFE item is 1.
    music->SetValue(6);
    logic->SetValue(6);
    movie->SetValue(11);
    Item(tavin, "Outputs\\LFE sub music exists")->SetValue(1);
    for (int layout = 0; layout < 3; ++layout)
        Config(layout).ReadFromProduct();
    EXPECT_EQ(Config(0).GetName(), "G+LFE");
    EXPECT_EQ(Config(1).GetName(), "G") << "the Logic layout has no LFE item";
    EXPECT_EQ(Config(2).GetName(), "M");

    struct Case {
        int code;
        const char* name;
    };
    // The order matters, because an unknown code keeps the row of the step before. Code 0 selects
    // A, then 5, 13 and 255 leave A in place, and 12 and 10 move on to N and L.
    for (const Case& c : {Case{0, "A"}, Case{5, "A"}, Case{13, "A"}, Case{255, "A"}, Case{12, "N"}, Case{10, "L"}}) {
        logic->SetValue(c.code);
        Config(1).ReadFromProduct();
        EXPECT_EQ(Config(1).GetName(), c.name) << "code " << c.code << " leaves an unknown code's row unchanged";
    }

    // Rears and sides are large only with main loudspeakers there.
    Item(tavin, "Outputs\\Rears small")->SetValue(0);
    Item(tavin, "Outputs\\Sides small")->SetValue(0);
    Config(0).ReadFromProduct();
    EXPECT_FALSE(CBassConfig::AreRearsLarge());
    EXPECT_FALSE(CBassConfig::AreSidesLarge());
    Place(SP::SideLeft, true);
    // One main loudspeaker of the pair is enough for the rears to count as large.
    Place(SP::RearRight);
    Config(0).ReadFromProduct();
    EXPECT_TRUE(CBassConfig::AreRearsLarge());
    EXPECT_FALSE(CBassConfig::AreSidesLarge()) << "a side subwoofer never makes the sides large";
    Item(tavin, "Outputs\\Rears small")->SetValue(1);
    Config(0).ReadFromProduct();
    EXPECT_FALSE(CBassConfig::AreRearsLarge());
}

TEST_F(BassConfigTest, WritingTheItemsOfATavin)
{
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    ASSERT_TRUE(Config(2).SetSubwooferOption(1, 2));  // M+LFE
    ASSERT_TRUE(Config(2).SetRearsLarge(1));
    Config(2).WriteToProduct();
    // M+LFE has the same code as M, 11, and differs only in the LFE item written next to it.
    EXPECT_EQ(Item(tavin, "Outputs\\5.1 layout")->GetValue(), 11);
    EXPECT_EQ(Item(tavin, "Outputs\\LFE sub 5.1 exists")->GetValue(), 1);
    EXPECT_EQ(Item(tavin, "Outputs\\Rears small")->GetValue(), 0);
    EXPECT_EQ(Item(tavin, "Outputs\\Sides small")->GetValue(), 1);
    const int layoutByte = Item(tavin, "Outputs\\5.1 layout")->GetAddress(0).byte;
    EXPECT_EQ(tavin->GetImage()[layoutByte], 11) << "written through the items into the image";

    // Written back, read again: the same rows.
    Config(0).WriteToProduct();
    // Clearing the state drops the rows and the rears flag, so what is checked below can only come
    // from the product. The rear loudspeaker is needed because a read ignores "Rears small"
    // without one.
    GetSystemState().bass = {};
    Place(SP::RearLeft);
    Config(2).ReadFromProduct();
    Config(0).ReadFromProduct();
    EXPECT_EQ(Config(2).GetName(), "M+LFE");
    EXPECT_EQ(Config(0).GetName(), "M");
    EXPECT_TRUE(CBassConfig::AreRearsLarge());
}

TEST_F(BassConfigTest, WritingTheHovanSpeakerInfo)
{
    CProduct* hovan = Make(ProductRoles::HovanModel3());
    ASSERT_NE(hovan, nullptr);
    Place(SP::FrontCentre);
    At(0, 1);            // B: large fronts, small centre
    At(2, 12);           // M: no centre
    // A setter stores the flag without looking for loudspeakers, so "Sides Large" becomes 1
    // although no side loudspeaker is placed. Only reading applies that condition.
    Config(0).SetSidesLarge(1);
    Config(0).WriteToProduct();
    auto info = [&](const char* name) { return Item(hovan, (Util::String("Hovan Speaker Info\\") + name).c_str())->GetValue(); };
    EXPECT_EQ(info("Centre Enabled for Music"), 1);
    EXPECT_EQ(info("Centre Enabled for Movie"), 0);
    EXPECT_EQ(info("Front Large"), 1);
    EXPECT_EQ(info("Centre Large"), 0);
    EXPECT_EQ(info("Sides Large"), 1);
    EXPECT_EQ(info("Rears Large"), 0);

    // The last configuration written decides front and centre; a configuration
    // without a row writes neither them nor its layout.
    At(2, 10);  // L
    Config(2).WriteToProduct();
    EXPECT_EQ(info("Centre Large"), 1);
    EXPECT_EQ(info("Centre Enabled for Movie"), 1);
}

// What the user sets on a layout's tab is that layout's row, and the update
// before a store keeps every layout's row. The Hovan's one front and centre
// size describes the last configuration written: the bass page writes its
// current tab's when it is left, the update ends with the Multichannel Movie
// layout's.
TEST_F(BassConfigTest, AStoreKeepsEachLayoutsRowAndTheHovanSizesFollowTheLastLayoutWritten)
{
    CProduct* hovan = Make(ProductRoles::HovanModel3());
    ASSERT_NE(hovan, nullptr);
    for (const SP position : {SP::FrontLeft, SP::FrontRight, SP::FrontCentre})
        Place(position);
    At(0, 1);   // B: a small centre set on the Music tab
    At(2, 10);  // L: a large centre
    Config(0).WriteToProduct();
    const auto value = [&](const char* path) { return Item(hovan, path)->GetValue(); };
    EXPECT_EQ(value("Hovan Speaker Info\\Centre Large"), 0);

    UpdateSpeakerSettings();
    // The Music layout's item keeps B's code although L is written after it; only the front and
    // centre sizes are shared between layouts.
    EXPECT_EQ(value("Outputs\\Music layout"), BassConfigTable[1].productCode);
    EXPECT_EQ(value("Outputs\\5.1 layout"), BassConfigTable[10].productCode);
    EXPECT_EQ(value("Hovan Speaker Info\\Centre Large"), 1);
    EXPECT_EQ(value("Hovan Speaker Info\\Centre Enabled for Music"), 1);
}

TEST_F(BassConfigTest, RowNoneWritesNoLayoutAndMissingItemsAreSkipped)
{
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    // Forced to none by a read without a family controller, then written.
    CProduct::Destroy(tavin);
    Config(0).ReadFromProduct();
    ASSERT_EQ(Config(0).GetRow(), CBassConfig::kNoRow);
    tavin = Make(ProductRoles::TavinV4());
    Item(tavin, "Outputs\\Music layout")->SetValue(3);
    Item(tavin, "Outputs\\LFE sub music exists")->SetValue(1);
    Config(0).WriteToProduct();
    EXPECT_EQ(Item(tavin, "Outputs\\Music layout")->GetValue(), 3);
    EXPECT_EQ(Item(tavin, "Outputs\\LFE sub music exists")->GetValue(), 1);
    // The flags do not depend on a row, so the rears item is still written, as small.
    EXPECT_EQ(Item(tavin, "Outputs\\Rears small")->GetValue(), 1);

    // A controller whose "Outputs" lacks items: the rest is still read.
    shell.developerMode = true;
    CItem* outputs = Item(tavin, "Outputs");
    outputs->RemoveChild(Item(tavin, "Outputs\\Music layout"), true);
    outputs->RemoveChild(Item(tavin, "Outputs\\Sides small"), true);
    // With a main loudspeaker at the side, the missing item is the only reason left for the sides
    // flag to be false.
    Place(SP::SideRight);
    // The LFE item still holds the 1 set above, so reading turns this L into L+LFE.
    CBassConfig::Get(0).Find(1, 1, 0, 2);  // L
    Config(0).ReadFromProduct();
    EXPECT_EQ(Config(0).GetName(), "L+LFE") << "a missing layout item leaves the row; the LFE item still counts";
    EXPECT_FALSE(CBassConfig::AreSidesLarge()) << "a missing flag item clears the flag";
    Config(0).WriteToProduct();
    EXPECT_EQ(Item(tavin, "Outputs\\Rears small")->GetValue(), 1);
}
