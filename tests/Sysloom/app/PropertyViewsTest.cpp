// A product's property views as pages of the main window, made as the model's
// shell makes them: a settings category, the Sources page and the source
// connections, each entered and left in turn; the visited ones exchange their
// data when the product asks for it, writing only what the user changed.

#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/MainWindowParts.h"
#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/SystemState.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/ProductPropertyList.h"
#include "ui/properties/SourcePropertyList.h"
#include "ui/properties/SourceConnectionsView.h"
#include "uiframework/core/Responder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStackedLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A view that notes each exchange of its data (true: save).
template <class View>
class Counted : public View {
public:
    using View::View;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override
    {
        exchanges.push_back(exchange->saveAndValidate);
        View::DoDataExchange(exchange);
    }
    std::vector<bool> exchanges;
};

// The exchanges with repeats folded: a page loads more than once on its way in
// (its start and its activation) and saves more than once on its way out.
std::vector<bool> Runs(std::vector<bool> exchanges)
{
    exchanges.erase(std::unique(exchanges.begin(), exchanges.end()), exchanges.end());
    return exchanges;
}

class PropertyViewsTest : public ModelTest {
protected:
    void SetUp() override
    {
        AppTest::App();
        ModelTest::SetUp();
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        RegisterItemEditors();
        WinUtil::_CStatic<bool>::Get("View", "PropertyPages", false) = true;
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
    }
    void TearDown() override
    {
        frame.reset();
        WinUtil::_CStatic<bool>::Get("View", "PropertyPages", false) = false;
        MFCUtil::CResponder::Instance().Reset();
        ModelTest::TearDown();
    }

    CPropertyPageInfo* Add(PageKind kind, CProduct* product, const Util::String& category = {})
    {
        CPropertyPageInfo* page = MakeProductPage(kind, product, category, frame.get());
        frame->AddPage(page);
        return page;
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PropertyViewsTest, TheViewsArePagesOfTheMainWindow)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    UseKey(3, "TV");
    CProduct::UpdateSourceItems(3, true);
    const Util::String category = hovan->GetRootItem()->GetFirstChild()->GetName();
    auto* categoryPage = dynamic_cast<CListPropertiesView*>(Add(PageKind::ListProperties, hovan, category));
    auto* sources = dynamic_cast<CLogicalConnectionsView*>(Add(PageKind::LogicalConnections, hovan));
    auto* connections = dynamic_cast<CSourceConnectionsView*>(Add(PageKind::SourceConnections, hovan));
    ASSERT_TRUE(categoryPage && sources && connections);
    EXPECT_EQ(sources->GetTitle(), hovan->GetDefaultName() + " sources");

    // Into the sources, a key chosen, out to the category and back: the key
    // left is shown again.
    ASSERT_TRUE(frame->ShowPage(sources));
    EXPECT_EQ(frame->GetCurrentPage(), sources);
    EXPECT_TRUE(sources->IsDone());
    CPexilList& keys = *sources->GetKeyList();
    keys.SelectRow(keys.FindRow(3));
    ASSERT_TRUE(frame->ShowPage(categoryPage));
    EXPECT_EQ(frame->GetCurrentPage(), categoryPage);
    EXPECT_EQ(CLogicalConnectionsPage::RememberedSelection(), keys.FindRow(3));
    ASSERT_TRUE(frame->ShowPage(connections));
    ASSERT_TRUE(frame->ShowPage(sources));
    EXPECT_EQ(sources->GetGrid()->GetKey(), 3);

    // Gone with the product's pages.
    frame->RemovePagesOf(hovan);
    for (const CPropertyPageInfo* page : frame->GetPages())
        EXPECT_NE(page->GetOwner(), hovan);
}

