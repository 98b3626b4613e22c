/*
 * Checks how text items of three kinds store, read back, validate and describe their text: plain
 * strings at eight bits a character, packed strings at six, and strings limited to a set of
 * allowed characters. The fixture loads one item of each kind into separate bytes of a shared
 * image. Tests then either set text and inspect the bytes, or write bytes and have the item read
 * them. The later tests load further definitions of their own, to see the tooltip and the check
 * that a field is wide enough for its maximum length.
 */
#include "ItemKindsFixture.h"

#include "model/items/StringItem.h"

namespace {

class TextItemTest : public ItemKindsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since Load and the image come from it.
        ItemKindsTest::SetUp();
        // Each field is just as wide as its text: 4 × 8 = 32 bits for Plain and Restricted, 3 × 6
        // = 18 for Packed. Restricted has no maxlength of its own and takes the 4 from its type.
        Load(R"(<d>
            <type name="Sane" display="saneascii" maxlength="4"/>
            <item name="Plain" type="string" maxlength="4"><address byte="0" bit="0" length="32"/></item>
            <item name="Packed" type="zarscii" maxlength="3"><address byte="8" bit="0" length="18"/></item>
            <item name="Restricted" type="Sane"><address byte="16" bit="0" length="32"/></item>
        </d>)");
    }

    // Widens the bytes to int so that they compare directly with the expected literals. The range
    // must lie inside the image, as nothing checks it here.
    std::vector<int> Bytes(int from, int count) const
    {
        return std::vector<int>(image.begin() + from, image.begin() + from + count);
    }
};

