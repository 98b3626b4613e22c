/*
 * Checks enumeration and two-choice items from XML specification through storage, validation and
 * display. The fixture loads one set of types and items, and the tests then change items by text,
 * value or index and compare the shown text with the raw number and the byte image. Dynamic types
 * get their choices from a resolver that a test installs for its own duration, so it must be set
 * before the call that needs it and cleared afterwards. Some tests load further XML on top of the
 * fixture's.
 */
#include "ItemKindsFixture.h"

#include "foundation/XHTML.h"
#include "model/items/EnumItem.h"
#include "model/items/EnumItemType.h"

namespace {

class EnumItemTest : public ItemKindsTest {
protected:
    void SetUp() override
    {
        ItemKindsTest::SetUp();
        // The values of Mode have a gap: 3 and 4 are no choices although the three-bit field can
        // hold them, and many tests use 3 for that reason. Flag and Flipped share byte 4, in bits
        // 0-1 and 2-3. Computed has no address, since its value comes from comparing Mode with
        // High.
        Load(R"(<d>
            <type name="Mode" display="enum">
                <choice name="Off" value="0"/><choice name="Low" value="1"/>
                <choice name="High" value="2"/><choice name="Turbo" value="5"/>
            </type>
            <type name="Single" display="enum"><choice name="Only" value="3"/></type>
            <type name="Empty" display="enum"/>
            <type name="Region" display="enum" dynamic="true"/>
            <type name="Flipped" display="bool" reversed="true"><choice name="Off" value="0"/><choice name="On" value="1"/></type>
            <item name="Mode" type="Mode"><address byte="0" bit="0" length="3"/>High</item>
            <item name="Forced" type="Mode" forcevalidmax="true"><address byte="1" bit="0" length="3"/></item>
            <item name="Auto" type="Mode"><address byte="2" bit="0"/></item>
            <item name="Region" type="Region"><address byte="3" bit="0" length="3"/>7</item>
            <item name="Flag" type="bool"><address byte="4" bit="0" length="2"/>Yes</item>
            <item name="Flipped" type="Flipped"><address byte="4" bit="2" length="2"/></item>
            <item name="Computed" type="bool" internal="true"><value item="Mode" value="High"/></item>
            <item name="Single" type="Single"><address byte="5" bit="0" length="2"/></item>
            <item name="Empty" type="Empty" internal="true"/>
        </d>)");
    }
};

TEST_F(EnumItemTest, InitialTextAndTextForms)
{
    CItem& mode = At("Mode");
    EXPECT_EQ(mode.GetText(), "High");
    EXPECT_EQ(mode.GetValue(), 2);
    EXPECT_EQ(mode.GetRawText(), "2 [0x2]");
    EXPECT_EQ(image[0], 2);
    EXPECT_EQ(At("Forced").GetText(), "Off");
}

TEST_F(EnumItemTest, AnAddressWithoutLengthTakesTheBitsTheChoicesNeed)
{
    // The largest choice value is 5, binary 101, so three bits are taken.
    EXPECT_EQ(At("Auto").GetBitCount(), 3);
}

TEST_F(EnumItemTest, ChoicesWiderThanTheFieldsAreReported)
{
    // Two bits hold at most 3, less than Turbo's 5. The load throws, and the detailed text goes to
    // the captured reports.
    EXPECT_THROW(Load(R"(<d><item name="Narrow" type="Mode"><address byte="8" bit="0" length="2"/></item></d>)"),
                 Util::Exception);
    EXPECT_NE(Reported().find("Enumeration range of type Mode exceeds available bits for address (2) for "
                              "Products\\Narrow"),
              std::string::npos);
}

TEST_F(EnumItemTest, SettingText)
{
    struct Case {
        const char* text;
        int32_t stored;
        const char* shown;
    };
    // A number is stored whether or not it is a choice value; a value outside
    // the choices shows as the first choice.
    const Case cases[] = {{"Turbo", 5, "Turbo"}, {"1", 1, "Low"}, {"3", 3, "Off"}, {"nonsense", 3, "Off"}};
    // The rows build on each other: nonsense is not stored, so the 3 from the row before it
    // remains.
    CItem& mode = At("Mode");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mode.SetText(c.text);
        EXPECT_EQ(image[0], c.stored);
        EXPECT_EQ(mode.GetText(), c.shown);
    }
}