TEST_F(PropertyViewsTest, VisitedDialogPagesOfTheProductExchangeTheirData)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    CProduct* other = Make(ProductRoles::Hovan());
    ASSERT_TRUE(hovan && other);
    const Util::String category = hovan->GetRootItem()->GetFirstChild()->GetName();
    auto* categoryPage = new Counted<CListPropertiesView>(hovan, category);
    auto* sources = new Counted<CLogicalConnectionsView>(hovan);
    auto* unvisited = new Counted<CListPropertiesView>(hovan, category);
    auto* othersPage = new Counted<CListPropertiesView>(other, category);
    for (CPropertyPageInfo* page :
         std::initializer_list<CPropertyPageInfo*>{categoryPage, sources, unvisited, othersPage})
        frame->AddPage(page);
    CPropertyPageInfo* connections = Add(PageKind::SourceConnections, hovan);

    // Entering loads the controls; leaving with nothing changed there reads
    // the data again and writes nothing.
    ASSERT_TRUE(frame->ShowPage(categoryPage));
    EXPECT_EQ(Runs(categoryPage->exchanges), std::vector<bool>{false});
    for (CPropertyPageInfo* page : std::initializer_list<CPropertyPageInfo*>{sources, othersPage, connections})
        ASSERT_TRUE(frame->ShowPage(page));
    EXPECT_EQ(Runs(categoryPage->exchanges), std::vector<bool>{false});
    EXPECT_EQ(Runs(sources->exchanges), std::vector<bool>{false});
    EXPECT_EQ(Runs(othersPage->exchanges), std::vector<bool>{false});
    EXPECT_TRUE(unvisited->exchanges.empty());
    EXPECT_TRUE(connections->IsDone()) << "a list page, visited but without controls to exchange";

    // The product's own visited dialog pages, and no others, exchange on
    // request: a page whose control the user changed since it showed the
    // data writes it and shows the data again; the others only read.
    auto* typed = new QLineEdit(categoryPage);
    ASSERT_TRUE(frame->ShowPage(categoryPage));
    ASSERT_TRUE(frame->ShowPage(sources));
    typed->setText(QStringLiteral("typed"));
    for (auto* page : {&categoryPage->exchanges, &sources->exchanges, &othersPage->exchanges})
        page->clear();
    frame->ExchangePageData(*hovan, true);
    frame->ExchangePageData(*hovan, false);
    EXPECT_EQ(categoryPage->exchanges, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(sources->exchanges, (std::vector<bool>{false, false}));
    EXPECT_TRUE(unvisited->exchanges.empty());
    EXPECT_TRUE(othersPage->exchanges.empty());
}

TEST_F(PropertyViewsTest, TheListsFollowTheMainWindowUpToTheirLimits)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    const Util::String category = hovan->GetRootItem()->GetFirstChild()->GetName();
    // The main window's page area: each page takes all of it.
    QWidget area;
    auto* stack = new QStackedLayout(&area);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* categoryPage =
        dynamic_cast<CListPropertiesView*>(MakeProductPage(PageKind::ListProperties, hovan, category, frame.get()));
    auto* sources =
        dynamic_cast<CLogicalConnectionsView*>(MakeProductPage(PageKind::LogicalConnections, hovan, {}, frame.get()));
    ASSERT_TRUE(categoryPage && sources);
    stack->addWidget(categoryPage);
    stack->addWidget(sources);
    area.show();
    ASSERT_TRUE(categoryPage->OnEnter(1) && sources->OnEnter(1));

    struct Case {
        QSize window;
        bool limited;  // the area is larger than the lists may grow
    };
    const Case cases[] = {{QSize(520, 300), false}, {QSize(1400, 1000), true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.window.width());
        area.resize(each.window);
        QApplication::processEvents();

        // The category list at the top-left corner, as large as the page up
        // to 600 by 440.
        const QSize page = categoryPage->size();
        const QRect list = categoryPage->GetList()->geometry();
        EXPECT_EQ(list, QRect(0, 0, std::min(page.width(), 600), std::min(page.height(), 440)));
        EXPECT_EQ(list.width() == 600 && list.height() == 440, each.limited);

        // The key list and the grid side by side, as tall as the page up to 400.
        const QRect keys = sources->GetKeyList()->geometry();
        const QRect grid = sources->GetGrid()->geometry();
        EXPECT_EQ(keys.top(), grid.top());
        EXPECT_EQ(keys.height(), grid.height());
        EXPECT_LT(keys.right(), grid.left());
        EXPECT_LE(grid.right(), sources->width());
        EXPECT_LE(keys.bottom(), sources->height());
        EXPECT_EQ(keys.height() == 400, each.limited);
        if (!each.limited) {
            EXPECT_GT(keys.height(), sources->height() - 2 * keys.top() - 1) << "the page's height less its margins";
        }
    }
}

}  // namespace