TEST_F(TextItemTest, TextFormsAndStoredBytes)
{
    struct Case {
        const char* item;
        const char* set;
        const char* text;
        const char* raw;
        int offset;
        std::vector<int> bytes;
    };
    // The rows run in order on one image, so the empty Plain text has to overwrite the ABCD left
    // by the row before it with blanks. Raw text of a plain item shows the characters without the
    // padding, while that of a packed item lists all three indexes.
    const Case cases[] = {
        {"Plain", "AB", "AB", "0x4142", 0, {0x41, 0x42, 0x20, 0x20}},
        {"Plain", "ABCDEF", "ABCD", "0x41424344", 0, {0x41, 0x42, 0x43, 0x44}},
        {"Plain", "", "", "", 0, {0x20, 0x20, 0x20, 0x20}},
        // indexes 1, 28, 0 in value bits 0-5, 6-11, 12-17
        {"Packed", "A1", "A1", "{1,28,0}", 8, {0x01, 0x07, 0x00}},
        {"Packed", "A", "A", "{1,0,0}", 8, {0x01, 0x00, 0x00}},
        {"Packed", "z.-", "z.-", "{63,37,27}", 8, {0x7F, 0xB9, 0x01}},
        {"Restricted", "Ab", "Ab", "0x4162", 16, {0x41, 0x62, 0x20, 0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.set);
        CItem& item = At(c.item);
        item.SetText(c.set);
        EXPECT_EQ(item.GetText(), c.text);
        EXPECT_EQ(item.GetRawText(), c.raw);
        EXPECT_EQ(Bytes(c.offset, static_cast<int>(c.bytes.size())), c.bytes);
    }
}

TEST_F(TextItemTest, ReadingTheImage)
{
    // Plain and packed text leave out the blanks that pad their fields and
    // keep those before the text; plain text ends at a zero byte.
    image[0] = ' ';
    image[1] = 'B';
    image[2] = ' ';
    image[3] = ' ';
    At("Plain").ReadFromImage();
    EXPECT_EQ(At("Plain").GetText(), " B");
    At("Plain").SetText("AB  ");
    At("Plain").ReadFromImage();
    EXPECT_EQ(At("Plain").GetText(), "AB");
    // The bytes are now 'A', 0, blank, blank: the text stops at the zero and the blanks behind it
    // don't count.
    image[1] = 0;
    At("Plain").ReadFromImage();
    EXPECT_EQ(At("Plain").GetText(), "A");

    image[8] = 0x40;  // index 0 then index 1 ("A") from bit 6
    image[9] = 0x00;
    image[10] = 0x00;
    At("Packed").ReadFromImage();
    EXPECT_EQ(At("Packed").GetText(), " A");
}

TEST_F(TextItemTest, PackedTextStoresAnUnknownCharacterAsZ)
{
    CItem& packed = At("Packed");
    // '0' has no packed index. The six bits stored for it read back as 63, which is the index of
    // 'z'; the unused third place holds index 0, a blank, and is left out.
    packed.SetText("A0");
    packed.ReadFromImage();
    EXPECT_EQ(packed.GetText(), "Az");
}

TEST_F(TextItemTest, RawTextOfHighCharactersIsUnsigned)
{
    // As a signed char, 0xE9 would be negative and widen to 0xffffffe9. The packed item shows 255
    // for a character without an index, before the value is narrowed to six bits.
    At("Plain").SetRawText("\xE9");
    EXPECT_EQ(At("Plain").GetRawText(), "0xe9");
    At("Packed").SetRawText("\xE9");
    EXPECT_EQ(At("Packed").GetRawText(), "{255,0,0}");
}

TEST_F(TextItemTest, TextChecksOfTheThreeKinds)
{
    struct Case {
        const char* item;
        const char* text;
        bool valid;
        const char* error;
    };
    // Positions in the message count from 0. The last row is refused for its length, five
    // characters against four, yet leaves the error text empty, so callers must go by the result
    // and not by the message.
    const Case cases[] = {
        {"Plain", "ABCD", true, ""},
        {"Plain", "ABCDE", false, "The string exceeds the maximum length of 4 characters"},
        {"Packed", "Ab-9.", true, ""},  // packed texts have no length check
        {"Packed", "A0", false, "The string contains an illegal character '0' at position 1"},
        {"Restricted", "a~ ", true, ""},
        {"Restricted", "a\tb", false, "The string contains illegal characters"},
        {"Restricted", "\xE9", false, "The string contains illegal characters"},
        {"Restricted", "abcde", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.text);
        Util::String error;
        EXPECT_EQ(At(c.item).GetType()->IsValidText(c.text, &error), c.valid);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(TextItemTest, ValidateEmptiesARefusedText)
{
    CItem& packed = At("Packed");
    // Raw text is taken without a check, which lets the illegal '0' get in for Validate to find.
    packed.SetRawText("A0");
    packed.Validate();
    EXPECT_EQ(packed.GetText(), "");
    // Blank is index 0, so an emptied packed field is all zero bits, unlike a plain one, which
    // fills with 0x20.
    EXPECT_EQ(Bytes(8, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(TextItemTest, TooltipNamesTheMaximumLengthOfWritableItems)
{
    Load(R"(<d>
        <item name="Described" type="string" maxlength="4" description="The name. "><address byte="20" bit="0" length="32"/></item>
        <item name="Locked" type="string" maxlength="4" readonly="true" description="Fixed"><address byte="24" bit="0" length="32"/></item>
    </d>)");
    // The description is used as written: its own period and blank stay in front of the ". " that
    // joins the hint. A read-only item gets no hint.
    EXPECT_EQ(At("Described").GetTooltip(),
              "The name. . You can set this value to a string of up to 4 characters in length.");
    EXPECT_EQ(At("Locked").GetTooltip(), "Fixed");
}

TEST_F(TextItemTest, EditorIsALimitedTextLine)
{
    const ItemEditorDescription editor = At("Plain").GetType()->DescribeEditor(false);
    EXPECT_EQ(editor.kind, ItemEditorKind::Text);
    EXPECT_EQ(editor.maxLength, 4);
}

TEST_F(TextItemTest, FieldsTooNarrowForTheMaximumLengthAreReported)
{
    struct Case {
        const char* xml;
        bool reported;
    };
    // Needed against available bits: 8 × 8 = 64 in 32 is reported unless the item is hidden; 4 × 8
    // = 32 in 24 is reported even when hidden, for the type with allowed characters; 5 × 6 = 30
    // just fits; 6 × 6 = 36 in 32 does not.
    const Case cases[] = {
        {R"(<item name="I" type="string" maxlength="8"><address byte="0" bit="0" length="32"/></item>)", true},
        {R"(<item name="I" type="string" maxlength="8" visible="false"><address byte="0" bit="0" length="32"/></item>)", false},
        {R"(<item name="I" type="Sane" visible="false"><address byte="0" bit="0" length="24"/></item>)", true},
        {R"(<item name="I" type="zarscii" maxlength="5"><address byte="0" bit="0" length="30"/></item>)", false},
        {R"(<item name="I" type="zarscii" maxlength="6"><address byte="0" bit="0" length="32"/></item>)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Reports of the previous row would otherwise satisfy the search below.
        capture.texts.clear();
        bool failed = false;
        try {
            Load((std::string("<d>") + c.xml + "</d>").c_str());
        } catch (const Util::Exception& error) {
            failed = true;
            EXPECT_NE(std::string(error.GetMessage()).find("Failed to load item \"I\""), std::string::npos);
        }
        EXPECT_EQ(failed, c.reported);
        EXPECT_EQ(Reported().find("exceeds available bits for address") != std::string::npos, c.reported);
        // Every row names its item "I", so one that loaded is removed before the next row.
        if (CItem* loaded = CItem::GetRoot()->Find("I"))
            DeleteItemTree(loaded);
    }
}

}  // namespace
