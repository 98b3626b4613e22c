/*
 * Checks that the shared table of source keys and the per-key folders inside products stay in
 * step. A key goes from free to assigned through AssignKeyLegend, or to phantom through
 * CreatePhantomSource or ReadSourceLegends, and becomes free again by reassignment, by
 * UpdateSourceItems or when its holder is destroyed. The tests write a record or an item, make one
 * of these calls, then read both the record and the controller's items. The table is shared state,
 * so a step inside a test starts from what the step before it left.
 */
#include "SourceFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"

namespace {

// Presence is the value of the folder item itself. The folder is dereferenced unchecked, so the
// key must be one the product has a folder for.
bool FolderPresent(CProduct* product, int key)
{
    return product->GetSourceFolder(key)->GetValue() != 0;
}

}  // namespace

// The order of the steps matters: address 4, set on key 3, is expected to travel to key 5 and then
// into phantom 7, and the report count stays at one from the refusal to the end.
TEST_F(SourcesTest, KeysMoveBetweenFreeAssignedAndPhantom)
{
    CapturedReports reports;
    CProduct* disc = MakeDiscPlayer();
    CProduct* other = MakeDiscPlayer();

    // Free to assigned.
    ASSERT_TRUE(disc->AssignKeyLegend(3));
    EXPECT_EQ(CProduct::GetPexilKeyProduct(3), disc);
    EXPECT_EQ(disc->GetSourceIndex(), 3);
    EXPECT_TRUE(FolderPresent(controller, 3));

    // The same key again changes nothing and reports nothing.
    SetKeyAddress(controller, 3, 1, 4);
    // The legend and the address set by hand act as markers: if the repeated assignment rewrote
    // the key, "Deck" or 4 would be lost.
    SetPexilKeyLegend(3, "Deck");
    ASSERT_TRUE(disc->AssignKeyLegend(3));
    EXPECT_EQ(SystemSources()[3].legend, "Deck");
    EXPECT_EQ(KeyItem(controller, 3, "Comms address")->GetValue(), 4);

    // Moving 3 to 5: the old folders are cleared and key 3 gets "TV" back; the
    // product's address moves with it.
    ASSERT_TRUE(disc->AssignKeyLegend(5));
    EXPECT_FALSE(SystemSources()[3].used);
    EXPECT_EQ(SystemSources()[3].product, nullptr);
    EXPECT_EQ(SystemSources()[3].legend, "TV");
    EXPECT_EQ(KeyItem(controller, 3, "Legend")->GetText(), "TV");
    EXPECT_FALSE(FolderPresent(controller, 3));
    EXPECT_EQ(KeyItem(controller, 3, "Comms type")->GetValue(), 0);
    // This looks at the text the item would revert to, not its current value, so the old address 4
    // must not survive there either.
    EXPECT_EQ(KeyItem(controller, 3, "Comms address")->GetRevertText(), "0");
    EXPECT_EQ(CProduct::GetPexilKeyProduct(5), disc);
    EXPECT_TRUE(FolderPresent(controller, 5));
    EXPECT_EQ(KeyItem(controller, 5, "Comms type")->GetValue(), disc->GetProductType()->GetCommsType());
    EXPECT_EQ(KeyItem(controller, 5, "Comms address")->GetValue(), 4);
    EXPECT_TRUE(reports.reports.empty());

    // A key another product holds is refused with the warning; both keep theirs.
    EXPECT_FALSE(other->AssignKeyLegend(5));
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].first, 1);
    // "Sat" is also the legend key 5 returns to when it is freed at the end.
    EXPECT_EQ(reports.reports[0].second,
              "Could not assign Pexil legend Sat to the " + other->GetDefaultName() + ".\nIt is already in use.");
    EXPECT_EQ(CProduct::GetPexilKeyProduct(5), disc);
    EXPECT_EQ(other->GetSourceIndex(), kNoSourceKey);

    // A phantom copies the source's folder, takes the controller's legend in
    // its "Legend" items only, and selects no product.
    KeyItem(controller, 5, "input")->SetValue(9);
    SetPexilKeyLegend(5, "Cable");
    SystemSources()[7].legend = "Old";
    CProduct::CreatePhantomSource(5, 7);
    EXPECT_TRUE(IsSourceInUse(7));
    EXPECT_EQ(CProduct::GetPexilKeyProduct(7), nullptr);
    EXPECT_TRUE(FolderPresent(controller, 7));
    EXPECT_EQ(KeyItem(controller, 7, "input")->GetValue(), 9);
    EXPECT_EQ(KeyItem(controller, 7, "Comms address")->GetValue(), 4);
    // Legends hold five characters and "Cable" fills them while key 5 has it, so the last
    // character gives way to a digit: "Cabl2".
    EXPECT_EQ(KeyItem(controller, 7, "Legend")->GetText(), "Cabl2") << "the controller's unique legend";
    EXPECT_EQ(SystemSources()[7].legend, "Old") << "the record keeps its legend";

    // A phantom is taken over by a product.
    ASSERT_TRUE(other->AssignKeyLegend(7));
    EXPECT_EQ(CProduct::GetPexilKeyProduct(7), other);

    // Key 12 gives the key up.
    ASSERT_TRUE(disc->AssignKeyLegend(kNoSourceKey));
    EXPECT_FALSE(GetPexilKeyUsed(5));
    EXPECT_EQ(SystemSources()[5].legend, "Sat");
    EXPECT_EQ(disc->GetSourceIndex(), kNoSourceKey);
    EXPECT_EQ(GetSourceIndex(nullptr), kNoSourceKey);
    EXPECT_EQ(reports.reports.size(), 1u);
}

