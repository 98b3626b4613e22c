/*
 * Checks CSplitterView, which divides its area between two panes with a bar: the layout in pixels,
 * the stored state, the close button, the painting and the way keys travel. A splitter with a name
 * keeps its state in the "View" section of CStaticObject, which outlives the widget, so the
 * fixture resets that section after each test. The layout and painting tests set size, margins and
 * split first and then call RecalcLayout before they read geometry or pixels.
 */
#include "shared/uiframework/UiTestApp.h"

#include "foundation/Settings.h"
#include "uiframework/controls/SplitterView.h"

#include "uicheck/WindowCheck.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QPalette>
#include <QTest>
#include <QToolButton>

namespace UiTest {
namespace {

using namespace MFCUtil;

class SplitterViewTest : public UiTest {
protected:
    void TearDown() override
    {
        // The stored state is shared by the whole process. Without this reset, the split of 150
        // and the hidden pane saved for "Product" would still be there for a later splitter of
        // that name.
        WinUtil::CStaticObject::ResetSection("View");
        UiTest::TearDown();
    }
};

TEST_F(SplitterViewTest, NamedSplitterKeepsItsPanesAndBarAcrossRuns)
{
    {
        // The name becomes the prefix of the stored entries: "Product" gives "ProductLeft Pane",
        // "ProductRight Pane" and "ProductSplit". The inner block destroys this splitter before
        // the next one is built, so the state can pass between them only through the store.
        CSplitterView splitter("Product", new QWidget, new QWidget, false, true, true, false);
        splitter.resize(400, 300);
        ASSERT_NE(nullptr, WinUtil::CStaticObject::Find("View", "ProductLeft Pane"));
        ASSERT_NE(nullptr, WinUtil::CStaticObject::Find("View", "ProductRight Pane"));
        ASSERT_NE(nullptr, WinUtil::CStaticObject::Find("View", "ProductSplit"));
        EXPECT_TRUE(splitter.IsLeftShown());
        EXPECT_EQ(100, splitter.GetSplitPos());

        splitter.SetSplitPos(150);
        // This call toggles the first pane. It is shown here, so it gets hidden.
        splitter.OnClosePane();
    }
    // These three calls imitate the end and the next start of the program. The reset drops the
    // values in memory, so what the next splitter finds must come from LoadAll.
    WinUtil::CStaticObject::SaveAll();
    WinUtil::CStaticObject::ResetSection("View");
    WinUtil::CStaticObject::LoadAll();

    CSplitterView next("Product", new QWidget, new QWidget, false, true, true, false);
    EXPECT_FALSE(next.IsLeftShown());
    EXPECT_TRUE(next.IsRightShown());
    EXPECT_EQ(150, next.GetSplitPos());

    // Another name has entries of its own, so this splitter starts at 100 with its left pane
    // shown, although the values for "Product" were just loaded.
    CSplitterView other("Explorer", new QWidget, new QWidget, false, true, true, false);
    EXPECT_TRUE(other.IsLeftShown());
    EXPECT_EQ(100, other.GetSplitPos());
}

TEST_F(SplitterViewTest, PanesShareTheClientAreaAroundTheBar)
{
    auto* first = new QWidget;
    auto* second = new QWidget;
    CSplitterView splitter(first, second, false, true, false, false);
    splitter.paneMarginX = 4;
    splitter.paneMarginY = 2;
    // Higher than the starting split of 100, so RecalcLayout has to raise the position to 120.
    splitter.minSplit = 120;
    splitter.resize(400, 300);
    splitter.RecalcLayout();

    EXPECT_EQ(120, splitter.GetSplitPos());  // raised to the minimum
    // QRect corners are inclusive. The first pane has columns 0 to 119, less a margin of 4 at each
    // side: 4 to 115. The second has 121 to 399, which leaves 125 to 395. Rows 0 to 299 less 2
    // give 2 to 297.
    EXPECT_EQ(QRect(QPoint(4, 2), QPoint(119 - 4, 297)), first->geometry());
    EXPECT_EQ(QRect(QPoint(121 + 4, 2), QPoint(399 - 4, 297)), second->geometry());
    // The bar can be grabbed a little past the split position: with a split of 120, x = 123 still
    // hits and 124 does not.
    EXPECT_TRUE(splitter.HitTestBar(QPoint(123, 50)));
    EXPECT_FALSE(splitter.HitTestBar(QPoint(124, 50)));

    // With the first pane hidden, the second gets the full width of 400 less its margins, and the
    // first shrinks to an empty size.
    splitter.ShowLeftPane(false);
    EXPECT_EQ(QRect(QPoint(4, 2), QPoint(395, 297)), second->geometry());
    EXPECT_EQ(QSize(0, 0), first->size());
    splitter.ShowLeftPane(true);

    CSplitterView horizontal(new QWidget, new QWidget, true, true, false, false);
    horizontal.SetBorder(true);
    horizontal.SetSplitPos(100);
    // With the border set, the position read back is one more than the 100 that was asked for.
    EXPECT_EQ(101, horizontal.GetSplitPos());
}

TEST_F(SplitterViewTest, SplittersWithSmallControlsPassTheWindowChecks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Collects the overlaps the check must accept. Only one of the four splitters adds a pair, so
    // an overlap in the other three still fails the test.
    UiCheck::Options options;
    // Each way round, with and without the caption strip.
    for (const bool horizontal : {false, true}) {
        for (const bool caption : {true, false}) {
            auto* list = new QListWidget;
            list->setWindowTitle("Products");
            list->addItems({"Amplifier AV-700", "Tuner T-20"});
            auto* controls = new QWidget;
            auto* grid = new QGridLayout(controls);
            grid->addWidget(new QLabel("Input:"), 0, 0);
            grid->addWidget(new QLineEdit("Television"), 0, 1);
            grid->addWidget(new QCheckBox("&Mute"), 1, 1);
            auto* splitter = new CSplitterView(list, controls, horizontal, true, true, caption);
            splitter->SetSplitPos(horizontal ? 70 : 150);
            layout->addWidget(splitter);
            // Without a caption strip a vertical bar's close button sits on
            // the first pane's corner, on top.
            if (!horizontal && !caption)
                options.overlapsAllowed.push_back({list, splitter->findChild<QToolButton*>()});
        }
    }
    window.resize(420, 640);
    window.show();
    EXPECT_TRUE(UiCheck::LooksRight(window, options));
}

TEST_F(SplitterViewTest, CloseButtonHidesAndRestoresTheFirstPane)
{
    auto* first = new QWidget;
    CSplitterView splitter(first, new QWidget, false, true, true, true);
    splitter.resize(300, 200);
    // Needed for the visibility checks, since isVisible() is false for every child of a window
    // that is not shown.
    splitter.show();
    ASSERT_TRUE(splitter.GetCloseButton()->isVisible());

    splitter.GetCloseButton()->click();
    EXPECT_FALSE(splitter.IsLeftShown());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(splitter.GetCloseButton()->isVisible());

    // The close button went away with the pane, so it cannot bring the pane back. Calling the
    // toggle a second time does.
    splitter.OnClosePane();
    EXPECT_TRUE(splitter.IsLeftShown());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(SplitterViewTest, BorderCaptionAndBarUseThePalettesMidTone)
{
    QPalette palette;
    // An unusual colour, so that the pixels below do not match by chance through some default
    // grey.
    palette.setColor(QPalette::Mid, QColor(0x80, 0x40, 0x20));
    auto* first = new QWidget;
    first->setWindowTitle("Products");
    CSplitterView splitter(first, new QWidget, true, true, false, true);
    splitter.setPalette(palette);
    splitter.SetBorder(true);
    splitter.resize(400, 300);
    splitter.SetSplitPos(150);
    splitter.RecalcLayout();
    // grab() paints the widget without showing it. Reading pixels at widget coordinates works only
    // while the picture has a device pixel ratio of 1.
    const QImage image = splitter.grab().toImage();
    const QColor mid = palette.color(QPalette::Mid);
    EXPECT_EQ(QColor(image.pixel(0, 100)), mid);  // border
    EXPECT_EQ(QColor(image.pixel(5, splitter.GetCaptionRect().bottom())), mid);  // under the caption
    EXPECT_EQ(QColor(image.pixel(200, splitter.GetBarRect().top())), mid);  // the bar
}

// A widget that counts the keys it is offered and takes them or not.
class KeyCounter : public QWidget {
public:
    explicit KeyCounter(bool takes, QWidget* parent = nullptr) : QWidget(parent), takes(takes)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    int offered = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++offered;
        // Qt passes a key event that was not accepted on to the parent widget. This is the path by
        // which a key the pane leaves can reach the splitter and then its parent.
        event->setAccepted(takes);
    }

private:
    bool takes;
};

TEST_F(SplitterViewTest, KeysGoToTheSecondPaneAndWhatItLeavesToTheParentOnce)
{
    const struct {
        bool paneTakes;
        bool focusInPane;
        int paneOffered;
        int parentOffered;
    } cases[] = {
        {true, false, 1, 0},   // the splitter's key, taken by the pane
        {false, false, 1, 1},  // left by the pane: on to the parent, once
        {false, true, 1, 1},   // from inside the pane: not offered to it again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "takes " << c.paneTakes << " from the pane " << c.focusInPane);
        // The outermost widget never takes a key but counts each one, so a key delivered twice
        // would show as 2.
        KeyCounter parent(false);
        auto* pane = new KeyCounter(c.paneTakes);
        auto* splitter = new CSplitterView(new QWidget, pane, false, true, false, false, &parent);
        splitter->setFocusPolicy(Qt::StrongFocus);
        parent.resize(400, 300);
        splitter->resize(400, 300);
        parent.show();
        // The splitter's window is made active first, because keyboard focus belongs to the active
        // window.
        QApplication::setActiveWindow(&parent);
        QWidget* target = c.focusInPane ? static_cast<QWidget*>(pane) : splitter;
        target->setFocus();
        // In the third case the pane gets the key first and leaves it, and Qt moves it up to the
        // splitter. If the splitter offered it to the pane again, the pane would count 2 instead
        // of 1.
        QTest::keyClick(target, Qt::Key_F5);
        EXPECT_EQ(pane->offered, c.paneOffered);
        EXPECT_EQ(parent.offered, c.parentOffered);
    }
}

}  // namespace

}  // namespace UiTest
