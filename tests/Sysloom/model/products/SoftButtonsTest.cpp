/*
 * Checks the view of a product's soft keys against the bytes of that product's image, mostly by
 * writing through the view and reading the image, or the other way round. Keys() makes a product
 * and hands back its view, while Byte and Bytes read the image of the product made last. The first
 * tests settle how cells, captions and source labels are laid out; later ones follow which keys a
 * product gets as sources come into use, are enabled or are fetched. Which sources are in use is
 * state shared by the products, set with UseKey and SystemSources(). The last test changes the
 * definitions the view is built from.
 */
#include "model/products/SoftButtons.h"

#include "SoftKeyProduct.h"
#include "catalogues/ButtonInfo.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "ProductTestSupport.h"
#include "model/ModelTest.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/items/StringItem.h"
#include "model/products/SystemState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Key = CSoftButtons::Key;

// Where the shipped definition files put the first key row.
constexpr int kRow0 = 1024 + 79;

// Finds a function's code by its label, so the tests need not repeat the codes. It reads the
// shared table as it stands at the call, so a label changed there changes what is found. An
// unknown label fails the test and gives 254, which a key reads as empty.
std::uint8_t CodeOf(const char* label)
{
    for (const CButtonInfo& row : SoftKeyFunctions())
        if (row.GetLabel() == label)
            return row.GetKeyCode();
    ADD_FAILURE() << "no function " << label;
    return 254;
}

class SoftButtonsTest : public ModelTest {
protected:
    // Each call makes another product and points the fixture at it; views from earlier calls stay
    // usable, but Byte and Bytes no longer look at their images. The checks are EXPECTs because an
    // ASSERT cannot be used in a function that returns a value.
    CSoftButtons& Keys(const CProductType* type)
    {
        product = Make(type);
        EXPECT_NE(product, nullptr);
        CSoftButtons* keys = SoftKeysOf(product);
        EXPECT_NE(keys, nullptr);
        return *keys;
    }
    unsigned char Byte(int at) { return product->GetImage()[static_cast<std::size_t>(at)]; }
    // Built from a pointer and a count, so zero bytes in the image stay in the string and can be
    // compared.
    std::string Bytes(int at, int count)
    {
        return std::string(reinterpret_cast<const char*>(&product->GetImage()[static_cast<std::size_t>(at)]),
                           static_cast<std::size_t>(count));
    }
    // Every key of the view, row by row.
    static std::vector<Key> AllKeys(const CSoftButtons& keys)
    {
        std::vector<Key> all;
        for (int row = 0; row < keys.GetRowCount(); ++row)
            for (int cell = 0; cell < 5; ++cell)
                all.push_back(keys.GetKey(row, cell));
        return all;
    }
    // Puts a row into five plain numbers for comparing: a source key as its number 0 to 11, an
    // empty key as -1, a command as 100 plus its code. The 100 keeps the codes clear of the
    // sources, so command 56 reads as 156 and not as some source.
    static std::vector<int> RowSources(const CSoftButtons& keys, int row)
    {
        std::vector<int> sources;
        for (int cell = 0; cell < 5; ++cell) {
            const Key key = keys.GetKey(row, cell);
            sources.push_back(key.IsSource() ? key.source : key.IsEmpty() ? -1 : 100 + key.command);
        }
        return sources;
    }

    SoftKeyMakers makers;
    // The product made last. A test that needs an earlier one after a second Keys() call must keep
    // its own pointer.
    CProduct* product = nullptr;
};

}  // namespace

TEST_F(SoftButtonsTest, ANewViewHasFourEmptyRowsAndTheModelsKeyOrder)
{
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    ASSERT_EQ(keys.GetRowCount(), 4);
    for (const Key& key : AllKeys(keys))
        EXPECT_TRUE(key.IsEmpty());
    // Each order holds every source from 0 to 11 once. ResetKeys lays out its keys by it, so these
    // lists also explain the rows expected in the reset test.
    EXPECT_EQ(keys.GetKeyOrder(), (std::array<int, 12>{8, 1, 3, 9, 6, 4, 11, 5, 2, 0, 10, 7}));
    EXPECT_EQ(Keys(ProductRoles::Falvo()).GetKeyOrder(), (std::array<int, 12>{8, 1, 3, 9, 2, 0, 4, 11, 5, 6, 10, 7}));
    EXPECT_EQ(Keys(ProductRoles::Grelt()).GetKeyOrder(), (std::array<int, 12>{0, 1, 3, 9, 8, 6, 4, 2, 11, 5, 10, 7}));
}