TEST_F(EnumItemTest, TextCheckListsTheChoices)
{
    const CItemType* type = At("Mode").GetType();
    EXPECT_TRUE(type->IsValidText("Low", nullptr));
    EXPECT_TRUE(type->IsValidText("5", nullptr));
    Util::String error;
    // The text check is stricter than SetText, which stores a 3 even though no choice has that
    // value.
    EXPECT_FALSE(type->IsValidText("3", &error));
    EXPECT_EQ(error, "The string \"3\" does not match any of the allowed values:\n   Off [0]\n   Low [1]\n"
                     "   High [2]\n   Turbo [5]");
}

TEST_F(EnumItemTest, ReadingAValueOutsideTheChoices)
{
    image[0] = 7;
    // An ordinary type answers false and mends the image as well as the item: the 7 becomes 0, the
    // value of the first choice.
    EXPECT_FALSE(At("Mode").ReadFromImage());
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(At("Mode").GetText(), "Off");

    // A dynamic type keeps what it reads.
    image[3] = 7;
    EXPECT_TRUE(At("Region").ReadFromImage());
    EXPECT_EQ(At("Region").GetRawText(), "7 [0x7]");
    EXPECT_EQ(At("Region").GetValue(), 0);
}

// Gives the dynamic type "Region" the choices the system would offer now.
class RegionChoices : public IDynamicTypeResolver {
public:
    // Changes the choices of the type it is given and returns that same type, so the new choices
    // outlast the call.
    CItemType* Resolve(CItemType& type, CItem*) override
    {
        CEnumItemType* regions = type.AsEnumType();
        const CEnumItemType::Choices now{{"North", 4}, {"South", 6}};
        regions->SetChoices(&now);
        return regions;
    }
};

TEST_F(EnumItemTest, ADynamicTypeTakesAStoredNameByTheChoicesOfTheMomentAndANumberAsItIs)
{
    RegionChoices rule;
    SetDynamicTypeResolver(&rule);
    CItem& region = At("Region");
    // The spaces around the name are ignored, and South is stored as its value 6. The later 3 is
    // taken although the choices are 4 and 6, while an unknown name is refused and leaves that 3
    // in place.
    EXPECT_EQ(region.SetInitialText(" South "), CItem::InitialText::Taken);
    EXPECT_EQ(region.GetRawText(), "6 [0x6]");
    EXPECT_EQ(region.SetInitialText("3"), CItem::InitialText::Taken);
    EXPECT_EQ(region.GetRawText(), "3 [0x3]");
    EXPECT_EQ(region.SetInitialText("West"), CItem::InitialText::Refused);
    EXPECT_EQ(region.GetRawText(), "3 [0x3]");
    // The resolver is a local object, so its pointer has to be withdrawn before the test returns.
    SetDynamicTypeResolver(nullptr);
}

// Resolves "Region" to the registered "Single", as a variant rule picks a type.
class RegionIsSingle : public IDynamicTypeResolver {
public:
    CItemType* Resolve(CItemType&, CItem*) override { return CItemType::Find("Single"); }
};

TEST_F(EnumItemTest, AnItemOfADynamicTypeStartsAtTheFirstChoiceOfTheTypeItResolvesTo)
{
    RegionIsSingle rule;
    // The resolver must be in place before the load, because the starting value is chosen while
    // the item is built. Region has no choices of its own here; the 3 comes from Single.
    SetDynamicTypeResolver(&rule);
    Load(R"(<d><item name="New region" type="Region"><address byte="6" bit="0" length="2"/></item></d>)");
    EXPECT_EQ(At("New region").GetRawText(), "3 [0x3]");
    EXPECT_EQ(image[6], 3);
    SetDynamicTypeResolver(nullptr);
}

TEST_F(EnumItemTest, ValidationWithForceValid)
{
    CItem& forced = At("Forced");
    // The nearest choices to 3 are 2 and 5, but closeness plays no part: forcevalidmax selects the
    // largest choice, 5.
    forced.SetValue(3);  // force-valid is on outside loading: validated at once
    EXPECT_EQ(forced.GetRawText(), "5 [0x5]");
    {
        // While this guard lives, SetValue stores a 3 without mending it. Validate is called after
        // the block has ended and then picks the first choice, 0.
        CItem::CPushForceValid off;
        At("Mode").SetValue(3);
        EXPECT_EQ(At("Mode").GetRawText(), "3 [0x3]");
    }
    At("Mode").Validate();
    EXPECT_EQ(At("Mode").GetRawText(), "0 [0x0]");
}

