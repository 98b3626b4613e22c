#include "DocumentFixture.h"

#include "catalogues/ButtonInfo.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/XML.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/PresetProduct.h"
#include "model/products/ProductClass.h"
#include "model/products/SoftButtons.h"
#include "support/Regex.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// The stored settings node of a product, as a document holds it.
class StoredSettings {
public:
    explicit StoredSettings(const std::string& settings) { document.Parse("<document>" + settings + "</document>"); }
    Util::XMLElement Root() const { return document.GetRoot(); }

private:
    Util::XMLDoc document;
};

// A controller's definition with a few settings in three folders.
const char* const kJultzDefinition = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<product>
  <xinclude href="Common.ovl" once="true"/>
  <node name="Jultz">
    <node name="Setup">
      <item name="Bass management" type="Byte"><address byte="0" bit="0" length="8"/>0</item>
      <item name="Volume limit" type="Byte"><address byte="1" bit="0" length="8"/>1</item>
      <item name="Treble" type="Byte"><address byte="2" bit="0" length="8"/>2</item>
    </node>
    <node name="System">
      <item name="Controller" type="Controller"><address byte="64" bit="0" length="2"/>Controller</item>
    </node>
    <node name="Sources">
      <item name="First" type="Byte"><address byte="3" bit="0" length="8"/>0</item>
      <item name="Second" type="Byte"><address byte="4" bit="0" length="8"/>0</item>
    </node>
  </node>
</product>
)";

int Value(CProduct* product, const char* path)
{
    CItem* item = product->GetRootItem()->Find(path);
    EXPECT_NE(item, nullptr) << path;
    return item ? item->GetValue() : -1;
}

// The controller classes with soft keys and presets, as the model classes are.
class KeysAndPresetsProduct : public CProduct, public CPresetProduct, public CSoftButtons {
public:
    explicit KeysAndPresetsProduct(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CPresetProduct(this), CSoftButtons(this)
    {
    }
    bool HasSoftKeys() const override { return GetRowCount() > 0; }
};

}  // namespace

class SettingsMatchingTest : public DocumentTest {
protected:
    // A data folder of the shipped definition files with some replaced.
    void UseDefinitions(const std::map<std::string, std::string>& files)
    {
        data = Scratch() / "ovl";
        fs::copy(ORVANE_OVL_FOLDER, data);
        for (const auto& [name, text] : files)
            WriteBytes(data / name, text);
        DefinitionFiles::SetDataFolder(data);
    }
    void TearDown() override
    {
        DocumentTest::TearDown();
        SetProductMaker(ProductClass::Hovan, {});
    }

    fs::path data;
};

TEST_F(SettingsMatchingTest, StoredItemsFindTheirItemsByNamePositionOrACloseName)
{
    UseDefinitions({{"Jultz.ovl", kJultzDefinition}});
    CProduct* controller = MakeOfCode("JLT11");
    ASSERT_NE(controller, nullptr);
    StoredSettings stored(R"(<Settings>
  <node name="Jultz" id="0x1">
    <node name="Setup">
      <item name="Bass Mgmt">7</item>
      <item name="Vol">9</item>
    </node>
    <node name="Orvane"><item name="Treble">6</item></node>
    <node name="Sources">
      <item name="TAG one">5</item>
      <item name="Second">3</item>
      <item name="First">4</item>
    </node>
  </node>
  <node name="Jultz"><node name="Setup"><item name="Volume limit">8</item></node></node>
</Settings>)");

    doc->ApplySettings(stored.Root(), {{2, controller}});
    EXPECT_EQ(Value(controller, "Setup\\Bass management"), 0) << "an id naming another product applies nothing";

    doc->ApplySettings(stored.Root(), {{1, controller}});
    const std::pair<const char*, int> expected[] = {
        {"Setup\\Bass management", 7},  // bassm is common to both names
        {"Setup\\Volume limit", 1},     // vol: 3 characters are too few; a node without id is not applied
        {"Setup\\Treble", 6},           // an "Orvane" folder stands for "Setup"
        {"Sources\\First", 3},          // by position, names aside, and a TAG moves nothing
        {"Sources\\Second", 4},
    };
    for (const auto& [path, value] : expected)
        EXPECT_EQ(Value(controller, path), value) << path;
}

