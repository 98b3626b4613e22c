/*
 * Tests the tree control, the image list and some drawing helpers. The tree tests build a small
 * fixed tree, change what is expanded or selected, and then compare items, a saved state or the
 * screen reader's view of the tree with what is shown. Building the tree again destroys its items,
 * so item pointers have to be fetched anew after each refill. The remaining tests need no tree:
 * they call the image list and the geometry functions directly, or draw into an image and look at
 * single pixels.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/resources/BitmapResource.h"
#include "uiframework/core/Drawing.h"
#include "uiframework/resources/ImageList.h"
#include "uiframework/lists/TreeCtrlBase.h"

#include "uicheck/WindowCheck.h"

#include <QAccessible>
#include <QImage>
#include <QVBoxLayout>
#include <QPainter>

#include <memory>

using namespace MFCUtil;

namespace {

class TreeCtrlBaseTest : public UiTest::UiTest {
protected:
    // Products > (Amp > (Inputs, Outputs), Tuner), Speakers, Speakers
    void Fill(CTreeCtrlBase& tree)
    {
        // Clearing first lets a test fill the same tree again; items fetched before are deleted by
        // it.
        tree.clear();
        QTreeWidgetItem* products = tree.InsertItem("Products", nullptr, 0);
        QTreeWidgetItem* amp = tree.InsertItem("Amp", &amplifier, IDB_CHECK_ON, products);
        tree.InsertItem("Inputs", nullptr, 0, amp);
        tree.InsertItem("Outputs", nullptr, 0, amp);
        tree.InsertItem("Tuner", nullptr, 0, products);
        tree.InsertItem("Speakers", nullptr, 0);
        tree.InsertItem("Speakers", nullptr, 0);
        // A null parent means the top level, so these are the two "Speakers". Each gets a child,
        // as an item without children has nothing to expand.
        tree.GetChildAt(nullptr, 1)->addChild(new QTreeWidgetItem(QStringList("Left")));
        tree.GetChildAt(nullptr, 2)->addChild(new QTreeWidgetItem(QStringList("Right")));
    }

    // Only its address matters: it is the object attached to the "Amp" item.
    int amplifier = 0;
};

TEST_F(TreeCtrlBaseTest, TreeInAWindowPassesTheWindowChecks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tree = new CTreeCtrlBase;
    layout->addWidget(tree);
    Fill(*tree);
    tree->expandAll();
    window.resize(240, 200);
    window.show();
    EXPECT_TRUE(UiCheck::LooksRight(window));
}

TEST_F(TreeCtrlBaseTest, ItemsCarryTheirObjectAndImage)
{
    CTreeCtrlBase tree;
    Fill(tree);
    QTreeWidgetItem* amp = tree.GetChildAt(tree.GetChildAt(nullptr, 0), 0);
    EXPECT_EQ(CTreeCtrlBase::GetItemData(amp), &amplifier);
    EXPECT_FALSE(amp->icon(0).isNull());
    EXPECT_TRUE(tree.GetChildAt(nullptr, 0)->icon(0).isNull());
    // "Amp" has two children, so index 2 is just past the end and gives null rather than failing.
    EXPECT_EQ(tree.GetChildAt(amp, 2), nullptr);

    QTreeWidgetItem* first = tree.InsertItem("First", nullptr, 0, nullptr, nullptr);
    // The last argument is the item to insert behind, so "Second" lands directly after "First".
    QTreeWidgetItem* second = tree.InsertItem("Second", nullptr, 0, nullptr, first);
    EXPECT_EQ(tree.indexOfTopLevelItem(second), tree.indexOfTopLevelItem(first) + 1);
}

TEST_F(TreeCtrlBaseTest, StateSurvivesRefillingTheTree)
{
    CTreeCtrlBase tree;
    Fill(tree);
    QTreeWidgetItem* products = tree.GetChildAt(nullptr, 0);
    QTreeWidgetItem* amp = tree.GetChildAt(products, 0);
    amp->setExpanded(true);                         // inside a collapsed parent
    tree.GetChildAt(nullptr, 1)->setExpanded(true);  // the first of two equal texts
    tree.setCurrentItem(tree.GetChildAt(amp, 1));

    // The caller owns the state, and it must outlive the refill. Its root has an empty name and
    // one child for each top-level item.
    std::unique_ptr<CTreeCtrlBase::CTreeState> state(tree.GetTreeState());
    EXPECT_EQ(state->GetName(), "");
    EXPECT_EQ(state->GetChildCount(), 3);
    // Deletes the items that products and amp point to; both are fetched again below before their
    // next use.
    Fill(tree);
    tree.RestoreTreeState(state.get());

    products = tree.GetChildAt(nullptr, 0);
    amp = tree.GetChildAt(products, 0);
    EXPECT_FALSE(products->isExpanded());
    EXPECT_TRUE(amp->isExpanded());
    EXPECT_FALSE(tree.GetChildAt(products, 1)->isExpanded());
    EXPECT_EQ(tree.currentItem(), tree.GetChildAt(amp, 1));
    EXPECT_EQ(tree.currentItem()->text(0), "Outputs");
    // Both "Speakers" take the state of the first node of that name.
    EXPECT_TRUE(tree.GetChildAt(nullptr, 1)->isExpanded());
    EXPECT_TRUE(tree.GetChildAt(nullptr, 2)->isExpanded());
}

TEST_F(TreeCtrlBaseTest, RenamedItemsStayCollapsed)
{
    CTreeCtrlBase tree;
    Fill(tree);
    tree.GetChildAt(nullptr, 0)->setExpanded(true);
    std::unique_ptr<CTreeCtrlBase::CTreeState> state(tree.GetTreeState());
    Fill(tree);
    // The state finds items by their text, so the renamed item has no match and keeps the
    // collapsed state of a fresh tree.
    tree.GetChildAt(nullptr, 0)->setText(0, "Devices");
    tree.RestoreTreeState(state.get());
    EXPECT_FALSE(tree.GetChildAt(nullptr, 0)->isExpanded());
}

// A reader finds each heading and shown cell where the tree's list of
// children puts it; a cell of a row folded away is nowhere.
TEST_F(TreeCtrlBaseTest, AReaderFindsEachCellAtItsPlaceAmongTheChildren)
{
    CTreeCtrlBase tree;
    tree.setColumnCount(2);
    Fill(tree);
    QTreeWidgetItem* products = tree.GetChildAt(nullptr, 0);
    QTreeWidgetItem* amp = tree.GetChildAt(products, 0);
    products->setExpanded(true);
    amp->setExpanded(true);
    tree.GetChildAt(nullptr, 2)->setExpanded(true);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(node, nullptr);
    // Goes from index to child and back to the index, which fails if the two directions count
    // differently.
    const auto eachInItsPlace = [node] {
        for (int at = 0; at < node->childCount(); ++at)
            EXPECT_EQ(node->indexOfChild(node->child(at)), at) << at;
    };
    // The rows shown are Products, Amp, Inputs, Outputs, Tuner, both Speakers and Right; Left
    // stays folded away.
    ASSERT_EQ(node->childCount(), 2 * (1 + 8));  // the headings, then eight rows shown
    eachInItsPlace();
    QAccessibleInterface* outputs = node->child(2 * (1 + 3));  // the fourth row
    ASSERT_NE(outputs, nullptr);
    ASSERT_EQ(outputs->text(QAccessible::Name), "Outputs");
    // Folds away Inputs and Outputs, which leaves six rows. The node of "Outputs" fetched earlier
    // must then report no position instead of a stale one.
    amp->setExpanded(false);
    EXPECT_EQ(node->indexOfChild(outputs), -1);
    ASSERT_EQ(node->childCount(), 2 * (1 + 6));
    eachInItsPlace();
}

TEST_F(TreeCtrlBaseTest, ImageListAddsEachImageOnce)
{
    CImageListBase images(16, 16);
    const int check = images.AddIconId(IDB_CHECK_ON);
    EXPECT_EQ(images.AddIconId(IDB_CHECK_ON), check);
    EXPECT_EQ(images.GetImageCount(), 1);
    // An id without an image gives -1, the second time as well, and adds nothing to the list.
    EXPECT_EQ(images.AddIconId(4242), -1);
    EXPECT_EQ(images.AddIconId(4242), -1);
    EXPECT_EQ(images.GetImageCount(), 1);

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    const int index = images.AddIcon(icon);
    // The same icon is recognised, so its first index comes back and the count stays at 2.
    EXPECT_EQ(images.AddIcon(icon), index);
    EXPECT_EQ(images.GetImageCount(), 2);

    std::map<int, int> map{{1, 10}};
    int value = 0;
    EXPECT_TRUE(Util::Lookup(map, 1, value));
    EXPECT_EQ(value, 10);
    // A failed lookup leaves the output untouched, so it still holds the 10 found before.
    EXPECT_FALSE(Util::Lookup(map, 2, value));
    EXPECT_EQ(value, 10);
}

TEST(DrawingGeometry, SegmentsAndRectangles)
{
    struct SegmentCase {
        const char* what;
        QPoint a1, a2, b1, b2;
        bool expected;
    };
    // Touching counts as meeting, also inside a segment: (3, 1) lies on the line from (0, 0) to
    // (9, 3). Parallel segments do not count, even where they overlap on the same line.
    const SegmentCase segments[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"touching at an end", {0, 0}, {10, 10}, {10, 10}, {20, 0}, true},
        {"touching at an odd point", {0, 0}, {9, 3}, {3, 1}, {3, 9}, true},
        {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"apart", {0, 0}, {10, 10}, {20, 0}, {30, -10}, false},
    };
    for (const SegmentCase& c : segments) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.expected);
        // Swapping the ends of both segments must not change the answer.
        EXPECT_EQ(SegmentsIntersect(c.a2, c.a1, c.b2, c.b1), c.expected);
    }

    const QRect box(10, 10, 20, 20);
    struct LineCase {
        const char* what;
        QPoint p1, p2;
        bool expected;
    };
    // A line wholly inside the box counts although it crosses none of the edges.
    const LineCase lines[] = {
        {"inside", {12, 12}, {20, 20}, true},
        {"inside to outside", {15, 15}, {50, 15}, true},
        {"across", {0, 20}, {50, 20}, true},
        {"beside", {0, 40}, {50, 40}, false},
    };
    for (const LineCase& c : lines) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LineIntersectsRect(c.p1, c.p2, box), c.expected);
    }

    // The first rectangle has its corners the wrong way round and must still be found to overlap.
    EXPECT_TRUE(RectsIntersect(QRect(QPoint(20, 20), QPoint(0, 0)), QRect(5, 5, 2, 2)));
    // The first covers the columns 0 to 9 and the second starts at 10, so they share no pixel.
    EXPECT_FALSE(RectsIntersect(QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)));
    EXPECT_DOUBLE_EQ(Distance(QPoint(0, 0), QPoint(3, 4)), 5.0);
    // Seven of the ten pixels are left over, which cannot be halved evenly; the rectangle starts
    // at 4.
    EXPECT_EQ(CenterRect(QRect(0, 0, 10, 10), 3, 3), QRect(4, 4, 3, 3));
}

TEST_F(TreeCtrlBaseTest, ArrowEndsAtTheTipAndDrawsItsHead)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    QPoint position(2, 20);
    // The position is both input and output: the arrow starts there, and afterwards it holds the
    // tip.
    DrawArrowTo(painter, position, QPoint(30, 20), 10, 0.5f, true);
    painter.end();
    EXPECT_EQ(position, QPoint(30, 20));
    // One pixel below the shaft's line at y = 20, yet black, because the head is wider than the
    // shaft.
    EXPECT_EQ(image.pixelColor(20, 21), QColor(Qt::black));  // inside the head
    EXPECT_EQ(image.pixelColor(10, 24), QColor(Qt::white));  // beside the shaft
}

}  // namespace