TEST_F(SourcesTest, KeysOutOfRangeAreRefusedWithoutTouchingARecord)
{
    CProduct* disc = MakeDiscPlayer();
    // Key 2 is taken before the snapshot, so the comparison at the end also covers a key in use.
    ASSERT_TRUE(disc->AssignKeyLegend(2));
    const auto before = SystemSources();
    // 12 is left out because it is kNoSourceKey, which AssignKeyLegend accepts as giving the key
    // up.
    for (int key : {-1, 13, 40}) {
        EXPECT_FALSE(disc->AssignKeyLegend(key)) << key;
        CProduct::UpdateSourceItems(key, true);
        SetPexilKeyLegend(key, "Bad");
        // The bad key is tried as the target and then as the origin; neither key 2 nor key 4 may
        // change.
        CProduct::CreatePhantomSource(2, key);
        CProduct::CreatePhantomSource(key, 4);
        EXPECT_EQ(CProduct::GetPexilKeyProduct(key), nullptr);
        EXPECT_FALSE(IsSourceInUse(key));
    }
    CProduct::UpdateSourceItems(kNoSourceKey, true);
    for (int key = 0; key < kSourceKeyCount; ++key) {
        EXPECT_EQ(SystemSources()[key].used, before[key].used) << key;
        EXPECT_EQ(SystemSources()[key].legend, before[key].legend) << key;
        EXPECT_EQ(SystemSources()[key].product, before[key].product) << key;
    }
}

TEST_F(SourcesTest, LegendsAreMirroredAndFreedKeysKeepOrRestoreThem)
{
    // The cut to five characters applies to the record and to the controller's item alike:
    // "Kitchen" becomes "Kitch".
    SetPexilKeyLegend(2, "Kitchen");
    EXPECT_EQ(SystemSources()[2].legend, "Kitch");
    EXPECT_EQ(KeyItem(controller, 2, "Legend")->GetText(), "Kitch");

    // Renaming the product that holds a key renames the key everywhere.
    CProduct* disc = MakeDiscPlayer();
    ASSERT_TRUE(disc->AssignKeyLegend(4));
    disc->SetName("Garage");
    EXPECT_EQ(SystemSources()[4].legend, "Garag");
    EXPECT_EQ(KeyItem(controller, 4, "Legend")->GetText(), "Garag");

    // Freeing keeps a legend, and gives an empty one its default.
    CProduct::UpdateSourceItems(2, false);
    EXPECT_EQ(SystemSources()[2].legend, "Kitch");
    // Emptying the record directly leaves the controller's item to be brought up to date by the
    // freeing call, which gives both "VCR1".
    SystemSources()[9].legend = "";
    CProduct::UpdateSourceItems(9, false);
    EXPECT_EQ(SystemSources()[9].legend, "VCR1");
    EXPECT_EQ(KeyItem(controller, 9, "Legend")->GetText(), "VCR1");

    // Destroying the holder frees its key in every product.
    CProduct::Destroy(disc);
    EXPECT_FALSE(SystemSources()[4].used);
    EXPECT_FALSE(FolderPresent(controller, 4));
}

