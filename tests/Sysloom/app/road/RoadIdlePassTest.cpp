// The main window's idle pass with nothing changed asks nothing of the
// products' windows, however many there are: the page's status question
// stops at the diagram that answers it. And what the pass shows stays right
// after a change: a resize of the window moves every product window and
// writes the same places, so the title stays unmarked and a save writes the
// same bytes; a product window moved marks it.

#include "EventTally.h"
#include "RoadFixture.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "catalogues/Catalogues.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/pageinfo/MainWindowParts.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"

#include "support/TestFiles.h"
#include "uicheck/WaitUntil.h"

#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Road {
namespace {

namespace fs = std::filesystem;

class RoadIdlePass : public RoadTest {
protected:
    bool TitleMarked() const { return Frame().windowTitle().endsWith(QStringLiteral("*]")); }
    // The mark once the title has compared every change.
    bool MarkShown()
    {
        EXPECT_TRUE(UiCheck::WaitUntil(
            [this] {
                Idle();
                return !App().GetDocument()->PendingMarkComparison();
            },
            10000));
        return TitleMarked();
    }
};

TEST_F(RoadIdlePass, WithNothingChangedNoProductWindowIsAsked)
{
    // The README's system, its front pair wired: the page's status question
    // reaches the diagram, which has nothing to ask for.
    StartWithTheReadmesSystem();
    ASSERT_FALSE(HasFatalFailure());
    for (std::size_t made = 0; SystemProducts().size() < 40; made = SystemProducts().size()) {
        for (const CProductType* source : SourceTypes())
            if (SystemProducts().size() < 40)
                CProduct::Create(source, false, true);
        ASSERT_GT(SystemProducts().size(), made) << "no source could be made";
    }
    Frame().ShowPage(&Frame().GetProductsPart().GetPage(), true);
    Idle();
    Idle();
    const std::vector<CWndProduct*> windows = Canvas().GetProductWindows();
    ASSERT_GE(windows.size(), 40u);
    ASSERT_TRUE(windows.front()->isVisible());

    const EventTally events(std::vector<QObject*>(windows.begin(), windows.end()));
    const EventTally diagram({&Canvas()});  // and what it holds
    Frame().OnIdleUpdate();
    ASSERT_GT(diagram.count, 0) << "the pass asked the diagram";
    EXPECT_EQ(events.count, 0) << "events sent to the product windows by a pass with nothing changed";
}

TEST_F(RoadIdlePass, AResizeLeavesTheMarkAndTheSavedBytesAndAMoveMarks)
{
    const fs::path file = sandbox / "lounge.ovl";
    fs::copy_file(fs::path(DOCUMENT_GOLDEN_FOLDER) / "system.ovl", file);
    Start({file.string()});
    ClickTool(AppCommand::FileSave);
    const std::string saved = TestSupport::ReadFile(file);
    ASSERT_FALSE(MarkShown());

    for (int step = 1; step <= 6; ++step) {
        Frame().resize(1280 + 24 * step, 860 + 12 * step);
        Idle();
    }
    EXPECT_FALSE(MarkShown()) << "resized";
    ClickTool(AppCommand::FileSave);
    EXPECT_TRUE(TestSupport::ReadFile(file) == saved) << "a save after the resize writes the same bytes";

    CWndProduct* window = Canvas().GetProductWindow(SystemProducts().front());
    ASSERT_NE(window, nullptr);
    const QPoint before = window->pos();
    Canvas().MoveProductWindow(*window, before.x() + 60, before.y() + 30);
    EXPECT_TRUE(MarkShown()) << "a window moved";
    Canvas().MoveProductWindow(*window, before.x(), before.y());
    EXPECT_FALSE(MarkShown()) << "moved back";
}

}  // namespace
}  // namespace Road