TEST_F(SoftButtonsTest, CellsArePlacedByTheEarlierCellsOfTheRow)
{
    // The row mixes the kinds so that a cell's place depends on what stands before it: the five
    // cells start at offsets 0, 2, 8, 14 and 16 of the row.
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    const std::vector<Key> row = {Key::ForSource(2), Key::ForCommand(CodeOf("Spkr")), Key{}, Key::ForSource(5),
                                  Key::ForCommand(CodeOf("Zone2"))};
    for (int cell = 0; cell < 5; ++cell)
        keys.AssignKey(0, cell, row[static_cast<std::size_t>(cell)]);
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(keys.GetKey(0, cell), row[static_cast<std::size_t>(cell)]) << cell;

    // source (2 bytes), command (6), empty (6), source (2), command.
    EXPECT_EQ(keys.GetCellItem(0, 2, "Source")->GetAddress(0).byte, kRow0 + 8);
    EXPECT_EQ(keys.GetCellItem(0, 3, "Source")->GetAddress(0).byte, kRow0 + 14);
    EXPECT_EQ(keys.GetCellItem(0, 3, "Label")->GetAddress(0).byte, kRow0 + 15);
    // Bit 0 of a cell's first byte marks a source key, and the byte after it holds the source
    // number.
    EXPECT_EQ(Byte(kRow0) & 1, 1);
    EXPECT_EQ(Byte(kRow0 + 1), 2);
    EXPECT_EQ(Bytes(kRow0 + 3, 4), "Spkr");
    // A caption cell keeps its justification offset above the two low bits of its first byte, and
    // its letters start in the byte after.
    EXPECT_EQ(Byte(kRow0 + 2) >> 2, 3) << "justification of \"Spkr\"";
    EXPECT_EQ(Bytes(kRow0 + 9, 5), std::string(5, '\0')) << "an empty key's label is zero";
    EXPECT_EQ(Byte(kRow0 + 15), 5);
    EXPECT_EQ(Bytes(kRow0 + 17, 5), "Zone2") << "the source key's zero bytes were overwritten by the next cell";
    // The commands stand apart from the cells, one byte for each from offset 36 of the row, so
    // they do not move when a cell changes width. The empty third cell has 254, and the source
    // cells have a code there too.
    EXPECT_EQ(Bytes(kRow0 + 36, 5), std::string({char(114), char(230), char(254), char(110), char(56)}));
    EXPECT_EQ(keys.GetKeyText(0, 1), "Spkr");
    EXPECT_EQ(keys.GetKeyText(0, 2), "");

    // A command in the first cell moves every later cell by 4 bytes.
    keys.AssignKey(0, 0, Key::ForCommand(CodeOf("Spkr")));
    // Cell 3 now starts at 6 + 6 + 6 = 18 where it started at 14. The keys behind the changed cell
    // have to be written again at their new places, or they would be read from the wrong bytes.
    EXPECT_EQ(keys.GetCellItem(0, 3, "Source")->GetAddress(0).byte, kRow0 + 18);
    EXPECT_EQ(Byte(kRow0 + 18) & 1, 1);
    EXPECT_EQ(Byte(kRow0 + 19), 5);
    EXPECT_EQ(Bytes(kRow0 + 21, 5), "Zone2");
    for (int cell = 1; cell < 5; ++cell)
        EXPECT_EQ(keys.GetKey(0, cell), row[static_cast<std::size_t>(cell)]) << cell;
}