TEST_F(EnumItemTest, ValidationKeepsOrMendsADynamicItemByTheChoicesItsTypeResolvesTo)
{
    RegionChoices choices;
    RegionIsSingle variant;
    Load(R"(<d><item name="Top region" type="Region" forcevalidmax="true"><address byte="6" bit="0" length="3"/></item></d>)");
    const struct {
        IDynamicTypeResolver* rule;
        const char* item;
        int32_t value;
        const char* validated;
    } cases[] = {
        {&choices, "Region", 6, "6 [0x6]"},      // a choice of the moment stays
        {&choices, "Region", 5, "4 [0x4]"},      // any other value becomes the first choice
        {&choices, "Top region", 5, "6 [0x6]"},  // or the last, for an item that takes the largest
        {&variant, "Region", 5, "3 [0x3]"},      // the choices of the type a variant rule picks
    };
    for (const auto& c : cases) {
        SetDynamicTypeResolver(c.rule);
        CItem& item = At(c.item);
        {
            // Keeps SetValue from validating at once, so that the invalid number is still there
            // when Validate runs below. The last row also shows that the returned type decides:
            // Region was given North and South in earlier rows, yet the result is 3 from Single.
            CItem::CPushForceValid off;
            item.SetValue(c.value);
        }
        item.Validate();
        EXPECT_EQ(item.GetRawText(), c.validated) << c.item << " " << c.value;
    }
    SetDynamicTypeResolver(nullptr);
}

TEST_F(EnumItemTest, ChoiceCountDecidesVisibleAndWritable)
{
    // With several choices an item is visible and writable, with one it is shown but cannot be
    // changed, and with none it is hidden.
    EXPECT_TRUE(At("Mode").IsVisible());
    EXPECT_TRUE(At("Mode").IsWritable());
    EXPECT_TRUE(At("Single").IsVisible());
    EXPECT_FALSE(At("Single").IsWritable());
    EXPECT_FALSE(At("Empty").IsVisible());
}

TEST_F(EnumItemTest, ChoiceOperations)
{
    auto* mode = At("Mode").AsEnum();
    mode->SelectHighestChoice();
    EXPECT_EQ(mode->GetText(), "Turbo");
    // The index is the position in the choice list, not the stored value: Turbo is at index 3 and
    // has the value 5.
    EXPECT_EQ(mode->GetChoiceIndex(), 3);
    mode->SetByIndex(1);
    EXPECT_EQ(mode->GetText(), "Low");
    // Just the low byte counts: 0x102 is cut to 0x02, which is High.
    mode->SetByteValue(0x102);
    EXPECT_EQ(mode->GetText(), "High");
    mode->SetRevertText("Turbo");
    EXPECT_TRUE(mode->IsModified());
    EXPECT_EQ(mode->GetRevertText(), "Turbo");
    EXPECT_EQ(mode->GetText(), "High") << "the revert text leaves the value as it is";
    mode->Revert();
    EXPECT_EQ(mode->GetText(), "Turbo");
}

TEST_F(EnumItemTest, TwoChoiceItems)
{
    CItem& flag = At("Flag");
    EXPECT_EQ(flag.GetText(), "Yes");
    flag.SetText("3");  // only a stored 1 reads as true
    EXPECT_EQ(flag.GetValue(), 0);
    EXPECT_EQ(flag.GetText(), "No");

    // Computed is never set here. It reads Yes while Mode is High and turns to No as soon as Mode
    // changes.
    EXPECT_EQ(At("Computed").GetText(), "Yes");
    At("Mode").SetText("Low");
    EXPECT_EQ(At("Computed").GetText(), "No");
    EXPECT_TRUE(At("Computed").CheckReferences());
}

