// A part a screen reader holds (a tab of a bar, a link of a text) is there
// whatever its widget does meanwhile: asked after the bar's tabs or the
// text's links changed, the part, and its place among its parent's
// children, answer from an interface that is still there. A part kept for
// its place reads what is at that place now, and one beyond the last reads
// as no child. A part whose record is gone for good (a tree's row deleted)
// is released only once the reader's call has returned.

#include "shared/uiframework/UiTestApp.h"

#include "uiframework/controls/Hyperlink.h"
#include "uiframework/lists/TreeCtrlBase.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTabBar>
#include <QVBoxLayout>

#include <functional>
#include <new>

namespace UiTest {
namespace {

class AccessiblePartsTest : public UiTest {};

TEST_F(AccessiblePartsTest, APartAReaderHoldsIsThereAfterItsWidgetChanged)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QTabBar;
    auto* text = new MFCUtil::CHyperlink;
    layout->addWidget(bar);
    layout->addWidget(text);
    window.resize(400, 200);
    window.show();
    const auto resetBar = [bar] {
        while (bar->count() > 0)
            bar->removeTab(0);
        bar->addTab(QStringLiteral("One"));
        bar->addTab(QStringLiteral("Two"));
    };
    const auto links = [text](const char* markup) {
        text->ParseMarkup(markup);
        text->GetHeightForWidth(400);
    };
    const char* twoLinks = "<a cmdid=\"1\">One</a> and <a cmdid=\"2\">Two</a>";
    const struct {
        const char* what;
        QWidget* widget;
        std::function<void()> before;
        std::function<void()> change;
        int indexAfter;  // of the part held, the second
        const char* nameAfter;
    } cases[] = {
        {"a tab added", bar, resetBar, [bar] { bar->addTab(QStringLiteral("Three")); }, 1, "Two"},
        {"a tab put in front", bar, resetBar, [bar] { bar->insertTab(0, QStringLiteral("Zero")); }, 1, "One"},
        {"its tab removed", bar, resetBar, [bar] { bar->removeTab(1); }, -1, ""},
        {"the tabs of another family", bar, resetBar,
         [bar] {
             bar->removeTab(1);
             bar->removeTab(0);
             for (const char* tab : {"Amplifiers", "Sources", "Loudspeakers"})
                 bar->addTab(QString::fromLatin1(tab));
         },
         1, "Sources"},
        {"a link added", text, [&] { links(twoLinks); }, [&] { links("<a cmdid=\"1\">One</a>, <a cmdid=\"2\">Two</a> "
                                                                      "and <a cmdid=\"3\">Three</a>"); },
         1, "Two"},
        {"no links left", text, [&] { links(twoLinks); }, [&] { links("No links now."); }, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* held = widget->child(1);
        ASSERT_NE(held, nullptr);
        const QAccessible::Id id = QAccessible::uniqueId(held);
        c.change();
        // The reader asks the part's parent where the part is, then the part.
        EXPECT_EQ(widget->indexOfChild(held), c.indexAfter);
        ASSERT_EQ(QAccessible::accessibleInterface(id), held) << "the part went while its widget is there";
        EXPECT_EQ(held->isValid(), c.indexAfter >= 0);
        EXPECT_EQ(held->text(QAccessible::Name), QString::fromLatin1(c.nameAfter));
        EXPECT_EQ(held->parent(), widget);
        if (c.indexAfter >= 0) {
            EXPECT_EQ(widget->child(c.indexAfter), held) << "one part for one place";
        }
    }
}

// A reader holds the part of a tree's row; the row is deleted and another
// made in the same memory, as the allocator hands it out again. The reader's
// next call finds the new row a part of its own and the part it holds gone,
// yet still there to answer as gone until that call has returned.
TEST_F(AccessiblePartsTest, ATreesPartGoneForGoodIsReleasedOnlyOnceTheReadersCallHasReturned)
{
    MFCUtil::CTreeCtrlBase tree;
    tree.setColumnCount(1);
    tree.InsertItem("Amplifiers", nullptr, 0);
    tree.InsertItem("Sources", nullptr, 0);
    tree.resize(300, 200);
    tree.show();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(node, nullptr);
    constexpr int secondRow = 2;  // after the heading and the first row
    QAccessibleInterface* held = node->child(secondRow);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->text(QAccessible::Name), QStringLiteral("Sources"));
    const QAccessible::Id id = QAccessible::uniqueId(held);

    QTreeWidgetItem* row = tree.topLevelItem(1);
    void* memory = row;
    row->~QTreeWidgetItem();
    tree.addTopLevelItem(new (memory) QTreeWidgetItem(QStringList(QStringLiteral("Loudspeakers"))));

    // One call of the reader's: the row's part, then the part it holds.
    QAccessibleInterface* now = node->child(secondRow);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(QAccessible::Name), QStringLiteral("Loudspeakers"));
    ASSERT_EQ(QAccessible::accessibleInterface(id), held) << "the part went in the middle of the reader's call";
    EXPECT_NE(QAccessible::uniqueId(now), id) << "the new row is a part of its own";
    EXPECT_FALSE(held->isValid());
    EXPECT_EQ(held->text(QAccessible::Name), QString());
    EXPECT_EQ(node->indexOfChild(held), -1);

    // The call returned: the event loop releases the part.
    QCoreApplication::processEvents();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    EXPECT_EQ(node->child(secondRow), now) << "one part for one place";
}

}  // namespace
}  // namespace UiTest
