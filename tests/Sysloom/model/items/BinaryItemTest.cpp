#include "ItemKindsFixture.h"

#include "model/items/BinaryItem.h"
#include "model/items/StringItem.h"

namespace {

class BinaryItemTest : public ItemKindsTest {
protected:
    void SetUp() override
    {
        ItemKindsTest::SetUp();
        Load(R"(<d>
            <type name="Four bytes" display="binary" length="4"/>
            <item name="Key" type="Four bytes" description="Key data"><address byte="0" bit="0" length="32"/></item>
            <item name="File" type="filename" visible="false"><address byte="8" bit="0" length="32"/></item>
        </d>)");
    }

    CItem& Key() { return At("Key"); }
};

TEST_F(BinaryItemTest, TextFormsFollowTheBytes)
{
    struct Case {
        std::vector<unsigned char> bytes;
        const char* text;
        const char* raw;
    };
    const Case cases[] = {
        {{0x41, 0x42, 0x43, 0x44}, "ABCD", "0x41424344"},
        {{0x41, 0x00, 0x43, 0x44}, "0x41004344", "0x41004344"},
        {{0x41, 0x42, 0x43, 0x80}, "0x41424380", "0x41424380"},
    };
    for (const Case& c : cases) {
        std::copy(c.bytes.begin(), c.bytes.end(), image.begin());
        Key().ReadFromImage();
        EXPECT_EQ(Key().GetText(), c.text);
        EXPECT_EQ(Key().GetRawText(), c.raw);
    }
}

TEST_F(BinaryItemTest, SettingTextStoresCharactersOrHexadecimalBytes)
{
    struct Case {
        const char* text;
        std::vector<int> bytes;
        const char* raw;
    };
    const Case cases[] = {
        {"AB", {0x41, 0x42, 0x20, 0x20}, "0x41422020"},
        {" ABCDEF ", {0x41, 0x42, 0x43, 0x44}, "0x41424344"},
        {"0x0102a0FF", {0x01, 0x02, 0xa0, 0xff}, "0x0102a0ff"},
        {"0X0a0B0c0D", {0x0a, 0x0b, 0x0c, 0x0d}, "0x0a0b0c0d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Key().SetText(c.text);
        EXPECT_EQ(std::vector<int>(image.begin(), image.begin() + 4), c.bytes);
        EXPECT_EQ(Key().GetRawText(), c.raw);
    }
}

TEST_F(BinaryItemTest, ShortOrNonHexadecimalRawTextIsRefused)
{
    Key().SetText("0x01020304");
    for (const char* text : {"0x0102", "0x", "0x010203zz", "0x0102030", "0x0102030405"}) {
        SCOPED_TRACE(text);
        Key().SetRawText(text);
        EXPECT_EQ(Key().GetRawText(), "0x01020304");
        EXPECT_FALSE(Key().GetType()->IsValidText(text, nullptr));
    }
}

TEST_F(BinaryItemTest, TextCheck)
{
    Load(R"(<d><type name="Two bytes" display="binary" length="2"/></d>)");
    const CItemType* twoBytes = CItemType::Find("Two bytes");
    struct Case {
        const char* text;
        bool valid;
        const char* error;
    };
    const Case cases[] = {
        {"AB", true, ""},
        {"ABC", false, "The string exceeds the maximum length of 2 characters"},
        {"0x1234", true, ""},
        {"0x123456", false, "The string exceeds the maximum length of 2 characters"},
        {"0x12", false, "The string must hold 4 hexadecimal digits after \"0x\""},
        {"0x12G4", false, "The string must hold 4 hexadecimal digits after \"0x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Util::String error;
        EXPECT_EQ(twoBytes->IsValidText(c.text, &error), c.valid);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(BinaryItemTest, LengthMustMatchTheFieldsOfAVisibleItem)
{
    EXPECT_THROW(Load(R"(<d><item name="Short" type="Four bytes"><address byte="20" bit="0" length="8"/></item></d>)"),
                 Util::Exception);
    EXPECT_NE(Reported().find("Length (4) differs from available bits for address (8)"), std::string::npos);
    DeleteItemTree(CItem::GetRoot()->Find("Short"));

    EXPECT_NO_THROW(Load(
        R"(<d><item name="Hidden" type="Four bytes" visible="false"><address byte="20" bit="0" length="8"/></item></d>)"));
}

TEST_F(BinaryItemTest, ChangingTheTypeResizesTheFirstField)
{
    Load(R"(<d><type name="Two bytes" display="binary" length="2"/></d>)");
    Key().SetText("0x01020304");
    Key().SetType(CItemType::Find("Two bytes"));
    EXPECT_EQ(Key().GetBitCount(), 16);
    EXPECT_EQ(Key().GetRawText(), "0x0102");
}

TEST_F(BinaryItemTest, TooltipAndEditor)
{
    EXPECT_EQ(Key().GetTooltip(), "Key data\nMaxiumum string length is 4.");
    EXPECT_EQ(Key().GetType()->DescribeEditor(false).kind, ItemEditorKind::None);
}

TEST_F(BinaryItemTest, SetBytesWritesTheTypesLength)
{
    const unsigned char bytes[] = {9, 8, 7, 6, 5};
    Key().AsBinary()->SetBytes(bytes);
    EXPECT_EQ(std::vector<int>(image.begin(), image.begin() + 5), (std::vector<int>{9, 8, 7, 6, 0}));
}

TEST_F(BinaryItemTest, FileNameItemIsPlainTextWithItsOwnIconAndCopiesAsPlainText)
{
    CItem& file = At("File");
    file.SetText("ovl/a.ovl");  // cut to the four bytes of the fields when written
    EXPECT_EQ(file.GetText(), "ovl/a.ovl");
    std::unique_ptr<CItem> copy(file.Clone());
    const CItem& copied = *copy;
    EXPECT_EQ(typeid(copied), typeid(CStringItem));
    EXPECT_EQ(copy->GetText(), "ovl/a.ovl");
    EXPECT_NE(copy->GetImageIndex(), file.GetImageIndex());
    EXPECT_EQ(static_cast<const CStringItemType*>(CItemType::Find("filename"))->GetMaxLength(), 256);
}

}  // namespace