// A cell's label is as long as the cell leaves it: a source key's one byte, a
// caption's five or six. Each item of a row checked, as a document's open
// checks every item, leaves every key in place (a label reaching into the
// next key read as too long and was cleared over it).
TEST_F(SoftButtonsTest, EveryCellItemCheckedLeavesTheRowAsItWas)
{
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    // A source before a caption, a five-letter caption before a source, the
    // very small font last.
    const std::vector<Key> row = {Key::ForSource(9), Key::ForCommand(CodeOf("- Bri")), Key::ForCommand(CodeOf("Zone2")),
                                  Key::ForSource(0), Key::ForCommand(CodeOf("Source"))};
    for (int cell = 0; cell < 5; ++cell)
        keys.AssignKey(0, cell, row[static_cast<std::size_t>(cell)]);
    // A row takes 42 bytes, cells and commands together, so a change to any key of the row shows
    // up here.
    const std::string before = Bytes(kRow0, 42);
    for (int cell = 0; cell < 5; ++cell)
        for (const char* name : {"Source", "Very small font", "Justification offset", "Label", "Command"}) {
            CItem* item = keys.GetCellItem(0, cell, name);
            ASSERT_NE(item, nullptr) << name;
            // Compared after each single item, so that a failure names the cell and item whose
            // check changed the row.
            item->Validate();
            EXPECT_EQ(Bytes(kRow0, 42), before) << cell << " " << name;
        }
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(keys.GetKey(0, cell), row[static_cast<std::size_t>(cell)]) << cell;
    // One byte for a source key, six for a caption in the very small font, five for one in the
    // normal font.
    EXPECT_EQ(keys.GetCellItem(0, 0, "Label")->GetBitCount(), 8);
    EXPECT_EQ(keys.GetCellItem(0, 1, "Label")->GetBitCount(), 48);
    EXPECT_EQ(keys.GetCellItem(0, 2, "Label")->GetBitCount(), 40);
}

TEST_F(SoftButtonsTest, CaptionsAreJustifiedInTheirFont)
{
    CSoftButtons& keys = Keys(ProductRoles::LurvoModel3());
    struct Case {
        const char* label;
        int justification;
        bool verySmall;
    };
    for (const Case& c : {Case{"- Bri", 7, true}, Case{"ght +", 0, true}, Case{"- Surr", 2, true},
                          Case{"Spkr", 3, false}, Case{"Source", 0, true}}) {
        // The same cell is used for every caption, so the font and offset left by the one before
        // must be replaced: "Source" after "Spkr" has to set the very small font again.
        keys.AssignKey(1, 2, Key::ForCommand(CodeOf(c.label)));
        EXPECT_EQ(keys.GetCellItem(1, 2, "Justification offset")->GetValue(), c.justification) << c.label;
        EXPECT_EQ(keys.GetCellItem(1, 2, "Very small font")->GetValue(), c.verySmall) << c.label;
        Util::String stored = keys.GetCellItem(1, 2, "Label")->GetText();
        // The field may be longer than the caption, so the padding is trimmed before comparing.
        EXPECT_EQ(stored.Trim(), c.label) << "stored whole";
        EXPECT_EQ(keys.GetKeyText(1, 2), c.label);
    }
}

// The soft-keys page of the last product shown relabels the shared row; a key
// written into a product still carries that product's own word.
class SoftButtonsWordTest : public SoftButtonsTest,
                            public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(SoftButtonsWordTest, TheZone2FunctionIsWrittenInTheProductsOwnWord)
{
    // The expected offset also picks the product: 3 goes with the Lurvo model and its "Copy", 0
    // with the Hovan model and its "Zone2".
    const bool lurvo = GetParam().second == 3;
    CSoftButtons& keys = Keys(lurvo ? ProductRoles::LurvoModel3() : ProductRoles::HovanModel3());
    const char* written = GetParam().first;
    CButtonInfo& row = SoftKeyFunctions()[13];
    // Puts the label back when the test ends, also when it ends early. The table is shared, and
    // CodeOf finds functions by these labels.
    struct Relabel {
        CButtonInfo& row;
        Util::String shipped;
        ~Relabel() { row.SetLabel(shipped); }
    } restore{row, row.GetLabel()};
    // Under one of the two shared labels the row disagrees with the product's own word, and the
    // word written must be the same under both.
    for (const char* shared : {"Zone2", "Copy"}) {
        row.SetLabel(shared);
        // The key is named by its code, which stays the same while the label is changed.
        keys.AssignKey(0, 4, Key::ForCommand(row.GetKeyCode()));
        EXPECT_EQ(keys.GetCellItem(0, 4, "Label")->GetText().Trim(), written) << shared;
        EXPECT_EQ(keys.GetCellItem(0, 4, "Justification offset")->GetValue(), GetParam().second) << shared;
        EXPECT_EQ(keys.GetKeyText(0, 4), written) << shared;
    }
}