// A product takes the stored node its id names, wherever that node stands
// among the nodes of its name.
TEST_F(SettingsMatchingTest, AProductTakesItsOwnNodeAmongTheNodesOfItsName)
{
    UseDefinitions({{"Jultz.ovl", kJultzDefinition}});
    CProduct* controller = MakeOfCode("JLT11");
    ASSERT_NE(controller, nullptr);
    StoredSettings stored(R"(<Settings>
  <node name="Jultz" id="0x1"><node name="Setup"><item name="Treble">1</item></node></node>
  <node name="Jultz" id="0x2"><node name="Setup"><item name="Treble">2</item></node></node>
  <node name="Other" id="0x2"><node name="Setup"><item name="Treble">9</item></node></node>
  <node name="Jultz" id="0x3"><node name="Setup"><item name="Treble">3</item></node></node>
</Settings>)");
    for (const int id : {1, 2, 3}) {
        doc->ApplySettings(stored.Root(), {{id, controller}});
        EXPECT_EQ(Value(controller, "Setup\\Treble"), id) << "id " << id;
    }
}

// A second node for a product that took one, a copy or one whose id was
// changed into the product's, is left out (and named): the first stays.
TEST_F(SettingsMatchingTest, ASecondNodeForAProductLeavesTheFirstsValues)
{
    UseDefinitions({{"Jultz.ovl", kJultzDefinition}});
    CProduct* controller = MakeOfCode("JLT11");
    ASSERT_NE(controller, nullptr);
    StoredSettings stored(R"(<Settings>
  <node name="Jultz" id="0x1"><node name="Setup"><item name="Treble">1</item></node></node>
  <node name="Jultz" id="0x1"><node name="Setup"><item name="Treble">4</item></node></node>
</Settings>)");
    doc->ApplySettings(stored.Root(), {{1, controller}});
    EXPECT_EQ(Value(controller, "Setup\\Treble"), 1);
}

TEST_F(SettingsMatchingTest, LongestCommonSubstringIsTheFirstLongestRun)
{
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"bassmgmt", "bassmanagement"}, "bassm"}, {{"vol", "volumelimit"}, "vol"},
        {{"abcXdef", "defYabc"}, "abc"},          {{"abc", "xyz"}, ""},
        {{"", "abc"}, ""},
    };
    for (const auto& [texts, common] : cases)
        EXPECT_EQ(LongestCommonSubstring(texts.first, texts.second), common) << texts.first << " " << texts.second;
}

