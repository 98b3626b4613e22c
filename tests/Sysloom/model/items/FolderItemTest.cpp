/*
 * Checks folder items: their attributes, names taken from a child item, optional folders with a
 * stored presence bit, and deep copies. The fixture loads a Setup tree and a Presets tree whose
 * items write to one byte image. Tests change a folder and then look at its text, its descendants,
 * its icon or the image. Copies begin outside the tree and must either be inserted into it or
 * deleted by the test.
 */
#include "ItemKindsFixture.h"

#include "model/items/FolderItem.h"
#include "model/items/ItemApplication.h"

namespace {

class FolderItemTest : public ItemKindsTest {
protected:
    void SetUp() override
    {
        ItemKindsTest::SetUp();
        // The preset's Label fills bytes 8 to 15 and its Mode is byte 16; the deep copy test
        // relies on these positions. Zone keeps its presence in bit 0 of byte 0, apart from the
        // items below it.
        Load(R"(<d>
            <node name="Setup" ShowIndex="true" maxchildren="3" copybytes="16">
                <node name="Zone" optional="true" type="bool">
                    <address byte="0" bit="0" length="1"/>Yes
                    <item name="Volume" type="int" max="100"><address byte="1" bit="0" length="8"/>40</item>
                    <node name="Inner"><item name="Level" type="int" max="9"><address byte="2" bit="0" length="4"/></item></node>
                </node>
                <node name="Locked" readonly="true" pasteable="true" copyable="true"/>
            </node>
            <node name="Presets">
                <node namenode="Label" copyable="true" pasteable="true" copywords="8">
                    <item name="Label" type="string" maxlength="8"><address byte="8" bit="0" length="64"/>User 1</item>
                    <item name="Mode" type="int" max="20"><address byte="16" bit="0" length="8"/>7</item>
                </node>
            </node>
        </d>)");
    }