// The word and its justification offset: "Zone2" fills the caption, "Copy" is centred.
INSTANTIATE_TEST_SUITE_P(HovanAndLurvo, SoftButtonsWordTest,
                         ::testing::Values(std::pair<const char*, int>{"Zone2", 0},
                                           std::pair<const char*, int>{"Copy", 3}));

// A label keeps the blanks before it, as a legend does; those after it are
// its field's padding.
TEST_F(SoftButtonsTest, SourceLabelsAreCutAndCentredKeepingTheBlanksBeforeThem)
{
    CSoftButtons& keys = Keys(ProductRoles::Falvo());
    struct Case {
        const char* text;
        const char* stored;
        int justification;
    };
    // The offset is 3 for each character the text falls short of five, not counting blanks after
    // it: "TV" gives 3 x 3 = 9, the empty text 5 x 3 = 15, "  CD" 1 x 3 = 3. "CD   " counts as two
    // characters and gives 9 as well.
    for (const Case& c : {Case{"TV", "TV   ", 9}, Case{"", "     ", 15}, Case{"DVD Player", "DVD P", 0},
                          Case{"  CD", "  CD ", 3}, Case{"CD   ", "CD   ", 9}, Case{"Radio", "Radio", 0}}) {
        keys.SetLabel(4, c.text);
        // Each source's entry takes 6 bytes, five of label and one whose low six bits are the
        // offset, so source 4 starts at 1024 + 24.
        EXPECT_EQ(Bytes(1024 + 6 * 4, 5), c.stored) << c.text;
        EXPECT_EQ(Byte(1024 + 6 * 4 + 5) & 0x3F, c.justification) << c.text;
        EXPECT_EQ(keys.GetLabel(4), CStringItem::WithoutPadding(c.stored));
    }
    // Out of range: nothing written, nothing answered.
    const std::string before = Bytes(1024, 79);
    // Sources run from 0 to 11, so -1 and 12 are the nearest numbers outside. The 79 bytes
    // compared are all those from the first label up to the first key row.
    keys.SetLabel(-1, "X");
    keys.SetLabel(12, "X");
    keys.SetSourceEnabled(12, true);
    EXPECT_EQ(Bytes(1024, 79), before);
    EXPECT_EQ(keys.GetLabel(12), "");
    EXPECT_FALSE(keys.IsSourceEnabled(-1));
}

TEST_F(SoftButtonsTest, BadBytesInTheImageReadAsTheEmptyKey)
{
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    for (int sourceByte : {-1, 12, 30, 127, -128}) {
        // A good source key is assigned before each bad byte, so the cell is still marked as a
        // source and only its number is wrong. The negative values become 255 and 128 when stored.
        keys.AssignKey(0, 0, Key::ForSource(3));
        product->GetImage()[kRow0 + 1] = static_cast<unsigned char>(sourceByte);
        EXPECT_TRUE(keys.GetKey(0, 0).IsEmpty()) << sourceByte;
        EXPECT_EQ(keys.GetKeyText(0, 0), "");
    }
    for (int command : {254, 0, 99, 255}) {
        // Emptying the key first takes away the source mark, so the command byte alone decides
        // what is read.
        keys.AssignKey(0, 0, Key{});
        product->GetImage()[kRow0 + 36] = static_cast<unsigned char>(command);
        EXPECT_TRUE(keys.GetKey(0, 0).IsEmpty()) << command;
    }
    EXPECT_TRUE(Key::ForSource(12).IsEmpty());
    EXPECT_TRUE(Key::ForSource(-1).IsEmpty());
    EXPECT_TRUE(Key::ForCommand(99).IsEmpty());
    // 0x100 + 56 is 312, whose low byte is 56.
    EXPECT_EQ(Key::ForCommand(0x100 + 56).command, 56) << "the low byte names the command";

    // Out of range: the empty key, nothing written.
    const std::string before = Bytes(kRow0, 42 * 4);
    keys.AssignKey(4, 0, Key::ForSource(1));
    keys.AssignKey(0, 5, Key::ForSource(1));
    // This key is put together by hand, because ForSource would already have turned 13 into the
    // empty key. The loop above left 255 in the command byte, so even writing an empty key, with
    // its 254, would show as a change.
    keys.AssignKey(0, 0, Key{13, 254});
    EXPECT_EQ(Bytes(kRow0, 42 * 4), before);
    EXPECT_TRUE(keys.GetKey(-1, 0).IsEmpty());
    EXPECT_EQ(keys.GetCellItem(0, 5, "Source"), nullptr);
}

