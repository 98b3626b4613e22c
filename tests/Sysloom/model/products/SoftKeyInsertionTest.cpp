// The soft-key and preset steps of inserting products and applying defaults,
// through the factory with the soft-key products made as SoftKeyProduct.

#include "SoftKeyProduct.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/SourceTable.h"

#include <gtest/gtest.h>

namespace {

using Key = CSoftButtons::Key;

// The makers member is built with the fixture and destroyed with it, so the soft-key classes stay
// registered from before SetUp until after TearDown, and products made in a test body come out as
// SoftKeyProduct.
class SoftKeyInsertionTest : public ModelTest {
protected:
    static CSoftButtons& KeysOf(CProduct* product)
    {
        // The soft-key view is a sibling base of CProduct, reached by a dynamic_cast; a product
        // made by another maker gives null and fails the expectation.
        CSoftButtons* keys = SoftKeysOf(product);
        EXPECT_NE(keys, nullptr);
        return *keys;
    }
    static CProduct* Disc() { return Make(CProductType::Find("CDP10")); }

    SoftKeyMakers makers;
};

}  // namespace

TEST_F(SoftKeyInsertionTest, ANewSoftKeyProductShowsTheSystemsSourcesUnderTheirProductsNames)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    ASSERT_NE(controller, nullptr);
    CProduct* disc = Disc();
    ASSERT_NE(disc, nullptr);
    // The sources are claimed before the Lurvo is made, because the test is about what a new
    // soft-key product picks up from a system that already has them.
    UseKey(4, "DVD", disc);
    UseKey(6, "Tape");  // a phantom: no product

    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    ASSERT_NE(lurvo, nullptr);
    CSoftButtons& keys = KeysOf(lurvo);
    EXPECT_EQ(disc->GetDisplayName(), "DVD");
    EXPECT_EQ(keys.GetLabel(4), "DVD") << "the product's display name";
    EXPECT_TRUE(keys.IsSourceEnabled(4));
    EXPECT_FALSE(keys.IsSourceEnabled(6));
    // OnInserted has not been called here, so the captions are filled in while the key cells are
    // still empty.
    EXPECT_TRUE(keys.GetKey(0, 0).IsEmpty()) << "keys come with the insertion";
    EXPECT_FALSE(controller->HasSoftKeys()) << "a Tavin has no soft keys";
}

TEST_F(SoftKeyInsertionTest, InsertionEnablesTheUsedSourcesAndResetsTheKeys)
{
    CProduct* hovan = Make(ProductRoles::HovanModel3());
    ASSERT_NE(hovan, nullptr);
    CProduct* disc = Disc();
    UseKey(1, "CD", disc);
    UseKey(8, "DVD", disc);
    CSoftButtons& keys = KeysOf(hovan);
    // Source 1 is switched off by hand, so that finding it enabled below can only be the work of
    // OnInserted.
    keys.SetSourceEnabled(1, false);
    ASSERT_TRUE(hovan->OnInserted(kNoSourceKey, ""));
    EXPECT_TRUE(keys.IsSourceEnabled(1));
    // Cells follow the product's own order, not the source numbers: with sources 1 and 8 in use, 8
    // takes cell 0 and 1 takes cell 1.
    EXPECT_EQ(keys.GetKey(0, 0), Key::ForSource(8)) << "the Hovan order puts 8 first";
    EXPECT_EQ(keys.GetKey(0, 1), Key::ForSource(1));
    EXPECT_EQ(keys.GetKeyText(0, 4), "DSP");
}

TEST_F(SoftKeyInsertionTest, InsertionEnablesThePhantomSourcesAsReadingAFileDoes)
{
    ASSERT_NE(Make(ProductRoles::TavinV4()), nullptr);
    UseKey(0, "CD", Disc());
    UseKey(6, "Tape");  // a phantom: no product
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    ASSERT_NE(lurvo, nullptr);
    ASSERT_TRUE(lurvo->OnInserted(kNoSourceKey, ""));
    EXPECT_TRUE(KeysOf(lurvo).IsSourceEnabled(0));
    EXPECT_TRUE(KeysOf(lurvo).IsSourceEnabled(6)) << "as every product's keys after the file is opened again";
    // Source 7 was never claimed; it shows that insertion enables used sources and not simply the
    // whole row.
    EXPECT_FALSE(KeysOf(lurvo).IsSourceEnabled(7));
}