    CFolderItem& Folder(const char* path) { return *At(path).AsFolder(); }
    COptionalFolderItem& Zone() { return *At("Setup\\Zone").AsOptionalFolder(); }
};

TEST_F(FolderItemTest, AttributesOfNodes)
{
    CFolderItem& setup = Folder("Setup");
    EXPECT_TRUE(setup.GetShowIndex());
    EXPECT_EQ(setup.GetMaxChildren(), 3);
    // The count is kept in the unit of its attribute: copybytes 16 gives 16, and copywords 8 on
    // the preset gives 8.
    EXPECT_EQ(setup.GetCopyCount(), 16);
    EXPECT_EQ(Folder("Presets").GetMaxChildren(), -1);
    EXPECT_EQ(static_cast<CFolderItem*>(CItem::GetRoot())->GetMaxChildren(), 2147483647);
    EXPECT_TRUE(setup.IsFolder());
    EXPECT_EQ(setup.GetText(), "");
    EXPECT_FALSE(setup.IsModified());
    EXPECT_EQ(setup.GetImageIndex(), 423);
}

TEST_F(FolderItemTest, NamedThroughAnItem)
{
    CFolderItem& preset = *Folder("Presets").GetFolder(0)->AsFolder();
    EXPECT_EQ(preset.GetName(), "User 1");
    EXPECT_EQ(preset.GetCopyCount(), 8);
    EXPECT_TRUE(preset.IsRenamable());
    // The folder holds no separate name: renaming writes to the Label item, and GetName reads it
    // back from there. A folder without a naming item cannot be renamed.
    preset.SetName("Night");
    EXPECT_EQ(preset.Find("Label")->GetText(), "Night");
    EXPECT_EQ(preset.GetName(), "Night");
    EXPECT_TRUE(preset.CheckReferences());
    EXPECT_FALSE(Folder("Setup").IsRenamable());
}

TEST_F(FolderItemTest, OptionalFolderPresence)
{
    struct Case {
        const char* text;
        int32_t presence;
        const char* shown;
    };
    // Yes and 1 make the folder present. Other numbers such as 7 and unknown words end as absent
    // rather than as an error.
    const Case cases[] = {{"Yes", 1, "Yes"}, {"No", 0, "No"}, {"1", 1, "Yes"},
                          {"0", 0, "No"},    {"7", 0, "No"},  {"Maybe", 0, "No"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Zone().SetText(c.text);
        EXPECT_EQ(Zone().GetValue(), c.presence);
        EXPECT_EQ(Zone().GetText(), c.shown);
        EXPECT_EQ(image[0] & 1, c.presence);
    }
}

TEST_F(FolderItemTest, AbsentOptionalFolderHidesWhatLiesBelow)
{
    EXPECT_TRUE(At("Setup\\Zone\\Volume").IsPresent());
    EXPECT_EQ(Zone().GetImageIndex(), 418);
    Zone().SetPresent(false);
    EXPECT_FALSE(At("Setup\\Zone\\Volume").IsPresent());
    EXPECT_FALSE(At("Setup\\Zone\\Inner\\Level").IsPresent());
    // IsPresent on the folder itself stays true after SetPresent(false); the absence applies to
    // what lies below, at any depth tested here. GetValue and the icon tell the folder's own
    // state.
    EXPECT_TRUE(Zone().IsPresent());
    EXPECT_EQ(Zone().GetImageIndex(), 419);
    EXPECT_EQ(Folder("Setup\\Zone\\Inner").GetImageIndex(), 498);

    image[0] = 1;
    Zone().ReadFromImage();
    EXPECT_EQ(Zone().GetText(), "Yes");
}

TEST_F(FolderItemTest, CopyAndPasteFlags)
{
    CFolderItem& locked = Folder("Setup\\Locked");
    EXPECT_TRUE(locked.IsCopyable());
    // The readonly attribute outweighs pasteable="true" but leaves copying allowed.
    EXPECT_FALSE(locked.IsPasteable());
    EXPECT_TRUE(Folder("Presets").GetFolder(0)->AsFolder()->IsPasteable());
    Zone().SetPresent(false);
    EXPECT_FALSE(Zone().IsCopyable());
    EXPECT_FALSE(Folder("Setup").IsDeletable());
}

TEST_F(FolderItemTest, BadCopyCountFailsTheFolder)
{
    // Zero is an accepted count; a negative one is reported and makes the load throw.
    EXPECT_NO_THROW(Load(R"(<d><node name="Zero" copywords="0"/></d>)"));
    EXPECT_THROW(Load(R"(<d><node name="Negative" copywords="-1"/></d>)"), Util::Exception);
    EXPECT_NE(Reported().find("Illegal copywords attribute \"-1\""), std::string::npos);
}

TEST_F(FolderItemTest, MissingNameItemIsAReferenceError)
{
    Load(R"(<d><node namenode="Title"/></d>)");
    // The folder has no name to look it up by, so it is fetched as the last child. Loading
    // succeeds, and the missing item comes to light in CheckReferences. Its index 2 counts from
    // zero, after Setup and Presets.
    CItem* folder = CItem::GetRoot()->GetLastChild();
    EXPECT_EQ(folder->GetName(), "");
    EXPECT_FALSE(folder->CheckReferences());
    EXPECT_NE(Reported().find("Cannot find node \"Title\" referenced from \"Products\\[2]\""), std::string::npos);
}

// A user preset is made by copying a preset folder to another slot.
TEST_F(FolderItemTest, DeepCopyMovedToAnotherPresetSlot)
{
    CFolderItem& preset = *Folder("Presets").GetFolder(0)->AsFolder();
    CFolderItem* copy = preset.CloneDeep();
    copy->Visit([](CItem* item, void*) {
        // The copy starts with the addresses of the original, so it has to be moved before
        // anything is written to it; otherwise SetName would overwrite "User 1". Adding 32 bytes
        // takes Label from 8 to 40 and Mode from 16 to 48, where the image is checked below.
        item->OffsetAddresses(32);
        return true;
    });
    copy->SetDeletable(true);
    Folder("Presets").InsertChild(copy);

    copy->SetName("Copy");
    copy->Find("Mode")->SetText("9");
    EXPECT_EQ(preset.GetName(), "User 1");
    EXPECT_EQ(preset.Find("Mode")->GetText(), "7");
    EXPECT_EQ(std::string(image.begin() + 40, image.begin() + 44), "Copy");
    EXPECT_EQ(image[48], 9);
    EXPECT_TRUE(copy->IsDeletable());
}

TEST_F(FolderItemTest, DeepCopyKeepsOptionalFoldersWithTheirPresence)
{
    CFolderItem* copy = Folder("Setup").CloneDeep();
    COptionalFolderItem* zone = copy->Find("Zone")->AsOptionalFolder();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetValue(), 1);
    EXPECT_NE(copy->Find("Zone\\Inner\\Level"), nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    // This copy was never inserted under a parent, so the test has to delete it.
    DeleteItemTree(copy);
}

// Keeps each icon request in order, so a test can check both the number of calls and their
// arguments.
class RecordingApplication : public IItemApplication {
public:
    bool IsDeveloperMode() const override { return false; }
    Util::Vector<MemoryMapRecord>* GetMemoryMap() override { return nullptr; }
    bool UseMetricUnits() const override { return true; }
    void SetItemTreeIcon(CItem& folder, int iconId) override { icons.emplace_back(&folder, iconId); }

    std::vector<std::pair<CItem*, int>> icons;
};

TEST_F(FolderItemTest, SetPresentRefreshesTheTreeIcon)
{
    RecordingApplication application;
    SetItemApplication(&application);
    Zone().SetPresent(false);
    // Cleared before the ASSERT, which may leave the test early and would otherwise keep a pointer
    // to a destroyed local object registered.
    SetItemApplication(nullptr);
    ASSERT_EQ(application.icons.size(), 1u);
    EXPECT_EQ(application.icons[0], (std::pair<CItem*, int>(&Zone(), 419)));
}

}  // namespace