TEST_F(SettingsMatchingTest, OldSoftKeyCellsAndUserPresetsAreMadeAgain)
{
    // An older definition named the key cells "Button n".
    std::ifstream in(fs::path(ORVANE_OVL_FOLDER) / "SoftKeys.ovl");
    const std::string keys((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UseDefinitions({{"SoftKeys.ovl", TestSupport::RegexReplace(keys, "\"Key ([0-9])\"", "\"Button $1\"")}});
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    auto* keysOf = dynamic_cast<CSoftButtons*>(controller);
    auto* presets = dynamic_cast<CPresetProduct*>(controller);
    ASSERT_GT(keysOf->GetRowCount(), 1);
    const int mode = presets->GetPresetDspMode(2);

    std::string storedPresets;
    for (int i = 0; i < 20; ++i)
        storedPresets += "<node name=\"P" + std::to_string(i) + "\" />";
    storedPresets += "<node name=\"Mine\"><item name=\"Used\">1</item><item name=\"DSP mode\">" + std::to_string(mode) +
                     "</item></node>";
    const std::string root = controller->GetRootItem()->GetName();
    StoredSettings stored("<Settings><node name=\"" + root + "\" id=\"1\">"
                          "<node name=\"Presets\">" + storedPresets + "</node>"
                          "<node name=\"Buttons\"><node name=\"Row info\"><node name=\"Row 2\">"
                          "<node name=\"Button 3\"><item name=\"Source\">1</item><item name=\"Label\">0002Aux</item></node>"
                          "<node name=\"Button 4\"><item name=\"Source\">1</item><item name=\"Label\">0099</item></node>"
                          "<node name=\"Button 9\"><item name=\"Source\">0</item><item name=\"Command\">3</item></node>"
                          "</node></node></node></node></Settings>");
    ReportCollectorScope reports;
    doc->ApplySettings(stored.Root(), {{1, controller}});

    EXPECT_EQ(keysOf->GetKey(1, 3), CSoftButtons::Key::ForSource(2)) << "row 2 is row 1 from 0; the cell is its number";
    EXPECT_EQ(presets->GetPresetDspMode(20), mode) << "the user preset is made before the values are matched";
    EXPECT_EQ(reports.Warnings(), (std::vector<std::string>{
                                      "The soft key \"Button 4\" of \"Row 2\" is out of range and is left out.",
                                      "The soft key \"Button 9\" of \"Row 2\" is out of range and is left out."}));
}

// Preset folders are named by their "Label" item and written under their
// own empty node names: a save and an open give every preset's values back.
TEST_F(SettingsMatchingTest, FoldersNamedByAnItemComeBackFromTheFileByPosition)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    const std::tuple<int, const char*, int> changes[] = {
        {0, "2+2+2", 1}, {7, "Centre depth", 2}, {12, "Lip sync", 3}, {19, "EBA", 1}};
    const auto preset = [](int index) {
        return dynamic_cast<CPresetProduct*>(SystemProducts().front())->GetPreset(index);
    };
    for (const auto& [index, name, value] : changes) {
        ASSERT_NE(preset(index)->Find(name), nullptr) << name;
        preset(index)->Find(name)->SetValue(value);
    }
    const fs::path path = Save("presets.ovl");

    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    for (const auto& [index, name, value] : changes)
        EXPECT_EQ(preset(index)->Find(name)->GetValue(), value) << index << " " << name;
    EXPECT_EQ(preset(7)->GetName(), "Mono") << "still named by its label";
}

// A command in the very small font takes a byte more than one in the normal
// font: changing a key moves every later key of its row. Saved and opened,
// each key comes back as it was.
TEST_F(SettingsMatchingTest, SoftKeysOfEveryLengthComeBackFromTheFileAsTheyWere)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    auto* keys = dynamic_cast<CSoftButtons*>(controller);
    ASSERT_GT(keys->GetRowCount(), 1);
    const CButtonInfo* normal = nullptr;
    const CButtonInfo* small = nullptr;
    for (const CButtonInfo& function : SoftKeyFunctions()) {
        if (function.GetSource() != CSoftButtons::kNoSource || function.GetPartner())
            continue;
        const CButtonInfo*& wanted = function.GetFont() == ButtonFont::Normal ? normal : small;
        if (!wanted)
            wanted = &function;
    }
    ASSERT_TRUE(normal && small);
    using Key = CSoftButtons::Key;
    const Key n = Key::ForCommand(normal->GetKeyCode());
    const Key v = Key::ForCommand(small->GetKeyCode());
    for (const auto& [row, cell, key] : {std::tuple{0, 0, v}, {0, 1, n}, {0, 2, v}, {0, 3, n}, {0, 4, v},
                                         {1, 1, v}, {1, 3, n}, {0, 0, n}, {0, 2, n}, {1, 0, v}})
        keys->AssignKey(row, cell, key);
    std::vector<Key> saved;
    for (int row = 0; row < 2; ++row)
        for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
            saved.push_back(keys->GetKey(row, cell));
    ASSERT_EQ(saved[0], n);
    const fs::path path = Save("keys.ovl");

    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    auto* opened = dynamic_cast<CSoftButtons*>(SystemProducts().front());
    ASSERT_NE(opened, nullptr);
    for (int row = 0; row < 2; ++row)
        for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
            EXPECT_EQ(opened->GetKey(row, cell), saved[static_cast<std::size_t>(row * 5 + cell)]) << row << "." << cell;
}

