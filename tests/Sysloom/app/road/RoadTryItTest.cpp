// The README's "Try it" walk, step by step: developer mode, a small system
// built on the Products page, the simulated product set on the options
// sheet's Orvane page, the system stored into it and fetched back into an
// empty document, all without a serial port.

#include "RoadFixture.h"
#include "RoadSteps.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/products/SystemState.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/OrvaneOptionsPage.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace Road {
namespace {

class RoadTryIt : public RoadTest {
protected:
    // View > Options, the Orvane page: the simulated product typed over the
    // one there, OK.
    void Simulate(const char* identity)
    {
        OnDialog<COptionsDialog>([identity](QWidget& dialog) {
            auto* tabs = dialog.findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            int orvane = -1;
            for (int index = 0; index < tabs->count(); ++index)
                if (tabs->tabText(index).remove('&') == "Orvane")
                    orvane = index;
            ASSERT_GE(orvane, 0) << "the page of developer mode";
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(orvane).center());
            auto* product =
                qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(&dialog, COrvaneOptionsPage::IDC_SIMULATED_PRODUCT));
            ASSERT_NE(product, nullptr);
            ASSERT_TRUE(product->isVisible());
            QTest::mouseClick(product, Qt::LeftButton);
            QTest::keyClick(product, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(product, identity);
            ClickId(dialog, MFCUtil::IDOK);
        }, true);
        ClickMenu("ViewMenu", "&Options");
    }

    // File > Store..., Start: the store done.
    void Store()
    {
        OnDialog<CStoreDialog>([this](QWidget& dialog) { RunOperation(dialog); }, true);
        ClickMenu("FileMenu", "S&tore...");
        ASSERT_FALSE(operations.empty()) << ::testing::PrintToString(TakeAsked());
        EXPECT_EQ(operations.back().completedRuns, 1) << ::testing::PrintToString(operations.back().status);
        ASSERT_FALSE(operations.back().status.empty());
        EXPECT_EQ(operations.back().status.back().rfind("Store complete", 0), 0u)
            << ::testing::PrintToString(operations.back().status);
    }

    // File > New, then File > Fetch..., Start: the system the simulated
    // product keeps.
    void FetchIntoNewDocument()
    {
        App().GetDocument()->SetModifiedFlag(false);
        ClickMenu("FileMenu", "&New");
        ASSERT_TRUE(SystemProducts().empty());
        const std::size_t before = operations.size();
        OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); }, true);
        ClickMenu("FileMenu", "Fetc&h...");
        ASSERT_EQ(operations.size(), before + 1) << ::testing::PrintToString(TakeAsked());
        EXPECT_EQ(operations.back().completedRuns, 1) << ::testing::PrintToString(operations.back().status);
    }
};


TEST_F(RoadTryIt, TheReadmesWalkStoresIntoTheSimulatedProductAndFetchesBack)
{
    // 1-5: developer mode; Next; the 9TV40 with the digital theatre's cards,
    // no fetch now; the CD player and the wizard's Finish; the front pair
    // with the amplifier offered for it.
    Start({"-m"});
    EXPECT_EQ(Frame().GetCurrentPage()->GetTitle(), "Start");
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(SystemProducts().size(), 3u) << "the controller, the player and the amplifier";

    // 6: View > Options, the Orvane page: the simulated product.
    Simulate("9TV40");

    // 7: File > Store..., Start: the steps listed, the store done; the
    // simulated product's memory is a file of the simulation folder.
    Store();
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(SimulatedMemoryWritten());
    const SystemImage stored = CurrentSystem(true);
    const SystemImage storedWhole = CurrentSystem(false);

    // 8: File > Save As...; File > New; File > Fetch..., Start: the system
    // comes back from the copy the simulated product keeps, its products,
    // links and settings.
    AnswerFileName(sandbox / "lounge.ovl");
    ClickMenu("FileMenu", "Save &As...");
    EXPECT_TRUE(std::filesystem::exists(sandbox / "lounge.ovl"));
    ClickMenu("FileMenu", "&New");
    ASSERT_TRUE(SystemProducts().empty());
    OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); }, true);
    ClickMenu("FileMenu", "Fetc&h...");
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[1].completedRuns, 1) << ::testing::PrintToString(operations[1].status);
    const SystemImage fetched = CurrentSystem(true);
    EXPECT_EQ(fetched.products, stored.products);
    EXPECT_EQ(fetched.links, stored.links);
    EXPECT_EQ(Differences(stored, fetched), std::vector<std::string>{}) << "the settings came back as stored";
    // The read-only items too: the simulated product holds what a real one
    // holds, its factory presets' fixed values with the rest. No item is one
    // a fetch cannot know here: the simulated product was new, so it took the
    // document's whole image, its serial number and firmware version with it.
    EXPECT_EQ(Differences(storedWhole, CurrentSystem(false)), std::vector<std::string>{})
        << "every item came back as stored";
}