TEST_F(SoftKeyInsertionTest, ANewSourceGetsAKeyOnEverySoftKeyProduct)
{
    ASSERT_NE(Make(ProductRoles::TavinV4()), nullptr);
    // Both soft-key products exist before the disc is inserted, so its key has to be added to
    // products that are already in the system.
    CProduct* lurvo = Make(ProductRoles::LurvoModel3());
    CProduct* falvo = Make(ProductRoles::Falvo());
    ASSERT_TRUE(lurvo && falvo);
    CProduct* disc = Disc();
    ASSERT_TRUE(disc->OnInserted(3, "Sat"));
    for (CProduct* product : {lurvo, falvo}) {
        CSoftButtons& keys = KeysOf(product);
        bool found = false;
        // The cell a source lands in depends on the product's order, so the whole first row of
        // five is searched instead of one fixed cell.
        for (int cell = 0; cell < 5; ++cell)
            found = found || keys.GetKey(0, cell) == Key::ForSource(3);
        EXPECT_TRUE(found) << product->GetName();
        EXPECT_EQ(product->GetSourceLegend(3), keys.GetLabel(3));
    }
    // Two soft-key products gained a key, so at least two reloads are expected; further ones do
    // not fail the test.
    EXPECT_GE(shell.CountCalls("ReloadSoftKeyPages"), 2);

    // Freeing the key takes its soft keys away first.
    disc->UpdateSourceItems(3, false);
    for (CProduct* product : {lurvo, falvo})
        for (int cell = 0; cell < 5; ++cell)
            EXPECT_NE(KeysOf(product).GetKey(0, cell), Key::ForSource(3)) << product->GetName();
}

TEST_F(SoftKeyInsertionTest, DefaultsReachThePresetsAndTheSoftKeyPages)
{
    CProduct* controller = Make(ProductRoles::HovanModel3());
    ASSERT_NE(controller, nullptr);
    auto& presets = dynamic_cast<CPresetProduct&>(*controller);
    // The flag is cleared first, so that reading 1 after the fresh defaults proves they were
    // written again.
    presets.GetPreset(5)->Find("Used")->SetValue(0);
    controller->ApplyDefaults(true, false);
    EXPECT_EQ(presets.GetPreset(5)->Find("Used")->GetValue(), 1) << "fresh defaults";
    EXPECT_EQ(shell.CountCalls("SaveSoftKeyPage"), 1);

    // Reopened: the used user preset in the image becomes a copy again.
    const int at = 448;  // the first user preset
    // The bytes go straight into the image, past the items, which is the state just after a file
    // is read. The OR sets the lowest bit of the second byte and leaves its other bits alone.
    controller->GetImage()[at] = 53;
    controller->GetImage()[at + 1] |= 1;
    controller->ApplyDefaults(false, false);
    EXPECT_TRUE(presets.GetPreset(20)->IsDeletable());
    EXPECT_EQ(shell.CountCalls("LoadSoftKeyPage"), 1);

    // The shell's counts run on through the whole test. The first fresh call made the count of
    // saves 1, so 1 after this second fresh call means that nothing was saved without a main
    // window.
    shell.mainWindow = false;
    controller->ApplyDefaults(true, false);
    EXPECT_EQ(shell.CountCalls("SaveSoftKeyPage"), 1) << "no main window, no pages";
}

TEST_F(SoftKeyInsertionTest, LegendsPhantomsAndReadingBackGoThroughTheSoftKeys)
{
    ASSERT_NE(Make(ProductRoles::TavinV4()), nullptr);
    CProduct* lurvo = Make(ProductRoles::LurvoModel2());
    ASSERT_NE(lurvo, nullptr);
    CSoftButtons& keys = KeysOf(lurvo);

    // A key's legend is mirrored into the soft-key caption.
    SetPexilKeyLegend(2, "Radio");
    EXPECT_EQ(keys.GetLabel(2), "Radio");

    // A phantom source gets a soft key on every product that has them.
    UseKey(0, "CD");
    CProduct::CreatePhantomSource(0, 5);
    EXPECT_TRUE(SystemSources()[5].used);
    EXPECT_EQ(keys.GetKey(0, 0), Key::ForSource(5));
    // Its row's fifth key is the companion, in the Lurvo's word for it.
    EXPECT_EQ(keys.GetKeyText(0, 4), "Copy");

    // Reading back: an enabled soft-key source is in use under its caption.
    for (SystemSource& source : SystemSources())
        source = SystemSource{};
    // The system sources were just reset to their defaults, so what is in use after
    // ReadSourceLegends must have come from the soft keys: 9 was enabled there with a caption, 3
    // was not.
    keys.SetLabel(9, "Game");
    keys.SetSourceEnabled(9, true);
    lurvo->ReadSourceLegends();
    EXPECT_TRUE(SystemSources()[9].used);
    EXPECT_EQ(SystemSources()[9].legend, "Game");
    EXPECT_FALSE(SystemSources()[3].used);
}