// A soft-key cell is read as one key from its Source, Label and Command: an
// item of the cell's node that the cell does not hold, and a second value for
// one it holds, are named as left out.
TEST_F(SettingsMatchingTest, AnItemASoftKeyCellDoesNotHoldOrGetsTwiceIsNamedAsLeftOut)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    ASSERT_NE(CProduct::Create(ProductRoles::Hovan(), false, true), nullptr);
    const fs::path path = Save("keys.ovl");
    const std::string saved = ReadBytes(path);
    const struct {
        const char* item;
        const char* told;
    } cases[] = {
        {"Colour", "no such setting; \"7\" left out"},
        {"Source", "set twice; the second value \"7\" left out"},
        {"Command", "set twice; the second value \"7\" left out"},
        {"Very small font", "set twice; the second value \"7\" left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::string text = saved;
        const std::size_t cell = text.find("<node name=\"Key 1\">");
        ASSERT_NE(cell, std::string::npos) << text;
        ASSERT_NE(text.find("<item name=\"" + std::string(c.item) + "\"", cell) < text.find("</node>", cell),
                  std::string(c.item) == "Colour")
            << "the cell as saved holds the item once";
        text.insert(text.find("</node>", cell), "<item name=\"" + std::string(c.item) + "\">7</item>");
        WriteBytes(path, text);

        ReportCollectorScope collected;
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        std::vector<std::string> told;
        for (const ReportCollector::Entry& entry : collected.entries)
            told.push_back(entry.text);
        const std::string where = "Key 1\\" + std::string(c.item) + "\" of the";
        const bool named = std::any_of(told.begin(), told.end(), [&](const std::string& line) {
            return line.find(where) != std::string::npos && line.find(c.told) != std::string::npos;
        });
        EXPECT_TRUE(named) << ::testing::PrintToString(told);
    }
}

// A soft-key cell's "Source" is a flag and its "Command" a byte: a number
// past either is told as outside what it can hold, and one at the edge is not.
TEST_F(SettingsMatchingTest, ASoftKeyCellsNumberPastWhatItCanHoldIsTold)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    ASSERT_NE(CProduct::Create(ProductRoles::Hovan(), false, true), nullptr);
    const fs::path path = Save("keys.ovl");
    const std::string saved = ReadBytes(path);
    const struct {
        const char* item;
        const char* value;
        bool past;
    } cases[] = {
        {"Source", "2", true},       {"Source", "-1", true},   {"Source", "2147483647", true},
        {"Source", "0", false},      {"Source", "1", false},   {"Command", "256", true},
        {"Command", "-1", true},     {"Command", "0", false},  {"Command", "255", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + "=" + c.value);
        std::string text = saved;
        const std::size_t cell = text.find("<node name=\"Key 1\">");
        ASSERT_NE(cell, std::string::npos) << text;
        const std::string opening = "<item name=\"" + std::string(c.item) + "\">";
        const std::size_t item = text.find(opening, cell);
        ASSERT_LT(item, text.find("</node>", cell)) << "the cell as saved holds the item";
        const std::size_t value = item + opening.size();
        text.replace(value, text.find("</item>", value) - value, c.value);
        WriteBytes(path, text);

        ReportCollectorScope collected;
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        std::vector<std::string> texts;
        for (const ReportCollector::Entry& entry : collected.entries)
            texts.push_back(entry.text);
        const std::string where = "<item name=\"" + std::string(c.item) + "\"> at line";
        const std::string what = "\"" + std::string(c.value) + "\" is outside what it can hold; left out";
        const bool named = std::any_of(texts.begin(), texts.end(), [&](const std::string& line) {
            return line.find(where) != std::string::npos && line.find(what) != std::string::npos;
        });
        EXPECT_EQ(named, c.past) << ::testing::PrintToString(texts);
    }
}