TEST_F(SoftButtonsTest, AReplacedImageIsSeenOnTheNextRead)
{
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    keys.AssignKey(0, 0, Key::ForCommand(CodeOf("Spkr")));
    keys.AssignKey(0, 1, Key::ForSource(7));
    // A copy of the whole image, kept apart so that clearing the keys does not reach it.
    const Util::Buffer fetched = product->GetImage();
    keys.ClearKeys();
    EXPECT_TRUE(keys.GetKey(0, 1).IsEmpty());
    // The image is exchanged without the view being told, so a view that remembered its keys would
    // still answer with the cleared ones.
    product->GetImage() = fetched;
    EXPECT_EQ(keys.GetKey(0, 1), Key::ForSource(7));
    EXPECT_EQ(keys.GetKey(0, 0), Key::ForCommand(CodeOf("Spkr")));
}

TEST_F(SoftButtonsTest, FirstSourceOfAnEmptyRowBringsTheModelsCompanion)
{
    // All twelve sources are put in use, because a cell whose source is not in use counts as free
    // and would be taken by the next one.
    for (int source = 0; source < 12; ++source)
        UseKey(source, "S");
    CSoftButtons& hovan = Keys(ProductRoles::HovanModel3());
    hovan.EnsureSourceKey(8);
    hovan.EnsureSourceKey(1);
    // The first source to enter an empty row brings the companion into the last cell; the second
    // source finds the row started and adds only itself.
    EXPECT_EQ(RowSources(hovan, 0), (std::vector<int>{8, 1, -1, -1, 100 + CodeOf("DSP")}));
    EXPECT_EQ(shell.CountCalls("ReloadSoftKeyPages"), 2);

    CSoftButtons& lurvo3 = Keys(ProductRoles::LurvoModel3());
    for (int source : {0, 1, 2, 3, 4})
        lurvo3.EnsureSourceKey(source);
    // The companion holds the fifth cell, so four sources fill the row and source 4 opens the next
    // one. That row gets a different companion, "Spkr" instead of "Zone2".
    EXPECT_EQ(RowSources(lurvo3, 0), (std::vector<int>{0, 1, 2, 3, 100 + CodeOf("Zone2")}));
    EXPECT_EQ(RowSources(lurvo3, 1), (std::vector<int>{4, -1, -1, -1, 100 + CodeOf("Spkr")}));

    CSoftButtons& lurvo1 = Keys(ProductRoles::LurvoModel1());
    lurvo1.EnsureSourceKey(6);
    EXPECT_EQ(RowSources(lurvo1, 0), (std::vector<int>{6, -1, -1, -1, 100 + CodeOf("Zone2")}));

    CSoftButtons& falvo = Keys(ProductRoles::Falvo());
    falvo.EnsureSourceKey(6);
    // This model has no companion, so the last cell stays empty.
    EXPECT_EQ(RowSources(falvo, 0), (std::vector<int>{6, -1, -1, -1, -1}));
}

