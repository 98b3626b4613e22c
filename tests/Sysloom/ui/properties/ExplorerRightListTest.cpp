/*
 * Checks which columns the explorer's right-hand list shows for a folder, what text its fields
 * give, which cells can be edited and how column choices outlast one list. The fixture clears the
 * stored column switches and then builds the list; a test points it at a folder and reads
 * headings, rows and texts back. The switches live in the settings and not in a list, so lists
 * share them and they are cleared before and after each test.
 */
#include "PropertiesFixture.h"

#include "foundation/Settings.h"
#include "ui/properties/ExplorerRightList.h"
#include "uiframework/core/Text.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

using Field = CExplorerRightList;

class ExplorerRightListTest : public PropertiesTest {
protected:
    void SetUp() override
    {
        PropertiesTest::SetUp();
        // The switches are cleared before the list is built, so that it starts with the default
        // columns whatever the settings held.
        for (int field = Field::DESCRIPTION; field < Field::FIELD_COUNT; ++field)
            Switch(field) = false;
        list = std::make_unique<CExplorerRightList>();
        list->resize(700, 500);
        list->show();
    }
    void TearDown() override
    {
        list.reset();
        for (int field = Field::DESCRIPTION; field < Field::FIELD_COUNT; ++field)
            Switch(field) = false;
        PropertiesTest::TearDown();
    }
    static bool& Switch(int field)
    {
        // The setting is returned by reference, so assigning to Switch(field) changes the stored
        // value.
        return WinUtil::_CStatic<bool>::Get("View", CExplorerRightList::GetFieldName(field), false);
    }
    std::vector<std::string> Headings()
    {
        std::vector<std::string> headings;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            headings.push_back(list->GetHeader()->GetItemText(column));
        return headings;
    }
    int RowOf(const CItem& item)
    {
        // Rows are matched by the item's address, so equal names cannot be confused. A missing
        // item is a non-fatal failure, and the caller goes on with -1.
        for (int row = 0; row < list->GetRowCount(); ++row)
            if (list->GetItemObject(row) == &item)
                return row;
        ADD_FAILURE() << "no row " << item.GetName();
        return -1;
    }
    // Asks by field and not by column, so a text can be checked while its column is hidden. The
    // alias above has the same name: before "::" only types and namespaces are looked up, so
    // Field::TYPE means the alias while Field(...) calls this method.
    Util::String Field(const char* path, int field)
    {
        CItem& item = At(path);
        list->SetFolder(item.GetParent());
        return list->GetFieldText(RowOf(item), field);
    }

    std::unique_ptr<CExplorerRightList> list;
};

TEST_F(ExplorerRightListTest, ShowsEveryChildWithNameAndValueByDefault)
{
    list->SetFolder(&At("Orvane"));
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Property", "Value"}));
    EXPECT_EQ(list->GetRowCount(), 5);  // the hidden item too
    list->SetFolder(&At("Setup"));
    EXPECT_GT(RowOf(At("Setup\\Audio")), -1);  // and folders
}