// A key's record is 2 bytes for a source, 7 for a very small caption and 6
// otherwise, so the keys after it move with it: a save and an open give every
// key back in its cell, with its caption, font and place on the key, whether
// the keys were assigned or came with an image (a fetch) the items had not
// followed yet; the soft-keys pages are given the keys the file holds.
TEST_F(SettingsMatchingTest, EveryKindOfSoftKeyComesBackFromTheFileAssignedOrFetched)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    using Key = CSoftButtons::Key;
    const std::array<std::array<Key, CSoftButtons::kCellsPerRow>, 2> stored = {{
        // "- Bri" and "ght +" in the very small font, source 9 (a tab in the label), "Zone2"
        {Key::ForCommand(19), Key::ForCommand(18), Key::ForSource(9), Key{}, Key::ForCommand(56)},
        // source 8, "Source" (six letters: very small), source 0 (a zero label byte), "DSP"
        {Key::ForSource(8), Key::ForCommand(34), Key{}, Key::ForSource(0), Key::ForCommand(93)},
    }};
    const auto keysOf = [] { return dynamic_cast<CSoftButtons*>(SystemProducts().front()); };
    const auto describe = [&] {
        std::vector<std::string> cells;
        CSoftButtons& keys = *keysOf();
        for (int row = 0; row < static_cast<int>(stored.size()); ++row)
            for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell) {
                const Key key = keys.GetKey(row, cell);
                std::string text = std::to_string(key.source) + "/" + std::to_string(key.command) + " \"" +
                                   keys.GetKeyText(row, cell).c_str() + "\"";
                for (const char* name : {"Very small font", "Justification offset"})
                    text += " " + std::to_string(keys.GetCellItem(row, cell, name)->GetValue());
                cells.push_back(text);
            }
        return cells;
    };

    for (const bool fetched : {false, true}) {
        SCOPED_TRACE(fetched ? "fetched" : "assigned");
        ASSERT_TRUE(doc->OnNewDocument());
        CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
        ASSERT_NE(controller, nullptr);
        ASSERT_GE(keysOf()->GetRowCount(), static_cast<int>(stored.size()));
        for (int row = 0; row < static_cast<int>(stored.size()); ++row)
            for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
                keysOf()->AssignKey(row, cell, stored[row][cell]);
        const std::vector<std::string> expected = describe();
        if (fetched) {
            // The same image again after keys of other lengths moved the items.
            const Util::Buffer image = controller->GetImage();
            for (int row = 0; row < static_cast<int>(stored.size()); ++row)
                for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
                    keysOf()->AssignKey(row, cell, stored[1 - row][CSoftButtons::kCellsPerRow - 1 - cell]);
            controller->GetImage() = image;
            controller->GetRootItem()->VisitWith([](CItem* item) { return item->ReadFromImage(), true; });
        }
        const fs::path path = Save("keys.ovl");

        // The soft-keys pages load the keys once the file has given them.
        std::vector<std::string> shown;
        docShell.onReloadSoftKeyPages = [&] {
            if (!SystemProducts().empty() && keysOf())
                shown = describe();
        };
        ReportCollectorScope reports;
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        docShell.onReloadSoftKeyPages = nullptr;
        EXPECT_EQ(describe(), expected);
        EXPECT_EQ(shown, expected) << "the pages showed other keys than the file's";
        EXPECT_EQ(reports.Warnings(), std::vector<std::string>());
    }
}