TEST_F(SoftButtonsTest, EnsureSourceKeyKeepsEnabledKeysAndReusesFreeCells)
{
    CSoftButtons& keys = Keys(ProductRoles::Grelt());
    UseKey(3, "Sat");
    keys.EnsureSourceKey(3);
    EXPECT_EQ(RowSources(keys, 0), (std::vector<int>{3, -1, -1, -1, -1}));

    // A key of a source that is not enabled does not count: a second key.
    keys.EnsureSourceKey(3);
    EXPECT_EQ(RowSources(keys, 0), (std::vector<int>{3, 3, -1, -1, -1}));
    // Enabled: nothing changes and the pages are not reloaded.
    keys.SetSourceEnabled(3, true);
    // Counted just before the call, since the earlier calls have already reloaded the pages.
    const int reloads = shell.CountCalls("ReloadSoftKeyPages");
    keys.EnsureSourceKey(3);
    EXPECT_EQ(RowSources(keys, 0), (std::vector<int>{3, 3, -1, -1, -1}));
    EXPECT_EQ(shell.CountCalls("ReloadSoftKeyPages"), reloads);

    // Source 3 no longer in use: its cells are free for the next source.
    SystemSources()[3] = SystemSource{};
    keys.EnsureSourceKey(9);
    // Only the first freed cell is taken; the second keeps its old key of source 3 until something
    // needs it or removes it.
    EXPECT_EQ(RowSources(keys, 0), (std::vector<int>{9, 3, -1, -1, -1}));

    // Every cell taken (by sources in use): only the reload.
    UseKey(9, "Game");
    // This leaves one key of source 9. As 9 is in use but not enabled, each of the 19 calls adds
    // another, which fills all 4 x 5 = 20 cells.
    keys.RemoveSourceKeys(3);
    for (int i = 0; i < 19; ++i)
        keys.EnsureSourceKey(9);
    const std::vector<Key> full = AllKeys(keys);
    for (const Key& key : full)
        ASSERT_EQ(key, Key::ForSource(9));
    const int before = shell.CountCalls("ReloadSoftKeyPages");
    keys.EnsureSourceKey(10);
    EXPECT_EQ(AllKeys(keys), full);
    EXPECT_EQ(shell.CountCalls("ReloadSoftKeyPages"), before + 1);

    keys.RemoveSourceKeys(9);
    for (const Key& key : AllKeys(keys))
        EXPECT_TRUE(key.IsEmpty());
    // Taking the last key out of a row must mark the row empty again. The mark is found two
    // folders above the cell's item.
    EXPECT_EQ(keys.GetCellItem(0, 0, "Source")->GetParent()->GetParent()->Find("Row empty")->GetValue(), 1);
}

TEST_F(SoftButtonsTest, ResetKeysGivesSourcesWithProductsKeysInTheModelsOrder)
{
    CSoftButtons& hovan = Keys(ProductRoles::HovanModel3());
    // Kept here because the next Keys() call points the fixture at another product, while the
    // sources below are to belong to this one.
    CProduct* hovanProduct = product;
    CSoftButtons& falvo = Keys(ProductRoles::Falvo());
    CSoftButtons& lurvo = Keys(ProductRoles::LurvoModel2());
    for (CSoftButtons* keys : {&hovan, &falvo, &lurvo}) {
        // With no sources there is no companion either, so a reset must not leave a lone "DSP" or
        // "Zone2" in a row.
        keys->ResetKeys();
        for (int row = 0; row < keys->GetRowCount(); ++row)
            EXPECT_EQ(RowSources(*keys, row), (std::vector<int>(5, -1))) << "no sources: every row empty";
    }
    UseKey(0, "CD", hovanProduct);
    UseKey(1, "Radio", hovanProduct);
    UseKey(8, "DVD", hovanProduct);
    UseKey(5, "Tape");  // a phantom: no product, no key
    hovan.ResetKeys();
    falvo.ResetKeys();
    lurvo.ResetKeys();
    // Sources 0, 1 and 8 come out in each model's key order: 8 and 1 stand ahead of 0 for Hovan
    // and Falvo, while the Lurvo order keeps them as 0, 1, 8. Source 5 is in use but has no
    // product, so it appears in none.
    EXPECT_EQ(RowSources(hovan, 0), (std::vector<int>{8, 1, 0, -1, 100 + CodeOf("DSP")}));
    EXPECT_EQ(RowSources(falvo, 0), (std::vector<int>{8, 1, 0, -1, -1}));
    EXPECT_EQ(RowSources(lurvo, 0), (std::vector<int>{0, 1, 8, -1, 100 + CodeOf("Zone2")}));
    EXPECT_EQ(RowSources(lurvo, 1), (std::vector<int>(5, -1)));
}