TEST_F(EnumItemTest, TwoChoiceIcons)
{
    At("Flag").SetText("No");
    At("Flipped").SetText("Off");
    // The reversed attribute swaps the icons: Flag at No and Flipped at On share 0x1A3, while
    // Flipped at Off gets 0x1A2.
    EXPECT_EQ(At("Flag").GetImageIndex(), 0x1A3);
    EXPECT_EQ(At("Flipped").GetImageIndex(), 0x1A2);
    At("Flipped").SetText("On");
    EXPECT_EQ(At("Flipped").GetImageIndex(), 0x1A3);
}

TEST_F(EnumItemTest, DocumentFormIsTheValueWithTheChoiceAsAComment)
{
    struct Case {
        const char* item;
        const char* text;
        const char* comment;
    };
    // a computed two-choice item writes its condition's result
    const Case cases[] = {{"Mode", "    2\r\n", "<!-- High -->"}, {"Computed", "    1\r\n", "<!-- Yes -->"}};
    for (const Case& c : cases) {
        ItemTest::MemoryStream stream(Util::Stream::FORMAT_XML);
        {
            // The block ends the element before the stream's text is examined.
            Util::XHTML::Element element(stream.GetWriter(), "item");
            At(c.item).AddToReport(stream.GetWriter());
        }
        EXPECT_NE(stream.Text().find(c.text), std::string::npos) << stream.Text();
        EXPECT_NE(stream.Text().find(c.comment), std::string::npos) << stream.Text();
    }
}

TEST_F(EnumItemTest, EditorsAndEquality)
{
    const CItemType* mode = At("Mode").GetType();
    const ItemEditorDescription combo = mode->DescribeEditor(false);
    EXPECT_EQ(combo.kind, ItemEditorKind::Combo);
    // Stops the test if the size is wrong, as the next check indexes the fourth choice.
    ASSERT_EQ(combo.choices.size(), 4u);
    EXPECT_EQ(combo.choices[3], (std::pair<Util::String, int32_t>("Turbo", 5)));
    EXPECT_EQ(At("Flag").GetType()->DescribeEditor(true).kind, ItemEditorKind::CheckBox);
    EXPECT_EQ(At("Flag").GetType()->DescribeEditor(false).kind, ItemEditorKind::Combo);

    std::unique_ptr<CItemType> copy(mode->Clone());
    EXPECT_TRUE(copy->IsEqual(*mode));
    // The clone gets a name of its own and still compares equal, so IsEqual does not take names
    // into account.
    EXPECT_NE(copy->GetName(), mode->GetName());
    EXPECT_FALSE(At("Single").GetType()->IsEqual(*mode));
}

TEST_F(EnumItemTest, SpecificationsOfChoiceTypes)
{
    struct Case {
        const char* xml;
        bool registered;
        const char* report;
    };
    // An enum refuses a repeated value or name, but a choice called "DAB tuner card" may repeat a
    // value. A bool type accepts both repeats. A refused type is reported and left out of the
    // registry; the load itself does not throw.
    const Case cases[] = {
        {R"(<type name="T" display="enum"><choice name="A" value="1"/><choice name="B" value="1"/></type>)", false,
         "Duplicate value 1 in choice \"B\" on type \"T\"."},
        {R"(<type name="T" display="enum"><choice name="A" value="1"/><choice name="DAB tuner card" value="1"/></type>)",
         true, ""},
        {R"(<type name="T" display="enum"><choice name="A" value="1"/><choice name="A" value="2"/></type>)", false,
         "Duplicate name \"A\" on type \"T\"."},
        {R"(<type name="T" display="enum"><choice name="A" value="x"/></type>)", false,
         "Illegal value attribute \"x\" on type \"T\"."},
        {R"(<type name="T" display="bool"><choice name="A" value="1"/><choice name="A" value="1"/></type>)", true, ""},
        {R"(<type name="T" display="list"><choice name="A" value="1"/></type>)", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Drops the reports of earlier rows, so a match can come from this row alone.
        capture.texts.clear();
        Load((std::string("<d>") + c.xml + "</d>").c_str());
        EXPECT_EQ(CItemType::Find("T") != nullptr, c.registered);
        EXPECT_NE(Reported().find(c.report), std::string::npos);
        // Each row defines a type called T, so the registry is emptied between rows. The built-in
        // types go with it and have to be registered again.
        CItemType::ClearRegistry();
        CItemType::RegisterBuiltInTypes();
    }
}

}  // namespace