// A source key's label is its source's number, a byte no text of the file
// can carry as it is (a control character; nothing at all for source 0): the
// file keeps it in decimal, and the label alone gives the key back. Files of
// earlier versions, which hold the byte itself, still read.
TEST_F(SettingsMatchingTest, ASourceKeysLabelIsWrittenInDecimalAndGivesTheKeyBack)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    using Key = CSoftButtons::Key;
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    auto* keys = dynamic_cast<CSoftButtons*>(controller);
    ASSERT_GE(keys->GetRowCount(), 3);
    for (int source = 0; source < CSoftButtons::kSourceCount; ++source)
        keys->AssignKey(source / CSoftButtons::kCellsPerRow, source % CSoftButtons::kCellsPerRow,
                        Key::ForSource(source));
    const std::string written = ReadBytes(Save("keys.ovl"));
    for (char ch : written)
        ASSERT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n' || ch == '\r')
            << "control character " << int(ch) << " in the file";
    // Only the labels say which source each key selects.
    const std::string labelsOnly =
        TestSupport::RegexReplace(written, "<item name=\"Command\">[^<]*</item>", "");
    ASSERT_NE(labelsOnly, written);
    const auto keysRead = [&](const std::string& text, const char* name) {
        const fs::path path = Scratch() / name;
        WriteBytes(path, text);
        ReportCollectorScope reports;
        EXPECT_TRUE(doc->OnOpenDocument(path.string()));
        auto* opened = dynamic_cast<CSoftButtons*>(SystemProducts().front());
        std::vector<int> sources;
        for (int source = 0; opened && source < CSoftButtons::kSourceCount; ++source)
            sources.push_back(opened->GetKey(source / CSoftButtons::kCellsPerRow, source % CSoftButtons::kCellsPerRow)
                                  .source);
        return sources;
    };
    std::vector<int> every(CSoftButtons::kSourceCount);
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(keysRead(labelsOnly, "labels.ovl"), every);

    // As an earlier version wrote them: the byte itself, lost for source 0
    // and for the white space of 9 to 11 (tab, line feed, vertical tab).
    std::string earlier = labelsOnly;
    std::vector<int> kept;
    for (int source = CSoftButtons::kSourceCount - 1; source >= 0; --source) {
        const std::string decimal = "<item name=\"Label\">" + std::to_string(source) + "</item>";
        const std::size_t at = earlier.find(decimal);
        ASSERT_NE(at, std::string::npos) << source;
        earlier.replace(at, decimal.size(),
                        "<item name=\"Label\">" + (source ? std::string(1, char(source)) : "") + "</item>");
    }
    for (int source = 0; source < CSoftButtons::kSourceCount; ++source)
        kept.push_back(source == 0 || source >= 9 ? CSoftButtons::kNoSource : source);
    EXPECT_EQ(keysRead(earlier, "earlier.ovl"), kept);
}

// A soft key whose source or command is not a number, or whose command this
// version does not know, is named as left out, not read as an empty key; the
// keys beside it come back.
TEST_F(SettingsMatchingTest, ASoftKeyTheFileDoesNotSayAsWrittenIsNamed)
{
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    using Key = CSoftButtons::Key;
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    auto* keys = dynamic_cast<CSoftButtons*>(controller);
    ASSERT_GE(keys->GetRowCount(), 1);
    const Key stored[] = {Key::ForSource(8), Key::ForCommand(34), Key::ForCommand(93)};
    for (int cell = 0; cell < 3; ++cell)
        keys->AssignKey(0, cell, stored[cell]);
    int unknown = 0;
    while (!Key::ForCommand(static_cast<unsigned>(unknown)).IsEmpty())
        ++unknown;
    const std::string written = ReadBytes(Save("keys.ovl"));
    struct Damage {
        const char* pattern;
        std::string replacement;
        int cell;
        const char* told;
    };
    const Damage damages[] = {
        {"(<item name=\"Source\">\\s*)1\\b", "$1x", 0, "names its source by no number"},
        {"<item name=\"Command\">34</item>", "<item name=\"Command\">3x4</item>", 1,
         "holds a command that is no number"},
        {"<item name=\"Command\">93</item>", "<item name=\"Command\">" + std::to_string(unknown) + "</item>", 2,
         "holds a command this version does not know"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.told);
        const std::string text = TestSupport::RegexReplace(written, damage.pattern, damage.replacement);
        ASSERT_NE(text, written);
        const fs::path path = Scratch() / "damaged-keys.ovl";
        WriteBytes(path, text);
        ReportCollectorScope reports;
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        const std::vector<std::string> warnings = reports.Warnings();
        ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(damage.told), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].rfind("The soft key \"", 0), 0u) << warnings[0];
        auto* opened = dynamic_cast<CSoftButtons*>(SystemProducts().front());
        ASSERT_NE(opened, nullptr);
        for (int cell = 0; cell < 3; ++cell) {
            if (cell != damage.cell) {
                EXPECT_EQ(opened->GetKey(0, cell), stored[cell]) << cell;
            }
        }
    }
}