TEST_F(ExplorerRightListTest, EachColumnShowsItsFieldForEachKindOfItem)
{
    struct Case {
        const char* path;
        int field;
        const char* text;
    };
    // A word address is the byte address halved: byte 0x0028 is word 0x0014, and bytes 0x0006 and
    // 0x0007 are bits 0 to 15 of word 0x0003. Ranges include their last bit.
    const Case cases[] = {
        {"Outputs\\1\\Level", Field::TYPE, "Level [min=-10 max=10]"},
        {"Outputs\\Aspect", Field::TYPE, "Aspect"},
        {"Setup\\Name", Field::TYPE, "Name [maxl=16]"},
        {"Orvane\\Firmware key", Field::TYPE, "Key data [len=8]"},
        {"Setup\\Audio", Field::TYPE, ""},
        {"Setup\\Audio\\Multi-channel", Field::BYTE_ADDRESS, " 0x0028.00"},
        {"Setup\\Audio\\Multi-channel", Field::WORD_ADDRESS, " 0x0014.00"},
        {"Setup\\Audio\\Kestra (main)", Field::BYTE_ADDRESS, " 0x0028.03"},
        {"Setup\\Delay time", Field::BYTE_ADDRESS, " 0x0006.00 .. 0x0007.07 [16 bits]"},
        {"Setup\\Delay time", Field::WORD_ADDRESS, " 0x0003.00 .. 0x0003.15 [16 bits]"},
        {"Setup\\Audio", Field::BYTE_ADDRESS, ""},
        {"Setup\\Max volume", Field::DESCRIPTION, "The loudest volume the controller allows."},
        {"Setup\\Volume", Field::VALUE, "-20.0 dB"},
        {"Setup\\Volume", Field::INITIAL, "-20.0 dB"},
        {"Setup\\Volume", Field::DEFAULT, "-20.0 dB"},
        {"Setup\\Power-up input", Field::RAW_VALUE, "1 [0x1]"},
        {"Setup\\Power-up input", Field::PROPERTY, "Power-up input"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Field(c.path, c.field), c.text) << c.path << " " << CExplorerRightList::GetFieldName(c.field);

    // This follows the table because the table expects the unchanged value. A changed item gets an
    // asterisk after its name.
    At("Setup\\Volume").SetText("-10.0 dB");
    EXPECT_EQ(Field("Setup\\Volume", Field::PROPERTY), "Volume*");
    EXPECT_EQ(Field("Setup\\Volume", Field::INITIAL), "-20.0 dB");
    // The item lies at byte 1 of the image, whose address is known only at run time.
    const auto address = reinterpret_cast<std::uintptr_t>(image.data()) + 1;
    EXPECT_EQ(Field("Setup\\Volume", Field::MEMORY_ADDRESS),
              Util::String::Format("0x%08llx", static_cast<unsigned long long>(address)));
}

TEST_F(ExplorerRightListTest, TheNumberColumnFollowsTheFolder)
{
    list->SetFolder(&At("Presets"));
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Number", "Property", "Value"}));
    // Numbers count from one and are padded to two characters: row 0 gives " 1", row 9 gives "10".
    EXPECT_EQ(list->GetCellText(0, 0), " 1");
    EXPECT_EQ(list->GetCellText(9, 0), "10");
    list->SetFolder(&At("Setup"));
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Property", "Value"}));
}

TEST_F(ExplorerRightListTest, TheValueColumnIsEditedWhicheverColumnsAreShown)
{
    At("Setup\\Audio\\Multi-channel").SetText("Yes");
    At("Setup\\Zone 2").SetText("Yes");
    list->SetFolder(&At("Setup\\Zone 2"));
    // The value is in column 2 here but in column 1 for Setup below, so editing has to follow the
    // value column and not a fixed index.
    ASSERT_EQ(list->GetValueColumn(), 2);
    const int row = RowOf(At("Setup\\Zone 2\\Zone volume"));
    EXPECT_FALSE(list->CanEditCell(row, 1));
    EXPECT_FALSE(list->IsCellDisabled(row, 1));
    EXPECT_TRUE(list->CanEditCell(row, 2));
    list->SetCellText(row, 2, "-30.0 dB");
    EXPECT_EQ(At("Setup\\Zone 2\\Zone volume").GetText(), "-30.0 dB");
    EXPECT_EQ(At("Setup\\Zone 2\\Zone volume").GetName(), "Zone volume");

    list->SetFolder(&At("Setup"));  // a plain folder's row is not edited and its value is grey
    EXPECT_FALSE(list->CanEditCell(RowOf(At("Setup\\Audio")), 1));
    EXPECT_TRUE(list->IsCellDisabled(RowOf(At("Setup\\Audio")), 1));
}

TEST_F(ExplorerRightListTest, ColumnChoicesAreKeptInTheSettings)
{
    list->SetFolder(&At("Setup"));
    QMenu menu;
    int column = 0;
    list->BuildItemMenu(menu, 0, column);
    ASSERT_EQ(menu.actions().size(), 8);
    EXPECT_EQ(MFCUtil::ToLatin1(menu.actions()[0]->text()), "Description");
    EXPECT_FALSE(menu.actions()[0]->isChecked());

    list->SetColumnVisible(Field::DESCRIPTION, true);
    list->SetColumnVisible(Field::MEMORY_ADDRESS, true);
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Property", "Value", "Description", "Memory Address"}));
    EXPECT_TRUE(Switch(Field::DESCRIPTION));
    EXPECT_EQ(list->GetRowCount(), 15);

    // A list built after the choice takes its columns from the settings: the two defaults and the
    // two switched on make four.
    CExplorerRightList another;
    another.SetFolder(&At("Setup"));
    EXPECT_EQ(another.GetColumnCount(), 4);
    QMenu again;
    another.BuildItemMenu(again, 0, column);
    EXPECT_TRUE(again.actions()[0]->isChecked());
}

}  // namespace
