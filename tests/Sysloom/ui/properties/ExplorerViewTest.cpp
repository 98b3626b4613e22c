// Find in the explorer: each Find Next goes on from the folder found last,
// selects what it found (the folder, or the item's row in the list) and gives
// its place on the screen; a new search starts again from the top.

#include "PropertiesFixture.h"

#include "ui/properties/ExplorerRightList.h"
#include "ui/properties/ExplorerView.h"
#include "ui/properties/PropertyTree.h"

#include <QApplication>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ExplorerViewTest : public PropertiesTest {
protected:
    void SetUp() override
    {
        PropertiesTest::SetUp();
        window = std::make_unique<QWidget>();
        explorer = std::make_unique<CExplorerView>(window.get());
        explorer->GetWindow()->resize(700, 500);
        window->resize(700, 500);
        window->show();
        QApplication::setActiveWindow(window.get());
        explorer->AddToItemTree(*CItem::GetRoot());
    }
    void TearDown() override
    {
        explorer.reset();
        window.reset();
        PropertiesTest::TearDown();
    }

    // Find Next; the folder selected in the tree and the item selected in
    // the list (null for none) after it.
    struct Found {
        CItem* folder = nullptr;
        void* item = nullptr;
        QRect place;
    };
    bool Find(const char* text, unsigned flags, bool restart, Found& found)
    {
        if (!explorer->FindNext(text, flags, restart, found.place))
            return false;
        found.folder = explorer->GetTree().GetSelectedFolder();
        const int row = explorer->GetList().GetSelectedRow();
        found.item = row >= 0 ? explorer->GetList().GetItemObject(row) : nullptr;
        return true;
    }
    QRect ScreenRectOfRow(const void* item)
    {
        CExplorerRightList& list = explorer->GetList();
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.GetItemObject(row) == item) {
                const QRect cell = list.GetCellRect(row, -1);
                return QRect(list.viewport()->mapToGlobal(cell.topLeft()), cell.size());
            }
        return {};
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<CExplorerView> explorer;
};

TEST_F(ExplorerViewTest, FindNextGoesOnFromWhatItFoundLast)
{
    const unsigned down = CPropertyTree::FR_DOWN;
    Found found;
    // An item first: its folder is selected and its row in the list.
    ASSERT_TRUE(Find("MUSIC", down, true, found));
    EXPECT_EQ(found.folder, &At("Outputs"));
    EXPECT_EQ(found.item, &At("Outputs\\Crossover (Music)"));
    EXPECT_FALSE(found.place.isEmpty());
    EXPECT_EQ(found.place, ScreenRectOfRow(found.item));

    // Then a folder, found after the first: the tree row is the place.
    ASSERT_TRUE(Find("MUSIC", down, false, found));
    EXPECT_EQ(found.folder, At("Presets").GetFolder(1));
    QTreeWidgetItem* row = explorer->GetTree().FindTreeItem(found.folder);
    ASSERT_NE(row, nullptr);
    const QRect cell = explorer->GetTree().visualItemRect(row);
    EXPECT_EQ(found.place, QRect(explorer->GetTree().viewport()->mapToGlobal(cell.topLeft()), cell.size()));

    // Searching on runs out; a new search starts at the top again.
    int more = 0;
    while (Find("MUSIC", down, false, found) && more < 100)
        ++more;
    EXPECT_LT(more, 100) << "the walk ends";
    EXPECT_FALSE(Find("MUSIC", down, false, found));
    ASSERT_TRUE(Find("MUSIC", down, true, found));
    EXPECT_EQ(found.folder, &At("Outputs"));
    EXPECT_FALSE(Find("no such name", down, true, found));
}

TEST_F(ExplorerViewTest, TheSearchGoesOnFromTheFolderWhileTheTreeShowsIt)
{
    const unsigned down = CPropertyTree::FR_DOWN;
    std::vector<CItem*> folders;
    Found found;
    for (bool restart = true; Find("MUSIC", down, restart, found) && folders.size() < 100; restart = false)
        folders.push_back(found.folder);
    ASSERT_GE(folders.size(), 3u);

    // The product's tree leaves the explorer: nothing to find; back again,
    // the search goes on after the folder found last.
    ASSERT_TRUE(Find("MUSIC", down, true, found));
    ASSERT_TRUE(Find("MUSIC", down, false, found));
    explorer->RemoveFromItemTree(*root);
    EXPECT_FALSE(Find("MUSIC", down, false, found));
    explorer->AddToItemTree(*root);
    ASSERT_TRUE(Find("MUSIC", down, false, found));
    EXPECT_EQ(found.folder, folders[2]);
}

}  // namespace