TEST_F(SettingsMatchingTest, GivingUpAKeyClearsItsInputsForEveryKindTheModelKeeps)
{
    // Inputs that can be undefined, so that a cleared input shows.
    std::ifstream in(fs::path(ORVANE_OVL_FOLDER) / "Jultz.ovl");
    std::string jultz((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    jultz = TestSupport::RegexReplace(jultz, "type=\"(Audio|Video) input\"", "type=\"Input number\"");
    jultz = TestSupport::RegexReplace(jultz, "audio=\"[^\"]*\"", "audio=\"2\"");
    jultz = TestSupport::RegexReplace(jultz, "<product>",
                                      "<product><type name=\"Input number\" display=\"int\" min=\"0\" max=\"15\" "
                                      "undefined=\"15\" undefinedname=\"None\"/>");
    UseDefinitions({{"Jultz.ovl", jultz}});
    CProduct* controller = MakeOfCode("JLT11");
    ASSERT_NE(controller, nullptr);
    const std::vector<std::uint32_t> kinds = controller->SourceInputKinds();
    ASSERT_EQ(kinds.size(), 1u);
    CIntegerItem* input = controller->GetInputLabel(1, kinds.front());
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->GetIntegerType(), nullptr);
    EXPECT_TRUE(input->GetIntegerType()->HasUndefinedValue());
    input->SetValue(2);

    doc->ApplyPexilKey(kNoSourceKey);
    EXPECT_EQ(input->GetValue(), 2) << "no key, nothing to clear";
    doc->ApplyPexilKey(2);
    EXPECT_EQ(input->GetValue(), 2) << "another key's input stays";
    doc->ApplyPexilKey(1);
    EXPECT_EQ(input->GetValue(), 15);
}

TEST_F(SettingsMatchingTest, RoomProfilesGoToEveryShownPresetWhenTheUserAgrees)
{
    // The profiles as a controller offers them: an enumeration of fixed choices.
    std::ifstream in(fs::path(ORVANE_OVL_FOLDER) / "Presets.ovl");
    std::string shared((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    shared = TestSupport::RegexReplace(shared, "name=\"RC profile\" type=\"Room profile\"",
                                       "name=\"RC profile\" type=\"Profile\"");
    shared = TestSupport::RegexReplace(shared, "<product>",
                                       "<product><type name=\"Profile\" display=\"enum\">"
                                       "<choice name=\"Off\" value=\"0\"/><choice name=\"Lounge\" value=\"1\"/>"
                                       "<choice name=\"Night\" value=\"7\"/></type>");
    UseDefinitions({{"Presets.ovl", shared}});
    SetProductMaker(ProductClass::Hovan, [](const CProductType* type) { return new KeysAndPresetsProduct(type); });
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, true);
    ASSERT_NE(controller, nullptr);
    auto* presets = dynamic_cast<CPresetProduct*>(controller);
    ASSERT_GT(presets->GetPresetCount(), 0);
    CItem* profile = presets->GetPreset(0)->Find("RC profile");
    ASSERT_NE(profile, nullptr);
    const auto* type = dynamic_cast<const CEnumItemType*>(profile->GetType());
    ASSERT_NE(type, nullptr);
    ASSERT_GT(type->GetChoiceCount(), 1);
    profile->SetValue(type->GetValue(0));

    docPrompt.Expect("Apply Room Profiles", WinUtil::IDNO);
    doc->ApplyRoomProfiles();
    EXPECT_EQ(profile->GetValue(), type->GetValue(0));
    docPrompt.Expect("Apply Room Profiles", WinUtil::IDYES);
    doc->ApplyRoomProfiles();
    EXPECT_EQ(profile->GetValue(), type->GetValue(type->GetChoiceCount() - 1));
}
