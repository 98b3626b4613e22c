// The diagram's pane and the canvas's least size: worked out once for a
// whole batch of changes (a document opened, closed), and again after a
// window is dragged where the pane no longer shows it whole.

#include "ProductsPageFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

class DiagramPaneTest : public ProductsPageTest {
protected:
    QScrollArea* Pane() const { return qobject_cast<QScrollArea*>(Canvas().parentWidget()->parentWidget()); }
};

// Opening a document takes the old document's windows away and makes the new
// one's; each window is sized, placed and shown. The pane's fit walks the
// windows once for the open and once for the close, never once per window.
TEST_F(DiagramPaneTest, AnOpenAndACloseFitThePaneOnceEach)
{
    ASSERT_NE(Insert(ProductRoles::KalvoV4()), nullptr);
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(Insert(ProductRoles::Velmar()), nullptr);
    const std::size_t products = SystemProducts().size();
    const std::filesystem::path file = TestSupport::MakeScratchFolder("pane") / "thirteen.ovl";
    ASSERT_TRUE(doc->OnSaveDocument(file.string()));
    QCoreApplication::processEvents();

    for (int open = 0; open < 2; ++open) {
        const int before = Canvas().GetFitCount();
        ASSERT_TRUE(doc->OnOpenDocument(file.string()));
        QCoreApplication::processEvents();
        ASSERT_EQ(SystemProducts().size(), products);
        for (CProduct* product : SystemProducts())
            ASSERT_TRUE(WindowOf(product) && WindowOf(product)->isVisible());
        EXPECT_EQ(Canvas().GetFitCount() - before, 1) << "open " << open;
    }

    const int before = Canvas().GetFitCount();
    ASSERT_TRUE(doc->OnNewDocument());
    QCoreApplication::processEvents();
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_EQ(Canvas().GetFitCount() - before, 1);
}

// A window dragged down to the pane's middle no longer fits below it: the
// canvas grows to hold it whole and the pane scrolls to it.
TEST_F(DiagramPaneTest, AWindowDraggedDownIsHeldWholeByTheScrollingPane)
{
    CProduct* controller = Insert(ProductRoles::KalvoV4());
    ASSERT_NE(controller, nullptr);
    QCoreApplication::processEvents();
    QScrollArea* pane = Pane();
    ASSERT_NE(pane, nullptr);
    CWndProduct* window = WindowOf(controller);
    ASSERT_NE(window, nullptr);
    // A pane one and a half windows tall: the window fits at the top and no
    // longer does with its top at 40% of the pane.
    const int height = window->height();
    host->resize(host->width(), host->height() - pane->viewport()->height() + height * 3 / 2 + 8);
    QCoreApplication::processEvents();
    const int paneHeight = pane->viewport()->height();
    ASSERT_LT(window->geometry().bottom(), paneHeight) << "the window does not fit before the drag";
    EXPECT_FALSE(pane->verticalScrollBar()->isVisible());
    EXPECT_EQ(Canvas().height(), paneHeight);

    const QPoint grip(window->width() / 2, 4);  // the title, not a connector
    const QPoint to = grip + QPoint(0, paneHeight * 2 / 5 - window->y());
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, (grip + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    ASSERT_GT(window->y(), paneHeight / 3) << "the window was not dragged";
    EXPECT_TRUE(Canvas().rect().contains(window->geometry()));
    EXPECT_GT(Canvas().height(), paneHeight);
    EXPECT_TRUE(pane->verticalScrollBar()->isVisible());
}