// The README's system stored, then fetched straight back over it: the fetch
// lays the links the store took, and tells of no link taken away.
TEST_F(RoadTryIt, FetchingWhatWasJustStoredTellsOfNoLinkTakenAway)
{
    Start({"-m"});
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    if (HasFatalFailure())
        return;
    Simulate("9TV40");
    Store();
    if (HasFatalFailure())
        return;
    const SystemImage stored = CurrentSystem(true);
    Idle();
    TakeAsked();

    OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); }, true);
    ClickMenu("FileMenu", "Fetc&h...");
    Idle();
    ASSERT_EQ(operations.size(), 2u) << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(operations[1].completedRuns, 1) << ::testing::PrintToString(operations[1].status);
    EXPECT_EQ(CurrentSystem(true).links, stored.links);
    std::vector<std::string> told;
    std::vector<std::string> said = TakeAsked();
    said.insert(said.end(), operations[1].status.begin(), operations[1].status.end());
    for (const std::string& line : said)
        if (line.find("was taken away") != std::string::npos)
            told.push_back(line);
    EXPECT_EQ(told, std::vector<std::string>{});
}

// Two simulated products, one stored after the other: each keeps its own
// memory, so each fetches back the system stored into it, every item as
// stored (the second starts from the empty memory of a new product, not
// from what the first was given).
TEST_F(RoadTryIt, TwoSimulatedProductsStoredOneAfterTheOtherEachFetchBackAsStored)
{
    Start({"-m"});
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    // File > New leaves each document unsaved: "Save changes to ...?"
    OnMessage("", MFCUtil::IDNO);
    // A Mirta and a disc player the wizard connects, and a front pair.
    Simulate("9MR10");
    PlaceControllerAndPlayer("9MR10");
    if (HasFatalFailure())
        return;
    InsertFrontPair();
    Store();
    if (HasFatalFailure())
        return;
    const SystemImage mirta = CurrentSystem(false);

    // The README's walk with the 9TV40.
    App().GetDocument()->SetModifiedFlag(false);
    ClickMenu("FileMenu", "&New");
    BuildSmallSystem();
    if (HasFatalFailure())
        return;
    Simulate("9TV40");
    Store();
    if (HasFatalFailure())
        return;
    const SystemImage tavin = CurrentSystem(false);

    FetchIntoNewDocument();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(CurrentSystem(false).products, tavin.products);
    EXPECT_EQ(Differences(tavin, CurrentSystem(false)), std::vector<std::string>{}) << "the 9TV40's items";

    Simulate("9MR10");
    FetchIntoNewDocument();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(CurrentSystem(false).products, mirta.products);
    EXPECT_EQ(Differences(mirta, CurrentSystem(false)), std::vector<std::string>{}) << "the 9MR10's items";
}

// The controller deleted through its window: every product goes with it, as
// the question said, and no link is told as taken away by it.
TEST_F(RoadTryIt, DeletingTheControllerTellsOfNoLinkTakenAway)
{
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    ASSERT_FALSE(HasFatalFailure());
    Idle();
    TakeAsked();
    OnMessage("Confirm Delete Controller", MFCUtil::IDYES);
    OnMessage(MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName().c_str()), MFCUtil::IDOK);  // a report's box, were there one
    QWidget* window = Canvas().GetProductWindow(SystemProducts().front());
    ASSERT_NE(window, nullptr);
    Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("&Delete"));
    Idle();
    EXPECT_TRUE(SystemProducts().empty());
    std::vector<std::string> told;
    for (const std::string& line : TakeAsked())
        if (line.find("was taken away") != std::string::npos)
            told.push_back(line);
    EXPECT_EQ(told, std::vector<std::string>{});
}

}  // namespace
}  // namespace Road
