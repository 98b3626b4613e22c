// The Sources page as a page of the main window: offered only with View >
// Property Pages on, entering it offers inputs wired meanwhile, leaving it
// keeps the selected row, and its printout holds one grid per key in use.

#include "SourcesFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/products/SourceTable.h"
#include "shared/uiframework/printing/PrintRecorder.h"
#include "support/Sandbox.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

class SourcesViewTest : public SourcesGridTest {
protected:
    void SetUp() override
    {
        // The base comes first because Make needs the model it sets up.
        SourcesGridTest::SetUp();
        hovan = Make(ProductRoles::Hovan());
        ASSERT_NE(hovan, nullptr);
        // Every key gets a legend, used or not, so that the print test can also look for the
        // legends that must be absent.
        for (int key = 0; key < kSourceKeyCount; ++key)
            SystemSources()[key].legend = CPexilList::GetKeyName(key);
    }
    void TearDown() override
    {
        // The setting outlives the test, and the next one expects to start with property pages
        // off.
        WinUtil::_CStatic<bool>::Get("View", "PropertyPages", false) = false;
        // The view was built on the Hovan, so it goes with its window before the base destroys the
        // products.
        window.reset();
        SourcesGridTest::TearDown();
    }

    // The view in a main window's place, entered.
    CLogicalConnectionsView& ShowView()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        auto* layout = new QVBoxLayout(window.get());
        // The window owns the view once it is the parent, so the reference returned below is good
        // until the window is reset or ShowView is called again.
        auto* view = new CLogicalConnectionsView(hovan);
        view->setParent(window.get());
        layout->addWidget(view);
        window->show();
        EXPECT_TRUE(view->OnEnter(1));
        // Lets the pending layout and paint events run before a test looks at sizes or appearance.
        QApplication::processEvents();
        return *view;
    }

    CProduct* hovan = nullptr;
    std::unique_ptr<QWidget> window;
};

TEST_F(SourcesViewTest, OfferedWithPropertyPagesAndEnteredAndLeft)
{
    CLogicalConnectionsView& view = ShowView();
    EXPECT_FALSE(view.IsAvailable());
    EXPECT_FALSE(view.IsPageApplicable());
    WinUtil::_CStatic<bool>::Get("View", "PropertyPages", false) = true;
    EXPECT_TRUE(view.IsAvailable());
    EXPECT_EQ(view.GetTitle(), hovan->GetDefaultName() + " sources");
    EXPECT_EQ(view.GetInfoText(), view.GetInfoSentence());
    EXPECT_FALSE(view.GetKeyList()->isHidden());
    EXPECT_LE(view.GetKeyList()->height(), CLogicalConnectionsView::MAX_LIST_HEIGHT);
    EXPECT_LE(view.GetGrid()->height(), CLogicalConnectionsView::MAX_LIST_HEIGHT);
    EXPECT_TRUE(UiCheck::LooksRight(view));

    // A source wired while the view was away is offered when it is entered again.
    UseKey(3, "TV");
    CProduct::UpdateSourceItems(3, true);
    CPexilList& keys = *view.GetKeyList();
    keys.SelectRow(keys.FindRow(3));
    // The view is left before the player exists, so the link below is made while the page is away.
    EXPECT_TRUE(view.OnLeave(1));
    EXPECT_EQ(CLogicalConnectionsPage::RememberedSelection(), keys.FindRow(3));
    CProduct* player = Make(ProductRoles::Mavet1());
    ASSERT_TRUE(player && Link(*player, *hovan, ConnectionKind::AudioMask));
    // Counted after the link is made but before the view is entered, so the one extra choice
    // afterwards comes from OnEnter and not from the wiring itself.
    const std::size_t before = view.GetGrid()->GetInputChoices(0).size();
    EXPECT_TRUE(view.OnEnter(1));
    EXPECT_EQ(view.GetGrid()->GetInputChoices(0).size(), before + 1);
    EXPECT_EQ(view.GetGrid()->GetKey(), 3) << "the row left is shown again";
}

TEST_F(SourcesViewTest, PrintsOneGridPerKeyInUse)
{
    CLogicalConnectionsView& view = ShowView();
    // The legends set by the fixture do not put a key in use, so there is nothing to print yet.
    EXPECT_FALSE(view.CanPrint()) << "no source in use";
    CProduct* player = Make(ProductRoles::Mavet1());
    ASSERT_TRUE(player && Link(*player, *hovan, ConnectionKind::AudioMask));
    UseKey(8, "DVD", player);

    // Three sources, then every source (a physical one among them).
    std::vector<int> threeKeys{0, 3, 8};
    std::vector<int> everyKey(static_cast<std::size_t>(kSourceKeyCount));
    std::iota(everyKey.begin(), everyKey.end(), 0);
    // The shorter list must come first: both passes share one view and one system, and no key is
    // switched off in between. After a pass over every key, the check that unused legends are
    // absent would fail for the three.
    for (const std::vector<int>* keys : {&threeKeys, &everyKey}) {
        SCOPED_TRACE(keys->size());
        for (int key : *keys) {
            // Key 8 already has the player behind it and the legend "DVD", so only its source
            // items are updated.
            if (key != 8)
                UseKey(key, CPexilList::GetKeyName(key).c_str());
            CProduct::UpdateSourceItems(key, true);
        }
        EXPECT_TRUE(view.CanPrint());

        const QString pdf =
            QString::fromStdString((TestSupport::MakeScratchFolder("sources") / "sources.pdf").string());
        // The view is printed twice, once for the page count the command reports and once to
        // record the texts, and the two runs must agree on the number of pages.
        const int printed = UiTest::PrintCommandToPdf(view, pdf);
        EXPECT_TRUE(view.GetPrintingLists().empty()) << "the grids go with the run";
        const std::vector<QStringList> pages = UiTest::RecordPrintJob(view, pdf);
        // Without a page the loop below would check nothing and pass.
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(printed, static_cast<int>(pages.size()));
        QStringList texts;
        for (const QStringList& page : pages) {
            EXPECT_TRUE(page.contains(QString::fromStdString(hovan->GetDefaultName() + " Source Properties")))
                << page.join('|').toStdString();
            // The texts of all pages are pooled, so it does not matter on which page a key's grid
            // falls.
            texts += page;
        }
        // One grid per key in use, titled with its legend.
        for (int key = 0; key < kSourceKeyCount; ++key) {
            const bool used = std::find(keys->begin(), keys->end(), key) != keys->end();
            // The list is searched for a whole entry, not part of one, and the comparison works
            // both ways: in the first pass 0, 3 and 8 must be found and every other key's legend
            // must not.
            EXPECT_EQ(texts.contains(QString::fromStdString(GetPexilKeyLegend(key))), used) << key;
        }
        // Finding a legend does not show how often its grid was printed. Each grid has one such
        // row, so the first pass must count exactly 3, and a grid left out or repeated changes the
        // total.
        EXPECT_EQ(texts.count(QStringLiteral("Main audio input")), static_cast<int>(keys->size()));
    }
}

}  // namespace
