/*
 * Checks what folders add to the item tree: counting and finding subfolders, serving as the start
 * of relative paths, and being written as nodes instead of items. The fixture mixes folders with
 * plain items, one of which has a folder below it and one of which is hidden, so that the
 * different counts disagree. The tree hangs from the global root, which has to be deleted after
 * each test.
 */
#include "ItemTestSupport.h"

#include "model/items/FolderItem.h"

using ItemTest::BitsItem;

namespace {

// Products
//   Setup          (folder)
//     A            (item)
//     One          (folder)
//       Deep       (item)
//     Hidden       (item, not visible)
//     Two          (folder)
class FolderQueriesTest : public ItemTest::RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        root = CItem::CreateRoot("Products");
        setup = Add(root, new CFolderItem("Setup"));
        a = Add(setup, new BitsItem("A", image, {{0, 0, 8}}));
        one = Add(setup, new CFolderItem("One"));
        deep = Add(one, new BitsItem("Deep", image, {}));
        Add(setup, new BitsItem("Hidden", image, {}))->SetVisible(false);
        two = Add(setup, new CFolderItem("Two"));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse, so the items are gone before the base fixture ends its own
        // setup.
        CItem::DeleteRoot();
        RegistryTest::TearDown();
    }

    template <class T>
    T* Add(CItem* parent, T* child)
    {
        parent->InsertChild(child);
        return child;
    }

    Util::Buffer image = Util::Buffer(2);
    CItem* root = nullptr;
    CFolderItem* setup = nullptr;
    CItem* a = nullptr;
    CFolderItem* one = nullptr;
    CItem* deep = nullptr;
    CFolderItem* two = nullptr;
};

TEST_F(FolderQueriesTest, FolderChildrenAreCountedAndFoundByPosition)
{
    EXPECT_EQ(CItem::GetRoot(), root);
    EXPECT_EQ(setup->GetChildCount(), 4);
    EXPECT_EQ(setup->GetFolderCount(), 2);
    EXPECT_EQ(setup->GetFolder(0), one);
    EXPECT_EQ(setup->GetFolder(1), two);
    EXPECT_EQ(setup->GetFolder(2), nullptr);
    // A folder's index counts its sibling folders alone: Two is the fourth child of Setup but its
    // second folder. The root, which has no siblings, gives 0.
    EXPECT_EQ(two->GetFolderIndex(), 1);
    EXPECT_EQ(one->GetFolderIndex(), 0);
    EXPECT_EQ(root->GetFolderIndex(), 0);
    EXPECT_EQ(setup->GetVisibleChildCount(), 3);
    EXPECT_EQ(a->GetParentFolder(), setup);
    EXPECT_EQ(root->GetParentFolder(), nullptr);
}

TEST_F(FolderQueriesTest, PathsFromAFolderStartAtItAndALeadingBackslashAtTheRoot)
{
    struct PathCase {
        CItem* from;
        const char* path;
        CItem* expected;
    };
    // A folder starts at itself and a plain item at the folder around it, so "Deep" works from
    // One. After a leading backslash the root is already entered: its own name is not found below
    // it, and ".." cannot climb out of it.
    const PathCase cases[] = {
        {one, "Deep", deep},
        {one, "..\\A", a},
        {deep, "..\\Two", two},
        {deep, "\\Setup\\One\\Deep", deep},
        {a, "\\Setup", setup},
        {a, "\\Products", nullptr},
        {a, "\\..\\Setup", nullptr},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.from->FindRelative(c.path), c.expected) << c.from->GetPath() << " " << c.path;
    EXPECT_EQ(deep->GetPath(), "Products\\Setup\\One\\Deep");
}

TEST_F(FolderQueriesTest, FoldersAreWrittenAsNodesAndValuesAsItems)
{
    a->SetText("x");
    ItemTest::MemoryStream stream(Util::Stream::FORMAT_XML);
    setup->WriteSettings(stream.GetWriter());
    const std::string text = stream.Text();
    EXPECT_NE(text.find("<node name=\"Setup\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<item name=\"A\">x</item>"), std::string::npos) << text;
    EXPECT_NE(text.find("<node name=\"One\">"), std::string::npos) << text;
    // The closing bracket is left out of the search, so the test does not fix how an item without
    // a text ends.
    EXPECT_NE(text.find("<item name=\"Deep\""), std::string::npos) << text;
}

TEST_F(FolderQueriesTest, DeletingTheRootEmptiesTheIncludedFiles)
{
    CItem::GetIncludedFiles().push_back("ovl/a.ovl");
    // TearDown deletes the root again, so DeleteRoot has to accept that there is none.
    CItem::DeleteRoot();
    EXPECT_EQ(CItem::GetRoot(), nullptr);
    EXPECT_TRUE(CItem::GetIncludedFiles().empty());
}

}  // namespace