TEST_F(SoftButtonsTest, AFetchedProductServesTheSourcesItsKeysEnable)
{
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    // Key 1's "Sources" folder is present but its soft key is off; key 3 has
    // its soft key on.
    COptionalFolderItem* radio = product->GetSourceFolder(1)->AsOptionalFolder();
    ASSERT_NE(radio, nullptr);
    radio->SetPresent(true);
    // Switched off after the folder is made present, so that the folder is all that could speak
    // for key 1.
    keys.SetSourceEnabled(1, false);
    keys.SetSourceEnabled(3, true);
    // The product's own image is handed back as the fetched one, so the keys set above are what
    // the fetch brings in.
    product->SetFetchedImage(product->GetImage());
    product->OnFetched((std::filesystem::path(std::getenv("ORVANE_SANDBOX")) / "none.xml").c_str(), false);
    EXPECT_FALSE(SystemSources()[1].used);
    EXPECT_FALSE(keys.IsSourceEnabled(1));
    EXPECT_TRUE(SystemSources()[3].used);
    EXPECT_TRUE(keys.IsSourceEnabled(3));
}

TEST_F(SoftButtonsTest, AProductWithoutButtonsHasNoRowsAndWritesNothing)
{
    // The fixture's makers are joined by one for this class, for the length of this test.
    SoftKeyMakers tavinToo({ProductClass::Tavin});
    shell.developerMode = true;
    CSoftButtons& keys = Keys(ProductRoles::TavinV4());
    EXPECT_EQ(keys.GetRowCount(), 0);
    // With no rows and no source entries, each of these calls must return without touching the
    // image, and the reads after them give the empty answers.
    keys.SetLabel(0, "CD");
    keys.EnsureSourceKey(0);
    keys.ResetKeys();
    EXPECT_EQ(keys.GetLabel(0), "");
    EXPECT_FALSE(keys.IsSourceEnabled(0));
    EXPECT_TRUE(keys.GetKey(0, 0).IsEmpty());
}

TEST_F(SoftButtonsTest, OnlyACompleteButtonsFolderMakesTheView)
{
    std::string shipped = ShippedDefinition("SoftKeys.ovl");
    // Row 3 without its "Row empty": no rows and no source entries at all.
    std::string broken = shipped;
    // Searching from the end finds the mark of the last row. The text is cut up to the end of its
    // line, and the other rows stay whole.
    const auto rowEmpty = broken.rfind("<item name=\"Row empty\"");
    broken.erase(rowEmpty, broken.find('\n', rowEmpty) - rowEmpty);
    {
        DefinitionFolder folder({{"Hovan.ovl", ShippedDefinition("Hovan.ovl")}, {"SoftKeys.ovl", broken}});
        shell.developerMode = true;
        CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
        // One missing item costs the product its whole view, not just the row it belongs to; the
        // label written next is dropped too.
        EXPECT_EQ(keys.GetRowCount(), 0);
        keys.SetLabel(1, "CD");
        EXPECT_EQ(keys.GetLabel(1), "");
        // The product made from the broken definitions is taken down before their folder goes,
        // ahead of the second set.
        DestroySystem();
    }
    // Moved up to byte 1900: the second row would end past the 2048-byte image.
    std::string moved = shipped;
    // Adds 1900 - 1024 = 876 to each byte position in the text. The step of 6 passes over the
    // attribute's name and quote to the number, and the next search goes on from there, so no
    // position is moved twice.
    for (std::size_t at = 0; (at = moved.find("byte=\"", at)) != std::string::npos;) {
        at += 6;
        const std::size_t end = moved.find('"', at);
        moved.replace(at, end - at, std::to_string(std::stoi(moved.substr(at, end - at)) + 1900 - 1024));
    }
    DefinitionFolder folder({{"Hovan.ovl", ShippedDefinition("Hovan.ovl")}, {"SoftKeys.ovl", moved}});
    CSoftButtons& keys = Keys(ProductRoles::HovanModel3());
    // The first row now runs from 1103 + 876 = 1979 to 2021 and fits; the second would end at
    // 2063. Rows that do not fit are left out, while the one that does can still take keys.
    EXPECT_EQ(keys.GetRowCount(), 1);
    keys.EnsureSourceKey(2);
    EXPECT_EQ(keys.GetKey(0, 0), Key::ForSource(2));
}