TEST_F(SourcesTest, JultzKeysFollowTheirEnabledItems)
{
    StartWithJultzController();
    CProduct* mirta = Make(ProductRoles::Mirta());
    ASSERT_NE(mirta, nullptr);
    // One call covers both products, so the controller's item going to 1 while the Mirta's stays 0
    // shows which of them it reaches.
    CProduct::UpdateSourceItems(6, true);
    EXPECT_EQ(KeyItem(controller, 6, "Enabled")->GetValue(), 1);
    EXPECT_EQ(KeyItem(mirta, 6, "Enabled")->GetValue(), 0) << "only the Kemro and Jultz models";
    CProduct::UpdateSourceItems(6, false);
    EXPECT_EQ(KeyItem(controller, 6, "Enabled")->GetValue(), 0);
}

TEST_F(SourcesTest, ReadSourceLegendsTakesThePresentFoldersAsPhantoms)
{
    StartWithJultzController({0, 6});
    CProduct* jultz = controller;
    KeyItem(jultz, 6, "Legend")->SetText("Attic");
    SystemSources()[6].legend = "Game";
    CProduct* disc = MakeDiscPlayer();
    ASSERT_TRUE(disc->AssignKeyLegend(0));

    // Text moves from the folder to the record here, the reverse of SetPexilKeyLegend, so "Attic"
    // must replace "Game".
    jultz->ReadSourceLegends();
    EXPECT_TRUE(IsSourceInUse(6));
    EXPECT_EQ(CProduct::GetPexilKeyProduct(6), nullptr);
    EXPECT_EQ(SystemSources()[6].legend, "Attic");
    EXPECT_EQ(CProduct::GetPexilKeyProduct(0), disc) << "an assigned key stays assigned";
    EXPECT_FALSE(IsSourceInUse(1)) << "an absent folder leaves its key alone";
}

TEST_F(SourcesTest, NameUniquenessAsksOnlyOnAClash)
{
    // Key 4 is marked free so that the "Tape" row can clash with a key that is not in use.
    SystemSources()[4].used = false;
    struct Case {
        int key;
        const char* name;
        int answer;  // 0: no question expected
        bool unique;
    } const cases[] = {
        {0, "CD", 0, true},     // its own key's legend
        {1, "cd", 0, true},     // case matters
        {1, "Tape", WinUtil::IDYES, true},  // a key not in use counts too
        {1, "CD", WinUtil::IDNO, false},
    };
    for (const Case& c : cases) {
        // The size check counts this row's questions alone, so earlier ones are dropped first.
        prompt.asked.clear();
        if (c.answer)
            prompt.Expect("Name not Unique", c.answer);
        EXPECT_EQ(IsSourceNameUnique(c.key, c.name), c.unique) << c.name;
        ASSERT_EQ(prompt.asked.size(), c.answer ? 1u : 0u) << c.name;
        if (c.answer) {
            const auto& question = prompt.asked[0];
            EXPECT_EQ(question.text,
                      "\"" + std::string(c.name) + "\" is already in use.\nAre you sure you wish to use this name?");
            EXPECT_TRUE(question.remembered);
            EXPECT_EQ(question.style, WinUtil::MB_YESNO | WinUtil::MB_ICONEXCLAMATION | WinUtil::MB_DEFBUTTON2);
            // The mask is indexed by answer code, and the bit for No is the single one set.
            EXPECT_EQ(question.neverRemember, 1u << WinUtil::IDNO);
        }
    }
}

